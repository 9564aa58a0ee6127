/*
 * Builds the accrual statistics as a tree of rows, grouped by account and item, or by handler,
 * account and item. One query collects the keys with their opening and period sums, and a single
 * pass over its sorted rows detects where a group ends. Leaves are stored as they are read and a
 * group's total only once the group is complete, so the nodes are sorted by number before the
 * reply is built. The pass relies on the query's ordering: unsorted rows would split one group
 * into several.
 */
#include "modules/reports/common/accrual_statistics.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/book/month_totals.h"
#include "base/book/rule_engine.h"
#include "base/book/stored_reads.h"
#include "base/kit/action.h"
#include "base/kit/analysis.h"
#include "modules/reports/common/fund_reports.h"

namespace orvo::fundreports {

namespace {

// Running totals of a group; a leaf's absent amounts enter as 0.
struct Sums {
    double qc = 0, yt = 0, zf = 0;
    void add(const Sums& o) {
        qc += o.qc;
        yt += o.yt;
        zf += o.zf;
    }
};

// A tree row: every field of the reply row, the amounts as the row has them
// (empty where the query gave none).
struct Node {
    // Position in the finished tree, counted from 1; children name their parent by it.
    std::int64_t xh = 0;
    std::string jsrdm, kmdm, ytdx, mc, level, parent, isLeaf;
    std::optional<double> qc, yt, zf;
};

std::string Text(const std::optional<double>& v) { return v ? Amount(*v) : std::string(); }

// A group row's amounts are set even when every leaf below had none, so a total shows a figure
// where its leaves may be blank.
Node Total(std::int64_t xh, const Sums& s) {
    Node n;
    n.xh = xh;
    n.qc = s.qc;
    n.yt = s.yt;
    n.zf = s.zf;
    n.isLeaf = "false";
    return n;
}

}  // namespace

// Answers the tree with handlers on top when byHandler is set, otherwise with accounts on top. Due
// accruals are generated first, so even a request that ends in an empty list or a date error may
// have written documents.
std::string AccrualStatistics(TORVO_DbAccess_Custom& owner, const std::string& json, bool byHandler) {
    const ActionFrame frame{.badInput = NoRecordsReply(2, msg::kBadInput),
                            .failure = NoRecordsReply(2, analysis::kSqlFailed)};
    return RunAction(json, frame, [&](const Json& request) -> Json {
        TORVO_BaseDataModule& db = owner.db();
        // The accrual documents due are generated before anything is read.
        ExeAllYTGZ("1", &db);
        ReportPeriod period;
        try {
            period = ReportPeriod::Read(request);
        } catch (const NotADate& e) {
            // A malformed date answers with its own message instead of the general failure text.
            return NoRecordsReply(2, e.what());
        }
        if (period.form == ReportPeriod::Missing || period.form == ReportPeriod::Reversed) return EmptyListReply();

        // The keys and their sums from the stored accrual totals (one row
        // per day, document and key); each stored sum is added with the part
        // it leaves out, so a key's sums are those of its rows.
        constexpr char kWithLows[] = " FROM accrual_day_totals, (SELECT 0 AS low UNION ALL SELECT 1) p WHERE ";
        // The key list and both sums group by this same key; a column missing from one of them
        // would join sums to the wrong rows.
        const std::string key = byHandler ? "jsrdm, kmdm, ytdx" : "kmdm, ytdx";
        SqlParams params;
        // A key is listed when it has a row after the opening day that is
        // not after the end of the period.
        std::string listed = "djdate > '" + std::string(kOpeningDay) + "'";
        // Only a range has an upper limit here; other forms list every key after the opening day.
        if (period.form == ReportPeriod::Range) {
            listed += " AND djdate <= ?";
            params.emplace_back(period.last);
        }
        std::string sql = "SELECT " + key + " FROM accrual_day_totals WHERE " + listed +
                          AccrualFilters(request, "", params) + " GROUP BY " + key;
        // Placeholders are positional, so params must be filled in the order the conditions appear
        // in the text: key list, opening, period, each followed by its filters. Moving one of
        // these calls binds values to the wrong conditions.
        const std::string opening = period.opening("djdate", params);
        // Each stored row is read twice, with low 0 and 1: a qc of 100 with a qc_low of 0.25 adds
        // up to 100.25. The joins compare with IS because a NULL key column would never match with
        // "=".
        sql = "SELECT k.*, qc.je1 AS qcje, fy.ytje AS ytje, fy.zfje AS zfje, c.a3 AS mc FROM (" + sql +
              ") k LEFT JOIN (SELECT " + key + ", total(CASE p.low WHEN 0 THEN qc ELSE qc_low END) AS je1" + kWithLows +
              opening + AccrualFilters(request, "", params) + " GROUP BY " + key +
              ") qc ON qc.kmdm IS k.kmdm AND qc.ytdx IS k.ytdx";
        if (byHandler) sql += " AND qc.jsrdm IS k.jsrdm";
        const std::string inPeriod = period.period("djdate", params);
        sql += " LEFT JOIN (SELECT " + key +
               ", total(CASE p.low WHEN 0 THEN yt ELSE yt_low END) AS ytje, "
               "total(CASE p.low WHEN 0 THEN zf ELSE zf_low END) AS zfje" +
               kWithLows + inPeriod + AccrualFilters(request, "", params) + " GROUP BY " + key +
               ") fy ON fy.kmdm IS k.kmdm AND fy.ytdx IS k.ytdx";
        if (byHandler) sql += " AND fy.jsrdm IS k.jsrdm";
        sql += " LEFT JOIN t01a08 c ON c.kmdm = k.kmdm ORDER BY " +
               std::string(byHandler ? "k.jsrdm ASC, k.kmdm DESC, k.ytdx ASC" : "k.kmdm DESC, k.ytdx ASC");
        DataSet rows;
        if (analysis::QueryStored(db, rows, {LedgerTotals()}, sql, params) == 0) return EmptyListReply();

        const ObjectNames names;
        std::vector<Node> nodes;
        std::int64_t counter = 0;
        // The handler (by handler only) and the account being gathered.
        Node handler, account;
        Sums handlerSums, accountSums;
        auto amount = [&](const char* field) -> std::optional<double> {
            // total() gives 0 rather than NULL for a group, so NULL here means the key had no rows
            // at all in that span.
            auto f = rows.field(field);
            if (!f.isNull()) return f.asFloat();
            // By handler an absent amount reads as 0; by account it stays empty.
            return byHandler ? std::optional<double>(0.0) : std::nullopt;
        };
        auto startAccount = [&] {
            account = Node{};
            // The number is taken when the group opens, before its leaves, so the parent sorts
            // ahead of them.
            account.xh = ++counter;
            account.kmdm = rows.field("kmdm").asString();
            account.mc = rows.field("mc").asString();
            account.jsrdm = handler.jsrdm;
            accountSums = Sums{};
        };
        auto startHandler = [&] {
            handler = Node{};
            handler.xh = ++counter;
            handler.jsrdm = rows.field("jsrdm").asString();
            handler.mc = names.staff(handler.jsrdm);
            handlerSums = Sums{};
        };
        auto emitAccount = [&] {
            Node n = Total(account.xh, accountSums);
            n.kmdm = account.kmdm;
            n.mc = account.mc;
            n.jsrdm = account.jsrdm;
            n.level = byHandler ? "1" : "0";
            n.parent = byHandler ? std::to_string(handler.xh) : "";
            nodes.push_back(std::move(n));
            // Handler totals grow only here, so the last account must be emitted before its
            // handler.
            handlerSums.add(accountSums);
        };
        auto emitHandler = [&] {
            Node n = Total(handler.xh, handlerSums);
            n.jsrdm = handler.jsrdm;
            n.mc = handler.mc;
            n.level = "0";
            nodes.push_back(std::move(n));
        };

        // An empty result has already been answered, so there is a first row to open the groups
        // from.
        rows.first();
        if (byHandler) startHandler();
        startAccount();
        for (; !rows.eof(); rows.next()) {
            const std::string kmdm = rows.field("kmdm").asString();
            // Two handlers in a row may share an account, so a change of handler must close the
            // account too.
            const bool newHandler = byHandler && rows.field("jsrdm").asString() != handler.jsrdm;
            if (kmdm != account.kmdm || newHandler) {
                emitAccount();
                if (newHandler) {
                    emitHandler();
                    startHandler();
                }
                // Comes after startHandler, since the account copies the handler's code and takes
                // the next number.
                startAccount();
            }
            Node leaf;
            leaf.xh = ++counter;
            leaf.jsrdm = byHandler ? handler.jsrdm : "";
            leaf.kmdm = kmdm;
            leaf.ytdx = rows.field("ytdx").asString();
            leaf.mc = names(leaf.ytdx);
            leaf.level = byHandler ? "2" : "1";
            leaf.parent = std::to_string(account.xh);
            leaf.isLeaf = "true";
            leaf.qc = amount("qcje");
            leaf.yt = amount("ytje");
            leaf.zf = amount("zfje");
            accountSums.add({leaf.qc.value_or(0), leaf.yt.value_or(0), leaf.zf.value_or(0)});
            nodes.push_back(std::move(leaf));
        }
        emitAccount();
        if (byHandler) emitHandler();

        // With two accounts of two and one leaves, nodes were stored as 2, 3, 1, 5, 4; sorting
        // gives 1 to 5, each parent directly above its leaves.
        std::sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) { return a.xh < b.xh; });
        std::vector<std::string> columns = {"kmdm", "ytdx",  "mc",     "qcje",   "ytje", "zfje",
                                            "syje", "level", "parent", "isLeaf", "xh"};
        if (byHandler) columns.insert(columns.begin(), "jsrdm");
        TextRows records(columns);
        for (const Node& n : nodes) {
            std::vector<std::string> row = {n.kmdm,
                                            n.ytdx,
                                            n.mc,
                                            Text(n.qc),
                                            Text(n.yt),
                                            Text(n.zf),
                                            Amount(n.qc.value_or(0) + n.yt.value_or(0) - n.zf.value_or(0)),
                                            n.level,
                                            n.parent,
                                            n.isLeaf,
                                            std::to_string(n.xh)};
            // Must match the column inserted in front above, or every value shifts by one.
            if (byHandler) row.insert(row.begin(), n.jsrdm);
            records.add(std::move(row));
        }
        Json reply = Reply(0, msg::kGot);
        reply["Records"] = records.GridRows(owner);
        return reply;
    });
}

}  // namespace orvo::fundreports
