// The page bridge: how the pages of the main window reach the program.
//
// Pages are served on the program's own URL scheme (orvo://app/...) from the
// html/ folder of the program folder and nowhere else. Every page of that
// origin gets, at document creation, a `window.external` object whose
// DoOptions(ModelName, Action, Param) and DoBusiness(...) are synchronous and
// return the reply text; a failed call throws a script error. The object
// reaches the program through synchronous XMLHttpRequests to the same scheme
// (orvo://app/.bridge/<dispid>?...), which the scheme handler answers on the
// window thread by calling the dispatch (base/module/dispatch.h). Requests from any
// other origin are refused.
//
// Transport: a call's arguments travel percent-encoded in the query of GET
// requests (this engine gives the handler no request bodies). A URL holds at
// most 2 MiB, so a call whose encoded arguments exceed kBridgePartBytes is
// sent as numbered parts (orvo://app/.bridge/part?c=<call>&i=<n>&d=<text>)
// followed by the call itself naming the part count; the handler joins the
// parts in order. A call's encoded arguments may total kBridgeMaxRequestBytes.
//
// Replies are text/plain with charset=utf-8: "0" followed by the reply text
// of a call that answered, or "1" followed by the failure's message.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvo::shell {

inline constexpr char kPageScheme[] = "orvo";
inline constexpr char kPageHost[] = "app";
// The one origin whose pages get the bridge and whose requests are served.
inline constexpr char kPageOrigin[] = "orvo://app";
// Requests below this path are bridge calls, never files.
inline constexpr char kBridgePath[] = "/.bridge/";

inline constexpr std::size_t kBridgePartBytes = 1u << 20;          // 1 MiB of encoded text per request
inline constexpr std::size_t kBridgeMaxRequestBytes = 64u << 20;   // 64 MiB of encoded text per call

// Registers the scheme with the engine; must run before the application
// object exists.
void RegisterPageScheme();

// The address of a page below html/ ("views/p00.html").
QUrl PageUrl(const QString& relativePath);
QUrl StartPageUrl();

// ------------------------------------------------------------ dispatch table

using BridgeCall = std::string (*)(const std::string& modelName, const std::string& action, const std::string& param);
struct BridgeMethod {
    int dispId;
    std::string_view name;
    BridgeCall call;
};
// DoOptions (201) and DoBusiness (202), in that order.
const BridgeMethod* BridgeMethods(std::size_t* count);
const BridgeMethod* BridgeMethodById(int dispId);
// The DISPID of a method name (ASCII letters compared without regard to
// case), -1 for a name the bridge does not have.
int BridgeDispIdOfName(std::string_view name);

// The script injected into every page: defines window.external for pages of
// our own origin only.
QString BridgeScript();

// ------------------------------------------------------------ policy

// True for requests made by a page of our own origin.
bool IsOwnOrigin(const QUrl& initiator);

// The file a page path (decoded, as in the URL) names below `htmlRoot`: an
// existing regular file whose real path (symbolic links resolved) lies
// inside the real path of `htmlRoot`. Nothing for "..", an empty path, a
// directory, a missing file or anything resolving outside the folder.
std::optional<std::filesystem::path> ResolvePagePath(const std::filesystem::path& htmlRoot, const QString& urlPath);

// The content type a file is served with (by its extension); text types
// carry charset=utf-8.
QByteArray ContentTypeFor(const std::filesystem::path& file);

// Parts of large calls waiting for the call that completes them. Parts of a
// call must arrive in order; the pending text of all calls together is kept
// under kBridgeMaxRequestBytes, and only the latest few calls are kept.
class BridgeRequestParts {
public:
    // False (and the call's parts dropped) when out of order or too large.
    bool add(const std::string& callId, std::size_t index, std::string_view text);
    // The joined text when exactly `count` parts arrived; the parts are
    // consumed either way.
    std::optional<std::string> take(const std::string& callId, std::size_t count);
    std::size_t pendingBytes() const { return bytes_; }
    std::size_t pendingCalls() const { return calls_.size(); }

private:
    void drop(const std::string& callId);
    struct Pending {
        std::size_t parts = 0;
        std::string text;
    };
    std::map<std::string, Pending> calls_;
    std::deque<std::string> order_;
    std::size_t bytes_ = 0;
};

// One request to the scheme and what to answer it with.
struct SchemeRequest {
    QByteArray method;
    QUrl url;
    QUrl initiator;
};
struct SchemeResponse {
    enum class Kind { Reply, Denied, NotFound, Invalid } kind = Kind::Invalid;
    QByteArray contentType;
    // A bridge call's answer: sent as its status ('0' answered, '1'
    // failed) followed by its text, read from the text itself (a long
    // list's reply is not copied on its way to the page).
    char status = 0;
    std::string text;
    std::filesystem::path file;  // a page file to send (Reply without a status)
    // The bytes a bridge call's answer sends; empty for anything else.
    std::string body() const { return status ? status + text : std::string(); }
};

// Serves our scheme: pages from html/ and the bridge calls.
class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    explicit PageSchemeHandler(std::filesystem::path htmlRoot, QObject* parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

    // The decision for one request, without the engine (runs the call when
    // it is a bridge call).
    SchemeResponse serve(const SchemeRequest& request);

    // The largest encoded request text a call carried so far.
    std::size_t largestRequest() const { return largest_; }

private:
    SchemeResponse serveBridge(const SchemeRequest& request, const QString& path);
    std::filesystem::path htmlRoot_;
    BridgeRequestParts parts_;
    std::size_t largest_ = 0;
};

}  // namespace orvo::shell
