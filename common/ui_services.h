// What the shared code asks of the user interface: a save dialog and a
// message box. The program installs its window-backed services; tests and
// the command-line driver install their own (a fixed path, a recorder).
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace orvo {

class UiServices {
public:
    enum class Icon { Information, Warning, Error, Question };
    virtual ~UiServices() = default;
    // The path the user chose, or nothing when the dialog was cancelled.
    // `filter` is in the form "caption|*.ext".
    virtual std::optional<std::string> ChooseSaveFile(const std::string& title, const std::string& filter,
                                                      const std::string& proposedName) = 0;
    virtual void ShowMessage(const std::string& text, const std::string& caption, Icon icon) = 0;
    // Yes/No question; true for Yes.
    virtual bool Confirm(const std::string& text, const std::string& caption) = 0;
    // Shows the product update form modally; false when there is no window
    // to show it in.
    virtual bool ShowUpdateForm() { return false; }
};

// Without a window: every save dialog is cancelled (and the log says which
// and why), messages go to the log, questions are answered No.
class HeadlessUiServices : public UiServices {
public:
    std::optional<std::string> ChooseSaveFile(const std::string&, const std::string&, const std::string&) override;
    void ShowMessage(const std::string& text, const std::string& caption, Icon icon) override;
    bool Confirm(const std::string&, const std::string&) override { return false; }
};

UiServices& Ui();
// Installs the services (nullptr restores the headless ones).
void SetUiServices(std::shared_ptr<UiServices> services);

}  // namespace orvo
