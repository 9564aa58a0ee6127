/*
 * Applies a release's upgrade file to the program's database and reports whether everything in it
 * took effect. ApplyUpdateFile reads and decodes the bytes, parses the JSON and checks its shape
 * before any SQL runs. The statement batches then go through UpdateDB one after another outside
 * any transaction of this code, and last the function list is replaced in a transaction of its
 * own. A failure in one batch does not stop the later batches or the replacement; it is remembered
 * and turns the final outcome into Failed.
 */
#include "base/program/dataupgrade.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "base/book/connection.h"
#include "base/module/orvo_global.h"
#include "common/appdir.h"
#include "common/ascii_case.h"
#include "common/json.h"
#include "common/log.h"
#include "common/unicode.h"
#include "data/datamodule.h"

namespace orvo {

namespace fs = std::filesystem;

namespace {

// True when every byte sequence is well-formed UTF-8 (a U+FFFD written out
// in the text is well-formed too).
bool validUtf8(std::string_view s) {
    // DecodeUtf8 moves i past what it read, so the loop has no increment of its own. Malformed
    // bytes and a genuine U+FFFD both decode to kReplacementChar; the slice from at to i tells
    // them apart, as the genuine one is exactly the bytes EF BF BD.
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t at = i;
        if (DecodeUtf8(s, i) == kReplacementChar && s.substr(at, i - at) != "\xEF\xBF\xBD") return false;
    }
    return true;
}

// Converts in one call when the first buffer suffices, otherwise in a second one with the exact
// size. Empty input is answered at once, without ICU.
std::optional<std::string> fromGb18030(std::string_view bytes) {
    if (bytes.empty()) return std::string();
    UErrorCode status = U_ZERO_ERROR;
    // A two-byte GB18030 character can become three bytes of UTF-8, so the output may be longer
    // than the input: 100 bytes holding 50 such characters become 150, and the buffer has 216.
    std::string out(bytes.size() * 2 + 16, '\0');
    int32_t n = ucnv_convert("UTF-8", "GB18030", out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                             static_cast<int32_t>(bytes.size()), &status);
    // On overflow ICU returns the length it needs. The status must be reset before the second
    // call, because ICU functions return at once when handed a failure code. The extra byte leaves
    // room for the terminator.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.assign(static_cast<std::size_t>(n) + 1, '\0');
        n = ucnv_convert("UTF-8", "GB18030", out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                         static_cast<int32_t>(bytes.size()), &status);
    }
    // ICU's warnings, such as a result left without a terminator, do not count as failures here.
    // The resize then cuts the unused tail of the buffer.
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Characters of a line, counted in UTF-16 units.
std::size_t characters(std::string_view s) { return Utf8ToUtf16(s).size(); }

// An empty line counts as blank too. The cast keeps bytes of 0x80 and above, which are negative
// where char is signed, from passing as blanks.
bool blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// Column names of the function list, lower-cased -> as declared.
std::map<std::string, std::string> functionColumns(TORVO_BaseDataModule& db) {
    // Stays empty when the query fails or finds no columns, which refillFunctions takes as an
    // error.
    std::map<std::string, std::string> columns;
    DataSet q;
    if (db.ExeSQL(q, "SELECT name FROM pragma_table_info('t01a14')") > 0)
        for (q.first(); !q.eof(); q.next()) {
            const auto name = q.field("name").asString();
            columns.emplace(LowerAscii(name), name);
        }
    return columns;
}

// Writes the rows of "functions" into the emptied function list; false at
// the first row that cannot be written.
bool refillFunctions(const Json& functions, TORVO_BaseDataModule& db) {
    // Works inside the caller's transaction and does not roll back itself: after false,
    // ApplyUpdateFile must undo the rows already inserted and the DELETE before them.
    const auto columns = functionColumns(db);
    if (columns.empty()) {
        TLog::Error("数据升级：无法读取功能表的列");
        return false;
    }
    for (const Json& row : functions.items()) {
        // Column -> value; a later member naming the same column wins.
        std::vector<std::pair<std::string, SqlValue>> values;
        for (const auto& [member, value] : row.members()) {
            // Column names cannot be bound as parameters, so the name that goes into the SQL text
            // is the table's own spelling found here, not the member's text from the file.
            auto column = columns.find(LowerAscii(member));
            if (column == columns.end()) {
                TLog::Error("数据升级：功能表没有列 " + member);
                return false;
            }
            SqlValue bound = value.isNull() ? SqlValue{} : SqlValue{value.asText()};
            // Members differing just in case, such as "A2" and "a2", lead to one column. Replacing
            // the earlier value keeps each column once in the INSERT.
            auto same = std::find_if(values.begin(), values.end(),
                                     [&](const auto& v) { return v.first == column->second; });
            if (same != values.end())
                same->second = std::move(bound);
            else
                values.emplace_back(column->second, std::move(bound));
        }
        std::string sql = "INSERT INTO t01a14 ";
        SqlParams params;
        // An empty object still makes a row, filled with the column defaults; SQLite does not
        // accept an empty column list.
        if (values.empty()) {
            sql += "DEFAULT VALUES";
        } else {
            // Names, marks and params grow together, so the nth mark belongs to the nth name: two
            // values give ("a2", "a3") VALUES (?, ?) with two parameters in that order.
            std::string names, marks;
            for (auto& [column, value] : values) {
                if (!names.empty()) {
                    names += ", ";
                    marks += ", ";
                }
                names += "\"" + column + "\"";  // a declared column name
                marks += "?";
                params.push_back(std::move(value));
            }
            sql += "(" + names + ") VALUES (" + marks + ")";
        }
        if (!db.ExeSQL(sql, params)) return false;
    }
    return true;
}

// A file that is not there is passed over silently, and one that cannot be deleted is just logged,
// since the upgrade itself has succeeded by then.
void removeDownload(const fs::path& file) {
    std::error_code ec;
    if (fs::exists(file, ec) && !fs::remove(file, ec))
        TLog::Warn("数据升级：无法删除 " + file.string() + "：" + ec.message());
}

}  // namespace

std::string UpgradeResult::fileMessage() const {
    switch (outcome) {
        case UpgradeOutcome::FileMissing: return kUpgradeFileMissing;
        case UpgradeOutcome::FileUnreadable: return kUpgradeFileUnreadable;
        default: return {};
    }
}

std::optional<std::string> DecodeUpgradeText(std::string_view bytes) {
    // substr stops at the end of the text, so input shorter than the mark simply does not match.
    auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    if (starts("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
        if (!validUtf8(bytes)) return std::nullopt;
        return std::string(bytes);
    }
    if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
        const bool bigEndian = bytes[0] == '\xFE';
        bytes.remove_prefix(2);
        // UTF-16 units take two bytes each, so an odd number of bytes after the mark means a
        // damaged file.
        if (bytes.size() % 2) return std::nullopt;
        std::u16string units;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const auto first = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
            // The bytes 2D 4E in little-endian order give 4E << 8 | 2D, which is U+4E2D. The
            // unsigned casts above keep high bytes from spreading their sign into the unit.
            units += static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
        }
        return Utf16ToUtf8(units);
    }
    // UTF-8 must be tried before GB18030: its check is strict, whereas many UTF-8 texts would also
    // convert as GB18030, into the wrong characters.
    if (validUtf8(bytes)) return std::string(bytes);
    return fromGb18030(bytes);
}

std::optional<int> UpdateDB(std::string_view batch, TORVO_BaseDataModule& db) {
    int failed = 0;
    try {
        std::size_t start = 0;
        // Both line-end characters split, so "A\r\nB" gives "A", an empty piece and "B"; the
        // length test drops the empty one. After the last piece start is size + 1, which ends the
        // loop before substr could throw.
        while (start <= batch.size()) {
            std::size_t end = batch.find_first_of("\r\n", start);
            if (end == std::string_view::npos) end = batch.size();
            const std::string_view line = batch.substr(start, end - start);
            // The length is in UTF-16 units, not bytes: three Chinese characters take nine bytes
            // but still count as three and are skipped.
            if (characters(line) > 3 && !blank(line) && !db.ExeSQL(line)) ++failed;
            start = end + 1;
        }
    } catch (const std::exception& e) {
        TLog::Error(std::string("数据升级：") + e.what());
        // The rest of the batch is not run and the count so far is dropped; the caller marks the
        // upgrade as failed and goes on to the next batch.
        return std::nullopt;
    }
    return failed;
}

UpgradeResult ApplyUpdateFile(const fs::path& file, const UpgradeProgress& progress) {
    UpgradeResult result;
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        result.outcome = UpgradeOutcome::FileMissing;
        return result;
    }

    std::optional<Json> root;
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        // Some platforms let a directory be opened as a stream, hence the test for a regular file
        // before reading.
        if (in && fs::is_regular_file(file, ec)) bytes << in.rdbuf();
        if (in && !in.bad()) {
            if (auto text = DecodeUpgradeText(bytes.str())) root = Json::parse(*text);
        }
    }
    if (!root || !root->isObject()) {
        result.outcome = UpgradeOutcome::FileUnreadable;
        return result;
    }

    // The shape is checked before anything runs.
    const Json* sqls = root->find("sqls");
    const Json* functions = root->find("functions");
    // Returns the first fault found, or an empty text. A missing or null "sqls" is accepted and
    // means no batches, while "functions" must have at least one row, because the old list is
    // deleted for it.
    auto shapeError = [&]() -> std::string {
        if (sqls && !sqls->isNull()) {
            if (!sqls->isArray()) return "\"sqls\" 不是数组";
            for (const Json& batch : sqls->items())
                if (!batch.isString()) return "\"sqls\" 的元素不是文本";
        }
        if (!functions || !functions->isArray() || functions->size() == 0) return "没有 \"functions\" 功能列表";
        for (const Json& row : functions->items())
            if (!row.isObject()) return "\"functions\" 的元素不是对象";
        return {};
    }();
    if (!shapeError.empty()) {
        TLog::Error("数据升级文件格式错误：" + shapeError);
        result.outcome = UpgradeOutcome::Failed;
        return result;
    }

    const int batches = sqls && sqls->isArray() ? static_cast<int>(sqls->size()) : 0;
    // The two extra units are the DELETE and the refill with its commit. Three batches make a
    // total of 5: 1 to 3 for the batches, 4 and 5 for the function list.
    const int total = batches + 2;
    int done = 0;
    auto step = [&] {
        ++done;
        if (progress) progress(done, total);
    };

    if (progress) progress(0, total);
    bool allApplied = true;
    try {
        auto& db = UseDataModule(nullptr);
        for (int i = 0; i < batches; ++i) {
            // The batches come before the function list, and refillFunctions reads the columns
            // afterwards, so a batch may add a column to t01a14 that the new rows then use.
            auto failed = UpdateDB(sqls->at(static_cast<std::size_t>(i)).asText(), db);
            if (!failed) {
                allApplied = false;
            } else if (*failed > 0) {
                result.failedStatements += *failed;
                allApplied = false;
            }
            step();
        }

        db.BeginTrans();
        bool written = db.ExeSQL("DELETE FROM t01a14");
        step();
        written = written && refillFunctions(*functions, db);
        if (!written) {
            db.RollbackTrans();
            TLog::Error("数据升级：功能表未能更新，原有功能表保持不变");
        } else if (!db.CommitTrans()) {
            written = false;
            TLog::Error("数据升级：功能表提交失败，原有功能表保持不变");
        }
        result.functionsReplaced = written;
        allApplied = allApplied && written;
        step();
    } catch (const std::exception& e) {
        TLog::Error(std::string("数据升级失败：") + e.what());
        // An exception may have left the function list's transaction open. The pointer is tested
        // because getting the connection may be what threw, and InTransaction because a batch may
        // have thrown before BeginTrans.
        if (ORVO_BaseDB && ORVO_BaseDB->InTransaction()) ORVO_BaseDB->RollbackTrans();
        allApplied = false;
    }
    if (result.failedStatements > 0)
        TLog::Error("数据升级：" + std::to_string(result.failedStatements) + " 条语句执行失败");

    if (!allApplied) {
        result.outcome = UpgradeOutcome::Failed;
        return result;
    }
    fs::path dir = ProgramDir();
    // With a trailing separator, parent_path would merely strip it: "/opt/app/" must first become
    // "/opt/app" for its parent to be "/opt".
    if (dir.filename().empty()) dir = dir.parent_path();
    removeDownload(dir.parent_path() / "installer.exe");
    removeDownload(dir.parent_path() / "xml.tmp");
    result.outcome = UpgradeOutcome::Applied;
    return result;
}

}  // namespace orvo
