/*
 * Runs HTTP requests through libcurl on a worker thread and hands back status, UTF-8 body and
 * error text. A blocking helper fills an HttpThread, starts it and waits; on the worker, run()
 * calls Perform, which drives a transfer to its end and builds the HttpResult. The worker and its
 * waiter share result_ and busy_: the result is written first and busy_ cleared after it, so a
 * caller may read the result once busy() is false. Url, method, form lines and options must be set
 * before start(), because the worker reads them without a lock.
 */
#include "common/http.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <unicode/ucnv.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "common/ascii_case.h"
#include "common/curl_global.h"

namespace orvo {

namespace detail {

// If the initialisation throws, call_once leaves the flag unset, so the next request tries again.
// Within Perform the exception ends up in run(), which turns it into an error text.
void EnsureCurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("curl_global_init failed");
    });
}

}  // namespace detail

namespace {

using Clock = std::chrono::steady_clock;

struct CurlEasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// What the callbacks collect during one transfer.
struct Transfer {
    std::string body;
    Clock::time_point lastActivity = Clock::now();
};

// libcurl may deliver a body in many pieces, so each is appended. Returning anything but the full
// byte count would make libcurl abort the transfer.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->body.append(data, size * count);
    t->lastActivity = Clock::now();
    return size * count;
}

// Header bytes only restart the read time-out; Perform asks libcurl for the status and content
// type afterwards.
size_t OnHeader(char*, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->lastActivity = Clock::now();
    return size * count;
}

std::string_view TrimBlanks(std::string_view s) {
    const char* blanks = " \t\r\n\f\v";
    const auto b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

// The charset parameter of a Content-Type value, "" when none.
std::string CharsetOf(const char* contentType) {
    if (!contentType) return {};
    std::string_view ct(contentType);
    const std::string lower = LowerAscii(ct);
    const auto at = lower.find("charset=");
    if (at == std::string::npos) return {};
    // The position found in the lowered copy is used on the original text, so the value keeps its
    // case; 8 is the length of "charset=". For `text/html; Charset="GBK"; a=b` the rest is `"GBK";
    // a=b`, cut at the semicolon to `"GBK"` and stripped of its quotes to GBK.
    std::string_view value = ct.substr(at + 8);
    value = value.substr(0, value.find(';'));
    value = TrimBlanks(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// The body in UTF-8: a body declared in another character set is converted;
// one that does not convert is kept as it came.
std::string BodyAsUtf8(std::string bytes, const std::string& charset) {
    if (charset.empty() || bytes.empty() || SameText(charset, "utf-8") || SameText(charset, "utf8") ||
        SameText(charset, "us-ascii"))
        return bytes;
    UErrorCode status = U_ZERO_ERROR;
    const auto length = static_cast<int32_t>(bytes.size());
    // A first call without a buffer only measures the output. ICU reports that as
    // U_BUFFER_OVERFLOW_ERROR, which also counts as a failure, so the check below has to let it
    // through.
    const int32_t needed = ucnv_convert("UTF-8", charset.c_str(), nullptr, 0, bytes.data(), length, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return bytes;
    std::string out(static_cast<std::size_t>(needed), '\0');
    // ICU functions do nothing when entered with a failing status, so the overflow from measuring
    // must be cleared before the real conversion.
    status = U_ZERO_ERROR;
    ucnv_convert("UTF-8", charset.c_str(), out.data(), needed, bytes.data(), length, &status);
    if (U_FAILURE(status)) return bytes;
    return out;
}

bool IsFormSafe(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '*';
}

void AppendFormEncoded(std::string& out, std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    for (const char ch : text) {
        // A plain char may be negative, and shifting it would then index outside the hex digits.
        // As unsigned, byte 0xE4 gives "%E4".
        const auto c = static_cast<unsigned char>(ch);
        if (IsFormSafe(c)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
}

// Runs one request to its end on the calling thread.
HttpResult Perform(const std::string& url, bool post, const std::vector<std::string>& lines,
                   const HttpOptions& options) {
    HttpResult result;
    detail::EnsureCurlGlobalInit();
    std::unique_ptr<CURL, CurlEasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, CurlMultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) {
        result.error = "cannot create an HTTP handle";
        return result;
    }
    CURL* h = easy.get();
    Transfer transfer;
    char errorText[CURL_ERROR_SIZE] = {0};

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    auto addHeader = [&headers](const std::string& line) {
        // Append returns the head of the list, or null on failure, in which case the old list
        // stays owned. The head is normally the pointer already held, so it is released before the
        // reset; otherwise the reset would free the list it has just stored.
        curl_slist* next = curl_slist_append(headers.get(), line.c_str());
        if (next) {
            (void)headers.release();
            headers.reset(next);
        }
    };
    addHeader("Accept: " + options.accept);
    addHeader("Expect:");  // no 100-continue round trip before a form body

    // Redirects are not followed, as libcurl does so only on request: a 301 comes back as the
    // result's code, and ok() is false for it.
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for time-outs, which is unsuitable when transfers run on
    // worker threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_USERAGENT, options.userAgent.c_str());
    // libcurl keeps only the pointer to this list, so it must live until the transfer ends; the
    // same goes for errorText and transfer.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, options.caFile.c_str());
    if (options.connectTimeoutMs > 0) curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    const std::string form = post ? EncodeFormLines(lines) : std::string();
    if (post) {
        // The size has to be set before COPYPOSTFIELDS, which uses it to know how many bytes to
        // copy.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form.size()));
        curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, form.c_str());
    }

    if (curl_multi_add_handle(multi.get(), h) != CURLM_OK) {
        result.error = "cannot start the HTTP request";
        return result;
    }
    // The read time-out counts from the moment the connection stands: any
    // received header or body bytes restart it.
    bool connected = false;
    bool timedOut = false;
    std::string multiError;
    const auto readLimit = std::chrono::milliseconds(options.readTimeoutMs);
    for (;;) {
        int running = 0;
        const CURLMcode mc = curl_multi_perform(multi.get(), &running);
        if (mc != CURLM_OK) {
            multiError = curl_multi_strerror(mc);
            break;
        }
        // No running transfer means it ended, well or badly; the message queue read below tells
        // which.
        if (running == 0) break;
        if (!connected) {
            curl_off_t connectTime = 0;
            // The connect time stays 0 until the connection is made. Restarting the clock here
            // keeps name lookup and connecting out of the read time-out.
            if (curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK && connectTime > 0) {
                connected = true;
                transfer.lastActivity = Clock::now();
            }
        }
        // With a limit of 10000 ms and the last bytes at 3 s, the transfer is given up on the
        // first pass after 13 s.
        if (connected && options.readTimeoutMs > 0 && Clock::now() - transfer.lastActivity > readLimit) {
            timedOut = true;
            break;
        }
        // Returns early on socket activity and after 10 ms at the latest, so a silent server
        // cannot hold up the time-out check.
        curl_multi_poll(multi.get(), nullptr, 0, 10, nullptr);
    }

    CURLcode code = CURLE_OK;
    bool finished = false;
    int pending = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &pending)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) {
            code = msg->data.result;
            finished = true;
        }
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // Stored before the errors are sorted out, so a response cut off midway still shows its
    // status, for instance 200 with an error text.
    result.code = static_cast<int>(status);
    // Time-out and multi errors leave the loop before a completion message is expected, so they
    // are tested ahead of `finished`; otherwise the vaguer text would hide them.
    if (timedOut) {
        result.error = "read time-out after " + std::to_string(options.readTimeoutMs) + " ms";
    } else if (!multiError.empty()) {
        result.error = multiError;
    } else if (!finished) {
        result.error = "the HTTP request did not finish";
    } else if (code != CURLE_OK) {
        result.error = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code));
    } else {
        // The string belongs to the easy handle, so it is used while that handle is still alive.
        char* contentType = nullptr;
        curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType);
        result.body = BodyAsUtf8(std::move(transfer.body), CharsetOf(contentType));
    }
    // Locals are destroyed in reverse order, the multi handle before the easy one, so the two are
    // separated first.
    curl_multi_remove_handle(multi.get(), h);
    return result;
}

// Starts the worker and waits for it, pumping events between 1 ms sleeps.
HttpResult RunAndWait(HttpThread& worker, const EventPump& pump) {
    // If the pump throws, unwinding destroys the caller's HttpThread, whose destructor joins the
    // worker before the exception travels on.
    worker.start();
    if (pump) {
        while (worker.busy()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            pump();
        }
    }
    worker.wait();
    return worker.result();
}

}  // namespace

HttpThread::HttpThread() = default;

// Destroying a joinable std::thread terminates the process, and run() still uses the members, so
// the worker is joined first.
HttpThread::~HttpThread() { wait(); }

void HttpThread::start() {
    // A finished worker stays joinable until wait() joins it, so a new start() takes effect only
    // after that.
    if (worker_.joinable() || busy()) return;
    // Set before the thread exists: a quick worker could otherwise clear the flag first, and
    // setting it afterwards would leave the waiting loop spinning forever.
    busy_.store(true, std::memory_order_release);
    try {
        worker_ = std::thread([this] { run(); });
    } catch (const std::exception& e) {
        // No worker will store a result here, so the failure is recorded and busy_ cleared in its
        // place; wait() then finds nothing to join.
        result_ = HttpResult{};
        result_.error = std::string("cannot start the HTTP thread: ") + e.what();
        busy_.store(false, std::memory_order_release);
    }
}

void HttpThread::wait() {
    // A thread cannot join itself, so a call from the worker returns at once.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

// An exception leaving a thread function would terminate the process, so each one becomes an error
// text. The outcome is built in a local and published only at the end.
void HttpThread::run() {
    HttpResult result;
    try {
        if (SameText(method_, "GET")) {
            result = Perform(url_, false, {}, options_);
        } else if (SameText(method_, "POST")) {
            result = Perform(url_, true, postData_, options_);
        } else {
            result.error = "unsupported HTTP method \"" + method_ + "\"";
        }
    } catch (const std::exception& e) {
        result.body.clear();
        result.error = e.what();
    } catch (...) {
        result.body.clear();
        result.error = "unknown failure of the HTTP request";
    }
    // The release store must follow the result; it pairs with the acquire load in busy(), making
    // the whole result visible to a thread that sees false.
    result_ = std::move(result);
    busy_.store(false, std::memory_order_release);
}

HttpResult HttpGet(const std::string& url, const EventPump& pump, const HttpOptions& options) {
    HttpThread worker;
    worker.setUrl(url);
    worker.setOptions(options);
    return RunAndWait(worker, pump);
}

HttpResult HttpPostForm(const std::string& url, const std::vector<std::string>& lines, const EventPump& pump,
                        const HttpOptions& options) {
    HttpThread worker;
    worker.setUrl(url);
    worker.setMethod("POST");
    // The worker gets its own copy of the lines and does not depend on the caller's vector.
    worker.postData() = lines;
    worker.setOptions(options);
    return RunAndWait(worker, pump);
}

std::string GetAurl(const std::string& url, const EventPump& pump) {
    // Also swallows what the pump throws, so a caller cannot tell that from a failed request.
    try {
        HttpResult r = HttpGet(url, pump);
        return r.ok() ? std::move(r.body) : std::string();
    } catch (...) {
        return {};
    }
}

std::string PostAurl(const std::string& url, const std::vector<std::string>& lines, const EventPump& pump) {
    try {
        HttpResult r = HttpPostForm(url, lines, pump);
        return r.ok() ? std::move(r.body) : std::string();
    } catch (...) {
        return {};
    }
}

std::string EncodeFormLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        if (!out.empty()) out += '&';
        // Only the first "=" separates, later ones are encoded: "a=b=c d" becomes "a=b%3Dc+d".
        // Without one, npos makes the whole line the name, so "flag" becomes "flag=".
        const auto eq = line.find('=');
        AppendFormEncoded(out, std::string_view(line).substr(0, eq));
        out += '=';
        if (eq != std::string::npos) AppendFormEncoded(out, std::string_view(line).substr(eq + 1));
    }
    return out;
}

std::string GetPublicIPAddress(const std::string& probeUrl, const EventPump& pump, const HttpOptions& options) {
    if (TrimBlanks(probeUrl).empty()) return {};
    HttpResult r;
    try {
        r = HttpGet(probeUrl, pump, options);
    } catch (...) {
        return {};
    }
    if (!r.ok()) return {};
    const std::string text(TrimBlanks(r.body));
    // Large enough for either address family. The parsed bytes are dropped, since inet_pton serves
    // only to reject answers such as an HTML page.
    unsigned char buffer[sizeof(in6_addr)];
    if (inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1) return text;
    return {};
}

}  // namespace orvo
