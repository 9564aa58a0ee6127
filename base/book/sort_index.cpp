#include "base/book/sort_index.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <stdexcept>

#include "base/book/connection.h"
#include "base/book/schema_lookup.h"
#include "base/module/classregistry.h"
#include "base/module/orvo_const.h"
#include "common/dataset.h"
#include "common/encoder.h"
#include "common/log.h"

namespace orvo {

using detail::schemaColumn;

bool UpdataIndexTable(std::string_view table, std::string_view keyColumn, const std::vector<std::string>& columns,
                      TORVO_BaseDataModule* dbp) {
    auto& db = UseDataModule(dbp);
    // Only the base-data tables that keep a sort index.
    std::string t;
    for (const auto& s : SortIndexTables)
        if (SameText(s.table, table)) t = std::string(s.table);
    const std::string key = t.empty() ? std::string() : schemaColumn(db, t, keyColumn);
    std::vector<std::string> cols;
    for (const auto& c : columns) {
        const std::string sc = t.empty() ? std::string() : schemaColumn(db, t, c);
        if (sc.empty()) {
            TLog::Error("排序索引字段无效：" + std::string(table) + "." + c);
            return false;
        }
        cols.push_back(sc);
    }
    if (key.empty()) {
        TLog::Error("排序索引字段无效：" + std::string(table) + "." + std::string(keyColumn));
        return false;
    }

    int level = 0;
    try {
        level = db.BeginTrans();
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        return false;
    }
    try {
        if (!db.ExeSQL("DELETE FROM t01a22 WHERE tname = ?", SqlParams{t})) throw std::runtime_error("排序索引删除失败");
        std::string select = "SELECT " + key;
        for (const auto& c : cols) select += ", " + c;
        select += " FROM " + t + " ORDER BY id";
        DataSet raw;
        if (db.ExeSQL(raw, select) < 0) throw std::runtime_error("排序索引读取失败");
        DataSet plain;
        if (!TORVO_Encoder::DecryptDataSet(raw, cols, plain)) {
            db.RollbackTrans();
            return false;
        }
        const std::size_t rows = plain.recordCount();
        std::vector<std::string> keys(rows);
        for (std::size_t r = 0; r < rows; ++r)
            keys[r] = DataSet::textForm(plain.cell(static_cast<int>(r), 0), FieldType::String);

        // Many rows per statement: a table of twenty thousand names is
        // indexed in a few hundred statements.
        constexpr std::size_t kRowsPerInsert = 200;
        for (std::size_t ci = 0; ci < cols.size(); ++ci) {
            const int column = plain.fieldIndex(cols[ci]);
            std::vector<std::string> names(rows);
            for (std::size_t r = 0; r < rows; ++r)
                names[r] = DataSet::textForm(plain.cell(static_cast<int>(r), column), FieldType::String);
            std::vector<std::size_t> order(rows);
            std::iota(order.begin(), order.end(), std::size_t{0});
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return comparePinyin(names[a], names[b]) < 0; });
            for (std::size_t start = 0; start < rows; start += kRowsPerInsert) {
                const std::size_t end = std::min(rows, start + kRowsPerInsert);
                std::string sql = "INSERT INTO t01a22 (tname, cname, dm, sortindex) VALUES ";
                SqlParams params;
                params.reserve((end - start) * 4);
                for (std::size_t i = start; i < end; ++i) {
                    sql += i == start ? "(?,?,?,?)" : ",(?,?,?,?)";
                    params.emplace_back(t);
                    params.emplace_back(columns[ci]);
                    params.emplace_back(keys[order[i]]);
                    params.emplace_back(static_cast<std::int64_t>(i));
                }
                if (!db.ExeSQL(sql, params)) throw std::runtime_error("排序索引保存失败");
            }
        }
        return db.CommitTrans();
    } catch (const std::exception& e) {
        if (db.TransactionLevel() >= level) db.RollbackTrans();
        TLog::Error(e.what());
        return false;
    }
}

}  // namespace orvo
