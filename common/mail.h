// One mail with one attached file, sent over SMTP on a thread of its own.
//
// The mail always travels over TLS: implicit TLS (SMTPS) or STARTTLS that
// must succeed before anything else is said; the server's certificate and
// host name are verified. The message goes to the sender's own address (a
// database backup reaches the account's own mailbox). A failure is logged
// (without the password) and also returned to the caller, either directly
// (SendMail) or through the future and the completion callback of
// SendMailAsync.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

namespace orvo {

// Texts of the backup mail.
inline constexpr const char* kBackupMailSubject = "本邮件由ORVO备份系统发送";
inline constexpr const char* kBackupMailContentPrefix =
    " 您所备份的数据在本邮件附件中，请谨慎保管以免丢失给您造成不必要的麻烦\n\r备份日期：";
inline constexpr const char* kBackupMailAttachmentDescription =
    "如需导入备份数据，请下载本文件并使用系统数据恢复功能进行恢复";

struct MailAttachment {
    // The file sent; an empty path sends the mail without attachment.
    std::filesystem::path storedPath;
    // The name the recipient sees; "" gives the bare file name of storedPath.
    std::string fileName;
    // Carried in the part's Content-Description header; may be "".
    std::string description;
};

struct MailMessage {
    std::string mailUser;      // SMTP login
    std::string userPassword;  // never logged
    // Sender, the only recipient, and (through GetMailServer) the server.
    std::string from;
    // Kept for the caller's records; the message goes to `from` only.
    std::string toAddress;
    std::string subject;  // UTF-8, sent as an encoded word when not ASCII
    std::string content;  // UTF-8 plain text
    MailAttachment attachment;
};

enum class MailTls {
    Implicit,  // SMTPS: TLS from the first byte (default port 465)
    StartTls,  // plain connection upgraded by STARTTLS, refused without it (default port 587)
};

struct MailServerSettings {
    // "" derives the server from the sender's address (GetMailServer).
    std::string host;
    // 0: the default port of the TLS mode.
    int port = 0;
    MailTls tls = MailTls::Implicit;
    // Certificate authority file (PEM) trusted instead of the system's
    // store; "" uses the system's store. Verification is never switched off.
    std::string caFile;
    long connectTimeoutMs = 30000;
    // The send fails when no byte moves for this long.
    long stallTimeoutSeconds = 60;
};

struct MailResult {
    bool ok = false;
    std::string error;  // "" when sent
};

// "smtp." followed by the domain of the address (the text after its first
// "@", the whole address when it has none) when that domain is one of the
// known public mail providers (qq.com, 163.com, 126.com, sina.com,
// sohu.com; compared without regard to ASCII case, answered in lower case),
// else "".
std::string GetMailServer(const std::string& address);

// Sends on the calling thread and returns when done. A failure is logged
// with TLog::Error and returned.
MailResult SendMail(const MailMessage& message, const MailServerSettings& server = {});

// Sends on a new thread and returns at once. The future (which may be
// dropped without blocking) and onDone (called on the mail thread, when
// given) both receive the result.
std::future<MailResult> SendMailAsync(MailMessage message, MailServerSettings server = {},
                                      std::function<void(const MailResult&)> onDone = {});

// Waits until no mail started by SendMailAsync is still being sent, for at
// most `limit`; true when none is left. For the program's shutdown.
bool WaitForMailJobs(std::chrono::milliseconds limit);

// The value of a header as one RFC 2047 encoded word list ("=?UTF-8?B?...?="
// words of at most 75 characters, joined by spaces) when it holds anything
// but printable ASCII; printable ASCII stays as it is. Line breaks become
// spaces either way.
std::string EncodeMailHeaderText(const std::string& text);

}  // namespace orvo
