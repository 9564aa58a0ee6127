/*
 * Holds the one process-wide UI service behind a mutex and implements the windowless fallback,
 * which logs instead of showing anything.
 */
#include "common/ui_services.h"

#include <mutex>

#include "common/log.h"

namespace orvo {

std::optional<std::string> HeadlessUiServices::ChooseSaveFile(const std::string& title, const std::string&,
                                                              const std::string&) {
    TLog::Warn("保存对话框“" + title + "”没有显示：没有窗口的调用不能选择文件，视为取消");
    return std::nullopt;
}

void HeadlessUiServices::ShowMessage(const std::string& text, const std::string& caption, Icon) {
    TLog::Warn(caption + "：" + text);
}

namespace {
std::mutex g_uiMutex;
std::shared_ptr<UiServices> g_ui;
}  // namespace

UiServices& Ui() {
    std::lock_guard lock(g_uiMutex);
    if (!g_ui) g_ui = std::make_shared<HeadlessUiServices>();
    // The lock covers only the lookup, not the calls made through the reference.
    return *g_ui;
}

void SetUiServices(std::shared_ptr<UiServices> services) {
    std::lock_guard lock(g_uiMutex);
    // After a null, the next Ui() call creates a headless service.
    g_ui = std::move(services);
}

}  // namespace orvo
