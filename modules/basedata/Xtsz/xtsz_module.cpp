// The system-settings package: the key/value settings of t01a11 and the
// maintenance of the book (backup, restore, initialisation, backup by mail,
// the mail account, the initialisation password and the login-safety
// switches).
//
// Settings saves only add and change rows: the rows of other groups (the
// product id, the mail account) and the keys kept by their own actions
// (mail account, initialisation password) are never touched by them, and
// the initialisation password's hash never leaves the module.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "base/kit/basedata.h"
#include "base/kit/kit.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "base/module/sysconfig.h"
#include "base/program/browser_engine.h"
#include "base/program/maintenance_hooks.h"
#include "common/encoder.h"
#include "common/jsonhelper.h"
#include "common/log.h"
#include "common/mail.h"
#include "common/ui_services.h"
#include "common/util.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kBackupOk[] = "数据备份成功";
constexpr char kBackupFailed[] = "数据备份失败";
constexpr char kRestoreOk[] = "数据恢复成功";
constexpr char kRestoreFailed[] = "数据恢复失败";
constexpr char kWrongLoginPwd[] = "登录密码输入错误";
constexpr char kInitFailed[] = "初始化失败";
constexpr char kInitDone[] = "初始化完毕,请重新启动本程序";
constexpr char kMailIncomplete[] = "请设置完整的备份邮箱信息";
constexpr char kMailSending[] = "备份邮件正在后台发送，您现在可以继续进行其他业务";
constexpr char kLoginPwdIncorrect[] = "登录密码不正确！";
constexpr char kInitPwdSameAsLogin[] = "数据初始化密码不能与登录密码相同！";
constexpr char kChangeFailed[] = "修改失败！";
constexpr char kGetFailed[] = "取得失败";

// The mail account's group and keys.
constexpr char kMailGroup[] = "2";
const std::vector<std::string> kMailKeys = {"MailUser", "MailPassWord", "MailAddress"};

// Keys of group "0" that only their own actions write and the list never shows.
const std::set<std::string> kGuardedKeys = {"InitDBPassWord"};

bool Guarded(const std::string& group, const std::string& key) {
    return group == kMailGroup || (group == "0" && kGuardedKeys.count(key) > 0);
}

std::string Lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

void RefreshSettings() {
    if (!SysConfig) SysConfig = std::make_unique<TSysConfig>();
    SysConfig->RefreshSysConfig();
}

class TXtsz_db : public TORVO_DbAccess_Custom {
public:
    // Stores every record: a key that exists in its group is changed, a new
    // key is added. Nothing is deleted.
    std::string Add(const std::string& json) override {
        auto request = EncodeJson(json);
        if (!request) return ReplyText(2, msg::kBadInput);
        const Json* records = request->find("Records");
        if (!records || !records->isArray() || records->items().empty()) return ReplyText(0, msg::kSaved);
        try {
            SaveTransaction tx(db());
            for (const auto& r : records->items()) {
                const std::string group = r.S("a1"), key = r.S("a2"), value = r.S("a3");
                if (key.empty() || Guarded(group, key)) continue;
                DataSet found;
                if (db().ExeSQL(found, "SELECT id FROM t01a11 WHERE a1 = ? AND a2 = ?", SqlParams{group, key}) < 0)
                    throw std::runtime_error("读取系统设置失败");
                if (found.isEmpty())
                    tx.exec("INSERT INTO t01a11 (a1, a2, a3) VALUES (?, ?, ?)", SqlParams{group, key, value});
                else
                    tx.exec("UPDATE t01a11 SET a3 = ? WHERE a1 = ? AND a2 = ?", SqlParams{value, group, key});
            }
            if (!tx.Commit()) return ReplyText(2, msg::kSaveFailed);
            RefreshSettings();
            return ReplyText(0, msg::kSaved);
        } catch (const std::exception& e) {
            TLog::Error(e.what());
            return ReplyText(2, msg::kSaveFailed);
        }
    }

    std::string Edit(const std::string& json) override {
        auto request = EncodeJson(json);
        if (!request) return ReplyText(2, msg::kBadInput);
        const Json* records = request->find("Records");
        if (!records || !records->isArray() || records->items().empty()) return ReplyText(0, msg::kSaved);
        try {
            SaveTransaction tx(db());
            for (const auto& r : records->items()) {
                const std::string key = r.S("a2");
                if (key.empty() || Guarded("0", key)) continue;
                tx.exec("UPDATE t01a11 SET a3 = ? WHERE a2 = ? AND a1 = '0'", SqlParams{r.S("a3"), key});
            }
            if (!tx.Commit()) return ReplyText(2, msg::kSaveFailed);
            RefreshSettings();
            return ReplyText(0, msg::kSaved);
        } catch (const std::exception& e) {
            TLog::Error(e.what());
            return ReplyText(2, msg::kSaveFailed);
        }
    }

    std::string GetList(const std::string& json) override {
        auto request = EncodeJson(json);
        if (!request) {
            TLog::Error(msg::kBadInput);
            return ReplyText(2, msg::kBadInput);
        }
        DataSet rows;
        const int n = db().ExeSQL(rows, "SELECT id, a2, a3 FROM t01a11 WHERE a1 = '0' AND a2 <> ? ORDER BY id",
                                  SqlParams{std::string("InitDBPassWord")});
        if (n < 0) return ReplyText(1, kGetFailed);
        if (n == 0) return EmptyListReply().dump();
        Json reply = Reply(0, msg::kGot);
        reply["page"] = static_cast<std::int64_t>(std::atoll(request->S("page").c_str()));
        reply["Total"] = static_cast<std::int64_t>(n);
        reply["Records"] = DataSetToJsonForGrid(rows);
        return reply.dump();
    }

    std::string DoOthers(const std::string& json) override {
        auto request = EncodeJson(json);
        const std::string option = request ? request->S("option") : std::string();
        if (option.empty()) {
            TLog::Error(msg::kBadInput);
            return ReplyText(2, msg::kBadInput);
        }
        const Json& r = *request;
        if (option == "1") return Period();
        if (option == "2") return Defaults();
        if (option == "3") return BackUpToChosenFile();
        if (option == "4") return RestoreFrom(r.S("filename"));
        if (option == "5") return Initialise(r);
        if (option == "6") return MailBackup();
        if (option == "7") return SaveMailAccount(r);
        if (option == "8") return ClearMailAccount();
        if (option == "9") return SetInitPassword(r);
        if (option == "10") return UpdateSafeInfo(r) ? ReplyText(0, msg::kSaved) : ReplyText(1, msg::kSaveFailed);
        if (option == "11") {
            Json reply = Reply(0, msg::kGot);
            reply["Version"] = GetIEVersion();
            return reply.dump();
        }
        // The update form belongs to the program's window; without it the
        // answer is the one for a form that was closed.
        if (option == "12") {
            // The form answers nothing to the page; it may end the program
            // when an installer starts.
            Ui().ShowUpdateForm();
            return ReplyText(0, "");
        }
        if (option == "13") {
            const std::string v = GetFileVersion("");
            Json reply = v.empty() ? Reply(2, "取得失败") : Reply(0, msg::kGot);
            reply["Version"] = v;
            return reply.dump();
        }
        if (option == "14") ClearMemory();
        return {};
    }

    bool UpdateSafeInfo(const Json& r) {
        try {
            SaveTransaction tx(db());
            const std::string used = r.S("IsUsedErrorTimeToDestoryDB"), times = r.S("ErrorTimeToDestoryDB");
            if (!used.empty() && !times.empty()) {
                const bool on = Lower(used) == "true";
                if (on) {
                    // A count of failed logins: a whole number above zero.
                    char* end = nullptr;
                    const long n = std::strtol(times.c_str(), &end, 10);
                    if (*end != '\0' || n <= 0) return false;
                }
                SetZero(tx, "IsUsedErrorTimeToDestoryDB", on ? "true" : "false");
                SetZero(tx, "ErrorTimeToDestoryDB", on ? times : std::string());
            }
            const std::string initUsed = r.S("IsUsedInitDBPassWord");
            if (!initUsed.empty()) SetZero(tx, "IsUsedInitDBPassWord", Lower(initUsed) == "true" ? "true" : "false");
            return tx.Commit();
        } catch (const std::exception& e) {
            TLog::Error(e.what());
            return false;
        }
    }

private:
    static void SetZero(SaveTransaction& tx, const std::string& key, const std::string& value) {
        tx.exec("UPDATE t01a11 SET a3 = ? WHERE a2 = ? AND a1 = '0'", SqlParams{value, key});
    }

    std::string Period() {
        const SystemPeriod p = GetSystemPeriod();
        Json reply = Reply(0, msg::kGot);
        reply["sDate"] = p.first;
        reply["eDate"] = p.last;
        return reply.dump();
    }

    std::string Defaults() {
        DataSet rows;
        const int n = db().ExeSQL(rows, "SELECT a2, a3 FROM t01a11 WHERE a1 = '1' ORDER BY id");
        if (n < 0) return ReplyText(1, kGetFailed);
        if (n == 0) return EmptyListReply().dump();
        Json reply = Reply(0, msg::kGot);
        reply["Records"] = EncodeDataSetToJson(rows);
        return reply.dump();
    }

    std::string BackUpToChosenFile() {
        try {
            const auto target = Ui().ChooseSaveFile("数据备份", "备份文件|*.bak",
                                                    TORVO_BaseDataModule::BackupFileName(
                                                        std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            std::chrono::system_clock::now().time_since_epoch())
                                                            .count()));
            if (!target || target->empty()) return ReplyText(2, kBackupFailed);
            std::error_code ec;
            if (std::filesystem::exists(*target, ec) &&
                !Ui().Confirm("文件已经存在，是否覆盖？", "数据备份"))
                return ReplyText(2, kBackupFailed);
            return db().BackUp(*target) ? ReplyText(0, kBackupOk) : ReplyText(2, kBackupFailed);
        } catch (const std::exception& e) {
            TLog::Error(e.what());
            return ReplyText(2, kBackupFailed);
        }
    }

    std::string RestoreFrom(const std::string& file) {
        std::error_code ec;
        if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return ReplyText(2, kRestoreFailed);
        // The restore is refused while another connection holds the file.
        ReleaseDatabaseForSwap();
        bool restored = false;
        try {
            restored = db().Restore(file);
        } catch (const std::exception& e) {
            TLog::Error(e.what());
        }
        if (!restored) {
            ResumeAfterFailedSwap();
            return ReplyText(2, kRestoreFailed);
        }
        RefreshSettings();
        RequestRestart();
        return ReplyText(0, kRestoreOk);
    }

    std::string Initialise(const Json& r) {
        if (USERINFO.NoEncPassword.empty() || r.S("pwd") != USERINFO.NoEncPassword)
            return ReplyText(2, kWrongLoginPwd);
        const std::string param = r.S("param");
        TInitModes modes;
        if (param.empty() || param == "0") modes = {TInitMode::imBasic};
        else if (param == "1") modes = {TInitMode::imProf};
        else if (param == "2") modes = {TInitMode::imBasic, TInitMode::imProf};
        else if (param == "3") modes = {TInitMode::imBasic, TInitMode::imProf, TInitMode::imFactory};
        if (modes.empty()) return ReplyText(2, kInitFailed);
        try {
            if (!db().InitDB(modes)) return ReplyText(2, kInitFailed);
            RequestRestart();
            return ReplyText(0, kInitDone);
        } catch (const std::exception& e) {
            TLog::Error(e.what());
            return ReplyText(2, kInitFailed);
        }
    }

    std::string Setting(const char* key) { return TORVO_Encoder::AesDecrypt(db().GetConfigValue(key)); }

    std::string MailBackup() {
        try {
            const std::string path = db().BackUPDB();
            if (path.empty()) return ReplyText(2, kBackupFailed);
            MailMessage m;
            m.mailUser = Setting("MailUser");
            m.userPassword = Setting("MailPassWord");
            m.from = Setting("MailAddress");
            m.toAddress = m.from;
            if (m.mailUser.empty() || m.userPassword.empty() || m.from.empty())
                return ReplyText(2, kMailIncomplete);
            m.subject = kBackupMailSubject;
            m.content = std::string(kBackupMailContentPrefix) + LocalNowText();
            m.attachment.storedPath = path;
            m.attachment.fileName = std::filesystem::path(path).filename().string();
            m.attachment.description = kBackupMailAttachmentDescription;
            SendMailAsync(std::move(m), BackupMailServer());
            return ReplyText(0, kMailSending);
        } catch (const std::exception& e) {
            TLog::Error(e.what());
            return ReplyText(2, kBackupFailed);
        }
    }

    std::string SaveMailAccount(const Json& r) {
        for (const auto& k : kMailKeys)
            if (r.S(k).empty()) return ReplyText(1, msg::kSaveFailed);
        try {
            SaveTransaction tx(db());
            for (const auto& k : kMailKeys) {
                const std::string stored = TORVO_Encoder::AesEncrypt(r.S(k));
                if (stored.empty()) throw std::runtime_error("加密邮箱信息失败");
                tx.exec("UPDATE t01a11 SET a3 = ? WHERE a2 = ? AND a1 = '2'", SqlParams{stored, k});
            }
            SetZero(tx, "IsBindMail", "true");
            return tx.Commit() ? ReplyText(0, msg::kSaved) : ReplyText(1, msg::kSaveFailed);
        } catch (const std::exception& e) {
            TLog::Error(e.what());
            return ReplyText(1, msg::kSaveFailed);
        }
    }

    std::string ClearMailAccount() {
        try {
            SaveTransaction tx(db());
            for (const auto& k : kMailKeys)
                tx.exec("UPDATE t01a11 SET a3 = '' WHERE a2 = ? AND a1 = '2'", SqlParams{k});
            SetZero(tx, "IsBindMail", "false");
            return tx.Commit() ? ReplyText(0, msg::kSaved) : ReplyText(1, msg::kSaveFailed);
        } catch (const std::exception& e) {
            TLog::Error(e.what());
            return ReplyText(1, msg::kSaveFailed);
        }
    }

    std::string SetInitPassword(const Json& r) {
        try {
            const std::string login = r.S("LoginPasswd"), init = r.S("InitDBPassWord");
            if (login.empty() || USERINFO.Password.empty() || crypt::MD5str(login) != USERINFO.Password)
                return ReplyText(1, kLoginPwdIncorrect);
            if (login == init) return ReplyText(1, kInitPwdSameAsLogin);
            // An empty initialisation password would let anyone through.
            if (init.empty()) return ReplyText(1, kChangeFailed);
            SaveTransaction tx(db());
            SetZero(tx, "InitDBPassWord", crypt::MD5str(init));
            return tx.Commit() ? ReplyText(0, msg::kSaved) : ReplyText(1, kChangeFailed);
        } catch (const std::exception& e) {
            TLog::Error(e.what());
            return ReplyText(1, kChangeFailed);
        }
    }
};

const ModuleFacadeSpec kSpec{
    .className = "TXtsz",
    .title = "系统设置",
    .description = "系统设置模块",
    .modelName = "TXtsz",
    .serves = {"Add", "Edit", "GetList", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<TXtsz_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec, "TXtsz_db");

}  // namespace
