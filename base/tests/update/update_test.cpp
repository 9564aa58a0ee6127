// The update run against a stub update service on 127.0.0.1: the query it
// posts, the up-to-date and newer-revision answers, the signature check that
// keeps an unverified installer from running, and the cancel.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "base/program/update.h"
#include "common/json.h"
#include "common/tests/net/test_servers.h"

namespace orvo::update {
namespace {

namespace fs = std::filesystem;
using nettest::HttpRequest;
using nettest::HttpResponse;
using nettest::LoopbackServer;
using nettest::SendAll;
using nettest::TinyHttpServer;

// An Ed25519 key pair made for the test.
class TestKey {
public:
    // Member initializers run before this body, so key_ is already null here, and EVP_PKEY_keygen
    // allocates a new key when it finds a null pointer. The context is only needed for generation
    // and is freed at once, while the key stays with the object.
    TestKey() {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &key_);
        EVP_PKEY_CTX_free(ctx);
    }
    ~TestKey() { EVP_PKEY_free(key_); }
    // Gives the public half as PEM text, the form that Environment::publicKeyPem and
    // VerifySignature take.
    std::string publicPem() const {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key_);
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        // The pointer from BIO_get_mem_data leads into the BIO's own buffer, so the bytes are
        // copied out before BIO_free releases it.
        std::string pem(data, static_cast<std::size_t>(n));
        BIO_free(bio);
        return pem;
    }
    // Signs the whole message in one call and returns the raw signature bytes, which the stub
    // service hands out unchanged as the .sig file.
    std::string sign(const std::string& data) const {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // Ed25519 does its own hashing, so the digest argument has to be null; naming one makes
        // the init fail.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_);
        std::size_t len = 0;
        const auto* msg = reinterpret_cast<const unsigned char*>(data.data());
        // With a null output buffer this call only reports the signature length, which sizes the
        // string for the second call.
        EVP_DigestSign(ctx, nullptr, &len, msg, data.size());
        std::string sig(len, '\0');
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len, msg, data.size());
        EVP_MD_CTX_free(ctx);
        sig.resize(len);
        return sig;
    }

private:
    // Owned by this object and freed in the destructor. A copy would share the pointer and free it
    // twice, so hand a TestKey on by reference.
    EVP_PKEY* key_ = nullptr;
};

// A file that is absent or empty gives an empty string, so a caller that needs to know the file
// was written has to check for that. Binary mode keeps the bytes exact for comparison with
// kInstaller.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits a posted form at '&' and then at the first '=', undoing %XX and '+' in the values only;
// keys are kept as sent. For example, functions=3%2C17%2C gives "3,17," under "functions". A pair
// without '=' gets an empty value, and a repeated key keeps its last value.
std::map<std::string, std::string> DecodeForm(const std::string& body) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    // The last pair sets end to body.size(), so start becomes one past it and the loop stops. An
    // empty body still passes once and stores an empty key.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const auto eq = pair.find('=');
        std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
        std::string decoded;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // Both hex digits must lie inside the value: in "%2C" i is 0 and the size 3, so 2 < 3
            // holds. A cut-off escape such as "%2" is copied as it stands.
            if (value[i] == '%' && i + 2 < value.size()) {
                decoded += static_cast<char>(std::stoi(value.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                decoded += value[i] == '+' ? ' ' : value[i];
            }
        }
        fields[pair.substr(0, eq)] = decoded;
        start = end + 1;
    }
    return fields;
}

// 25 bytes of script plus 5000 of filler, 5025 in all. The cancel test relies on it being longer
// than the 1000 bytes it sends before stalling.
const std::string kInstaller = std::string("#!/bin/sh\necho installer\n") + std::string(5000, 'x');
// The installer path is relative. The stub serves it under /orvo_server/version2/, the directory
// of the query page, so a run succeeds only if the path is resolved against that.
const std::string kNewer =
    R"({"code":0,"revisions":[{"revision":7}],"url_installer":"files/setup_1_2_7.bin"})";

class UpdateRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // directories. remove_all clears what an earlier run with the same id may have left.
        root_ = fs::temp_directory_path() / ("orvo_update_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "prog");
        // The program directory is one level below root_, and the tests look for installer.exe and
        // xml.tmp in root_ itself, so the parent of programDir is where the run writes.
        env_.programDir = root_ / "prog";
        env_.publicKeyPem = key_.publicPem();
        env_.options.readTimeoutMs = 3000;
        env_.options.connectTimeoutMs = 3000;
        // Only records the path and reports success, so no installer is really executed. An empty
        // started_ is the tests' proof that nothing was launched.
        env_.runFile = [this](const fs::path& file) {
            started_.push_back(file);
            return true;
        };
        env_.quit = [this] { ++quits_; };
    }
    void TearDown() override { fs::remove_all(root_); }

    // A service answering the query with answer, the installer with its
    // bytes and the signature with signature.
    std::unique_ptr<TinyHttpServer> Service(std::string answer, std::string installer, std::string signature) {
        auto server = std::make_unique<TinyHttpServer>(
            [=](const HttpRequest& r, int fd, const LoopbackServer&) {
                if (r.target == "/orvo_server/version2/geturl2.php")
                    SendAll(fd, HttpResponse(200, answer, "application/json"));
                else if (r.target == "/orvo_server/version2/files/setup_1_2_7.bin")
                    SendAll(fd, HttpResponse(200, installer, "application/octet-stream"));
                else if (r.target == "/orvo_server/version2/files/setup_1_2_7.bin.sig")
                    SendAll(fd, HttpResponse(200, signature, "application/octet-stream"));
                else
                    SendAll(fd, HttpResponse(404, "missing"));
            },
            4);
        // Points the environment at this server, so a later Service call redirects the next run.
        // The caller must hold the returned pointer until RunUpdate is done, or the host leads
        // nowhere.
        env_.host = server->url("");
        return server;
    }

    fs::path root_;
    TestKey key_;
    Environment env_;
    std::vector<fs::path> started_;
    int quits_ = 0;
    // The first three version parts become major 1, minor 2 and revision 6; the trailing 0 is not
    // sent.
    UpdateQuery query_ = MakeQuery("SOFT-42", "1.2.6.0", {"3", "17"});
};

TEST_F(UpdateRunTest, UpToDateAnswerPostsTheQueryAndWritesNothing) {
    auto server = Service(R"({"code":0,"revisions":[],"url_installer":""})", "", "");
    EXPECT_EQ(RunUpdate(query_, env_), Outcome::UpToDate);
    const auto requests = server->requests();
    // Asserted, not just expected, because the lines below index requests[0]. The exact count also
    // shows that no installer or signature was asked for.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/orvo_server/version2/geturl2.php");
    const auto form = DecodeForm(requests[0].body);
    EXPECT_EQ(form.at("product_id"), "SOFT-42");
    EXPECT_EQ(form.at("version_major"), "1");
    EXPECT_EQ(form.at("version_minner"), "2");
    EXPECT_EQ(form.at("revision"), "6");
    // Every function id is followed by a comma, the last one included.
    EXPECT_EQ(form.at("functions"), "3,17,");
    EXPECT_EQ(requests[0].body.find("product_id="), 0u);
    EXPECT_FALSE(fs::exists(root_ / "installer.exe"));
    EXPECT_FALSE(fs::exists(root_ / "xml.tmp"));
    EXPECT_TRUE(started_.empty());
    EXPECT_EQ(quits_, 0);
}

TEST_F(UpdateRunTest, FailedAnswersGiveTheQueryFailure) {
    {
        // Carries a revision and an installer path as well, so the non-zero code alone has to turn
        // the answer into a failure.
        auto server = Service(R"({"code":1,"revisions":[1],"url_installer":"x"})", "", "");
        EXPECT_EQ(RunUpdate(query_, env_), Outcome::QueryFailed);
    }
    {
        auto server = Service("not json", "", "");
        EXPECT_EQ(RunUpdate(query_, env_), Outcome::QueryFailed);
    }
    // With no host at all the run must report the same failure as a bad answer.
    env_.host.clear();
    EXPECT_EQ(RunUpdate(query_, env_), Outcome::QueryFailed);
    EXPECT_TRUE(started_.empty());
    EXPECT_EQ(OutcomeMessage(Outcome::QueryFailed).text, "获取软件升级地址失败，请连接网络后重新升级！");
}

TEST_F(UpdateRunTest, NewerRevisionDownloadsVerifiesStartsAndQuits) {
    auto server = Service(kNewer, kInstaller, key_.sign(kInstaller));
    // Starting at -1 tells a progress callback that was never called from one that reported zero
    // bytes.
    std::int64_t lastReceived = -1, lastTotal = -1;
    int pageSwitches = 0;
    env_.downloadStarting = [&] { ++pageSwitches; };
    env_.progress = [&](std::int64_t received, std::int64_t total) {
        lastReceived = received;
        lastTotal = total;
    };
    EXPECT_EQ(RunUpdate(query_, env_), Outcome::Started);
    EXPECT_EQ(pageSwitches, 1);
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0], root_ / "installer.exe");
    EXPECT_EQ(ReadAll(root_ / "installer.exe"), kInstaller);
    const auto saved = ReadAll(root_ / "xml.tmp");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.back(), '\n');
    // Compared as parsed values, since the saved text ends in a newline that kNewer does not have.
    EXPECT_EQ(*Json::parse(saved), *Json::parse(kNewer));
    EXPECT_EQ(quits_, 1);
    EXPECT_EQ(lastReceived, static_cast<std::int64_t>(kInstaller.size()));
    EXPECT_EQ(lastTotal, static_cast<std::int64_t>(kInstaller.size()));
}

// Each case spoils one thing about an otherwise good update: the signing key, the signed bytes,
// the signature itself or the configured public key. started_ and quits_ are not reset between
// cases, so a launch in one would also fail the later ones.
TEST_F(UpdateRunTest, UnverifiedInstallerIsNeverStarted) {
    TestKey other;
    struct Case {
        const char* name;
        std::string signature;
        std::string installer;
        bool keepKey;
    };
    const Case cases[] = {
        {"signed by another key", other.sign(kInstaller), kInstaller, true},
        {"signature of other bytes", key_.sign(kInstaller + "y"), kInstaller, true},
        {"empty signature", "", kInstaller, true},
        {"no public key in the settings", key_.sign(kInstaller), kInstaller, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, as the case without a key leaves it empty. There the signature
        // is genuine, yet the run must refuse because it has nothing to check it with.
        env_.publicKeyPem = c.keepKey ? key_.publicPem() : "";
        auto server = Service(kNewer, c.installer, c.signature);
        EXPECT_EQ(RunUpdate(query_, env_), Outcome::SignatureRefused);
        EXPECT_TRUE(started_.empty());
        EXPECT_EQ(quits_, 0);
        EXPECT_FALSE(fs::exists(root_ / "installer.exe"));
    }
    EXPECT_TRUE(OutcomeMessage(Outcome::SignatureRefused).error);
}

TEST_F(UpdateRunTest, MissingInstallerIsADownloadFailure) {
    {
        // A newer revision with an empty path is its own outcome, distinct from the 404 the stub
        // gives for absent.bin below.
        auto server = Service(R"({"code":0,"revisions":[1],"url_installer":""})", "", "");
        EXPECT_EQ(RunUpdate(query_, env_), Outcome::NoInstaller);
    }
    {
        auto server = Service(R"({"code":0,"revisions":[1],"url_installer":"files/absent.bin"})", "", "");
        EXPECT_EQ(RunUpdate(query_, env_), Outcome::DownloadFailed);
    }
    EXPECT_TRUE(started_.empty());
    EXPECT_EQ(OutcomeMessage(Outcome::DownloadFailed).text, "升级文件下载失败，请重试");
}

TEST_F(UpdateRunTest, CancelStopsAStalledDownloadAndSavesNothing) {
    TinyHttpServer server(
        [](const HttpRequest& r, int fd, const LoopbackServer& s) {
            if (r.target == "/orvo_server/version2/geturl2.php") {
                SendAll(fd, HttpResponse(200, kNewer, "application/json"));
                return;
            }
            // Half the installer, then silence.
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                     std::to_string(kInstaller.size()) + "\r\n\r\n";
            SendAll(fd, head + kInstaller.substr(0, 1000));
            s.pause(5000);
        },
        3);
    env_.host = server.url("");
    std::atomic<bool> cancel{false};
    env_.progress = [&](std::int64_t received, std::int64_t) {
        // The stub sends exactly 1000 body bytes, so the flag goes up only once all of them have
        // arrived and the download is waiting for more.
        if (received >= 1000) cancel = true;
    };
    env_.cancelled = [&] { return cancel.load(); };
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(RunUpdate(query_, env_), Outcome::Cancelled);
    // The limit is below the 3000 ms read timeout set in SetUp, so a run that merely waited for
    // the timeout would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
    EXPECT_TRUE(started_.empty());
    EXPECT_FALSE(fs::exists(root_ / "installer.exe"));
    EXPECT_EQ(OutcomeMessage(Outcome::Cancelled).text, "您取消了升级下载");
}

TEST(UpdateQueryTest, VersionAndFunctionFields) {
    const auto unknown = MakeQuery("S", "", {});
    EXPECT_EQ(unknown.versionMajor, "0");
    EXPECT_EQ(unknown.versionMinor, "0");
    EXPECT_EQ(unknown.revision, "0");
    EXPECT_EQ(unknown.functions, "");
    // Two parts are not enough: the major becomes "0" even though the text starts with 1.
    EXPECT_EQ(MakeQuery("S", "1.2", {}).versionMajor, "0");
    const auto q = MakeQuery("S", "4.10.33.2", {"9"});
    // The field order is part of the check, and version_minner is the spelling that goes over the
    // wire, so it must stay as it is.
    EXPECT_EQ(QueryLines(q), (std::vector<std::string>{"product_id=S", "version_major=4", "version_minner=10",
                                                        "revision=33", "functions=9,"}));
}

TEST(UpdateSignatureTest, VerifiesOnlyTheSignedBytesWithTheRightKey) {
    TestKey key;
    const std::string data = "payload";
    EXPECT_TRUE(VerifySignature(data, key.sign(data), key.publicPem()));
    EXPECT_FALSE(VerifySignature(data + "!", key.sign(data), key.publicPem()));
    EXPECT_FALSE(VerifySignature(data, key.sign(data), "-----BEGIN PUBLIC KEY-----\ngarbage\n-----END PUBLIC KEY-----\n"));
    std::string bent = key.sign(data);
    // Flips a single bit and keeps the length, so the refusal has to come from the signature check
    // and not from a size test.
    bent[0] = static_cast<char>(bent[0] ^ 1);
    EXPECT_FALSE(VerifySignature(data, bent, key.publicPem()));
}

}  // namespace
}  // namespace orvo::update
