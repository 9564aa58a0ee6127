/*
 * Writes and reads back the prices last used for a document type, product and partner in t01a31.
 * The update looks up the key's row first, then inserts or updates with just the values given. The
 * read turns the row into a JSON reply, after checking the invoicing unit against t01a07. Neither
 * starts or ends a transaction, so undoing a failed update is left to the caller.
 */
#include "base/book/last_prices.h"

#include <exception>
#include <vector>

#include "base/book/connection.h"
#include "base/kit/kit.h"
#include "common/dataset.h"
#include "common/json.h"
#include "data/datamodule.h"

namespace orvo {

bool UpdateSpdjAndKpdjInfo(const std::string& djtypebh, const std::string& spdm, const std::string& wldwdm,
                           const std::string& a1, const std::string& kpdwdm, const std::string& a2,
                           TORVO_BaseDataModule* dbp) {
    if (djtypebh.empty() || spdm.empty() || wldwdm.empty()) return false;
    try {
        double price = 0, invoicePrice = 0;
        // Both prices are parsed before the first statement, so a text that is no number leaves
        // the table untouched.
        if (!a1.empty() && !parseDoubleText(a1, price)) return false;
        if (!a2.empty() && !parseDoubleText(a2, invoicePrice)) return false;
        auto& db = UseDataModule(dbp);
        DataSet q;
        const int n = db.ExeSQL(q, "SELECT id FROM t01a31 WHERE djtypebh = ? AND spdm = ? AND wldwdm = ? LIMIT 1",
                                SqlParams{djtypebh, spdm, wldwdm});
        if (n < 0) return false;
        std::vector<std::string> columns;
        SqlParams values;
        if (!a1.empty()) {
            columns.emplace_back("a1");
            values.emplace_back(price);
        }
        if (!kpdwdm.empty()) {
            columns.emplace_back("kpdwdm");
            values.emplace_back(kpdwdm);
        }
        if (!a2.empty()) {
            columns.emplace_back("a2");
            values.emplace_back(invoicePrice);
        }
        // A new row takes the key and the given values alone; columns[i] and values[i] were filled
        // in step, so each name meets its own mark.
        if (n == 0) {
            std::string names = "djtypebh, spdm, wldwdm", marks = "?, ?, ?";
            SqlParams params{djtypebh, spdm, wldwdm};
            for (std::size_t i = 0; i < columns.size(); ++i) {
                names += ", " + columns[i];
                marks += ", ?";
                params.push_back(values[i]);
            }
            return db.ExeSQL("INSERT INTO t01a31 (" + names + ") VALUES (" + marks + ")", params);
        }
        // With nothing to set, the UPDATE would have an empty SET list, which is a syntax error.
        if (columns.empty()) return true;
        std::string set;
        for (const auto& c : columns) set += (set.empty() ? "" : ", ") + c + " = ?";
        // The id goes last to meet the final mark: with a1 alone given as 12.5, the text is SET a1
        // = ? WHERE id = ?, bound to 12.5 and the id.
        values.emplace_back(q.field("id").asInteger());
        return db.ExeSQL("UPDATE t01a31 SET " + set + " WHERE id = ?", values);
    } catch (const std::exception&) {
        return false;
    }
}

std::string GetTheLastSpdjAndKpdjInfo(const std::string& djtypebh, const std::string& spdm,
                                      const std::string& wldwdm, TORVO_BaseDataModule* dbp) {
    if (djtypebh.empty() || spdm.empty() || wldwdm.empty()) {
        Json reply = Reply(1, msg::kNoInfo);
        reply["Records"] = "{}";
        return reply.dump();
    }
    auto& db = UseDataModule(dbp);
    DataSet q;
    if (db.ExeSQL(q,
                  "SELECT djtypebh, spdm, wldwdm, a1, kpdwdm, a2 FROM t01a31 WHERE djtypebh = ? AND spdm = ? "
                  "AND wldwdm = ? ORDER BY id LIMIT 1",
                  SqlParams{djtypebh, spdm, wldwdm}) <= 0)
        return EmptyListReply().dump();
    std::string unit = q.field("kpdwdm").asString();
    // Only the reply loses a disabled unit; the stored row keeps it, so it shows again once zt is
    // back to 1.
    if (!unit.empty()) {
        DataSet active;
        if (db.ExeSQL(active, "SELECT 1 FROM t01a07 WHERE kpdwdm = ? AND zt = 1 LIMIT 1", SqlParams{unit}) <= 0)
            unit.clear();  // the unit was disabled since
    }
    Json row = Json::object();
    row["id"] = "";
    for (const char* f : {"djtypebh", "spdm", "wldwdm", "a1", "a2"}) row[f] = q.field(f).asString();
    row["kpdwdm"] = unit;
    Json reply = Reply(0, msg::kGot);
    Json records = Json::array();
    records.push_back(std::move(row));
    reply["Records"] = std::move(records);
    return reply.dump();
}

}  // namespace orvo
