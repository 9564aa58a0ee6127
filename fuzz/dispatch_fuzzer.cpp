// Fuzzes the dispatch of page calls on a fresh book with the frame test
// package loaded. The input is "model<sep>action<sep>param", <sep> being the
// first NUL or newline byte; a missing part is empty. A DispatchError is a
// call the page gets back as a script error, an expected outcome; anything
// else escaping the dispatch, a reply a page cannot read, or a sanitizer
// report is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "base/module/dispatch.h"
#include "base/module/orvo_global.h"
#include "common/appdir.h"
#include "common/encoder.h"
#include "common/json.h"
#include "core/installer.h"
#include "core/module_mgr.h"
#include "core/registry.h"
#include "data/datamodule.h"
#include "data/sqlite_start.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "dispatch fuzzer: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// A temporary program folder with a copy of the delivered database, the
// data module open on it and the fuzz package registered and loaded. It
// lives for the whole run; the folder goes when the process exits normally,
// or with the next run after a crash.
class Book {
public:
    Book() {
        removeStaleBooks();
        dir_ = fs::temp_directory_path() / (kPrefix + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        const fs::path delivered = orvo::DeliveredBookFile(ORVO_FUZZ_PROGRAM_DIR);
        if (!fs::exists(delivered)) fail("delivered database not built", delivered.string());
        fs::copy_file(delivered, dir_ / "data" / "erpdb.mdb");
        orvo::SetProgramDir(dir_);
        orvo::ORVO_BaseDB = std::make_unique<orvo::TORVO_BaseDataModule>();

        auto registry = orvo::core::OpenProgramRegistry(dir_);
        std::string error;
        if (!orvo::core::InstallPackage(*registry, ORVO_FUZZ_PACKAGE, &error)) fail("cannot install the package", error);
        modules_ = std::make_unique<orvo::core::TModuleMgr>(dir_, registry);
        if (modules_->LoadModules() != 1) fail("the package did not load", ORVO_FUZZ_PACKAGE);
        modules_->Init();
        orvo::SetMasterKey("fuzz-master-key");
    }

    ~Book() {
        orvo::FreeGlobals();
        if (modules_) modules_->final();
        modules_.reset();
        orvo::SetMasterKey("");
        orvo::SetProgramDir({});
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

private:
    static constexpr char kPrefix[] = "orvo-fuzz-book-";

    // A run that crashed leaves its book behind: remove the books of
    // processes that are gone.
    static void removeStaleBooks() {
        std::error_code ec;
        std::vector<fs::path> stale;
        for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(kPrefix, 0) != 0) continue;
            const std::string pid = name.substr(sizeof(kPrefix) - 1);
            if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
            if (!fs::exists(fs::path("/proc") / pid)) stale.push_back(entry.path());
        }
        for (const auto& dir : stale) fs::remove_all(dir, ec);
    }

    fs::path dir_;
    std::unique_ptr<orvo::core::TModuleMgr> modules_;
};

std::unique_ptr<Book> gBook;

bool isSeparator(char c) { return c == '\0' || c == '\n'; }

std::string nextPart(std::string_view& rest) {
    std::size_t i = 0;
    while (i < rest.size() && !isSeparator(rest[i])) ++i;
    std::string part(rest.substr(0, i));
    rest.remove_prefix(i < rest.size() ? i + 1 : i);
    return part;
}

// The frame test package's save runs the statement text a record carries
// (its way of making a save fail on purpose). Such a request could attach
// or write files outside the book, so the fuzzer keeps to bound values.
bool carriesStatements(const std::string& param) {
    const auto request = orvo::Json::parse(param);
    if (!request) return false;
    const orvo::Json* records = request->find("Records");
    if (!records) return false;
    for (const auto& row : records->items())
        if (!row.S("sql").empty()) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orvo::StartSqlite();
    gBook = std::make_unique<Book>();
    std::atexit([] { gBook.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string model = nextPart(rest);
    const std::string action = nextPart(rest);
    const std::string param(rest);
    if (carriesStatements(param)) return -1;  // not added to the corpus

    std::string reply;
    try {
        reply = orvo::DoOptions(model, action, param);
    } catch (const orvo::DispatchError&) {
        return 0;
    }
    if (!reply.empty() && !orvo::Json::parse(reply))
        fail("a reply is not JSON", model + "." + action + " -> " + reply);
    return 0;
}
