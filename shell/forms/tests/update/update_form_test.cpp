// The update form against a stub update service on 127.0.0.1: the settings
// it reads, the up-to-date message, a verified newer installer started
// through the quit, and the cancel button during a stalled download.
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTest>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <filesystem>

#include "common/tests/net/test_servers.h"
#include "shell/forms/tests/widgets/form_support.h"
#include "shell/forms/updateform.h"

namespace orvo::forms_test {
namespace {

namespace fs = std::filesystem;
using nettest::HttpRequest;
using nettest::HttpResponse;
using nettest::LoopbackServer;
using nettest::SendAll;
using nettest::TinyHttpServer;

// Served as the installer and signed as a whole: 17 bytes of script and 3000 of filler, 3017 in
// all. It is not run, because makeForm replaces runFile.
const std::string kInstaller = std::string("#!/bin/sh\nexit 0\n") + std::string(3000, 'z');
// The service's answer when there is something newer. The installer's path is relative; the
// servers below get the request for it under /orvo_server/version2/.
const std::string kNewer = R"({"code":0,"revisions":[3],"url_installer":"pkg/setup.bin"})";

// An Ed25519 key pair made afresh for each test: the public half goes into the settings as PEM,
// the private half signs the installer. It owns the key and frees it, so it must not be copied.
struct KeyPair {
    KeyPair() {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        // Allocates the key because the member is still null at this point; its initializer runs
        // before the constructor's body.
        EVP_PKEY_keygen(ctx, &key);
        EVP_PKEY_CTX_free(ctx);
    }
    ~KeyPair() { EVP_PKEY_free(key); }
    std::string pem() const {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key);
        char* data = nullptr;
        // data points into the BIO's own buffer, so the text is copied out before the BIO is
        // freed.
        const long n = BIO_get_mem_data(bio, &data);
        std::string text(data, static_cast<std::size_t>(n));
        BIO_free(bio);
        return text;
    }
    std::string sign(const std::string& data) const {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // Ed25519 has its hash built in, so the digest argument must be null.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        std::size_t len = 64;
        std::string sig(len, '\0');
        // Ed25519 signs in one call, with no separate update steps. len goes in as the room
        // available and comes back as the length written, 64 bytes.
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size());
        EVP_MD_CTX_free(ctx);
        sig.resize(len);
        return sig;
    }
    EVP_PKEY* key = nullptr;
};

class UpdateFormTest : public FormTest {
protected:
    UpdateFormTest() {
        // The process id keeps test programs running at the same time out of each other's folders,
        // and removing the folder first clears what an earlier run with the same id left. The
        // program gets a subfolder, since the installer is expected one level above it.
        outside = fs::temp_directory_path() / ("orvo_update_form_" + std::to_string(::getpid()));
        fs::remove_all(outside);
        fs::create_directories(outside / "prog");
    }
    ~UpdateFormTest() override { fs::remove_all(outside); }

    // A form reading the service and key from the settings, starting
    // nothing for real.
    std::unique_ptr<forms::UpdateForm> makeForm(const std::string& host) {
        // Both settings must be stored before the form is made, because it reads them while it is
        // constructed.
        EXPECT_TRUE(db().SetConfigValue(update::kHostSetting, host));
        EXPECT_TRUE(db().SetConfigValue(update::kPublicKeySetting, key.pem()));
        auto form = std::make_unique<forms::UpdateForm>();
        form->environment().programDir = outside / "prog";
        // The two replacements record the start and the quit for the tests to check. They capture
        // the fixture, which outlives the form.
        form->environment().runFile = [this](const fs::path& file) {
            started.push_back(file);
            return true;
        };
        form->environment().quit = [this] { ++quits; };
        form->environment().options.readTimeoutMs = 3000;
        return form;
    }

    fs::path outside;
    KeyPair key;
    std::vector<fs::path> started;
    int quits = 0;
};

TEST_F(UpdateFormTest, ShowsTheSoftIdAndReportsUpToDate) {
    TinyHttpServer server(
        [](const HttpRequest&, int fd, const LoopbackServer&) {
            SendAll(fd, HttpResponse(200, R"({"code":0,"revisions":[],"url_installer":""})"));
        },
        2);
    auto form = makeForm(server.url(""));
    EXPECT_EQ(form->environment().host, server.url(""));
    EXPECT_EQ(form->environment().publicKeyPem, key.pem());
    const std::string softId = db().GetConfigValue("SoftID");
    EXPECT_EQ(child<QLineEdit>(form.get(), "edt_productID")->text().toStdString(), softId);
    EXPECT_TRUE(child<QLineEdit>(form.get(), "edt_productID")->isReadOnly());
    open(*form);
    click(form->updateButton());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "恭喜您，您的程序已经是最新版本，不需要更新了！");
    EXPECT_EQ(ui->messages[0].icon, UiServices::Icon::Information);
    EXPECT_EQ(form->pages()->currentIndex(), 0);
    EXPECT_TRUE(form->updateButton()->isEnabled());
    // A single request shows that the form stopped after the version check and fetched no
    // installer.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_NE(server.requests()[0].body.find("product_id=" + softId), std::string::npos);
    EXPECT_TRUE(started.empty());
}

TEST_F(UpdateFormTest, VerifiedNewerInstallerIsStartedAndTheProgramQuits) {
    const std::string signature = key.sign(kInstaller);
    TinyHttpServer server(
        [&](const HttpRequest& r, int fd, const LoopbackServer&) {
            // The signature is asked for under the installer's own path with .sig added. Other
            // requests, here the version check, get the answer that announces a newer revision.
            if (r.target == "/orvo_server/version2/pkg/setup.bin")
                SendAll(fd, HttpResponse(200, kInstaller, "application/octet-stream"));
            else if (r.target == "/orvo_server/version2/pkg/setup.bin.sig")
                SendAll(fd, HttpResponse(200, signature, "application/octet-stream"));
            else
                SendAll(fd, HttpResponse(200, kNewer));
        },
        3);
    auto form = makeForm(server.url(""));
    open(*form);
    click(form->updateButton());
    EXPECT_EQ(form->lastOutcome(), update::Outcome::Started);
    EXPECT_TRUE(ui->messages.empty());
    ASSERT_EQ(started.size(), 1u);
    // The program folder is outside/prog, so the installer lands in its parent, not among the
    // program's files.
    EXPECT_EQ(started[0], outside / "installer.exe");
    EXPECT_EQ(quits, 1);
    // The form stays on its progress page with a full bar, as the program is about to quit.
    EXPECT_EQ(form->pages()->currentIndex(), 1);
    EXPECT_EQ(form->progressBar()->value(), form->progressBar()->maximum());
}

TEST_F(UpdateFormTest, CancelButtonStopsTheDownloadAndClosesTheForm) {
    TinyHttpServer server(
        [](const HttpRequest& r, int fd, const LoopbackServer& s) {
            if (r.target != "/orvo_server/version2/pkg/setup.bin") {
                SendAll(fd, HttpResponse(200, kNewer));
                return;
            }
            // Promises 100000 bytes, sends 2048 and then stalls for 5 seconds, so the download
            // cannot finish by itself.
            SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(2048, 'a'));
            s.pause(5000);
        },
        2);
    auto form = makeForm(server.url(""));
    open(*form);
    // The user presses the cancel button once the download shows progress.
    auto shownProgress = form->environment().progress;
    // The form's own handler is kept and called first, so the bar still moves. The visibility test
    // keeps a later report from clicking again once the form has closed.
    forms::UpdateForm* f = form.get();
    form->environment().progress = [&, f](std::int64_t received, std::int64_t total) {
        shownProgress(received, total);
        if (received >= 2048 && f->isVisible()) click(f->cancelButton());
    };
    const auto begin = std::chrono::steady_clock::now();
    click(form->updateButton());
    // Below both the read timeout of 3000 ms and the server's pause of 5000 ms, so it was the
    // button that ended the download.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));
    EXPECT_EQ(form->lastOutcome(), update::Outcome::Cancelled);
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "您取消了升级下载");
    EXPECT_EQ(form->pages()->currentIndex(), 0);
    // The 2048 bytes already received must not remain as an installer file.
    EXPECT_FALSE(fs::exists(outside / "installer.exe"));
    EXPECT_TRUE(started.empty());
}

}  // namespace
}  // namespace orvo::forms_test
