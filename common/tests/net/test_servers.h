// Small servers on 127.0.0.1 for the network tests: an HTTP server that
// answers through a handler, and an SMTP server with TLS (implicit or
// STARTTLS) on a certificate made at test time. Each serves its connections
// one after the other on its own thread; every socket read is bounded, so a
// test never hangs on a silent peer.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/ascii_case.h"
#include "common/encoder.h"

namespace orvo::nettest {

// Bounds both directions, so neither a silent peer nor one that stops reading can block the
// server's thread for good. 5000 ms becomes 5 s and 0 µs, 300 ms becomes 0 s and 300000 µs. A
// value of 0 would switch the limit off.
inline void SetReceiveTimeout(int fd, int ms) {
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// A listening socket on 127.0.0.1 with a port chosen by the system.
inline int ListenLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    // The queue of 8 lets clients connect before the server's thread has accepted them. On failure
    // the socket is closed before the throw, since the caller never receives it.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        throw std::runtime_error("bind/listen on 127.0.0.1");
    }
    socklen_t len = sizeof addr;
    // bind was given port 0, so the number the system picked has to be read back from the socket.
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// A port on 127.0.0.1 where nothing listens (bound, then released).
inline int ClosedLoopbackPort() {
    int port = 0;
    // Listening for a moment lets the system pick a port that is free; once the socket is closed,
    // a connection to it is refused.
    const int fd = ListenLoopback(port);
    ::close(fd);
    return port;
}

// send may take only part of the data, so the loop goes on from where it stopped. False means an
// error or an expired send time-out, and some of the data may already be out. MSG_NOSIGNAL turns a
// closed peer into an error return instead of a SIGPIPE that would end the test process.
inline bool SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Serves accepted connections one at a time on a thread until destroyed or
// until maxConnections have been served.
class LoopbackServer {
public:
    using Serve = std::function<void(int fd)>;

    // The socket listens before the thread starts, so port() is valid and clients can connect as
    // soon as the constructor returns. A failure to listen throws before there is a thread to
    // join.
    LoopbackServer(Serve serve, int maxConnections) : serve_(std::move(serve)), left_(maxConnections) {
        listenFd_ = ListenLoopback(port_);
        thread_ = std::thread([this] { loop(); });
    }
    // The order matters. The flag ends pause() and the loop, the shutdown wakes a handler blocked
    // on its socket, and the listening socket is closed only after the join, when the thread no
    // longer polls it.
    virtual ~LoopbackServer() {
        stop_ = true;
        const int fd = current_.load();
        if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
        thread_.join();
        ::close(listenFd_);
    }
    // The thread holds a pointer to this object, so it must not be copied.
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    int connections() const { return served_.load(); }
    bool stopping() const { return stop_.load(); }
    // Sleeps up to ms, ending early when the server is being destroyed.
    void pause(int ms) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!stopping() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

private:
    void loop() {
        while (!stop_ && left_ > 0) {
            // Waiting at most 20 ms at a time lets the loop notice stop_ even when no client
            // comes.
            pollfd p{listenFd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            // Applies to the whole connection: a single read or write in the callback gives up
            // after 5 seconds.
            SetReceiveTimeout(fd, 5000);
            current_ = fd;
            // An exception leaving the thread function would terminate the process. The connection
            // is closed and counted all the same.
            try {
                serve_(fd);
            } catch (...) {
            }
            // Cleared before the close, so that a destructor reading it afterwards does not find
            // the number of a closed descriptor.
            current_ = -1;
            ::close(fd);
            // Counted after the callback has returned, so whoever sees the new count can rely on
            // the callback's results being stored.
            ++served_;
            --left_;
        }
    }

    Serve serve_;
    // Used by the server's thread alone once it runs. At zero the loop ends, but the socket
    // listens until destruction, so further clients may connect and get no answer.
    int left_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    // The descriptor being served, or -1 between connections; shared with the destructor.
    std::atomic<int> current_{-1};
    std::atomic<int> served_{0};
    std::thread thread_;
};

// ---------------------------------------------------------------- HTTP

struct HttpRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// Reads one request (head and a Content-Length body); false when the peer
// closed or went silent first.
inline bool ReadHttpRequest(int fd, HttpRequest& out) {
    std::string data;
    char buf[4096];
    std::size_t headEnd;
    // The head may arrive in pieces of any size. Searching the collected text again finds the
    // blank line even when it was split between two reads.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        data.append(buf, static_cast<std::size_t>(n));
    }
    const std::string head = data.substr(0, headEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    // For "GET /myip HTTP/1.1" the blanks are at 3 and 9, so the target is the 9 - 3 - 1 = 5
    // characters from position 4.
    const auto sp1 = requestLine.find(' ');
    const auto sp2 = requestLine.find(' ', sp1 + 1);
    out.method = requestLine.substr(0, sp1);
    out.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    // lineEnd is the line break before the next header. The last header has none, as head stops
    // short of the blank line, so the search gives npos and the loop ends.
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        // Names are stored in lower case so that lookups do not depend on the client's spelling.
        // If a name occurs twice, the later value replaces the earlier one.
        out.headers[LowerAscii(line.substr(0, colon))] = value;
    }
    std::size_t length = 0;
    // Without the header the body is taken as empty. A value that is no number makes stoul throw;
    // LoopbackServer::loop catches that and closes the connection.
    if (auto it = out.headers.find("content-length"); it != out.headers.end()) length = std::stoul(it->second);
    // The reads for the head may already have brought the start of the body, so that part is kept
    // and only the rest is read.
    out.body = data.substr(headEnd + 4);
    while (out.body.size() < length) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        out.body.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

// The length is counted in bytes, so UTF-8 text is announced correctly: "版本 1.2" is 10 bytes, not
// 6 characters. "Connection: close" tells the client to use a new connection for its next request,
// which is what maxConnections counts.
inline std::string HttpResponse(int status, const std::string& body,
                                const std::string& contentType = "text/plain; charset=utf-8") {
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// An HTTP server whose handler answers each request by writing to the socket.
class TinyHttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, int fd, const LoopbackServer&)>;

    // server_ is constructed after the other members, since its thread may call serve() at once
    // and needs the handler, the mutex and the list.
    explicit TinyHttpServer(Handler handler, int maxConnections = 4)
        : handler_(std::move(handler)), server_([this](int fd) { serve(fd); }, maxConnections) {}

    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(server_.port()) + path;
    }
    // Returns a copy made under the lock, as the server's thread may append at any time.
    std::vector<HttpRequest> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void serve(int fd) {
        HttpRequest request;
        // A request that was cut off is neither recorded nor answered.
        if (!ReadHttpRequest(fd, request)) return;
        {
            // Recording comes before the handler, so a client that has its answer finds the
            // request in the list. The lock is released first, so requests() does not block while
            // a handler pauses.
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
        }
        handler_(request, fd, server_);
    }

    Handler handler_;
    mutable std::mutex mutex_;
    std::vector<HttpRequest> requests_;
    LoopbackServer server_;  // last: its thread stops before the rest goes
};

// ---------------------------------------------------------------- TLS

// A self-signed certificate and its key, made at test time; the
// certificate is written as PEM to a file the client can trust.
class TestCertificate {
public:
    // subjectAltName in OpenSSL's notation, e.g. "IP:127.0.0.1,DNS:localhost".
    TestCertificate(const std::string& altNames, const std::filesystem::path& pemFile) : pemFile_(pemFile) {
        key_ = EVP_EC_gen("P-256");
        cert_ = X509_new();
        if (!key_ || !cert_) throw std::runtime_error("key or certificate");
        // The field counts from zero: 2 stands for version 3, which extensions require.
        X509_set_version(cert_, 2);
        // Certificates made in one process share the same issuer name, so each gets its own serial
        // number to stay distinct: 1000, then 1001.
        static std::atomic<long> serial{1000};
        ASN1_INTEGER_set(X509_get_serialNumber(cert_), serial++);
        // Valid from one hour ago until one day ahead, so the present lies well inside the range.
        X509_gmtime_adj(X509_getm_notBefore(cert_), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert_), 24 * 3600);
        X509_set_pubkey(cert_, key_);
        X509_NAME* name = X509_get_subject_name(cert_);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("orvo test"), -1,
                                   -1, 0);
        // Issuer and subject are the same, which together with signing by its own key makes the
        // certificate self-signed.
        X509_set_issuer_name(cert_, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        // The certificate serves as its own issuer here as well, so the two key identifiers below
        // are both taken from it.
        X509V3_set_ctx(&ctx, cert_, cert_, nullptr, nullptr, 0);
        // Lets the certificate act as its own authority when the client loads the file as its CA
        // file.
        addExtension(ctx, NID_basic_constraints, "critical,CA:TRUE");
        // Hashes the public key, so the key must be set already. It also has to precede the
        // authority identifier, which is copied from this extension.
        addExtension(ctx, NID_subject_key_identifier, "hash");
        addExtension(ctx, NID_authority_key_identifier, "keyid:always");
        addExtension(ctx, NID_key_usage, "critical,digitalSignature,keyCertSign");
        addExtension(ctx, NID_subject_alt_name, altNames.c_str());
        // Signing comes last because the signature covers the extensions and the other fields; a
        // change after this point would make it invalid.
        if (X509_sign(cert_, key_, EVP_sha256()) == 0) throw std::runtime_error("sign");
        FILE* f = std::fopen(pemFile.c_str(), "w");
        if (!f) throw std::runtime_error("pem file");
        // Only the certificate is written. The private key stays in memory and reaches the server
        // through key().
        PEM_write_X509(f, cert_);
        std::fclose(f);
    }
    ~TestCertificate() {
        X509_free(cert_);
        EVP_PKEY_free(key_);
    }
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    // The object keeps ownership of both pointers, so callers must not free them.
    X509* cert() const { return cert_; }
    EVP_PKEY* key() const { return key_; }
    const std::filesystem::path& pemFile() const { return pemFile_; }

private:
    void addExtension(X509V3_CTX& ctx, int nid, const char* value) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        if (!ext) throw std::runtime_error("extension");
        // X509_add_ext stores a copy, so the extension made here still has to be freed; -1 appends
        // it at the end.
        X509_add_ext(cert_, ext, -1);
        X509_EXTENSION_free(ext);
    }

    std::filesystem::path pemFile_;
    EVP_PKEY* key_ = nullptr;
    X509* cert_ = nullptr;
};

// ---------------------------------------------------------------- SMTP

enum class SmtpMode {
    Implicit,  // TLS from the first byte
    StartTls,  // plain greeting, STARTTLS offered
    PlainOnly  // never offers TLS
};

// What one connection did, filled in as far as the dialogue got. A client that hangs up early
// leaves the later fields at their defaults, and the refusal tests rely on that.
struct SmtpSession {
    bool tlsAtAuth = false;    // the login arrived over TLS
    bool authSeen = false;
    bool startTlsUsed = false;
    std::string user, password;
    std::string mailFrom;
    std::vector<std::string> rcpt;
    std::string data;  // the message as transferred (dots unstuffed)
    bool delivered = false;
};

// An SMTP server that plays one side of a mail delivery and records what the client sent. Its
// LoopbackServer calls serve(), which runs the dialogue for a connection and then stores the
// session; tests wait with waitConnections() before they read sessions().
class TinySmtpServer {
public:
    TinySmtpServer(SmtpMode mode, const TestCertificate& cert, std::string user, std::string password,
                   int maxConnections = 2)
        : mode_(mode), user_(std::move(user)), password_(std::move(password)) {
        // TLS writes go through write(2): a client that hung up must not end
        // the test process with SIGPIPE.
        ::signal(SIGPIPE, SIG_IGN);
        ctx_ = SSL_CTX_new(TLS_server_method());
        if (!ctx_ || SSL_CTX_use_certificate(ctx_, cert.cert()) != 1 || SSL_CTX_use_PrivateKey(ctx_, cert.key()) != 1)
            throw std::runtime_error("server TLS context");
        // Created last, because its thread may serve a connection at once and needs the finished
        // TLS context.
        server_ = std::make_unique<LoopbackServer>([this](int fd) { serve(fd); }, maxConnections);
    }
    ~TinySmtpServer() {
        // Stops and joins the thread before the context is freed, as a running dialogue may still
        // use it.
        server_.reset();
        SSL_CTX_free(ctx_);
    }

    int port() const { return server_->port(); }
    int connections() const { return server_->connections(); }
    std::vector<SmtpSession> sessions() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return sessions_;
    }
    // Waits until n connections have been served (bounded).
    bool waitConnections(int n, int ms = 5000) const {
        // Counts connections since the server was made, not since this call: a test expecting a
        // second one has to pass 2.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (connections() < n && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return connections() >= n;
    }

private:
    // A connection that begins in plain text and may switch to TLS. It owns the SSL object, hence
    // no copies, but not the socket, which LoopbackServer closes after serve() returns.
    struct Conn {
        explicit Conn(int socket) : fd(socket) {}
        Conn(const Conn&) = delete;
        Conn& operator=(const Conn&) = delete;
        int fd;
        SSL* ssl = nullptr;
        // Bytes received but not yet handed out as lines.
        std::string buffer;
        bool readLine(std::string& line) {
            for (;;) {
                // One read can bring several lines or part of one. With "a\r\nb\r\n" in the buffer
                // this call returns "a" and the next returns "b" without reading again.
                const auto eol = buffer.find("\r\n");
                if (eol != std::string::npos) {
                    line = buffer.substr(0, eol);
                    buffer.erase(0, eol + 2);
                    return true;
                }
                char buf[4096];
                const int n = ssl ? SSL_read(ssl, buf, sizeof buf) : static_cast<int>(::recv(fd, buf, sizeof buf, 0));
                // A closed connection, a time-out and a TLS error all end here; an unfinished line
                // is not handed out.
                if (n <= 0) return false;
                buffer.append(buf, static_cast<std::size_t>(n));
            }
        }
        bool write(const std::string& text) {
            // By default SSL_write either sends the whole text or fails, so no loop is needed as
            // in SendAll. The text must not be empty.
            if (ssl) return SSL_write(ssl, text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
            return SendAll(fd, text);
        }
        bool startTls(SSL_CTX* ctx) {
            // Drops what was received in plain text after the STARTTLS line, so it cannot be taken
            // for commands sent over TLS.
            buffer.clear();
            ssl = SSL_new(ctx);
            SSL_set_fd(ssl, fd);
            return SSL_accept(ssl) == 1;
        }
        // SSL_shutdown sends the closing notice while the socket is still open; the socket is
        // closed only after serve() has returned.
        ~Conn() {
            if (ssl) {
                SSL_shutdown(ssl);
                SSL_free(ssl);
            }
        }
    };

    void serve(int fd) {
        SmtpSession session;
        Conn conn(fd);
        // The dialogue may return at any point, after a failed handshake for instance. The session
        // is stored in each of these cases, so a test can see how far the client came.
        dialogue(conn, session);
        // OpenSSL keeps errors per thread, and the next connection runs on this same thread.
        ERR_clear_error();
        std::lock_guard<std::mutex> lock(mutex_);
        sessions_.push_back(std::move(session));
    }

    void dialogue(Conn& conn, SmtpSession& s) {
        // With implicit TLS the handshake comes before the greeting, so a client that refuses the
        // certificate never sees a line of SMTP.
        if (mode_ == SmtpMode::Implicit && !conn.startTls(ctx_)) return;
        if (!conn.write("220 orvo-test ESMTP\r\n")) return;
        std::string line;
        while (conn.readLine(line)) {
            // SMTP commands ignore case, so the verb is compared in upper case. A line without a
            // blank is taken as the verb as a whole.
            const std::string verb = UpperAscii(line.substr(0, line.find(' ')));
            if (verb == "EHLO" || verb == "HELO") {
                std::string reply = "250-orvo-test\r\n";
                // Offered only while the connection is plain, so the EHLO repeated after the
                // upgrade no longer lists it.
                if (mode_ == SmtpMode::StartTls && !conn.ssl) reply += "250-STARTTLS\r\n";
                // AUTH is offered without TLS too. A client that would log in over plain text can
                // thus do so, and shows up with authSeen set and tlsAtAuth false. The last line
                // has a blank after the code, which ends the reply.
                reply += "250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n";
                conn.write(reply);
            } else if (verb == "STARTTLS" && mode_ == SmtpMode::StartTls && !conn.ssl) {
                // The reply still goes out in plain text; the handshake starts after it.
                conn.write("220 go ahead\r\n");
                if (!conn.startTls(ctx_)) return;
                s.startTlsUsed = true;
            } else if (verb == "AUTH") {
                // Set before the credentials are read, so even a login broken off halfway counts
                // as seen.
                s.authSeen = true;
                s.tlsAtAuth = conn.ssl != nullptr;
                const std::string rest = line.size() > 5 ? line.substr(5) : "";
                const std::string mech = UpperAscii(rest.substr(0, rest.find(' ')));
                if (mech == "PLAIN") {
                    // The client may send the credentials on the AUTH line itself or wait for the
                    // 334 reply and send them on a line of their own.
                    std::string initial = rest.find(' ') != std::string::npos ? rest.substr(rest.find(' ') + 1) : "";
                    if (initial.empty()) {
                        conn.write("334 \r\n");
                        if (!conn.readLine(initial)) return;
                    }
                    const std::string decoded = crypt::Base64ToStrA(initial);
                    // PLAIN joins its fields with zero bytes. For "\0me\0pw" they are at 0 and 3,
                    // so the user is the 2 characters from position 1 and the password starts at
                    // 4. Text before the first zero byte is ignored.
                    const auto first = decoded.find('\0');
                    const auto second = decoded.find('\0', first + 1);
                    if (first != std::string::npos && second != std::string::npos) {
                        s.user = decoded.substr(first + 1, second - first - 1);
                        s.password = decoded.substr(second + 1);
                    }
                } else if (mech == "LOGIN") {
                    std::string u, p;
                    // LOGIN asks twice, for the user and then for the password, and each answer is
                    // a Base64 line of its own.
                    conn.write("334 VXNlcm5hbWU6\r\n");
                    if (!conn.readLine(u)) return;
                    conn.write("334 UGFzc3dvcmQ6\r\n");
                    if (!conn.readLine(p)) return;
                    s.user = crypt::Base64ToStrA(u);
                    s.password = crypt::Base64ToStrA(p);
                } else {
                    conn.write("504 unknown mechanism\r\n");
                    // Skips the comparison below, so this command gets one reply and not two.
                    continue;
                }
                // The result decides only this reply. Later commands are handled the same way
                // after a refusal, so stopping is up to the client.
                conn.write(s.user == user_ && s.password == password_ ? "235 accepted\r\n" : "535 rejected\r\n");
            } else if (verb == "MAIL") {
                // Keeps what follows the colon, angle brackets included: "MAIL FROM:<a@b>" gives
                // "<a@b>".
                s.mailFrom = line.substr(line.find(':') + 1);
                conn.write("250 ok\r\n");
            } else if (verb == "RCPT") {
                s.rcpt.push_back(line.substr(line.find(':') + 1));
                conn.write("250 ok\r\n");
            } else if (verb == "DATA") {
                conn.write("354 end with .\r\n");
                std::string dataLine;
                for (;;) {
                    // A client that breaks off inside the message leaves delivered false, while
                    // the lines received so far stay in data.
                    if (!conn.readLine(dataLine)) return;
                    if (dataLine == ".") break;
                    // The sender doubles a dot at the start of a line, and one is removed here.
                    // The check for the lone "." has to come first: ".." becomes a "." that
                    // belongs to the text, whereas "." ends the message.
                    if (!dataLine.empty() && dataLine[0] == '.') dataLine.erase(0, 1);
                    s.data += dataLine + "\r\n";
                }
                s.delivered = true;
                conn.write("250 queued\r\n");
            } else if (verb == "QUIT") {
                conn.write("221 bye\r\n");
                return;
            } else if (verb == "RSET" || verb == "NOOP") {
                conn.write("250 ok\r\n");
            } else {
                conn.write("502 not implemented\r\n");
            }
        }
    }

    SmtpMode mode_;
    std::string user_, password_;
    SSL_CTX* ctx_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<SmtpSession> sessions_;
    // Held by pointer so that it can be created after the TLS context and destroyed before it.
    std::unique_ptr<LoopbackServer> server_;
};

// ---------------------------------------------------------------- MIME reading

// The decoded text of a header value made of RFC 2047 "B" words (blanks
// between words dropped); plain text stays as it is.
inline std::string DecodeEncodedWords(const std::string& value) {
    std::string out;
    std::size_t i = 0;
    bool lastWasWord = false;
    while (i < value.size()) {
        if (value.compare(i, 10, "=?UTF-8?B?") == 0) {
            // Starts behind the 10-character prefix. Base64 text contains no "?", so the first
            // "?=" is the end of the word.
            const auto end = value.find("?=", i + 10);
            out += crypt::Base64ToStrA(value.substr(i + 10, end - i - 10));
            i = end + 2;
            lastWasWord = true;
            continue;
        }
        // "=?UTF-8?B?YQ==?= =?UTF-8?B?Yg==?=" therefore gives "ab" and not "a b": the blank only
        // separates the two words.
        if (lastWasWord && value[i] == ' ') {
            ++i;
            continue;
        }
        out += value[i++];
        lastWasWord = false;
    }
    return out;
}

struct MimePart {
    std::map<std::string, std::string> headers;  // names in lower case, unfolded
    std::string body;                             // raw, as transferred
};

// Splits an entity at its first blank line; it works for a whole message and for a single part
// alike. Without a blank line the text is taken as headers and the body is empty.
inline MimePart ParseEntity(const std::string& text) {
    MimePart part;
    const auto split = text.find("\r\n\r\n");
    const std::string head = text.substr(0, split);
    part.body = split == std::string::npos ? "" : text.substr(split + 4);
    std::string current;
    // Stores the header collected so far. A header is complete only when the next one starts,
    // since folded lines may follow, so this runs at each new header and once more after the loop
    // for the last one.
    auto flush = [&] {
        const auto colon = current.find(':');
        if (colon != std::string::npos) {
            std::string value = current.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            part.headers[LowerAscii(current.substr(0, colon))] = value;
        }
        current.clear();
    };
    std::size_t pos = 0;
    while (pos <= head.size()) {
        auto eol = head.find("\r\n", pos);
        if (eol == std::string::npos) eol = head.size();
        const std::string line = head.substr(pos, eol - pos);
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            // Only the line break is dropped and the leading blank stays, so "a;\r\n b" is read as
            // "a; b".
            current += line;  // folded continuation
        } else {
            flush();
            current = line;
        }
        pos = eol + 2;
    }
    flush();
    return part;
}

// The parts of a multipart entity.
inline std::vector<MimePart> SplitMultipart(const MimePart& entity) {
    // The entity must have this header with a boundary parameter; at() throws when the header is
    // missing.
    const std::string& type = entity.headers.at("content-type");
    auto b = type.find("boundary=");
    std::string boundary = type.substr(b + 9);
    // A quoted boundary ends at its closing quote, an unquoted one at the next ";" or at the end
    // of the header.
    if (!boundary.empty() && boundary.front() == '"') boundary = boundary.substr(1, boundary.find('"', 1) - 1);
    boundary = boundary.substr(0, boundary.find(';'));
    const std::string delimiter = "--" + boundary;
    std::vector<MimePart> parts;
    std::size_t pos = entity.body.find(delimiter);
    while (pos != std::string::npos) {
        pos += delimiter.size();
        // Two dashes right after the delimiter mark the end of the last part.
        if (entity.body.compare(pos, 2, "--") == 0) break;
        pos += 2;  // CRLF after the delimiter
        // The line break before a delimiter belongs to the delimiter, so the part ends in front of
        // it. A part with no delimiter after it is left out.
        const auto next = entity.body.find("\r\n" + delimiter, pos);
        if (next == std::string::npos) break;
        parts.push_back(ParseEntity(entity.body.substr(pos, next - pos)));
        // Skips that line break, so pos is at the delimiter again, as the top of the loop expects.
        pos = next + 2;
    }
    return parts;
}

inline std::string DecodeBase64Body(const std::string& body) {
    // Mail breaks Base64 into short lines, so the line breaks are taken out before the text is
    // decoded as one piece.
    std::string compact;
    for (const char c : body)
        if (c != '\r' && c != '\n') compact += c;
    return crypt::Base64ToStrA(compact);
}

}  // namespace orvo::nettest
