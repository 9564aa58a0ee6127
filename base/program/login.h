// The login check behind the login form and the command-line driver.
//
// An operator logs in with a login name and a password. The active operator
// rows (t01a12, zt set) are searched for the login name, which is trimmed and
// compared without regard to case (the column's collation); the name reaches
// SQL only as a bound parameter. The password, used as typed, must hash to
// the row's stored hash. A success unwraps the book's key (the row's a11,
// wrapped with the password) into MasterKey, fills USERINFO and creates the
// settings object and the base-data cache; the operator's rights load when
// first asked for.
//
// Failed attempts are counted in the settings table. While the count is
// above kLoginAttemptsBeforeCaptcha every attempt needs a captcha, also the
// first one after a restart, and also through the command-line driver, which
// cannot show one. A password accepted resets the count, even when the
// machine check then refuses the operator.
//
// Machine bindings (t01a35): an operator without bindings may log in on any
// machine; an operator with bindings only on a machine one of whose adapters
// has a bound hardware address (compared without regard to case). A refused
// operator is not logged in: the globals stay as they were.
//
// The administrator's password field also takes the initialisation password:
// when the setting IsUsedInitDBPassWord is "true" and the hash of the typed
// password equals InitDBPassWord, the base and business data are emptied
// (one transaction, TORVO_BaseDataModule::InitDB) and the login fails like a
// wrong password.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/environment.h"

namespace orvo {

class TORVO_BaseDataModule;

// Messages of the login form's message line.
inline constexpr const char* kLoginNoName = "*请输入用户名";
inline constexpr const char* kLoginNoPassword = "*请输入密码";
inline constexpr const char* kLoginNoCaptcha = "*请输入验证码";
inline constexpr const char* kLoginWrongCaptcha = "*验证码错误请重新输入";
inline constexpr const char* kLoginWrongPassword = "*密码错误请重新输入";
inline constexpr const char* kLoginMachineRefused = "*本机没有被授权！";

// Failed attempts allowed before a captcha is required.
inline constexpr int kLoginAttemptsBeforeCaptcha = 3;

enum class LoginOutcome {
    LoggedIn,
    MissingName,      // nothing checked, nothing counted
    MissingPassword,
    CaptchaRequired,  // the count asks for a captcha and the attempt carried none
    MissingCaptcha,
    WrongCaptcha,
    Refused,          // unknown or inactive name, wrong password, database failure,
                      // or the initialisation password: counted as a failure
    MachineRefused,   // password right, machine not bound to the operator
};

struct LoginRequest {
    std::string loginName;  // as typed; surrounding blanks are dropped
    std::string password;   // used exactly as typed
    // The captcha shown with the attempt ("" when none was shown) and what
    // the operator typed for it.
    std::string captchaText;
    std::string captchaAnswer;
};

struct LoginResult {
    LoginOutcome outcome = LoginOutcome::Refused;
    std::string message;           // the form's message line; "" when logged in
    int invalidCount = 0;          // the stored count after the attempt
    bool captchaRequired = false;  // the next attempt needs a captcha
    bool databaseInitialised = false;  // the initialisation password emptied the book
    bool ok() const { return outcome == LoginOutcome::LoggedIn; }
};

// The active operator found for a login name.
struct OperatorRow {
    int id = 0;
    std::string code;           // czydm
    std::string encryptedName;  // a2
    std::string loginName;      // a3 as stored
    std::string passwordHash;   // a4
    std::string wrappedKey;     // a11
    bool administrator = false; // a6 false: the row the set-up wrote
};

// One login attempt on the program's database (ORVO_BaseDB, created when
// missing).
LoginResult Login(const LoginRequest& request);

// Whether the stored count of failed attempts asks for a captcha.
bool LoginCaptchaRequired();

// The first active operator (lowest id) whose login name equals the trimmed
// name; nothing when none or when the table cannot be read (logged).
std::optional<OperatorRow> FindActiveOperator(std::string_view loginName, TORVO_BaseDataModule& db);

// Whether the operator may log in on a machine with these adapters. False
// also when the bindings cannot be read (logged).
bool MachineAllowed(const std::string& operatorCode, const std::vector<NetworkAdapter>& adapters,
                    TORVO_BaseDataModule& db);

// Whether the password hashes to the stored hash.
bool PasswordMatches(std::string_view password, std::string_view storedHash);

// Forgets the logged-in operator: USERINFO, MasterKey, rights, settings and
// the base-data cache.
void Logout();

// `count` letters drawn at random from A-Z and a-z.
std::string MakeCaptchaText(int count);
// The captcha comparison: surrounding blanks dropped, letter case ignored.
bool CaptchaMatches(std::string_view shown, std::string_view typed);

}  // namespace orvo
