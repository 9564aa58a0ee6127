/*
 * Answers what the embedded browser asks of the page scheme: files below the HTML root, and calls
 * from page script into the program. BridgeScript gives pages a window.external whose functions
 * send blocking GET requests; requestStarted hands each request to serve, which checks where it
 * comes from and either resolves a file or passes it to serveBridge. Long calls arrive in pieces
 * that BridgeRequestParts collects until the closing request takes them. The outcome travels back
 * as a SchemeResponse, which requestStarted turns into a reply or a failure of the job. The script
 * and the dispatch read the same method table, so their numbers agree.
 */
#include "shell/bridge.h"

#include <QFile>
#include <QIODevice>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "base/module/dispatch.h"
#include "common/ascii_case.h"
#include "common/log.h"

namespace orvo::shell {

namespace fs = std::filesystem;

namespace {

// The number goes into the request URL and the name becomes the function on window.external. A row
// added here appears in the script and in the dispatch at once.
constexpr BridgeMethod kMethods[] = {
    {201, "DoOptions", &orvo::DoOptions},
    {202, "DoBusiness", &orvo::DoBusiness},
};

// Calls pending parts are kept for, at most; a page makes one call at a time.
constexpr std::size_t kMaxPendingCalls = 4;

// The id is used as it stands, without decoding, and becomes a key of the pending calls. The
// script's ids, a token, a dot and a counter, as in "k3x9.1", fit these rules.
bool ValidCallId(std::string_view id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        // isalnum is undefined for negative values, which a plain char from a non-ASCII byte can
        // have.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    });
}

std::optional<std::size_t> ParseCount(std::string_view text) {
    std::size_t value = 0;
    // Nine digits stay below the range of a 32-bit number, so no accepted text can overflow.
    if (text.empty() || text.size() > 9) return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: "12" gives 12, while "12x", "+1" and "-1" are refused.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Undoes encodeURIComponent. A plus sign stays a plus sign, as the script writes a space as %20.
std::string Decode(std::string_view raw) {
    return QByteArray::fromPercentEncoding(QByteArray(raw.data(), static_cast<qsizetype>(raw.size()))).toStdString();
}

// key=value fields of a query, still encoded; nothing for a duplicate key or
// a field without "=".
std::optional<std::map<std::string, std::string_view>> Fields(std::string_view query) {
    // The values are views into the query, so the caller must keep that text alive and unchanged
    // while it uses the map. "c=a.1&m=x" gives c with "a.1" and m with "x"; an empty query gives
    // an empty map.
    std::map<std::string, std::string_view> fields;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const auto field = query.substr(0, amp);
        // Only the first "=" separates, so a value may contain more of them.
        const auto eq = field.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        if (!fields.emplace(std::string(field.substr(0, eq)), field.substr(eq + 1)).second) return std::nullopt;
        if (amp == std::string_view::npos) break;
        // After a single trailing "&" nothing is left and the loop ends normally, whereas "&&" in
        // the middle leaves an empty field, which is refused for lack of "=".
        query.remove_prefix(amp + 1);
    }
    return fields;
}

// A missing key and an empty value look the same to the caller; serveBridge thus passes a missing
// model, action or parameter on as empty text.
std::string_view FieldOr(const std::map<std::string, std::string_view>& fields, const char* key) {
    const auto it = fields.find(key);
    return it == fields.end() ? std::string_view() : it->second;
}

SchemeResponse TextReply(bool ok, std::string text) {
    SchemeResponse r;
    r.kind = SchemeResponse::Kind::Reply;
    r.contentType = "text/plain;charset=utf-8";
    // The script reads this character first: '0' returns the text to the page, '1' throws it as an
    // error.
    r.status = ok ? '0' : '1';
    r.text = std::move(text);
    return r;
}

// A bridge call's answer as the engine reads it (on a thread of its own,
// the text never changing meanwhile): the status, then the text, served
// from the text itself.
class AnswerDevice : public QIODevice {
public:
    AnswerDevice(char status, std::string text, QObject* parent)
        : QIODevice(parent), status_(status), text_(std::move(text)) {
        open(QIODevice::ReadOnly);
    }
    // The status adds one byte in front of the text.
    qint64 size() const override { return 1 + static_cast<qint64>(text_.size()); }

protected:
    // Position 0 is the status and position p above it is text byte p - 1. With the text "abc" the
    // size is 4: a read of 2 bytes at position 0 gives the status and "a", the next at position 2
    // gives "bc", and one at position 4 gives 0 bytes.
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 at = pos(), n = 0;
        if (at == 0 && maxSize > 0) {
            data[n++] = status_;
            at = 1;
        }
        const qint64 count = std::min(maxSize - n, size() - at);
        if (count > 0) {
            std::memcpy(data + n, text_.data() + (at - 1), static_cast<std::size_t>(count));
            n += count;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const char status_;
    const std::string text_;
};

// Carries the reason alone; requestStarted translates it into the matching job error, so the page
// gets no text.
SchemeResponse Refusal(SchemeResponse::Kind kind) {
    SchemeResponse r;
    r.kind = kind;
    return r;
}

}  // namespace

void RegisterPageScheme() {
    QWebEngineUrlScheme scheme(kPageScheme);
    // With this syntax an address has a host but neither port nor user information, which is also
    // what serve and IsOwnOrigin insist on.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure: pages are a secure context. Local: pages of other schemes
    // cannot load or embed ours.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl PageUrl(const QString& relativePath) {
    QUrl url;
    url.setScheme(kPageScheme);
    url.setHost(kPageHost);
    // The path must come without a leading slash. setPath takes it as decoded text, so a "?" in it
    // becomes part of the file name and does not start a query.
    url.setPath("/" + relativePath);
    return url;
}

QUrl StartPageUrl() { return PageUrl("views/p00.html"); }

// ------------------------------------------------------------ dispatch table

const BridgeMethod* BridgeMethods(std::size_t* count) {
    // The count may be left out by passing null; the table is static, so the returned pointer
    // stays valid.
    if (count) *count = std::size(kMethods);
    return kMethods;
}

const BridgeMethod* BridgeMethodById(int dispId) {
    for (const auto& m : kMethods)
        if (m.dispId == dispId) return &m;
    return nullptr;
}

int BridgeDispIdOfName(std::string_view name) {
    // Names match in any letter case, and -1 for an unknown name cannot be mistaken for an entry
    // of the table.
    for (const auto& m : kMethods)
        if (SameText(m.name, name)) return m.dispId;
    return -1;
}

// A call up to PART characters long travels in one request; a longer one goes out as numbered
// "part" requests, closed by a request that names their count n. If a piece would end in "%E" of
// "%E5", the last "%" lies at end - 2, which is above end - 3, so the cut moves back to it; a
// complete escape starts at end - 3 and stays. The requests are synchronous, so page code gets the
// result as a plain return value.
QString BridgeScript() {
    QString methods;
    for (const auto& m : kMethods) {
        const QString name = QString::fromLatin1(m.name.data(), static_cast<qsizetype>(m.name.size()));
        // Each arg call fills the lowest placeholder left, so the order of the calls below must
        // follow the numbers. A percent sign followed by a digit anywhere in the script text would
        // be taken for a placeholder too.
        methods += QStringLiteral("    %1: function (ModelName, Action, Param) { return call(%2, '%1', ModelName, Action, Param); },\n")
                       .arg(name)
                       .arg(m.dispId);
    }
    // Strings reach the program percent-encoded; parts never cut an escape.
    return QStringLiteral(R"JS((function () {
  'use strict';
  if (window.origin !== '%1') return;
  var PART = %2, MAX = %3, BASE = '%1%4', seq = 0;
  var token = Math.random().toString(36).slice(2) + Date.now().toString(36);
  // Any value reads as its text; an unpaired surrogate becomes U+FFFD.
  function text(v) {
    return v === null || v === undefined ? '' :
      String(v).replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '\uFFFD');
  }
  function get(url) {
    var x = new XMLHttpRequest();
    x.open('GET', url, false);
    x.send();
    if (x.status !== 200) throw new Error('bridge request failed: ' + x.status);
    return x.responseText;
  }
  function call(dispId, name, m, a, p) {
    var payload = 'm=' + encodeURIComponent(text(m)) + '&a=' + encodeURIComponent(text(a)) +
                  '&p=' + encodeURIComponent(text(p));
    if (payload.length > MAX) throw new Error(name + ': request too large (' + payload.length + ' bytes)');
    var c = token + '.' + (++seq), reply;
    if (payload.length <= PART) {
      reply = get(BASE + dispId + '?c=' + c + '&' + payload);
    } else {
      var n = 0;
      for (var at = 0; at < payload.length; n++) {
        var end = Math.min(at + PART, payload.length);
        var pct = payload.lastIndexOf('%', end - 1);
        if (end < payload.length && pct > end - 3) end = pct;
        var ack = get(BASE + 'part?c=' + c + '&i=' + n + '&d=' + payload.substring(at, end));
        if (ack.charAt(0) !== '0') throw new Error(name + ': ' + ack.substring(1));
        at = end;
      }
      reply = get(BASE + dispId + '?c=' + c + '&n=' + n);
    }
    if (reply.charAt(0) === '0') return reply.substring(1);
    throw new Error(reply.charAt(0) === '1' ? reply.substring(1) : name + ' failed');
  }
  var external = Object.freeze({
%5  });
  Object.defineProperty(window, 'external', { value: external, writable: false, configurable: false, enumerable: true });
})();
)JS")
        .arg(QString::fromLatin1(kPageOrigin))
        .arg(kBridgePartBytes)
        .arg(kBridgeMaxRequestBytes)
        .arg(QString::fromLatin1(kBridgePath))
        .arg(methods);
}

// ------------------------------------------------------------ policy

bool IsOwnOrigin(const QUrl& initiator) {
    // The initiator is an origin, not a page address: scheme and host, with at most "/" as path.
    // The address of a page itself, or an empty initiator, answers false.
    return initiator.isValid() && initiator.scheme() == QLatin1String(kPageScheme) &&
           initiator.host() == QLatin1String(kPageHost) && initiator.port() == -1 && initiator.userInfo().isEmpty() &&
           (initiator.path().isEmpty() || initiator.path() == QLatin1String("/")) && !initiator.hasQuery() &&
           !initiator.hasFragment();
}

// Expects the path already decoded and answers a file only if it really lies below the root.
std::optional<fs::path> ResolvePagePath(const fs::path& htmlRoot, const QString& urlPath) {
    if (urlPath.contains(QChar(0))) return std::nullopt;
    fs::path relative;
    // Empty segments are skipped and no segment holds a slash, so each append goes deeper and
    // cannot replace the path with an absolute one.
    for (const QString& segment : urlPath.split('/', Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("..")) return std::nullopt;
        if (segment == QLatin1String(".")) continue;
        relative /= segment.toStdString();
    }
    // "/" alone names no page; there is no default document.
    if (relative.empty()) return std::nullopt;
    std::error_code ec;
    const fs::path root = fs::canonical(htmlRoot, ec);
    if (ec) return std::nullopt;
    // canonical follows symbolic links and fails for a missing file, so the comparison below
    // judges the real location.
    const fs::path file = fs::canonical(root / relative, ec);
    if (ec) return std::nullopt;
    // Compares whole path components. For the root /a/html the file /a/html2/x differs at "html2"
    // and is refused, although its text begins with the root's. If the file side is used up, the
    // path is the root itself.
    const auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (r != root.end() || f == file.end()) return std::nullopt;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

QByteArray ContentTypeFor(const fs::path& file) {
    static const std::map<std::string, const char*> types = {
        {".html", "text/html;charset=utf-8"},
        {".htm", "text/html;charset=utf-8"},
        {".js", "text/javascript;charset=utf-8"},
        {".css", "text/css;charset=utf-8"},
        {".json", "application/json;charset=utf-8"},
        {".txt", "text/plain;charset=utf-8"},
        {".xml", "text/xml;charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".bmp", "image/bmp"},
        {".ico", "image/x-icon"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".eot", "application/vnd.ms-fontobject"},
    };
    // The table holds lower-case extensions, so "P00.HTML" is found as ".html"; an unknown
    // extension is served as plain bytes.
    const auto it = types.find(LowerAscii(file.extension().string()));
    return it == types.end() ? QByteArray("application/octet-stream") : QByteArray(it->second);
}

// ------------------------------------------------------------ parts

void BridgeRequestParts::drop(const std::string& callId) {
    const auto it = calls_.find(callId);
    if (it == calls_.end()) return;
    // Keeps bytes_ equal to the text held for all pending calls together, the sum that add checks
    // against the limit.
    bytes_ -= it->second.text.size();
    calls_.erase(it);
    order_.erase(std::remove(order_.begin(), order_.end(), callId), order_.end());
}

// Parts must come in order from 0. A gap, a repeat or too much text discards the whole call, and
// its later parts are then refused because an unknown call can only begin with index 0.
bool BridgeRequestParts::add(const std::string& callId, std::size_t index, std::string_view text) {
    auto it = calls_.find(callId);
    if (it == calls_.end()) {
        if (index != 0) return false;
        while (calls_.size() >= kMaxPendingCalls) drop(order_.front());
        it = calls_.emplace(callId, Pending{}).first;
        order_.push_back(callId);
    }
    Pending& pending = it->second;
    // parts is both the number received and the next index expected. The last condition holds the
    // pending calls together to the limit of a single request.
    if (index != pending.parts || pending.text.size() + text.size() > kBridgeMaxRequestBytes ||
        bytes_ + text.size() > kBridgeMaxRequestBytes) {
        drop(callId);
        return false;
    }
    pending.text.append(text);
    ++pending.parts;
    bytes_ += text.size();
    return true;
}

// The call is forgotten whether or not the count fits: after three parts, a count of 3 yields the
// text, while a count of 2 yields nothing and the parts are gone.
std::optional<std::string> BridgeRequestParts::take(const std::string& callId, std::size_t count) {
    const auto it = calls_.find(callId);
    if (it == calls_.end()) return std::nullopt;
    std::optional<std::string> text;
    if (it->second.parts == count) {
        // Subtracted here because the exchange leaves an empty text behind, for which drop then
        // subtracts 0.
        bytes_ -= it->second.text.size();
        text = std::exchange(it->second.text, std::string());
    }
    drop(callId);
    return text;
}

// ------------------------------------------------------------ handler

PageSchemeHandler::PageSchemeHandler(fs::path htmlRoot, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), htmlRoot_(std::move(htmlRoot)) {}

// Works on plain values without touching the browser's job, and reports refusals by kind.
SchemeResponse PageSchemeHandler::serve(const SchemeRequest& request) {
    const QUrl& url = request.url;
    if (url.scheme() != QLatin1String(kPageScheme) || url.host() != QLatin1String(kPageHost) || url.port() != -1 ||
        !url.userInfo().isEmpty())
        return Refusal(SchemeResponse::Kind::NotFound);
    const bool ownPage = IsOwnOrigin(request.initiator);
    // Decoded before the path is examined, so that "%2e%2e" reaches ResolvePagePath as "..".
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.startsWith(QLatin1String(kBridgePath))) {
        // Only our own pages call the program.
        if (!ownPage) {
            TLog::Warn("拒绝了其他来源的页面调用：" + request.initiator.toString().toStdString());
            return Refusal(SchemeResponse::Kind::Denied);
        }
        if (request.method != "GET") return Refusal(SchemeResponse::Kind::Invalid);
        // What remains after the prefix is "part" or a method number such as "201".
        return serveBridge(request, path.mid(static_cast<qsizetype>(std::char_traits<char>::length(kBridgePath))));
    }
    // Pages: opened by the program itself (no initiator) or by our pages.
    if (!ownPage && !request.initiator.isEmpty()) {
        TLog::Warn("拒绝了其他来源的页面请求：" + request.initiator.toString().toStdString());
        return Refusal(SchemeResponse::Kind::Denied);
    }
    if (request.method != "GET") return Refusal(SchemeResponse::Kind::Invalid);
    const auto file = ResolvePagePath(htmlRoot_, path);
    if (!file) return Refusal(SchemeResponse::Kind::NotFound);
    SchemeResponse r;
    r.kind = SchemeResponse::Kind::Reply;
    r.contentType = ContentTypeFor(*file);
    // Only the path is handed on; requestStarted opens the file and deals with one that cannot be
    // opened.
    r.file = *file;
    return r;
}

SchemeResponse PageSchemeHandler::serveBridge(const SchemeRequest& request, const QString& what) {
    // Kept encoded, so that a "&" or "=" inside a value is still an escape and cannot be taken for
    // a separator.
    const std::string query = request.url.query(QUrl::FullyEncoded).toStdString();
    if (what == QLatin1String("part")) {
        // c=<call>&i=<index>&d=<encoded text to the end>
        const auto i = query.find("&i=");
        const auto d = query.find("&d=");
        // Fields cannot split this query, because the piece after "&d=" holds raw "&" and "=" of
        // its own. The first matches are the right ones, as c and i come before the piece.
        if (query.rfind("c=", 0) != 0 || i == std::string::npos || d == std::string::npos || d < i)
            return Refusal(SchemeResponse::Kind::Invalid);
        // In "c=a.1&i=0&d=m=x" the markers lie at 5 and 9: the id is the 3 characters from 2, the
        // index the 1 character from 8, and the piece starts at 12.
        const std::string callId = query.substr(2, i - 2);
        const auto index = ParseCount(std::string_view(query).substr(i + 3, d - i - 3));
        if (!ValidCallId(callId) || !index) return Refusal(SchemeResponse::Kind::Invalid);
        if (!parts_.add(callId, *index, std::string_view(query).substr(d + 3)))
            return TextReply(false, "请求过大或分段不完整");
        return TextReply(true, {});
    }

    bool numeric = false;
    // A method is addressed by number only; a name in the path does not convert and ends as not
    // found.
    const int dispId = what.toInt(&numeric);
    const BridgeMethod* method = numeric ? BridgeMethodById(dispId) : nullptr;
    if (!method) return Refusal(SchemeResponse::Kind::NotFound);

    auto fields = Fields(query);
    if (!fields) return Refusal(SchemeResponse::Kind::Invalid);
    // Copied into a string of its own, as the map it comes from is replaced when the call arrived
    // in parts.
    const std::string callId(FieldOr(*fields, "c"));
    if (!ValidCallId(callId)) return Refusal(SchemeResponse::Kind::Invalid);
    std::string joined;
    std::size_t size = query.size();
    // A field n says that the arguments were sent ahead in parts; this request then carries only
    // the id and their count.
    if (fields->count("n")) {
        const auto count = ParseCount(FieldOr(*fields, "n"));
        auto text = count ? parts_.take(callId, *count) : std::nullopt;
        if (!text) return TextReply(false, "请求分段不完整");
        joined = std::move(*text);
        size = joined.size();
        // The map now points into joined, which therefore has to live until the arguments are
        // decoded.
        fields = Fields(joined);
        if (!fields) return Refusal(SchemeResponse::Kind::Invalid);
    }
    // Records the largest call so far in encoded bytes: the whole query of a single request, or
    // the joined text without the id and count.
    largest_ = std::max(largest_, size);

    // Decoding comes after the splitting, so separators inside the values arrive intact.
    const std::string model = Decode(FieldOr(*fields, "m"));
    const std::string action = Decode(FieldOr(*fields, "a"));
    const std::string param = Decode(FieldOr(*fields, "p"));
    try {
        // The method runs here while the page waits. An exception becomes a reply with status '1'
        // and its text, which the script throws again in the page, and so does not escape into
        // Qt's event handling.
        return TextReply(true, method->call(model, action, param));
    } catch (const std::exception& e) {
        return TextReply(false, e.what());
    } catch (...) {
        return TextReply(false, std::string(method->name) + " failed");
    }
}

// The engine reads the answer after this function has returned, so the devices are created on the
// heap with the job as parent and go when it goes.
void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    SchemeResponse r = serve({job->requestMethod(), job->requestUrl(), job->initiator()});
    switch (r.kind) {
    case SchemeResponse::Kind::Reply:
        // A path marks the answer as a page file; a bridge answer leaves it empty and carries
        // status and text.
        if (!r.file.empty()) {
            auto* file = new QFile(QString::fromStdString(r.file.string()), job);
            // The file may have vanished or be unreadable although ResolvePagePath found it; the
            // page then sees it as not found.
            if (!file->open(QIODevice::ReadOnly)) {
                job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                return;
            }
            job->reply(r.contentType, file);
        } else {
            job->reply(r.contentType, new AnswerDevice(r.status, std::move(r.text), job));
        }
        return;
    case SchemeResponse::Kind::Denied:
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    case SchemeResponse::Kind::NotFound:
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    case SchemeResponse::Kind::Invalid:
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
        return;
    }
}

}  // namespace orvo::shell
