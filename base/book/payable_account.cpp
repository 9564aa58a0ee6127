/*
 * Links an account to a child of 2003 by checking for an existing link, reading the account's
 * name, drawing the next code, inserting the row and raising the parent's count.
 */
#include "base/book/payable_account.h"

#include <exception>

#include "base/book/connection.h"
#include "base/book/numbering.h"
#include "base/book/schema_lookup.h"
#include "base/module/orvo_global.h"
#include "common/log.h"
#include "common/util.h"

namespace orvo {

using detail::tableHasRow;

bool UpDateKjkmTable(const std::string& kmdm, TORVO_BaseDataModule* dbp) {
    if (kmdm.empty()) return true;
    auto& db = UseDataModule(dbp);
    if (tableHasRow(db, "SELECT 1 FROM t01a08 WHERE glkm = ? LIMIT 1", SqlParams{kmdm})) return true;
    DataSet account;
    const int n = db.ExeSQL(account, "SELECT a3 FROM t01a08 WHERE kmdm = ? LIMIT 1", SqlParams{kmdm});
    if (n < 0) return false;
    // An unknown account is no failure, so the caller's save goes on.
    if (n == 0) return true;
    const std::string name = "应付" + account.field("a3").asString();
    std::string bh;
    try {
        // Drawn on the caller's connection; with 2003001 as the last child this gives 2003002.
        bh = MakeBH("2003", &db);
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        return false;
    }
    const bool added = db.ExeSQL(
        "INSERT INTO t01a08 (kmdm, bh, a3, a4, parent, level, isLeaf, zt, cjrdm, a10, a6, a13, a17, glkm) "
        "VALUES (?, ?, ?, ?, '2003', 2, 0, 1, ?, now(), 0, 0, 0, ?)",
        SqlParams{MakeGuid(), bh, name, GetJP(name), USERINFO.Code, kmdm});
    // isLeaf counts children here, so NULL becomes 1 and 2 becomes 3; a failed insert leaves it
    // alone.
    return added && db.ExeSQL("UPDATE t01a08 SET isLeaf = ifnull(isLeaf, 0) + 1 WHERE bh = '2003'");
}

}  // namespace orvo
