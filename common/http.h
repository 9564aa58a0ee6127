// HTTP requests on a worker thread while the caller keeps its window alive.
//
// An HttpThread runs one GET or form POST on its own thread. The blocking
// helpers (HttpGet, HttpPostForm, GetAurl, PostAurl) start one, then wait in
// a loop that sleeps about 1 ms and calls the caller's event pump between
// sleeps, so a window stays responsive and other window events may run
// before the helper returns. Without a pump the helpers simply block. An
// exception thrown by the pump reaches the caller of HttpGet/HttpPostForm
// once the request has ended (GetAurl/PostAurl answer "" instead).
//
// Failures never throw into the caller: they come back in the HttpResult
// (status 0 when no response arrived, the error text), and GetAurl/PostAurl
// answer the empty text for anything but a complete status-200 response.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace orvo {

// The browser identity every request of the system presents.
inline constexpr const char* kHttpUserAgent =
    "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1; .NET CLR 2.0.50727; .NET CLR 3.0.04506.648; "
    ".NET CLR 3.5.21022; 360SE)";
inline constexpr long kHttpReadTimeoutMs = 10000;

struct HttpOptions {
    // Longest wait for the next bytes of the response once the connection
    // stands (also while the request goes out); 0 waits without limit.
    long readTimeoutMs = kHttpReadTimeoutMs;
    // Limit on establishing the connection; 0 keeps the library's default.
    long connectTimeoutMs = 0;
    std::string userAgent = kHttpUserAgent;
    std::string accept = "*/*";
    // Certificate authority file (PEM) trusted for https instead of the
    // system's store; "" uses the system's store. Peer and host are always
    // verified.
    std::string caFile;
};

struct HttpResult {
    // HTTP status of the response (also when its body was cut off), 0 when
    // no response arrived.
    int code = 0;
    // The response body as UTF-8 (a body in another declared character set
    // is converted); "" when the request failed.
    std::string body;
    // What went wrong (connection, time-out, transfer); "" when a complete
    // response arrived, whatever its status.
    std::string error;
    bool ok() const { return error.empty() && code == 200; }
};

// Called by the waiting loop between its sleeps (process window events).
using EventPump = std::function<void()>;

class HttpThread {
public:
    HttpThread();  // method "GET"
    // Waits for a request still running.
    ~HttpThread();
    HttpThread(const HttpThread&) = delete;
    HttpThread& operator=(const HttpThread&) = delete;

    // Set before start().
    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& url() const { return url_; }
    // "GET" or "POST" (any case); any other method sends nothing and leaves
    // the status 0.
    void setMethod(std::string method) { method_ = std::move(method); }
    const std::string& method() const { return method_; }
    // name=value lines sent as an url-encoded form by a POST.
    std::vector<std::string>& postData() { return postData_; }
    void setOptions(HttpOptions options) { options_ = std::move(options); }

    // Starts the request on the worker thread; busy() is true from here
    // until the result is stored. A second start() does nothing.
    void start();
    bool busy() const { return busy_.load(std::memory_order_acquire); }
    // Blocks until the request has finished.
    void wait();

    // The outcome; read once busy() is false.
    const HttpResult& result() const { return result_; }
    int resultCode() const { return result_.code; }
    const std::string& resultStr() const { return result_.body; }

private:
    void run();

    std::string url_;
    std::string method_ = "GET";
    std::vector<std::string> postData_;
    HttpOptions options_;
    HttpResult result_;
    std::atomic<bool> busy_{false};
    std::thread worker_;
};

// One request on a worker thread, waiting with the pump (see above).
HttpResult HttpGet(const std::string& url, const EventPump& pump = {}, const HttpOptions& options = {});
HttpResult HttpPostForm(const std::string& url, const std::vector<std::string>& lines, const EventPump& pump = {},
                        const HttpOptions& options = {});

// The response body of a GET or form POST answered with status 200, else "".
std::string GetAurl(const std::string& url, const EventPump& pump = {});
std::string PostAurl(const std::string& url, const std::vector<std::string>& lines, const EventPump& pump = {});

// The body of a form POST: each line "name=value" (a line without "=" is a
// name with an empty value) with name and value url-encoded as UTF-8
// (letters, digits and "-._*" kept, space as "+", everything else %XX),
// the pairs joined by "&".
std::string EncodeFormLines(const std::vector<std::string>& lines);

// This machine's address as the world sees it: the trimmed body a GET of
// probeUrl answers with status 200 (a what-is-my-address service of the
// operator's choice; nothing is asked when it is empty). "" when probeUrl
// is empty, the request fails or the answer is not an IPv4 or IPv6 address.
std::string GetPublicIPAddress(const std::string& probeUrl, const EventPump& pump = {},
                               const HttpOptions& options = {});

}  // namespace orvo
