/*
 * Works out whether a book is ready for use in this program folder and makes it ready when it is
 * not. ReadBookSetupStatus combines the administrator row, SoftID, the period and the marker file
 * into one state. SetUpBook writes the whole set-up, and KeepBookSetUp only adopts a book that is
 * complete except for its marker or SoftID. Both write the database first and the marker last, so
 * a marker made here stands for finished database work. Exceptions are logged and turned into a
 * plain failure result.
 */
#include "base/program/setup.h"

#include <openssl/rand.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>

#include "base/book/connection.h"
#include "base/book/numbering.h"
#include "base/module/orvo_global.h"
#include "base/program/login.h"
#include "common/appdir.h"
#include "common/encoder.h"
#include "common/log.h"
#include "common/unicode.h"
#include "data/datamodule.h"

namespace orvo {

namespace fs = std::filesystem;

namespace {

// Drops every byte up to and including the space, so control characters count as blanks. The cast
// to unsigned keeps UTF-8 bytes above 0x7F, which are negative in a signed char, from being cut
// off. The result points into the argument and must not outlive it.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

std::string formatTime(const std::tm& tm, const char* format) {
    char buffer[32];
    // strftime returns the length written, or 0 when the text does not fit in the buffer, which
    // then gives an empty string.
    return std::string(buffer, std::strftime(buffer, sizeof buffer, format, &tm));
}

// Now, twelve months on: the same day of the month a year later, the last
// day of February for the 29th.
std::string yearFromNowText() {
    std::tm tm = localNow();
    tm.tm_year += 1;
    using namespace std::chrono;
    const year_month_day day{year{tm.tm_year + 1900}, month{static_cast<unsigned>(tm.tm_mon + 1)},
                             std::chrono::day{static_cast<unsigned>(tm.tm_mday)}};
    // tm counts years from 1900 and months from 0, hence the offsets above. Only 29 February can
    // become invalid by adding a year: 2024-02-29 turns into 2025-02-29, which is not a date, and
    // is set back to 2025-02-28.
    if (!day.ok()) tm.tm_mday = static_cast<int>(unsigned((day.year() / day.month() / last).day()));
    return formatTime(tm, "%Y-%m-%d %H:%M:%S");
}

struct AdminRow {
    std::int64_t id = 0;
    std::string login;
    std::string passwordHash;
    std::string wrappedKey;
};

// The administrator row the delivered book holds; nothing when missing or
// unreadable.
std::optional<AdminRow> readAdmin(TORVO_BaseDataModule& db) {
    DataSet q;
    if (db.ExeSQL(q, "SELECT id, a3, a4, a11 FROM t01a12 WHERE a6 = 0 ORDER BY id LIMIT 1") <= 0)
        return std::nullopt;
    return AdminRow{q.field("id").asInteger(), q.field("a3").asString(), q.field("a4").asString(),
                    q.field("a11").asString()};
}

bool adminHoldsKey(const AdminRow& admin) { return !trimmed(admin.wrappedKey).empty(); }

// The start of the book's system period, 'yyyy-mm-dd'; "" when it has none
// (a new book, or one whose period an initialisation removed).
std::string periodStart(TORVO_BaseDataModule& db) {
    DataSet q;
    if (db.ExeSQL(q, "SELECT a1 FROM t01a30 ORDER BY id LIMIT 1") <= 0) return {};
    // The first ten characters cut a time off, so '2024-03-01 00:00:00' gives '2024-03-01'. The
    // copy into a string is made in the same expression because the view may point into a
    // temporary.
    return std::string(trimmed(q.field("a1").asString()).substr(0, 10));
}

fs::path markerFile() { return ProgramDir() / "initinfo.lock"; }

bool writeMarker() {
    // The file stays empty, since only its existence is tested. An existing marker is truncated
    // and counts as success.
    std::ofstream marker(markerFile(), std::ios::binary | std::ios::trunc);
    if (!marker) TLog::Error("无法创建 initinfo.lock");
    return static_cast<bool>(marker);
}

SetupResult fail(SetupOutcome outcome, const char* message) { return SetupResult{outcome, message}; }

}  // namespace

std::string TodayText() { return formatTime(localNow(), "%Y-%m-%d"); }

// Checks the shape before doing arithmetic, so number() sees digits only. '2023-02-29' has the
// right shape but fails day.ok(), and '1899-12-31' is a real date refused by the lower bound of
// 1900.
bool IsDateText(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    auto number = [&](std::size_t from, std::size_t count) {
        int n = 0;
        for (std::size_t i = from; i < from + count; ++i) n = n * 10 + (text[i] - '0');
        return n;
    };
    using namespace std::chrono;
    const year_month_day day{year{number(0, 4)}, month{static_cast<unsigned>(number(5, 2))},
                             std::chrono::day{static_cast<unsigned>(number(8, 2))}};
    return day.ok() && number(0, 4) >= 1900;
}

bool AdministratorIsSetUp() {
    try {
        auto admin = readAdmin(UseDataModule(nullptr));
        return admin && adminHoldsKey(*admin);
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        return false;
    }
}

BookSetupStatus ReadBookSetupStatus() {
    BookSetupStatus status;
    try {
        auto& db = UseDataModule(nullptr);
        auto admin = readAdmin(db);
        // A missing row, key or password hash ends here with NotSetUp and both texts empty.
        if (!admin || !adminHoldsKey(*admin) || trimmed(admin->passwordHash).empty()) return status;
        status.adminLogin = admin->login;
        status.startDate = periodStart(db);
        std::error_code ec;
        // SoftID and the marker together decide SetUp; without either, the period decides. A book
        // copied to a new folder has a period but no marker and becomes SetUpElsewhere. With the
        // period gone as well the state stays NotSetUp, although adminLogin is already filled. An
        // error from exists counts as no marker.
        if (!trimmed(db.GetConfigValue("SoftID")).empty() && fs::exists(markerFile(), ec))
            status.state = BookSetupState::SetUp;
        else if (!status.startDate.empty())
            status.state = BookSetupState::SetUpElsewhere;
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        // Clears fields filled before the exception, so a failed read doesn't return half a
        // status.
        status = {};
    }
    return status;
}

bool IsBookSetUp() { return ReadBookSetupStatus().state == BookSetupState::SetUp; }

SetupResult KeepBookSetUp(std::string_view adminPassword) {
    if (adminPassword.empty()) return fail(SetupOutcome::InvalidInput, kSetupNoPassword);
    try {
        // The state is read again here rather than taken from the caller, so a book that is
        // already set up, or not set up at all, is left untouched.
        if (ReadBookSetupStatus().state != BookSetupState::SetUpElsewhere)
            return fail(SetupOutcome::Failed, kSetupFailed);
        auto& db = UseDataModule(nullptr);
        const auto admin = readAdmin(db);
        if (!admin || !PasswordMatches(adminPassword, admin->passwordHash))
            return fail(SetupOutcome::WrongAdminPassword, kSetupWrongPassword);
        // A matching hash does not prove that the stored key can be recovered, so the key is
        // unwrapped as well before the book is accepted.
        if (trimmed(TORVO_Encoder::AesDecryptEX(adminPassword, admin->wrappedKey)).empty()) {
            TLog::Error("账簿设置：管理员的账簿密钥无法解开");
            return fail(SetupOutcome::Failed, kSetupFailed);
        }
        // An existing SoftID is kept. If the marker then fails, a second try finds the SoftID
        // written here and goes straight on to the marker.
        if (trimmed(db.GetConfigValue("SoftID")).empty() && !db.SetConfigValue("SoftID", MakeGuid()))
            return fail(SetupOutcome::Failed, kSetupFailed);
    } catch (const std::exception& e) {
        TLog::Error(std::string("账簿设置失败：") + e.what());
        return fail(SetupOutcome::Failed, kSetupFailed);
    }
    if (!writeMarker()) return fail(SetupOutcome::Failed, kSetupMarkerFailed);
    TLog::Warn("账簿已经设置过：管理员确认后在程序文件夹 " + ProgramDir().string() +
               " 写入 initinfo.lock，账簿的期间、启用日期、密钥和管理员不变");
    return SetupResult{SetupOutcome::Done, {}};
}

// The order decides which message appears: 'abc' against an empty second field reports a
// difference, while two equal blank fields report a missing password. Blanks are trimmed only for
// the emptiness tests, so 'abc' and 'abc ' differ.
std::string CheckSetupPasswords(std::string_view userName, std::string_view password, std::string_view retyped) {
    if (trimmed(userName).empty()) return kSetupNoUserName;
    if (password != retyped) return kSetupPasswordsDiffer;
    if (trimmed(password).empty() || trimmed(retyped).empty()) return kSetupNoPassword;
    return {};
}

// Turns 32 random bytes into 64 upper-case hex digits, high half first, so 0x3F becomes '3F'.
// Throws when the generator fails; SetUpBook calls it before opening its transaction, so nothing
// has to be undone.
std::string MakeMasterKey() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for a new book key");
    static const char digits[] = "0123456789ABCDEF";
    std::string key;
    for (unsigned char b : bytes) {
        key += digits[b >> 4];
        key += digits[b & 0x0F];
    }
    return key;
}

PasswordStrength RatePassword(std::string_view password) {
    if (Utf8ToUtf16(password).size() <= 5) return PasswordStrength::Low;
    bool digit = false, upperCase = false, lowerCase = false, other = false;
    // DecodeUtf8 moves i past the character it reads, which is why the loop has no step of its
    // own. 'abcdef' ends with one class and is Low, 'abc123' has two and is Medium, 'Abc123' has
    // three and is High.
    for (std::size_t i = 0; i < password.size();) {
        const char32_t c = DecodeUtf8(password, i);
        if (c >= '0' && c <= '9') digit = true;
        else if (c >= 'A' && c <= 'Z') upperCase = true;
        else if (c >= 'a' && c <= 'z') lowerCase = true;
        else other = true;
    }
    const int classes = std::min(3, int(digit) + int(upperCase) + int(lowerCase) + int(other));
    return static_cast<PasswordStrength>(std::max(1, classes));
}

SetupResult SetUpBook(const BookSetup& setup) {
    const std::string loginName(setup.loginName);
    if (trimmed(loginName).empty()) return fail(SetupOutcome::InvalidInput, kSetupNoUserName);
    if (trimmed(setup.password).empty()) return fail(SetupOutcome::InvalidInput, kSetupNoPassword);
    if (!IsDateText(setup.startDate)) return fail(SetupOutcome::InvalidInput, kSetupBadStartDate);
    const std::string adminName = trimmed(setup.adminName).empty() ? loginName : setup.adminName;

    try {
        auto& db = UseDataModule(nullptr);
        // An open transaction belongs to other work, which the commit or rollback below would end
        // too.
        if (db.InTransaction()) return fail(SetupOutcome::Failed, kSetupFailed);
        auto admin = readAdmin(db);
        if (!admin) {
            TLog::Error("账簿设置：没有找到管理员记录");
            return fail(SetupOutcome::Failed, kSetupAdminFailed);
        }

        // The book's key: the existing one, unwrapped with the current
        // administrator password, or a fresh one for a new book.
        std::string key;
        if (adminHoldsKey(*admin)) {
            if (setup.currentAdminPassword.empty())
                return fail(SetupOutcome::NeedAdminPassword, kSetupNeedAdminPassword);
            if (!PasswordMatches(setup.currentAdminPassword, admin->passwordHash))
                return fail(SetupOutcome::WrongAdminPassword, kSetupWrongAdminPassword);
            key = TORVO_Encoder::AesDecryptEX(setup.currentAdminPassword, admin->wrappedKey);
            if (trimmed(key).empty()) {
                TLog::Error("账簿设置：管理员的账簿密钥无法解开");
                return fail(SetupOutcome::Failed, kSetupAdminFailed);
            }
        } else {
            key = MakeMasterKey();
        }

        // There are two layers: the password encrypts the book key, and the key encrypts the name.
        // A new password therefore only needs the key wrapped again, and data encrypted with the
        // key stays readable. An empty result means failure and is caught before anything is
        // written.
        const std::string wrapped = TORVO_Encoder::AesEncryptEX(setup.password, key);
        const std::string encryptedName = TORVO_Encoder::AesEncryptEX(key, adminName);
        if (wrapped.empty() || encryptedName.empty()) return fail(SetupOutcome::Failed, kSetupAdminFailed);
        const std::string now = formatTime(localNow(), "%Y-%m-%d %H:%M:%S");

        db.BeginTrans();
        // Exactly one row must change. If the row read above has gone, the update succeeds with 0
        // rows and must still be rolled back.
        const bool adminWritten =
            db.ExeSQL("UPDATE t01a12 SET a2 = ?, a3 = ?, a4 = ?, a5 = 0, a6 = 0, a8 = ?, a10 = ?, a11 = ?, zt = 1 "
                      "WHERE id = ?",
                      SqlParams{encryptedName, loginName, TORVO_Encoder::MD5(setup.password), now, now, wrapped,
                                admin->id}) &&
            db.RowsAffected() == 1;
        if (!adminWritten) {
            db.RollbackTrans();
            return fail(SetupOutcome::Failed, kSetupAdminFailed);
        }
        // The old period is deleted first because periodStart reads the row with the lowest id and
        // would otherwise keep finding the old start date.
        const bool periodWritten =
            db.ExeSQL("DELETE FROM t01a30") &&
            db.ExeSQL("INSERT INTO t01a30 (a1, a2) VALUES (?, ?)", SqlParams{setup.startDate, yearFromNowText()});
        if (!periodWritten) {
            db.RollbackTrans();
            return fail(SetupOutcome::Failed, kSetupPeriodFailed);
        }
        bool settingsWritten = db.SetConfigValue("from_date", TodayText());
        if (settingsWritten && trimmed(db.GetConfigValue("SoftID")).empty())
            settingsWritten = db.SetConfigValue("SoftID", MakeGuid());
        if (!settingsWritten) {
            db.RollbackTrans();
            return fail(SetupOutcome::Failed, kSetupFailed);
        }
        if (!db.CommitTrans()) return fail(SetupOutcome::Failed, kSetupFailed);
    } catch (const std::exception& e) {
        TLog::Error(std::string("账簿设置失败：") + e.what());
        // An exception after BeginTrans would leave the transaction open and make the next attempt
        // stop at the InTransaction check. The pointer is tested because UseDataModule itself may
        // have thrown.
        if (ORVO_BaseDB && ORVO_BaseDB->InTransaction()) ORVO_BaseDB->RollbackTrans();
        return fail(SetupOutcome::Failed, kSetupFailed);
    }

    // The database is already committed here. If no marker exists and writing it fails, the next
    // status read finds administrator and period and reports SetUpElsewhere, so KeepBookSetUp can
    // finish the job.
    if (!writeMarker()) return fail(SetupOutcome::Failed, kSetupMarkerFailed);
    return SetupResult{SetupOutcome::Done, {}};
}

}  // namespace orvo
