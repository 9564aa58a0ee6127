/*
 * Checks an operator's name and password, and fills the program's session globals when they are
 * accepted. Login tests the input and the captcha first, then has checkPassword compare the hashes
 * and MachineAllowed compare the machine's adapters with the operator's bindings. Just before the
 * globals are filled, Logout empties them, so nothing of an earlier session remains. The count of
 * failed attempts is kept through the data module and decides when a captcha is demanded.
 */
#include "base/program/login.h"

#include <random>

#include "base/book/baseinfo.h"
#include "base/book/connection.h"
#include "base/module/authority.h"
#include "base/module/orvo_global.h"
#include "base/module/sysconfig.h"
#include "common/ascii_case.h"
#include "common/encoder.h"
#include "common/log.h"
#include "data/datamodule.h"

namespace orvo {

namespace {

// Drops blanks and control characters at both ends, as the form's edits do.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    // The result is a view into the caller's text, which must outlive it. Bytes of 0x80 and above
    // are kept, so UTF-8 letters at the ends survive.
    return text;
}

// Compares without leaving the position of the first difference in the time
// taken.
bool equalInConstantTime(std::string_view a, std::string_view b) {
    // A difference in length is answered at once; for equal lengths each byte is read, and diff
    // collects the differing bits without leaving the loop early.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Initialised means that the initialisation password was typed, whether or not InitDB then
// succeeded; Login refuses it like a wrong password.
enum class CheckOutcome { Accepted, Refused, Initialised };

// The row is filled just for Accepted; with the other outcomes it keeps its defaults.
struct Checked {
    CheckOutcome outcome = CheckOutcome::Refused;
    OperatorRow row;
    bool initialised = false;  // InitDB committed
};

// The check of a name and password, without the counter and without
// touching the globals.
Checked checkPassword(std::string_view loginName, std::string_view password, TORVO_BaseDataModule& db) {
    Checked result;
    auto row = FindActiveOperator(loginName, db);
    if (!row) return result;
    // The initialisation password is tested before the operator's own, so if the two are equal an
    // administrator's login initialises the data instead of signing in. It takes effect just while
    // IsUsedInitDBPassWord is "true" and a hash is stored.
    if (row->administrator) {
        const bool used = SameText(db.GetConfigValue("IsUsedInitDBPassWord"), "true");
        const std::string initHash = db.GetConfigValue("InitDBPassWord");
        if (used && !initHash.empty() && PasswordMatches(password, initHash)) {
            result.outcome = CheckOutcome::Initialised;
            result.initialised = db.InitDB({TInitMode::imBasic, TInitMode::imProf});
            if (result.initialised)
                TLog::Warn("登录时输入了初始化密码：基础数据和业务数据已初始化");
            return result;
        }
    }
    if (!PasswordMatches(password, row->passwordHash)) return result;
    result.outcome = CheckOutcome::Accepted;
    result.row = std::move(*row);
    return result;
}

}  // namespace

// An empty password or an empty stored hash never matches, so an operator without a stored hash
// cannot log in. The stored hash may be in either case and have blanks around it; the result of
// MD5 is compared as it comes.
bool PasswordMatches(std::string_view password, std::string_view storedHash) {
    if (password.empty() || storedHash.empty()) return false;
    return equalInConstantTime(TORVO_Encoder::MD5(password), UpperAscii(trimmed(storedHash)));
}

std::optional<OperatorRow> FindActiveOperator(std::string_view loginName, TORVO_BaseDataModule& db) {
    const std::string name(trimmed(loginName));
    if (name.empty()) return std::nullopt;
    DataSet q;
    // Rows whose zt is 0 or NULL are left out. If several active operators share a login name, the
    // one with the lowest id is taken.
    const int n = db.ExeSQL(q,
                            "SELECT id, czydm, a2, a3, a4, a6, a11 FROM t01a12 "
                            "WHERE zt <> 0 AND a3 = ? ORDER BY id LIMIT 1",
                            SqlParams{name});
    // No match and a failed query give the same answer, so a caller cannot tell an unknown name
    // from a read error here.
    if (n <= 0) return std::nullopt;
    OperatorRow row;
    row.id = static_cast<int>(q.field("id").asInteger());
    row.code = q.field("czydm").asString();
    row.encryptedName = q.field("a2").asString();
    row.loginName = q.field("a3").asString();
    row.passwordHash = q.field("a4").asString();
    // An administrator has a stored 0 in a6; NULL is tested separately so that a missing value
    // does not grant the role.
    row.administrator = !q.field("a6").isNull() && q.field("a6").asInteger() == 0;
    row.wrappedKey = q.field("a11").asString();
    return row;
}

bool MachineAllowed(const std::string& operatorCode, const std::vector<NetworkAdapter>& adapters,
                    TORVO_BaseDataModule& db) {
    DataSet q;
    const int n = db.ExeSQL(q, "SELECT a2 FROM t01a35 WHERE czydm = ?", SqlParams{operatorCode});
    // No rows and a failed read must stay apart: zero means that the operator has no binding and
    // may use any machine, while a negative result refuses.
    if (n == 0) return true;  // not bound to any machine
    if (n < 0) return false;
    for (q.first(); !q.eof(); q.next()) {
        const std::string stored = q.field("a2").asString();
        const std::string_view bound = trimmed(stored);
        // Blank bindings match no adapter but still count as rows, so an operator whose bindings
        // are all blank is refused everywhere.
        if (bound.empty()) continue;
        for (const auto& adapter : adapters)
            if (SameText(adapter.address, bound)) return true;
    }
    return false;
}

bool LoginCaptchaRequired() {
    try {
        // A count equal to the limit does not yet demand a captcha; one more does. If the count
        // cannot be read, the captcha is demanded.
        return UseDataModule(nullptr).InvalidCount() > kLoginAttemptsBeforeCaptcha;
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        return true;
    }
}

LoginResult Login(const LoginRequest& request) {
    LoginResult result;
    // The name is trimmed but the password is used exactly as typed, blanks included.
    const std::string_view name = trimmed(request.loginName);
    if (name.empty()) {
        result.outcome = LoginOutcome::MissingName;
        result.message = kLoginNoName;
        return result;
    }
    if (request.password.empty()) {
        result.outcome = LoginOutcome::MissingPassword;
        result.message = kLoginNoPassword;
        return result;
    }

    try {
        auto& db = UseDataModule(nullptr);
        result.invalidCount = db.InvalidCount();
        // A non-empty captchaText means that the caller showed a captcha, and it is then checked
        // even if the count would not demand one. A missing or wrong answer returns before the
        // password is looked at and leaves the count alone.
        if (!request.captchaText.empty()) {
            if (trimmed(request.captchaAnswer).empty()) {
                result.outcome = LoginOutcome::MissingCaptcha;
                result.message = kLoginNoCaptcha;
                result.captchaRequired = true;
                return result;
            }
            if (!CaptchaMatches(request.captchaText, request.captchaAnswer)) {
                result.outcome = LoginOutcome::WrongCaptcha;
                result.message = kLoginWrongCaptcha;
                result.captchaRequired = true;
                return result;
            }
        } else if (result.invalidCount > kLoginAttemptsBeforeCaptcha) {
            result.outcome = LoginOutcome::CaptchaRequired;
            result.message = kLoginNoCaptcha;
            result.captchaRequired = true;
            return result;
        }

        Checked checked = checkPassword(name, request.password, db);
        // Copied before the outcome is looked at, so that a refused login also reports that the
        // data was initialised.
        result.databaseInitialised = checked.initialised;
        if (checked.outcome == CheckOutcome::Accepted) {
            // The count is cleared as soon as the password is right, so a refusal by
            // MachineAllowed further down does not count as a failed attempt.
            if (!db.SetInvalidCount(0)) TLog::Error("登录失败次数无法清零");
            result.invalidCount = db.InvalidCount();
            const OperatorRow& row = checked.row;
            if (!MachineAllowed(row.code, TEnvironment::GetAdapters(), db)) {
                result.outcome = LoginOutcome::MachineRefused;
                result.message = kLoginMachineRefused;
                return result;
            }
            // Must come before the assignments below, since it clears the same globals.
            Logout();
            // The typed password itself unwraps the key; the stored hash would not do.
            MasterKey = TORVO_Encoder::AesDecryptEX(request.password, row.wrappedKey);
            USERINFO.Id = row.id;
            USERINFO.Code = row.code;
            USERINFO.Name = TORVO_Encoder::AesDecrypt(row.encryptedName);
            USERINFO.LogInName = row.loginName;
            USERINFO.Password = row.passwordHash;
            USERINFO.NoEncPassword = request.password;
            SysConfig = std::make_unique<TSysConfig>();
            EnsureBaseInfoGet();
            result.outcome = LoginOutcome::LoggedIn;
            result.message.clear();
            return result;
        }
    } catch (const std::exception& e) {
        TLog::Error(std::string("登录检查失败：") + e.what());
    }

    // Refused: unknown name, wrong password, a failure, or the
    // initialisation password.
    result.outcome = LoginOutcome::Refused;
    // The causes share one message, so the form does not reveal whether the name exists.
    result.message = kLoginWrongPassword;
    // Has its own try because the failure above may have been the database itself, and the caller
    // must still get a result; invalidCount then keeps the value read earlier, if any.
    try {
        auto& db = UseDataModule(nullptr);
        db.SetInvalidCount(1);
        result.invalidCount = db.InvalidCount();
    } catch (const std::exception& e) {
        TLog::Error(e.what());
    }
    result.captchaRequired = result.invalidCount > kLoginAttemptsBeforeCaptcha;
    return result;
}

// Can be called with nobody logged in, as Login does on a first login: resetting what is already
// empty changes nothing.
void Logout() {
    USERINFO = TOptUserInfo{};
    MasterKey.clear();
    USER_PERMISSIONS.reset();
    SysConfig.reset();
    BaseInfoGet.reset();
}

std::string MakeCaptchaText(int count) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Each thread seeds its own generator once, so calls from several threads share no state.
    thread_local std::mt19937 generator{std::random_device{}()};
    // Both bounds are included: 0 to 51 covers the 52 letters and leaves out the terminator at
    // index 52.
    std::uniform_int_distribution<int> pick(0, 51);
    std::string text;
    // A count of zero or less gives an empty text, which Login takes as no captcha shown.
    for (int i = 0; i < count; ++i) text += letters[pick(generator)];
    return text;
}

bool CaptchaMatches(std::string_view shown, std::string_view typed) {
    const auto a = trimmed(shown);
    const auto b = trimmed(typed);
    // Case and outer blanks are ignored, so "aBc" is matched by " ABC ". An empty shown text is
    // refused explicitly, since it would otherwise equal an empty answer.
    return !a.empty() && SameText(a, b);
}

}  // namespace orvo
