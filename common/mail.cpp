/*
 * Builds a MIME mail and hands it to libcurl for delivery over SMTP. SendMail and SendMailAsync
 * both end in Send, which checks the message and server settings, assembles headers and parts, and
 * runs the transfer; Fail turns a problem into a log record and a result in one step. SendMail
 * converts exceptions from Send into the same kind of result. Asynchronous mails run on detached
 * threads, so the shared MailJobs counter is what lets WaitForMailJobs know when they have
 * finished.
 */
#include "common/mail.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

#include "common/ascii_case.h"
#include "common/curl_global.h"
#include "common/encoder.h"
#include "common/log.h"

namespace orvo {

namespace {

struct CurlEasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MimeDeleter {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

// Mails still being sent by SendMailAsync.
struct MailJobs {
    std::mutex mutex;
    std::condition_variable idle;
    // Guarded by mutex. Raised before a mail thread is started and lowered by finish in
    // SendMailAsync; reaching 0 signals idle.
    int running = 0;
};

MailJobs& Jobs() {
    static MailJobs* jobs = new MailJobs;  // outlives every detached mail thread
    return *jobs;
}

// True for empty text. Tabs and line breaks count as not printable, and the unsigned casts keep
// UTF-8 bytes from comparing as negative numbers.
bool IsPrintableAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
    return true;
}

// An address usable in the SMTP envelope and in headers: one "@", no blanks,
// no angle brackets, no control characters.
bool IsPlainAddress(const std::string& address) {
    if (address.empty() || address.find('@') == std::string::npos) return false;
    for (const char c : address) {
        const auto u = static_cast<unsigned char>(c);
        // The address is pasted unescaped between "<" and ">" in headers and envelope, so
        // characters that have a meaning in address syntax are refused.
        if (u <= 0x20 || u == 0x7F || c == '<' || c == '>' || c == ',' || c == '"') return false;
    }
    return true;
}

std::string DomainOf(const std::string& address) {
    const auto at = address.find('@');
    return at == std::string::npos ? address : address.substr(at + 1);
}

// Date header value (RFC 5322) of the current local time.
std::string MailDate() {
    // Fixed English names, because the header format demands them whatever the locale.
    static constexpr std::array<const char*, 7> days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_gmtoff is in seconds east of UTC, so this is minutes: 19800 gives 330, printed as +0530.
    // The sign is printed apart from the absolute value, since -210 would otherwise put a minus on
    // both the hours and the minutes instead of giving -0330.
    const long offset = tm.tm_gmtoff / 60;
    const long absOffset = offset < 0 ? -offset : offset;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[tm.tm_wday], tm.tm_mday,
                  months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, offset < 0 ? '-' : '+',
                  absOffset / 60, absOffset % 60);
    return buf;
}

// Three 32-bit random draws make 24 hex digits, which together with the sender's domain keep the
// identifiers of different mails apart.
std::string MessageId(const std::string& from) {
    std::random_device rd;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x%08x%08x", rd(), rd(), rd());
    return "<" + std::string(buf) + "@" + DomainOf(from) + ">";
}

// RFC 2231 value: UTF-8 with everything but letters, digits and "-._" as %XX.
std::string PercentEncoded(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_') {
            out += ch;
        } else {
            out += '%';
            // High half of the byte first, then the low half: 0xE4 becomes "%E4". The unsigned
            // copy keeps the index within 0 to 15.
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

// A CR or LF inside a value would end the header line early. Each one is replaced separately, so a
// CR LF pair leaves two spaces.
std::string WithoutLineBreaks(std::string text) {
    for (auto& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

void Append(std::unique_ptr<curl_slist, SlistDeleter>& list, const std::string& line) {
    // On failure curl_slist_append returns null and leaves the old list untouched, so the list
    // still owns it when the exception is thrown.
    curl_slist* next = curl_slist_append(list.get(), line.c_str());
    if (!next) throw std::bad_alloc();
    (void)list.release();
    // For a list that already has entries, next is the same head pointer as before. Without the
    // release above, reset would free the very list it has just stored.
    list.reset(next);
}

MailResult Fail(std::string error) {
    TLog::Error("邮件发送失败：" + error);
    return MailResult{false, std::move(error)};
}

// Cheap checks come first, before libcurl is touched. The smart pointers are declared after easy,
// so the lists and the MIME tree are freed before the handle they were attached to.
MailResult Send(const MailMessage& message, const MailServerSettings& server) {
    if (!IsPlainAddress(message.from)) return Fail("the sender's address is missing or malformed");
    const std::string host = server.host.empty() ? GetMailServer(message.from) : server.host;
    if (host.empty()) return Fail("no mail server is known for the domain " + DomainOf(message.from));
    // The host is pasted into a URL, where these characters would shift the boundaries between its
    // parts. A colon is let through for IPv6 addresses.
    for (const char c : host)
        if (static_cast<unsigned char>(c) <= 0x20 || c == '/' || c == '@' || c == '?' || c == '#')
            return Fail("the mail server name is malformed");

    std::error_code ec;
    const auto& file = message.attachment.storedPath;
    // The error_code overload does not throw; a path that cannot be examined is treated like a
    // missing file.
    if (!file.empty() && !std::filesystem::is_regular_file(file, ec))
        return Fail("the attachment " + file.string() + " does not exist");

    detail::EnsureCurlGlobalInit();
    std::unique_ptr<CURL, CurlEasyDeleter> easy(curl_easy_init());
    if (!easy) return Fail("cannot create a mail handle");
    CURL* h = easy.get();

    const bool implicitTls = server.tls == MailTls::Implicit;
    const int port = server.port > 0 ? server.port : (implicitTls ? 465 : 587);
    // A colon marks a bare IPv6 address, which a URL needs in brackets: "::1" becomes "[::1]". A
    // port therefore belongs in server.port, not in host.
    const std::string hostPart = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    const std::string url = std::string(implicitTls ? "smtps://" : "smtp://") + hostPart + ":" + std::to_string(port);

    std::unique_ptr<curl_slist, SlistDeleter> recipients;
    Append(recipients, "<" + message.from + ">");
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    Append(headers, "Date: " + MailDate());
    Append(headers, "From: <" + message.from + ">");
    Append(headers, "To: <" + message.from + ">");
    Append(headers, "Subject: " + EncodeMailHeaderText(message.subject));
    Append(headers, "Message-ID: " + MessageId(message.from));

    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(h));
    if (!mime) return Fail("cannot build the message");
    curl_mimepart* text = curl_mime_addpart(mime.get());
    // libcurl copies the bytes, and the explicit size keeps embedded zero bytes from cutting the
    // text short.
    curl_mime_data(text, message.content.data(), message.content.size());
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "base64");

    std::unique_ptr<curl_slist, SlistDeleter> partHeaders;
    if (!file.empty()) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        // This also sets the part's file name from the path, which the code below replaces. The
        // content itself is read during the transfer, so the file must stay in place until then.
        if (curl_mime_filedata(part, file.c_str()) != CURLE_OK) return Fail("cannot read the attachment");
        curl_mime_type(part, "application/octet-stream");
        curl_mime_encoder(part, "base64");
        const std::string name =
            WithoutLineBreaks(message.attachment.fileName.empty() ? file.filename().string() : message.attachment.fileName);
        if (IsPrintableAscii(name)) {
            curl_mime_filename(part, name.c_str());
        } else {
            // Drops the name taken from the path, as the header below carries it. Readers that
            // know the extended filename* parameter take that one, others the encoded word: "é.db"
            // gives filename*=UTF-8''%C3%A9.db.
            curl_mime_filename(part, nullptr);
            Append(partHeaders, "Content-Disposition: attachment; filename=\"" + EncodeMailHeaderText(name) +
                                    "\"; filename*=UTF-8''" + PercentEncoded(name));
        }
        if (!message.attachment.description.empty())
            Append(partHeaders, "Content-Description: " + EncodeMailHeaderText(message.attachment.description));
        if (partHeaders) {
            // The last argument passes ownership to the part, so the pointer must be released
            // right after or the list would be freed twice.
            curl_mime_headers(part, partHeaders.get(), 1);
            (void)partHeaders.release();  // owned by the part now
        }
    }

    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Sends may run on several threads, where libcurl's signal-based timeouts must not be used.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!server.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, server.caFile.c_str());
    curl_easy_setopt(h, CURLOPT_USERNAME, message.mailUser.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, message.userPassword.c_str());
    // libcurl copies string options, so this temporary may vanish at once. Lists such as
    // recipients and headers are not copied and must live until the transfer ends.
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, ("<" + message.from + ">").c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
    if (server.connectTimeoutMs > 0) curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, server.connectTimeoutMs);
    if (server.stallTimeoutSeconds > 0) {
        // Less than one byte per second over the whole period aborts the transfer. There is no
        // limit on total time, so a large attachment may take as long as it keeps moving.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, server.stallTimeoutSeconds);
    }

    const CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK) {
        // The buffer starts out empty, so a first character means libcurl wrote a specific
        // message; otherwise the general text for the code is used.
        std::string why = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(rc));
        return Fail(host + ":" + std::to_string(port) + ": " + why);
    }
    return MailResult{true, {}};
}

}  // namespace

std::string GetMailServer(const std::string& address) {
    static constexpr std::array<const char*, 5> providers = {"qq.com", "163.com", "126.com", "sina.com", "sohu.com"};
    const std::string domain = LowerAscii(DomainOf(address));
    for (const char* provider : providers)
        if (domain == provider) return "smtp." + domain;
    return {};
}

std::string EncodeMailHeaderText(const std::string& input) {
    const std::string text = WithoutLineBreaks(input);
    if (IsPrintableAscii(text)) return text;
    // 45 bytes give 60 Base64 characters: with "=?UTF-8?B?" and "?=" a word
    // stays within 75 characters. Words end on character boundaries.
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // If the cut lands on a UTF-8 continuation byte (10xxxxxx), the loop below moves it back
        // to the start of that character. For "a" followed by twenty three-byte characters, 45
        // falls inside a character, so the first word ends at 43 and the second takes the
        // remaining 18 bytes.
        std::size_t end = std::min(text.size(), i + 45);
        while (end < text.size() && end > i && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        // Malformed input with nothing but continuation bytes here moves the cut back to i; taking
        // the full 45 bytes keeps the loop advancing.
        if (end == i) end = std::min(text.size(), i + 45);
        if (!out.empty()) out += ' ';
        out += "=?UTF-8?B?" + crypt::StrToBase64A(std::string_view(text).substr(i, end - i)) + "?=";
        i = end;
    }
    return out;
}

MailResult SendMail(const MailMessage& message, const MailServerSettings& server) {
    try {
        return Send(message, server);
    } catch (const std::exception& e) {
        return Fail(e.what());
    } catch (...) {
        return Fail("unknown failure");
    }
}

std::future<MailResult> SendMailAsync(MailMessage message, MailServerSettings server,
                                      std::function<void(const MailResult&)> onDone) {
    auto promise = std::make_shared<std::promise<MailResult>>();
    std::future<MailResult> future = promise->get_future();
    MailJobs& jobs = Jobs();
    {
        std::lock_guard<std::mutex> lock(jobs.mutex);
        // Counted before the thread exists, so a WaitForMailJobs call made right after this
        // function returns already sees the mail.
        ++jobs.running;
    }
    // Capturing jobs by reference is valid after this function returns, because it refers to the
    // object from Jobs(), not to a local.
    auto finish = [&jobs] {
        std::lock_guard<std::mutex> lock(jobs.mutex);
        if (--jobs.running == 0) jobs.idle.notify_all();
    };
    try {
        std::thread([promise, finish, message = std::move(message), server = std::move(server),
                     onDone = std::move(onDone)] {
            const MailResult result = SendMail(message, server);
            if (onDone) {
                try {
                    // An exception leaving the thread would terminate the program, hence the catch
                    // blocks. The future is fulfilled only after the callback returns, so a
                    // callback must not wait on that future.
                    onDone(result);
                } catch (const std::exception& e) {
                    TLog::Error(std::string("邮件发送回调失败：") + e.what());
                } catch (...) {
                    TLog::Error("邮件发送回调失败");
                }
            }
            promise->set_value(result);
            // Comes last, so a count of zero means that callbacks have returned and futures are
            // ready.
            finish();
        }).detach();
    } catch (const std::system_error& e) {
        const MailResult result = Fail(std::string("cannot start the mail thread: ") + e.what());
        if (onDone) {
            try {
                onDone(result);
            } catch (...) {
                TLog::Error("邮件发送回调失败");
            }
        }
        // No thread took over the job, so the result is delivered and the count lowered here;
        // otherwise WaitForMailJobs would never see zero.
        promise->set_value(result);
        finish();
    }
    return future;
}

bool WaitForMailJobs(std::chrono::milliseconds limit) {
    MailJobs& jobs = Jobs();
    std::unique_lock<std::mutex> lock(jobs.mutex);
    // The lock is released while waiting, which lets finish lower the count. The predicate is
    // checked first, so with nothing running this returns true at once, and it absorbs spurious
    // wake-ups.
    return jobs.idle.wait_for(lock, limit, [&jobs] { return jobs.running == 0; });
}

}  // namespace orvo
