// The data upgrade a new release brings: `vola update <file>`.
//
// The file holds one JSON object:
//   "sqls":      texts, each a batch of SQL statements, one per line (lines
//                of three characters or fewer, and blank lines, are
//                skipped; a ";" does not split a line). Each statement takes
//                effect on its own; a failing one is logged and the next one
//                runs.
//   "functions": objects, the new rows of the function list t01a14: each
//                member names a column and gives its value (stored as its
//                text; null as NULL).
// The function list is emptied and refilled in one transaction: when any row
// cannot be written (a member naming no column of the table, a value the
// column refuses) the list keeps its old rows. A "functions" array that is
// missing or empty is a failed upgrade, and so is any failed statement: the
// upgrade reports failure whenever anything was not applied.
//
// Text encoding: a byte-order mark (UTF-8, UTF-16 LE or BE) names it;
// without one the file is read as UTF-8 when it is valid UTF-8, otherwise as
// GB18030 (the Chinese code page older release files were written in).
//
// After a full success the downloaded installer and its description beside
// the program's folder (../installer.exe, ../xml.tmp) are deleted; a failed
// upgrade leaves them, so it can be run again.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvo {

class TORVO_BaseDataModule;

inline constexpr const char* kUpgradeFileMissing = "没有找到数据升级文件，请重新升级！";
inline constexpr const char* kUpgradeFileUnreadable = "载入数据升级文件失败，请重新升级！";
inline constexpr const char* kUpgradeDone = "程序升级完毕！";
inline constexpr const char* kUpgradeFailed = "程序升级错误！";

enum class UpgradeOutcome {
    Applied,         // every statement ran and the function list was replaced
    FileMissing,     // nothing done
    FileUnreadable,  // not readable, not JSON, or not an object: nothing done
    Failed,          // something was not applied (logged)
};

struct UpgradeResult {
    UpgradeOutcome outcome = UpgradeOutcome::Failed;
    int failedStatements = 0;
    bool functionsReplaced = false;
    bool ok() const { return outcome == UpgradeOutcome::Applied; }
    // The warning about the file ("" unless missing or unreadable).
    std::string fileMessage() const;
    // The closing message: kUpgradeDone or kUpgradeFailed.
    std::string closingMessage() const { return ok() ? kUpgradeDone : kUpgradeFailed; }
};

// Called once with 0 done when the file has been read and the work starts,
// then after each unit of work with the units done and the total
// (statement batches + 2).
using UpgradeProgress = std::function<void(int done, int total)>;

// Applies the file to the program's database (ORVO_BaseDB, created when
// missing).
UpgradeResult ApplyUpdateFile(const std::filesystem::path& file, const UpgradeProgress& progress = {});

// Runs one batch, line by line; answers the number of statements that failed,
// or nothing when the connection could not be had (logged).
std::optional<int> UpdateDB(std::string_view batch, TORVO_BaseDataModule& db);

// The text of a file of bytes, decoded as described above; nothing when the
// bytes are not text in the encoding they name.
std::optional<std::string> DecodeUpgradeText(std::string_view bytes);

}  // namespace orvo
