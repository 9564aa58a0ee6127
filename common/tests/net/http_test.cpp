/*
 * Runs the HTTP client against a server on the loopback address and checks both sides of each
 * exchange. A handler decides what goes over the socket, and the server records the parsed
 * request, so a test can compare the client's result with what really arrived. The early tests
 * cover GET, form POST and their encoding; later ones cover the worker thread behind the blocking
 * calls, the read time-out and the public address lookup. Handlers run on the server's thread and
 * slow ones wait through its pause, which ends early when the server is destroyed, so a test does
 * not sit out the full delay.
 */
#include "common/http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "common/tests/net/test_servers.h"

namespace {

using namespace std::chrono_literals;
using orvo::HttpOptions;
using orvo::nettest::HttpRequest;
using orvo::nettest::HttpResponse;
using orvo::nettest::LoopbackServer;
using orvo::nettest::SendAll;
using orvo::nettest::TinyHttpServer;

// Captures by value: the handler is called on the server's thread once this function's parameters
// are gone.
TinyHttpServer::Handler Answer(int status, std::string body,
                               std::string contentType = "text/plain; charset=utf-8") {
    return [=](const HttpRequest&, int fd, const LoopbackServer&) { SendAll(fd, HttpResponse(status, body, contentType)); };
}

// ---------------------------------------------------------------- GET

TEST(HttpGetTest, AnswersTheBodyOfA200WithTheSystemsHeaders) {
    // The body holds multi-byte characters, so a length counted in characters instead of bytes
    // would cut it short.
    TinyHttpServer server(Answer(200, "版本 1.2"));
    EXPECT_EQ(orvo::GetAurl(server.url("/orvo/check?id=7")), "版本 1.2");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/orvo/check?id=7");
    EXPECT_EQ(requests[0].headers.at("user-agent"), orvo::kHttpUserAgent);
    EXPECT_EQ(requests[0].headers.at("accept"), "*/*");
}

TEST(HttpGetTest, NonOkStatusGivesEmptyTextButKeepsTheStatus) {
    // Two connections are allowed because the two calls below each make their own request, and the
    // responses carry "Connection: close".
    TinyHttpServer server(Answer(404, "not here"), 2);
    EXPECT_EQ(orvo::GetAurl(server.url("/missing")), "");
    // The text-only call cannot tell a 404 from an empty page; the full result can, and it reports
    // no transport error because an answer did arrive.
    const auto r = orvo::HttpGet(server.url("/missing"));
    EXPECT_EQ(r.code, 404);
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_FALSE(r.ok());
}

TEST(HttpGetTest, UnreachableServerGivesStatusZeroAndAnError) {
    const std::string url = "http://127.0.0.1:" + std::to_string(orvo::nettest::ClosedLoopbackPort()) + "/";
    EXPECT_EQ(orvo::GetAurl(url), "");
    const auto r = orvo::HttpGet(url);
    // Status 0 means that no HTTP answer came at all, which separates this case from the 404
    // above.
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(r.body.empty());
}

TEST(HttpGetTest, BodyInADeclaredCharsetArrivesAsUtf8) {
    // "中文" in GBK.
    TinyHttpServer server(Answer(200, "\xD6\xD0\xCE\xC4", "text/html; charset=GBK"));
    EXPECT_EQ(orvo::GetAurl(server.url()), "中文");
}

TEST(HttpGetTest, OnlyHttpAndHttpsAreSpoken) {
    // A URL library may well know the file scheme, so the refusal has to leave the body empty even
    // where the file exists.
    const auto r = orvo::HttpGet("file:///etc/hostname");
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(r.body.empty());
}

// ---------------------------------------------------------------- POST

TEST(HttpPostTest, SendsTheLinesAsAnUrlEncodedForm) {
    TinyHttpServer server(Answer(200, "{\"code\":0}"));
    const std::string answer =
        orvo::PostAurl(server.url("/orvo_server/version2/geturl2.php"), {"name=张三", "note=a b&c=d", "flag"});
    EXPECT_EQ(answer, "{\"code\":0}");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/orvo_server/version2/geturl2.php");
    EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded");
    // The two characters of the name are six UTF-8 bytes, each sent as %XX. In the note the blank
    // becomes "+", "&" becomes %26 and "=" becomes %3D, so the value cannot be taken for further
    // fields. A line without "=" is sent as a name with an empty value.
    EXPECT_EQ(requests[0].body, "name=%E5%BC%A0%E4%B8%89&note=a+b%26c%3Dd&flag=");
    EXPECT_EQ(requests[0].headers.at("user-agent"), orvo::kHttpUserAgent);
}

TEST(HttpPostTest, NonOkStatusGivesEmptyText) {
    TinyHttpServer server(Answer(500, "boom"), 2);
    EXPECT_EQ(orvo::PostAurl(server.url(), {"a=1"}), "");
    EXPECT_EQ(orvo::HttpPostForm(server.url(), {"a=1"}).code, 500);
}

TEST(HttpPostTest, FormEncoding) {
    EXPECT_EQ(orvo::EncodeFormLines({}), "");
    // A line is split at its first "=": "b=x=y" is the name b with the value x=y, whose own "=" is
    // encoded. An empty name is kept, and no lines give an empty form.
    EXPECT_EQ(orvo::EncodeFormLines({"a=1", "b=x=y", "=v", "k"}), "a=1&b=x%3Dy&=v&k=");
    // The name here is "k-._*~" and the value "+/?%". Of the name's marks only "~" is encoded; a
    // literal "+" must become %2B because a bare one stands for a blank.
    EXPECT_EQ(orvo::EncodeFormLines({"k-._*~=+/?%"}), "k-._*%7E=%2B%2F%3F%25");
}

// ---------------------------------------------------------------- the worker

TEST(HttpThreadTest, UnknownMethodSendsNothing) {
    TinyHttpServer server(Answer(200, "x"));
    orvo::HttpThread worker;
    worker.setUrl(server.url());
    worker.setMethod("PUT");
    worker.start();
    worker.wait();
    EXPECT_EQ(worker.resultCode(), 0);
    EXPECT_EQ(worker.resultStr(), "");
    // The refusal shows in the error text, as the code and body alone would look like an empty
    // result.
    EXPECT_FALSE(worker.result().error.empty());
    EXPECT_TRUE(server.requests().empty());
}

TEST(HttpThreadTest, TheCallerPumpsEventsOnItsOwnThreadWhileWaiting) {
    // Holding the answer back for 200 ms gives the caller something to wait for.
    TinyHttpServer server([](const HttpRequest&, int fd, const LoopbackServer& s) {
        s.pause(200);
        SendAll(fd, HttpResponse(200, "late"));
    });
    // The callback counts its passes and compares its thread with the caller's, so both the
    // pumping and the place where it happens are checked.
    std::atomic<int> pumps{0};
    bool otherThread = false;
    const auto caller = std::this_thread::get_id();
    const std::string body = orvo::GetAurl(server.url(), [&] {
        ++pumps;
        if (std::this_thread::get_id() != caller) otherThread = true;
    });
    EXPECT_EQ(body, "late");
    // About one pass per millisecond over 200 ms; a loose floor keeps slow
    // machines green while still telling a pumping wait from a plain block.
    EXPECT_GT(pumps.load(), 20);
    EXPECT_FALSE(otherThread);
}

TEST(HttpThreadTest, BusyUntilTheResultIsStored) {
    TinyHttpServer server([](const HttpRequest&, int fd, const LoopbackServer& s) {
        s.pause(100);
        SendAll(fd, HttpResponse(200, "done"));
    });
    orvo::HttpThread worker;
    worker.setUrl(server.url());
    EXPECT_FALSE(worker.busy());
    worker.start();
    // The handler holds the answer for 100 ms, so the worker cannot have finished between start()
    // and this check.
    EXPECT_TRUE(worker.busy());
    while (worker.busy()) std::this_thread::sleep_for(1ms);
    // The results are read only after busy() has turned false, and must be complete from that
    // moment, without a wait().
    EXPECT_EQ(worker.resultCode(), 200);
    EXPECT_EQ(worker.resultStr(), "done");
}

// ---------------------------------------------------------------- read time-out

TEST(HttpTimeoutTest, SilentServerEndsTheRequestAfterTheReadTimeout) {
    // The server accepts and reads the request but never answers, and its 4000 ms exceed the upper
    // bound checked below.
    TinyHttpServer server([](const HttpRequest&, int, const LoopbackServer& s) { s.pause(4000); });
    HttpOptions options;
    options.readTimeoutMs = 300;
    const auto start = std::chrono::steady_clock::now();
    const auto r = orvo::HttpGet(server.url(), {}, options);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.error.find("time-out"), std::string::npos) << r.error;
    // The lower bound leaves 50 ms of slack under the 300 ms limit. The upper one stays well below
    // 4000 ms, so it was the time-out that ended the request and not the server closing the
    // connection.
    EXPECT_GE(elapsed, 250ms);
    EXPECT_LT(elapsed, 2500ms);
}

TEST(HttpTimeoutTest, BodyCutOffKeepsTheStatusButIsAFailure) {
    TinyHttpServer server([](const HttpRequest&, int fd, const LoopbackServer& s) {
        // Announces 100 bytes and sends 7, so the status is known but the body can never be
        // completed.
        SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\npartial");
        s.pause(4000);
    });
    HttpOptions options;
    options.readTimeoutMs = 300;
    const auto r = orvo::HttpGet(server.url(), {}, options);
    EXPECT_EQ(r.code, 200);
    EXPECT_FALSE(r.error.empty());
    // The 7 bytes that did arrive are dropped, so a caller cannot mistake them for the whole
    // answer.
    EXPECT_EQ(r.body, "");
    EXPECT_FALSE(r.ok());
}

TEST(HttpTimeoutTest, ASlowButSteadyAnswerIsNotCutOff) {
    TinyHttpServer server([](const HttpRequest&, int fd, const LoopbackServer& s) {
        SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\n");
        for (const char c : std::string("abcdef")) {
            // Six gaps of 150 ms make about 900 ms in total, more than twice the limit. The limit
            // therefore has to apply to each silence, not to the whole transfer.
            s.pause(150);
            SendAll(fd, std::string(1, c));
        }
    });
    HttpOptions options;
    options.readTimeoutMs = 400;  // shorter than the whole answer, longer than each gap
    const auto r = orvo::HttpGet(server.url(), {}, options);
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.body, "abcdef");
}

// ---------------------------------------------------------------- public address

TEST(PublicAddressTest, TrimmedAddressFromTheConfiguredProbe) {
    TinyHttpServer server(Answer(200, "  203.0.113.7\r\n"));
    EXPECT_EQ(orvo::GetPublicIPAddress(server.url("/ip")), "203.0.113.7");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/ip");
}

TEST(PublicAddressTest, NothingUsableGivesEmptyText) {
    TinyHttpServer html(Answer(200, "<html>your address</html>"));
    EXPECT_EQ(orvo::GetPublicIPAddress(html.url()), "");
    // The body is a valid address, so only the status can be the reason for the empty result.
    TinyHttpServer error(Answer(503, "2001:db8::1"));
    EXPECT_EQ(orvo::GetPublicIPAddress(error.url()), "");
    EXPECT_EQ(orvo::GetPublicIPAddress(""), "");
    // A URL of blanks counts as no URL.
    EXPECT_EQ(orvo::GetPublicIPAddress("   "), "");
}

TEST(PublicAddressTest, Ipv6AnswerIsAccepted) {
    TinyHttpServer server(Answer(200, "2001:db8::1\n"));
    EXPECT_EQ(orvo::GetPublicIPAddress(server.url()), "2001:db8::1");
}

}  // namespace
