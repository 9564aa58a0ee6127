/*
 * Sends backup mails to a local SMTP server with TLS and checks what that server recorded: the
 * login, the envelope and the decoded message. The fixture gives a test its own directory with a
 * fresh certificate and an attachment of arbitrary bytes, and points the program directory there
 * so that the log can be read back. Tests build a message and settings, send, wait until the
 * server has finished the connection, and then look at its sessions. The refusal tests check that
 * a failure ends before the login or before delivery, and that the password stays out of the log.
 * The last tests need no server and cover provider lookup and header encoding.
 */
#include "common/mail.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <iterator>
#include <random>
#include <string>

#include "common/appdir.h"
#include "common/tests/net/test_servers.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orvo::MailTls;
using orvo::nettest::DecodeBase64Body;
using orvo::nettest::DecodeEncodedWords;
using orvo::nettest::ParseEntity;
using orvo::nettest::SmtpMode;
using orvo::nettest::SplitMultipart;
using orvo::nettest::TestCertificate;
using orvo::nettest::TinySmtpServer;

constexpr const char* kUser = "backup@qq.com";
// The tests search the log for this text, so it must be something that would not appear there by
// chance.
constexpr const char* kPassword = "S3cret-pw!";

// A file that cannot be opened reads as empty text.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The directory, certificate and attachment are made anew for each test, so logs and files of one
// test are not seen by another.
class MailTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so it needs a writable buffer and not a temporary
        // string.
        std::string pattern = (fs::temp_directory_path() / "orvo_mail_XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        // Has to come before a mail is sent, because Logs() looks for the log below this
        // directory.
        orvo::SetProgramDir(dir_);
        cert_ = std::make_unique<TestCertificate>("IP:127.0.0.1,DNS:localhost", dir_ / "server.pem");
        // Bytes of every value, including what would end a mail's data if it
        // went through unencoded.
        std::mt19937 gen(12);
        // The fixed seed gives the same bytes on each run, so a failure can be repeated. The
        // attachment is 5 + 60000 = 60005 bytes long.
        std::string bytes = "\r\n.\r\n";
        for (int i = 0; i < 60000; ++i) bytes += static_cast<char>(gen() & 0xFF);
        backup_ = bytes;
        attachment_ = dir_ / "ORVODB_2024051893015123.bak";
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk before a test sends it.
        std::ofstream(attachment_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    void TearDown() override {
        orvo::SetProgramDir({});
        // With an error code remove_all does not throw, so a failed clean-up does not fail the
        // test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    orvo::MailMessage Backup() const {
        orvo::MailMessage m;
        m.mailUser = kUser;
        m.userPassword = kPassword;
        m.from = kUser;
        // Differs from the sender on purpose: if the client used it, the envelope and header
        // checks would show it.
        m.toAddress = "someone.else@163.com";
        m.subject = orvo::kBackupMailSubject;
        m.content = std::string(orvo::kBackupMailContentPrefix) + "2024-05-18 09:30:15";
        m.attachment.storedPath = attachment_;
        m.attachment.fileName = attachment_.filename().string();
        m.attachment.description = orvo::kBackupMailAttachmentDescription;
        return m;
    }
    // The host is the numeric address that cert_ names in its alternative names. An empty ca
    // leaves the client with the system's trusted certificates alone. Both time-outs are short, so
    // a stuck exchange ends within seconds.
    orvo::MailServerSettings Local(int port, MailTls tls, const fs::path& ca) const {
        orvo::MailServerSettings s;
        s.host = "127.0.0.1";
        s.port = port;
        s.tls = tls;
        s.caFile = ca.string();
        s.connectTimeoutMs = 5000;
        s.stallTimeoutSeconds = 5;
        return s;
    }
    std::string Logs() const {
        std::string all;
        // directory_iterator throws for a missing directory, and before the first log entry there
        // may be none; the result is then empty.
        if (fs::exists(dir_ / "Logs"))
            for (const auto& e : fs::directory_iterator(dir_ / "Logs")) all += ReadAll(e.path());
        return all;
    }

    fs::path dir_;
    std::unique_ptr<TestCertificate> cert_;
    fs::path attachment_;
    std::string backup_;
};

// What arrived: subject, text and attachment of one delivered message.
void ExpectBackupMessage(const orvo::nettest::SmtpSession& s, const orvo::MailMessage& sent,
                         const std::string& fileBytes) {
    // An ASSERT in a helper leaves only the helper, so the calling test goes on after a failure
    // here. The calls to at() throw when a header is missing, which fails the test as well.
    ASSERT_TRUE(s.delivered);
    const auto message = ParseEntity(s.data);
    EXPECT_EQ(DecodeEncodedWords(message.headers.at("subject")), orvo::kBackupMailSubject);
    EXPECT_EQ(message.headers.at("from"), "<" + sent.from + ">");
    // The header names the sender as recipient too, not toAddress, in line with the envelope.
    EXPECT_EQ(message.headers.at("to"), "<" + sent.from + ">");
    EXPECT_TRUE(message.headers.count("date"));
    // rfind with position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(message.headers.at("content-type").rfind("multipart/mixed", 0), 0u);
    const auto parts = SplitMultipart(message);
    // The text comes first and the file second; the checks below rely on that order.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].headers.at("content-type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(DecodeBase64Body(parts[0].body), sent.content);
    const auto& file = parts[1];
    EXPECT_NE(file.headers.at("content-disposition").find("attachment"), std::string::npos);
    EXPECT_NE(file.headers.at("content-disposition").find("filename=\"" + sent.attachment.fileName + "\""),
              std::string::npos);
    EXPECT_EQ(DecodeEncodedWords(file.headers.at("content-description")), sent.attachment.description);
    EXPECT_EQ(DecodeBase64Body(file.body), fileBytes);
}

// ---------------------------------------------------------------- delivery

TEST_F(MailTest, ImplicitTlsDeliversTheMessageAndItsAttachmentToTheSender) {
    TinySmtpServer server(SmtpMode::Implicit, *cert_, kUser, kPassword);
    const auto sent = Backup();
    const auto result = orvo::SendMail(sent, Local(server.port(), MailTls::Implicit, cert_->pemFile()));
    ASSERT_TRUE(result.ok) << result.error;
    // SendMail can return before the server's thread has stored its session. A connection is
    // counted after that, so this wait has to come before sessions().
    ASSERT_TRUE(server.waitConnections(1));
    const auto sessions = server.sessions();
    ASSERT_EQ(sessions.size(), 1u);
    const auto& s = sessions[0];
    EXPECT_TRUE(s.tlsAtAuth);
    EXPECT_EQ(s.user, kUser);
    EXPECT_EQ(s.password, kPassword);
    EXPECT_EQ(s.mailFrom, std::string("<") + kUser + ">");
    // Only the sender receives it, whatever toAddress says.
    ASSERT_EQ(s.rcpt.size(), 1u);
    EXPECT_EQ(s.rcpt[0], std::string("<") + kUser + ">");
    ExpectBackupMessage(s, sent, backup_);
}

TEST_F(MailTest, StartTlsUpgradesBeforeTheLogin) {
    TinySmtpServer server(SmtpMode::StartTls, *cert_, kUser, kPassword);
    const auto sent = Backup();
    const auto result = orvo::SendMail(sent, Local(server.port(), MailTls::StartTls, cert_->pemFile()));
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_TRUE(server.waitConnections(1));
    const auto s = server.sessions().at(0);
    EXPECT_TRUE(s.startTlsUsed);
    // The server notes whether TLS was active when AUTH arrived, so this proves the order and not
    // merely that an upgrade happened at some point.
    EXPECT_TRUE(s.tlsAtAuth);
    ExpectBackupMessage(s, sent, backup_);
}

TEST_F(MailTest, NonAsciiAttachmentNameIsEncoded) {
    TinySmtpServer server(SmtpMode::Implicit, *cert_, kUser, kPassword);
    auto sent = Backup();
    // Only the announced name changes. The bytes still come from storedPath, so the name in the
    // mail is independent of the file on disk.
    sent.attachment.fileName = "备份.bak";
    ASSERT_TRUE(orvo::SendMail(sent, Local(server.port(), MailTls::Implicit, cert_->pemFile())).ok);
    ASSERT_TRUE(server.waitConnections(1));
    const auto parts = SplitMultipart(ParseEntity(server.sessions().at(0).data));
    ASSERT_EQ(parts.size(), 2u);
    // The extended form carries the charset and percent-encoded UTF-8: two characters of three
    // bytes each give six %XX groups, while the ASCII ".bak" stays as it is.
    EXPECT_NE(parts[1].headers.at("content-disposition").find("filename*=UTF-8''%E5%A4%87%E4%BB%BD.bak"),
              std::string::npos);
    EXPECT_EQ(DecodeBase64Body(parts[1].body), backup_);
}

// ---------------------------------------------------------------- refusals

TEST_F(MailTest, UntrustedCertificateFailsBeforeTheLogin) {
    TinySmtpServer server(SmtpMode::Implicit, *cert_, kUser, kPassword);
    // No CA file: only the system's store is trusted, which does not know
    // the test certificate.
    const auto result = orvo::SendMail(Backup(), Local(server.port(), MailTls::Implicit, ""));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    // A connection whose handshake fails is still counted and leaves a session with its default
    // values, so the checks below have something to look at.
    ASSERT_TRUE(server.waitConnections(1));
    const auto s = server.sessions().at(0);
    EXPECT_FALSE(s.authSeen);
    EXPECT_FALSE(s.delivered);
    // Logged, without the password.
    const std::string logs = Logs();
    EXPECT_NE(logs.find("邮件发送失败"), std::string::npos);
    EXPECT_EQ(logs.find(kPassword), std::string::npos);
}

TEST_F(MailTest, CertificateForAnotherHostFails) {
    // This certificate is also handed to the client as its CA file, so trust is given and the host
    // name is the sole reason to refuse it.
    TestCertificate other("DNS:mail.elsewhere.invalid", dir_ / "other.pem");
    TinySmtpServer server(SmtpMode::StartTls, other, kUser, kPassword);
    const auto result = orvo::SendMail(Backup(), Local(server.port(), MailTls::StartTls, other.pemFile()));
    EXPECT_FALSE(result.ok);
    ASSERT_TRUE(server.waitConnections(1));
    EXPECT_FALSE(server.sessions().at(0).authSeen);
}

TEST_F(MailTest, ServerWithoutTlsNeverSeesTheLogin) {
    // The client asks for STARTTLS, which this server does not offer. It must give up instead of
    // going on in plain text, although the server does offer AUTH.
    TinySmtpServer server(SmtpMode::PlainOnly, *cert_, kUser, kPassword);
    const auto result = orvo::SendMail(Backup(), Local(server.port(), MailTls::StartTls, cert_->pemFile()));
    EXPECT_FALSE(result.ok);
    ASSERT_TRUE(server.waitConnections(1));
    const auto s = server.sessions().at(0);
    EXPECT_FALSE(s.authSeen);
    EXPECT_TRUE(s.password.empty());
    EXPECT_FALSE(s.delivered);
}

TEST_F(MailTest, RejectedLoginIsAFailure) {
    // The server expects another password than the one Backup() carries, so it receives a complete
    // login and answers 535.
    TinySmtpServer server(SmtpMode::Implicit, *cert_, kUser, "another password");
    const auto result = orvo::SendMail(Backup(), Local(server.port(), MailTls::Implicit, cert_->pemFile()));
    EXPECT_FALSE(result.ok);
    ASSERT_TRUE(server.waitConnections(1));
    // The server would accept MAIL and DATA even after a refused login, so this shows that the
    // client stopped by itself.
    EXPECT_FALSE(server.sessions().at(0).delivered);
    EXPECT_EQ(Logs().find(kPassword), std::string::npos);
}

TEST_F(MailTest, FailuresFoundBeforeConnectingAreReported) {
    auto noFile = Backup();
    noFile.attachment.storedPath = dir_ / "missing.bak";
    // No server runs in this test. The error has to name the attachment, which tells this early
    // check from a failed connection.
    const auto missing = orvo::SendMail(noFile, Local(1, MailTls::Implicit, cert_->pemFile()));
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("attachment"), std::string::npos) << missing.error;

    auto unknownProvider = Backup();
    unknownProvider.from = "backup@example.com";
    const auto r = orvo::SendMail(unknownProvider);  // no host given: derived from the address
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("example.com"), std::string::npos);

    auto injected = Backup();
    // Put into a command unchanged, the line break would end MAIL FROM and start a second RCPT
    // command. The address must therefore be refused, not sent in part.
    injected.from = "a@qq.com>\r\nRCPT TO:<b@qq.com";
    const auto refused = orvo::SendMail(injected, Local(1, MailTls::Implicit, cert_->pemFile()));
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("address"), std::string::npos) << refused.error;
}

// ---------------------------------------------------------------- in the background

TEST_F(MailTest, AsyncSendReportsThroughTheFutureAndTheCallback) {
    TinySmtpServer server(SmtpMode::Implicit, *cert_, kUser, kPassword);
    // The callback may run on another thread, and the promise brings its result over. set_value
    // throws on a second call, so one report is expected.
    std::promise<orvo::MailResult> seen;
    auto future = orvo::SendMailAsync(Backup(), Local(server.port(), MailTls::Implicit, cert_->pemFile()),
                                      [&seen](const orvo::MailResult& r) { seen.set_value(r); });
    ASSERT_EQ(future.wait_for(20s), std::future_status::ready);
    EXPECT_TRUE(future.get().ok);
    auto callback = seen.get_future();
    ASSERT_EQ(callback.wait_for(1s), std::future_status::ready);
    EXPECT_TRUE(callback.get().ok);
    // Background work has to be over before TearDown resets the program directory and deletes the
    // files.
    EXPECT_TRUE(orvo::WaitForMailJobs(5s));
}

TEST_F(MailTest, AsyncFailureReachesTheCaller) {
    const int port = orvo::nettest::ClosedLoopbackPort();
    auto future = orvo::SendMailAsync(Backup(), Local(port, MailTls::Implicit, cert_->pemFile()));
    ASSERT_EQ(future.wait_for(20s), std::future_status::ready);
    // With nothing listening, the failure must arrive as an ordinary result in the future, not as
    // an exception from get().
    const auto r = future.get();
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(orvo::WaitForMailJobs(5s));
}

// ---------------------------------------------------------------- helpers

TEST(MailServerNameTest, KnownProvidersOnly) {
    EXPECT_EQ(orvo::GetMailServer("me@qq.com"), "smtp.qq.com");
    EXPECT_EQ(orvo::GetMailServer("me@163.com"), "smtp.163.com");
    EXPECT_EQ(orvo::GetMailServer("me@126.com"), "smtp.126.com");
    EXPECT_EQ(orvo::GetMailServer("me@sina.com"), "smtp.sina.com");
    EXPECT_EQ(orvo::GetMailServer("me@sohu.com"), "smtp.sohu.com");
    EXPECT_EQ(orvo::GetMailServer("Me@QQ.Com"), "smtp.qq.com");
    // Without "@" the whole address is the domain.
    EXPECT_EQ(orvo::GetMailServer("163.com"), "smtp.163.com");
    EXPECT_EQ(orvo::GetMailServer("me@example.com"), "");
    // The domain has to match as a whole, so a subdomain of a known provider is not recognised.
    EXPECT_EQ(orvo::GetMailServer("me@mail.qq.com"), "");
    EXPECT_EQ(orvo::GetMailServer("a@b@qq.com"), "");  // the text after the first "@"
    EXPECT_EQ(orvo::GetMailServer(""), "");
}

TEST(MailHeaderTextTest, AsciiStaysOtherTextBecomesEncodedWords) {
    EXPECT_EQ(orvo::EncodeMailHeaderText("Backup 1"), "Backup 1");
    // CR and LF become one blank each, hence two blanks here. The text stays on one line and
    // cannot begin a header of its own.
    EXPECT_EQ(orvo::EncodeMailHeaderText("a\r\nBcc: x"), "a  Bcc: x");
    const std::string chinese = orvo::kBackupMailAttachmentDescription;  // 29 characters, 87 bytes
    const std::string encoded = orvo::EncodeMailHeaderText(chinese);
    EXPECT_EQ(encoded.find('\r'), std::string::npos);
    std::size_t words = 0;
    // Walks over the encoded words, which are separated by single blanks; the last one ends at the
    // end of the text.
    for (std::size_t at = 0; at < encoded.size();) {
        auto end = encoded.find(' ', at);
        if (end == std::string::npos) end = encoded.size();
        const std::string word = encoded.substr(at, end - at);
        // 75 characters is the limit RFC 2047 sets for one encoded word, its markers included.
        EXPECT_LE(word.size(), 75u);
        EXPECT_EQ(word.rfind("=?UTF-8?B?", 0), 0u);
        // Each word holds whole characters.
        const std::string bytes = orvo::crypt::Base64ToStrA(word.substr(10, word.size() - 12));
        // The 10 characters of the prefix and the 2 of the closing "?=" were cut off before
        // decoding. As each character of this text takes 3 bytes, a remainder would mean that one
        // was split between two words.
        EXPECT_EQ(bytes.size() % 3, 0u);
        ++words;
        at = end + 1;
    }
    // Of 75 characters 12 are markers, which leaves 63, or 60 in whole Base64 groups. That is 45
    // bytes per word, so 87 bytes need at least two.
    EXPECT_GE(words, 2u);
    EXPECT_EQ(DecodeEncodedWords(encoded), chinese);
}

}  // namespace
