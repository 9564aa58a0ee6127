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

#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/kit/kit.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "base/module/sysconfig.h"
#include "base/program/browser_engine.h"
#include "base/program/maintenance_hooks.h"
#include "common/ascii_case.h"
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

void RefreshSettings() {
    if (!SysConfig) SysConfig = std::make_unique<TSysConfig>();
    SysConfig->RefreshSysConfig();
}

class TXtsz_db : public TORVO_DbAccess_Custom {
public:
    // Stores every record: a key that exists in its group is changed, a new
    // key is added. Nothing is deleted.
    std::string Add(const std::string& json) override {
        return RunAction(json, {.failure = Reply(2, msg::kSaveFailed)}, [&](const Json& request) {
            const Json* records = request.find("Records");
            if (!records || !records->isArray() || records->items().empty()) return Reply(0, msg::kSaved);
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
            if (!tx.Commit()) throw std::runtime_error("the settings were not saved");
            RefreshSettings();
            return Reply(0, msg::kSaved);
        });
    }

    std::string Edit(const std::string& json) override {
        return RunAction(json, {.failure = Reply(2, msg::kSaveFailed)}, [&](const Json& request) {
            const Json* records = request.find("Records");
            if (!records || !records->isArray() || records->items().empty()) return Reply(0, msg::kSaved);
            SaveTransaction tx(db());
            for (const auto& r : records->items()) {
                const std::string key = r.S("a2");
                if (key.empty() || Guarded("0", key)) continue;
                tx.exec("UPDATE t01a11 SET a3 = ? WHERE a2 = ? AND a1 = '0'", SqlParams{r.S("a3"), key});
            }
            if (!tx.Commit()) throw std::runtime_error("the settings were not saved");
            RefreshSettings();
            return Reply(0, msg::kSaved);
        });
    }

    std::string GetList(const std::string& json) override {
        return RunAction(json, {.failure = Reply(1, kGetFailed)}, [&](const Json& request) {
            DataSet rows;
            const int n = db().ExeSQL(rows, "SELECT id, a2, a3 FROM t01a11 WHERE a1 = '0' AND a2 <> ? ORDER BY id",
                                      SqlParams{std::string("InitDBPassWord")});
            if (n < 0) throw std::runtime_error("the settings cannot be read");
            if (n == 0) return EmptyListReply();
            Json reply = Reply(0, msg::kGot);
            reply["page"] = static_cast<std::int64_t>(std::atoll(request.S("page").c_str()));
            reply["Total"] = static_cast<std::int64_t>(n);
            reply["Records"] = DataSetToJsonForGrid(rows);
            return reply;
        });
    }

    // The maintenance tasks of the settings page by "option"; each answers
    // its own failure.
    std::string DoOthers(const std::string& json) override {
        return RunOption(
            json, "option",
            {
                {"1", [&](const Json&) { return Period(); }},
                {"2", [&](const Json&) { return Defaults(); }, Reply(1, kGetFailed)},
                {"3", [&](const Json&) { return BackUpToChosenFile(); }, Reply(2, kBackupFailed)},
                {"4", [&](const Json& r) { return RestoreFrom(r.S("filename")); }, Reply(2, kRestoreFailed)},
                {"5", [&](const Json& r) { return Initialise(r); }, Reply(2, kInitFailed)},
                {"6", [&](const Json&) { return MailBackup(); }, Reply(2, kBackupFailed)},
                {"7", [&](const Json& r) { return SaveMailAccount(r); }, Reply(1, msg::kSaveFailed)},
                {"8", [&](const Json&) { return ClearMailAccount(); }, Reply(1, msg::kSaveFailed)},
                {"9", [&](const Json& r) { return SetInitPassword(r); }, Reply(1, kChangeFailed)},
                {"10",
                 [&](const Json& r) {
                     UpdateSafeInfo(r);
                     return Reply(0, msg::kSaved);
                 },
                 Reply(1, msg::kSaveFailed)},
                {"11",
                 [](const Json&) {
                     Json reply = Reply(0, msg::kGot);
                     reply["Version"] = GetIEVersion();
                     return reply;
                 }},
                // The update form belongs to the program's window; without it
                // the answer is the one for a form that was closed. The form
                // answers nothing to the page; it may end the program when an
                // installer starts.
                {"12",
                 [](const Json&) {
                     Ui().ShowUpdateForm();
                     return Reply(0, "");
                 }},
                {"13",
                 [](const Json&) {
                     const std::string v = GetFileVersion("");
                     Json reply = v.empty() ? Reply(2, kGetFailed) : Reply(0, msg::kGot);
                     reply["Version"] = v;
                     return reply;
                 }},
                {"14",
                 [](const Json&) {
                     ClearMemory();
                     return NoReply();
                 }},
            },
            {.required = {"option"}, .failure = Reply(1, msg::kOperationFailed), .badValueIsFailure = true});
    }

    // Stores the login-safety switches: the failed-login count that destroys
    // the book (with its switch) and the initialisation-password switch.
    // Throws BadRequest for a count that is no whole number above zero.
    void UpdateSafeInfo(const Json& r) {
        SaveTransaction tx(db());
        const std::string used = r.S("IsUsedErrorTimeToDestoryDB"), times = r.S("ErrorTimeToDestoryDB");
        if (!used.empty() && !times.empty()) {
            const bool on = SameText(used, "true");
            if (on) {
                char* end = nullptr;
                const long n = std::strtol(times.c_str(), &end, 10);
                if (*end != '\0' || n <= 0) throw BadRequest("ErrorTimeToDestoryDB is no count of logins");
            }
            SetZero(tx, "IsUsedErrorTimeToDestoryDB", on ? "true" : "false");
            SetZero(tx, "ErrorTimeToDestoryDB", on ? times : std::string());
        }
        const std::string initUsed = r.S("IsUsedInitDBPassWord");
        if (!initUsed.empty()) SetZero(tx, "IsUsedInitDBPassWord", SameText(initUsed, "true") ? "true" : "false");
        if (!tx.Commit()) throw std::runtime_error("the login-safety switches were not saved");
    }

private:
    static void SetZero(SaveTransaction& tx, const std::string& key, const std::string& value) {
        tx.exec("UPDATE t01a11 SET a3 = ? WHERE a2 = ? AND a1 = '0'", SqlParams{value, key});
    }

    Json Period() {
        const SystemPeriod p = GetSystemPeriod();
        Json reply = Reply(0, msg::kGot);
        reply["sDate"] = p.first;
        reply["eDate"] = p.last;
        return reply;
    }

    Json Defaults() {
        DataSet rows;
        const int n = db().ExeSQL(rows, "SELECT a2, a3 FROM t01a11 WHERE a1 = '1' ORDER BY id");
        if (n < 0) throw std::runtime_error("the default settings cannot be read");
        if (n == 0) return EmptyListReply();
        Json reply = Reply(0, msg::kGot);
        reply["Records"] = EncodeDataSetToJson(rows);
        return reply;
    }

    // A backup the operator cancels (no file, or one not to be overwritten)
    // answers as a failed one; the log says that no file was chosen (a call
    // without a window cannot show the dialog at all).
    Json BackUpToChosenFile() {
        const auto target = Ui().ChooseSaveFile("数据备份", "备份文件|*.bak",
                                                TORVO_BaseDataModule::BackupFileName(
                                                    std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        std::chrono::system_clock::now().time_since_epoch())
                                                        .count()));
        if (!target || target->empty()) {
            TLog::Error(std::string(kBackupFailed) + "：备份文件须在保存对话框中选择，没有选择文件");
            return Reply(2, kBackupFailed);
        }
        std::error_code ec;
        if (std::filesystem::exists(*target, ec) && !Ui().Confirm("文件已经存在，是否覆盖？", "数据备份"))
            return Reply(2, kBackupFailed);
        return db().BackUp(*target) ? Reply(0, kBackupOk) : Reply(2, kBackupFailed);
    }

    // The restore is watched as it runs (a progress window, or standard
    // error), and its outcome told before the program restarts or goes on.
    Json RestoreFrom(const std::string& file) {
        const RestoreWatch watch = CurrentRestoreWatch();
        // The restore is refused while another connection holds the file; a
        // restore that does not go through gives it back. A file that is not
        // there is refused before anything lets go of it.
        std::error_code ec;
        const bool present = !file.empty() && std::filesystem::is_regular_file(file, ec);
        if (present) ReleaseDatabaseForSwap();
        bool restored = false;
        TORVO_BaseDataModule::RestoreReport report;
        try {
            restored = db().Restore(file, &report, watch.progress);
        } catch (...) {
            if (present) ResumeAfterFailedSwap();
            throw;
        }
        if (watch.outcome) watch.outcome(report.outcome, restored);
        if (!restored) {
            if (present) ResumeAfterFailedSwap();
            // The user is told why the file was refused.
            return Reply(2, report.reason.empty() ? std::string(kRestoreFailed)
                                                  : std::string(kRestoreFailed) + "：" + report.reason);
        }
        RefreshSettings();
        RequestRestart();
        // ... and where the book that was replaced is kept.
        Json reply = Reply(0, std::string(kRestoreOk) + "，原有数据已备份到 " + report.keptBook.string());
        reply["BackupFile"] = report.keptBook.string();
        return reply;
    }

    Json Initialise(const Json& r) {
        if (USERINFO.NoEncPassword.empty() || r.S("pwd") != USERINFO.NoEncPassword) return Reply(2, kWrongLoginPwd);
        const std::string param = r.S("param");
        TInitModes modes;
        if (param.empty() || param == "0") modes = {TInitMode::imBasic};
        else if (param == "1") modes = {TInitMode::imProf};
        else if (param == "2") modes = {TInitMode::imBasic, TInitMode::imProf};
        else if (param == "3") modes = {TInitMode::imBasic, TInitMode::imProf, TInitMode::imFactory};
        if (modes.empty()) return Reply(2, kInitFailed);
        // The cost thread stops first: a run of it must not write the costs
        // of the emptied documents back after the initialisation.
        ReleaseDatabaseForSwap();
        bool emptied = false;
        try {
            emptied = db().InitDB(modes);
        } catch (...) {
            ResumeAfterFailedSwap();
            throw;
        }
        if (!emptied) {
            ResumeAfterFailedSwap();
            return Reply(2, kInitFailed);
        }
        RequestRestart();
        return Reply(0, kInitDone);
    }

    std::string Setting(const char* key) { return TORVO_Encoder::AesDecrypt(db().GetConfigValue(key)); }

    Json MailBackup() {
        const std::string path = db().BackUPDB();
        if (path.empty()) return Reply(2, kBackupFailed);
        MailMessage m;
        m.mailUser = Setting("MailUser");
        m.userPassword = Setting("MailPassWord");
        m.from = Setting("MailAddress");
        m.toAddress = m.from;
        if (m.mailUser.empty() || m.userPassword.empty() || m.from.empty()) return Reply(2, kMailIncomplete);
        m.subject = kBackupMailSubject;
        m.content = std::string(kBackupMailContentPrefix) + LocalNowText();
        m.attachment.storedPath = path;
        m.attachment.fileName = std::filesystem::path(path).filename().string();
        m.attachment.description = kBackupMailAttachmentDescription;
        SendMailAsync(std::move(m), BackupMailServer());
        return Reply(0, kMailSending);
    }

    Json SaveMailAccount(const Json& r) {
        for (const auto& k : kMailKeys)
            if (r.S(k).empty()) return Reply(1, msg::kSaveFailed);
        SaveTransaction tx(db());
        for (const auto& k : kMailKeys)
            tx.exec("UPDATE t01a11 SET a3 = ? WHERE a2 = ? AND a1 = '2'", SqlParams{EncryptColumn(r.S(k)), k});
        SetZero(tx, "IsBindMail", "true");
        if (!tx.Commit()) throw std::runtime_error("the mail account was not saved");
        return Reply(0, msg::kSaved);
    }

    Json ClearMailAccount() {
        SaveTransaction tx(db());
        for (const auto& k : kMailKeys) tx.exec("UPDATE t01a11 SET a3 = '' WHERE a2 = ? AND a1 = '2'", SqlParams{k});
        SetZero(tx, "IsBindMail", "false");
        if (!tx.Commit()) throw std::runtime_error("the mail account was not cleared");
        return Reply(0, msg::kSaved);
    }

    Json SetInitPassword(const Json& r) {
        const std::string login = r.S("LoginPasswd"), init = r.S("InitDBPassWord");
        if (login.empty() || USERINFO.Password.empty() || crypt::MD5str(login) != USERINFO.Password)
            return Reply(1, kLoginPwdIncorrect);
        if (login == init) return Reply(1, kInitPwdSameAsLogin);
        // An empty initialisation password would let anyone through.
        if (init.empty()) return Reply(1, kChangeFailed);
        SaveTransaction tx(db());
        SetZero(tx, "InitDBPassWord", crypt::MD5str(init));
        if (!tx.Commit()) throw std::runtime_error("the initialisation password was not saved");
        return Reply(0, msg::kSaved);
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
