// The environment's network questions against servers on 127.0.0.1: the
// public address through a what-is-my-address page, and the connection
// probes of the online check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/environment.h"
#include "common/tests/net/test_servers.h"

namespace {

using orvo::TEnvironment;
using orvo::nettest::ClosedLoopbackPort;
using orvo::nettest::HttpRequest;
using orvo::nettest::HttpResponse;
using orvo::nettest::LoopbackServer;
using orvo::nettest::SendAll;
using orvo::nettest::TinyHttpServer;

// The handler keeps its own copies of status and body, because it runs later on the server's
// thread, after this function has returned.
TinyHttpServer::Handler Answer(int status, std::string body) {
    return [=](const HttpRequest&, int fd, const LoopbackServer&) { SendAll(fd, HttpResponse(status, body)); };
}

TEST(EnvironmentProbeTest, PublicAddressIsWhatTheProbePageAnswers) {
    TinyHttpServer server(Answer(200, " 198.51.100.4\r\n"));
    EXPECT_EQ(TEnvironment::GetPublicIPAddress(server.url("/myip")), "198.51.100.4");
    // The server stores a request before its handler answers, so the list is complete as soon as
    // the client has its reply.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].target, "/myip");

    // The body as a whole has to be an address; one found inside other text does not count.
    TinyHttpServer page(Answer(200, "<html>Your address is 198.51.100.4</html>"));
    EXPECT_EQ(TEnvironment::GetPublicIPAddress(page.url()), "");
    EXPECT_EQ(TEnvironment::GetPublicIPAddress(""), "");
    EXPECT_EQ(TEnvironment::GetPublicIPAddress("http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/"), "");
}

TEST(EnvironmentProbeTest, ProbesAnswerOnlyWhenSomethingListens) {
    // The callback does nothing, so an accepted connection is closed at once; for a probe it is
    // enough that the connection opens.
    LoopbackServer listening([](int) {}, 16);
    const std::string open = std::to_string(listening.port());
    const std::string closed = std::to_string(ClosedLoopbackPort());
    const std::vector<std::pair<std::string, bool>> cases = {
        {"127.0.0.1:" + open, true},
        {"localhost:" + open, true},
        {"127.0.0.1:" + closed, false},
        {"127.0.0.1", false},
        {"127.0.0.1:", false},
        {":" + open, false},
        {"127.0.0.1:0", false},
        {"127.0.0.1:65536", false},
        {"127.0.0.1:8x", false},
        {"[127.0.0.1]" + open, false},
        {"::1:" + open, false},  // an IPv6 address needs its brackets
        {"", false},
    };
    // The probe is printed on failure, since one line checks the whole table.
    for (const auto& [probe, answers] : cases) EXPECT_EQ(TEnvironment::CanConnect(probe, 2000), answers) << probe;

    // Online needs the system's connection and, when probes are given, one
    // probe that answers.
    const bool connected = TEnvironment::HasNetworkConnection();
    // The machine running the test may have no network, so the result is compared with the
    // system's own state instead of true.
    EXPECT_EQ(TEnvironment::GetIsOnline(), connected);
    EXPECT_EQ(TEnvironment::GetIsOnline({"127.0.0.1:" + closed, "127.0.0.1:" + open}, 2000), connected);
    // Neither entry can answer, so the result is false whatever the system's connection is.
    EXPECT_FALSE(TEnvironment::GetIsOnline({"127.0.0.1:" + closed, "not a probe"}, 2000));
}

}  // namespace
