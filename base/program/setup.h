// Setting up an account book: the administrator, the book's key, the system
// period, the installation identifier and the set-up marker.
//
// A book is set up when the administrator row (t01a12 with a6 false) holds a
// login name, a password hash and the wrapped book key, the setting SoftID
// is not empty and the marker file initinfo.lock exists in the program's
// folder. A book whose administrator holds a login, a password hash and the
// wrapped key and which has a system period is set up elsewhere when this
// folder has no marker (or the book no SoftID), as after the book was copied
// into a new program folder: the start-up asks for the administrator's
// password and then only writes the marker (and a SoftID when it has none),
// keeping the period, the start date, the key and the administrator. The
// start-up runs the set-up wizard for any other book.
//
// A new book gets a fresh random key, wrapped with the administrator's
// password. On a book whose administrator already holds a wrapped key (the
// marker was deleted, or an initialisation removed it) nothing is written
// unless the current administrator password is given: it unwraps the
// existing key, which is then kept and wrapped with the new password, so the
// protected columns stay readable. The database rows are written in one
// transaction; the marker file is made after the commit.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

// Messages of the set-up (the wizard shows them in a box captioned "错误").
inline constexpr const char* kSetupNoUserName = "请输入管理员用户名";
inline constexpr const char* kSetupPasswordsDiffer = "两次输入的密码不同，请修改后重试！";
inline constexpr const char* kSetupNoPassword = "请输入密码！";
inline constexpr const char* kSetupAdminFailed = "创建管理员失败，请重试！";
inline constexpr const char* kSetupPeriodFailed = "设置系统起始日期错误，请重试！";
inline constexpr const char* kSetupBadStartDate = "启用日期无效，请重新选择！";
inline constexpr const char* kSetupNeedAdminPassword = "账簿已经设置过，请输入当前管理员密码！";
inline constexpr const char* kSetupWrongAdminPassword = "当前管理员密码错误，请重试！";
inline constexpr const char* kSetupFailed = "账簿设置失败，请重试！";
inline constexpr const char* kSetupMarkerFailed = "无法创建账簿标记文件 initinfo.lock，请检查程序目录的写入权限！";
inline constexpr const char* kSetupWrongPassword = "管理员密码错误，请重试！";

// Whether the book is set up (see above). False when the database cannot be
// read.
bool IsBookSetUp();
// Whether the administrator row already holds a wrapped key, so that a new
// set-up needs the current administrator password.
bool AdministratorIsSetUp();

struct BookSetup {
    std::string adminName;       // display name, stored encrypted ("" = the login name)
    std::string loginName;       // stored as typed
    std::string password;
    std::string startDate;       // 'yyyy-mm-dd'
    std::string currentAdminPassword;  // needed when AdministratorIsSetUp()
};

enum class SetupOutcome {
    Done,
    InvalidInput,        // empty name or password, a start date that is no date
    NeedAdminPassword,   // the book has an administrator; no current password given
    WrongAdminPassword,
    Failed,              // nothing could be written, or the marker not made
};

struct SetupResult {
    SetupOutcome outcome = SetupOutcome::Failed;
    std::string message;  // "" when done
    bool ok() const { return outcome == SetupOutcome::Done; }
};

// Sets the book up on the program's database (ORVO_BaseDB, created when
// missing): the administrator row, the system period (start date to a year
// from today), SoftID when empty, from_date (today) and initinfo.lock.
// Neither MasterKey nor the logged-in operator changes; the login follows.
SetupResult SetUpBook(const BookSetup& setup);

enum class BookSetupState { SetUp, SetUpElsewhere, NotSetUp };
struct BookSetupStatus {
    BookSetupState state = BookSetupState::NotSetUp;
    // Of a book set up (here or elsewhere): the administrator's login name
    // and the start of its system period ('yyyy-mm-dd').
    std::string adminLogin;
    std::string startDate;
};
// What the start-up finds (see above). NotSetUp when the database cannot be
// read.
BookSetupStatus ReadBookSetupStatus();

// Takes a book set up elsewhere into this program folder once the
// administrator's password unlocks the book's key: writes SoftID when the
// book has none and the marker initinfo.lock, nothing else. InvalidInput for
// an empty password, WrongAdminPassword for a wrong one, Failed when the
// book is not set up elsewhere or nothing could be written.
SetupResult KeepBookSetUp(std::string_view adminPassword);

// The wizard's check of its three fields; "" when they are acceptable.
std::string CheckSetupPasswords(std::string_view userName, std::string_view password,
                                std::string_view retyped);

// A fresh random book key.
std::string MakeMasterKey();

// The strength shown beside a new password (never enforced): five UTF-16
// units or fewer are low; otherwise the classes present (digits, upper-case
// letters, lower-case letters, anything else; all four count as three) give
// 1 low, 2 medium, 3 high.
enum class PasswordStrength { Low = 1, Medium = 2, High = 3 };
PasswordStrength RatePassword(std::string_view password);

// Local date and date-time texts: 'yyyy-mm-dd', 'yyyy-mm-dd hh:nn:ss'.
std::string TodayText();
// True for a real calendar date written 'yyyy-mm-dd'.
bool IsDateText(std::string_view text);

}  // namespace orvo
