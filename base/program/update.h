// Product update: asks the update service whether a newer release exists,
// downloads the installer with progress and cancel, verifies its detached
// signature and only then starts it and ends this program. Window-free: the
// update form supplies the pump, the progress display, the cancel flag and
// the quit; tests supply their own.
//
// Settings (read through GetConfigValue):
//   UpdateHost       scheme, host and optional port of the update service,
//                    e.g. "https://update.example.com" (no trailing path).
//                    Empty: no query is made, the check fails.
//   UpdatePublicKey  the PEM public key (RSA, EC or Ed25519) the installer's
//                    signature must verify against. Empty or unreadable: a
//                    downloaded installer is never started.
// The signature is the detached signature served beside the installer at
// its url followed by ".sig" (raw bytes; SHA-256 digest for RSA and EC).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/http.h"

namespace orvo {

class TORVO_BaseDataModule;

namespace update {

inline constexpr const char* kQueryPath = "/orvo_server/version2/geturl2.php";
inline constexpr const char* kFilesPath = "/orvo_server/version2/";
inline constexpr const char* kSignatureSuffix = ".sig";
inline constexpr const char* kHostSetting = "UpdateHost";
inline constexpr const char* kPublicKeySetting = "UpdatePublicKey";
inline constexpr const char* kInstallerName = "installer.exe";
inline constexpr const char* kAnswerName = "xml.tmp";

struct UpdateQuery {
    std::string productId;  // SoftID
    std::string versionMajor = "0";
    std::string versionMinor = "0";
    std::string revision = "0";
    std::string functions;  // "id,id,..." each followed by ","
};

// The query for this account book: the version parts from a file version
// text "a.b.c.d" ("0" each when it is not one), the function ids each
// followed by ",".
UpdateQuery MakeQuery(const std::string& softId, const std::string& fileVersion,
                      const std::vector<std::string>& functionIds);
// The ids of the enabled functions (rows of t01a14 with a8 = 0).
std::vector<std::string> EnabledFunctionIds(TORVO_BaseDataModule& db);
// The form lines of the query, in the service's order.
std::vector<std::string> QueryLines(const UpdateQuery& query);

// Posts the query to host + kQueryPath. The answer as compact JSON text when
// it arrives with status 200, parses as an object and its "code" is 0;
// otherwise "".
std::string GetDownloadURL(const std::string& host, const UpdateQuery& query, const EventPump& pump = {},
                           const HttpOptions& options = {});

// Bytes received so far and the expected total (0 while unknown).
using ProgressFn = std::function<void(std::int64_t received, std::int64_t total)>;
// True when the user has asked to stop.
using CancelledFn = std::function<bool()>;

enum class DownloadStatus { Done, Failed, Cancelled };
// GET of url into out on a worker thread; the calling thread waits calling
// pump, progress and cancelled between short sleeps. Only a complete
// status-200 body counts as done; a cancel aborts the transfer.
DownloadStatus Download(const std::string& url, std::string& out, const EventPump& pump = {},
                        const ProgressFn& progress = {}, const CancelledFn& cancelled = {},
                        const HttpOptions& options = {});

// True only when signature is a valid signature of data by the PEM public
// key (SHA-256 for RSA and EC keys, pure Ed25519 for Ed25519 keys).
bool VerifySignature(const std::string& data, const std::string& signature, const std::string& publicKeyPem);

enum class Outcome {
    QueryFailed,       // no answer, or code != 0
    UpToDate,          // "revisions" empty
    NoInstaller,       // "url_installer" empty
    DownloadFailed,    // download, signature download or save failed
    Cancelled,         // the user stopped the download
    SignatureRefused,  // the installer did not verify: nothing started
    StartFailed,       // the verified installer could not be started
    Started,           // the installer runs; quit was called
};

struct Environment {
    std::string host;           // UpdateHost
    std::string publicKeyPem;   // UpdatePublicKey
    std::filesystem::path programDir;  // files go to its parent folder
    HttpOptions options;
    EventPump pump;
    // Called once the answer asks for a download (the form shows its
    // download page).
    std::function<void()> downloadStarting;
    ProgressFn progress;
    CancelledFn cancelled;
    // Starts the installer; RunFile when not set.
    std::function<bool(const std::filesystem::path&)> runFile;
    // Ends this program (only its own process).
    std::function<void()> quit;
};

// Reads UpdateHost and UpdatePublicKey.
void LoadSettings(TORVO_BaseDataModule& db, Environment& env);

// The whole run: query, decision, download, signature check, saving the
// installer and the answer beside the program folder, start and quit.
Outcome RunUpdate(const UpdateQuery& query, Environment& env);

struct Message {
    std::string text;
    std::string caption;
    bool error = false;  // error icon, else information
};
// What the user is told for an outcome ("" text for Started).
Message OutcomeMessage(Outcome outcome);

}  // namespace update
}  // namespace orvo
