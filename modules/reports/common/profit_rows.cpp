/*
 * Turns a computed profit table into the grid reply for customers, drugs or salesmen. Each reply
 * lays out its leading fields, adds the amount fields of the mode, fills in the table's rows and
 * looks up names in a dictionary. The list of amount fields is made in one place, so the columns
 * created, offered for sorting and summed up the tree agree. Customers are also placed in their
 * tree, summed by level and sorted as the request asks, while the other two are flat lists.
 */
#include "modules/reports/common/profit_rows.h"

#include <map>
#include <string>
#include <vector>

#include "base/book/customer_levels.h"
#include "base/book/tree_rows.h"
#include "base/kit/analysis.h"
#include "base/kit/names.h"

namespace orvo::profitrows {

namespace {

using profit::ProfitTable;

// The amount fields of a row after its leading fields: one per account
// (detailed) or income and expense (simple), then profit and share.
std::vector<std::string> AmountFields(const ProfitTable& table, Mode mode) {
    std::vector<std::string> fields;
    if (mode == Mode::Detailed)
        for (const auto& a : table.accounts) fields.push_back(a.key);
    else
        fields = {"srje", "zcje"};
    fields.push_back("lrje");
    fields.push_back("szbl");
    return fields;
}

void AddAmountFields(DataSet& rows, const ProfitTable& table, Mode mode) {
    for (const auto& f : AmountFields(table, mode)) rows.addField(f, FieldType::Float);
}

void SetAmounts(DataSet& rows, const ProfitTable& table, const profit::EntityRow& r, Mode mode) {
    if (mode == Mode::Detailed) {
        // The amounts run parallel to the table's accounts: entry i belongs to the column of
        // account i, so a row needs an amount for every account.
        for (std::size_t i = 0; i < table.accounts.size(); ++i)
            rows.field(table.accounts[i].key).setFloat(r.amounts[i]);
    } else {
        rows.field("srje").setFloat(r.income);
        rows.field("zcje").setFloat(r.expense);
    }
    rows.field("lrje").setFloat(r.profit);
    rows.field("szbl").setFloat(r.share);
}

Json GotReply(const TORVO_DbAccess_Custom& owner, DataSet& rows) {
    Json reply = Reply(0, msg::kGot);
    reply["Records"] = owner.DataSetToJsonForGrid(rows);
    return reply;
}

struct TreeEntry {
    std::string level, bh, parent, isLeaf;
};

}  // namespace

Json CustomerReply(const TORVO_DbAccess_Custom& owner, const ProfitTable& table, const Json& request, Mode mode) {
    DataSet tree;
    // A stored isLeaf of 0 becomes 'true' and anything else 'false', as text for the string field.
    // Without a single customer in the tree the reply is the empty list, whatever the profit table
    // holds.
    if (analysis::Query(owner.db(), tree,
                        "SELECT khdm, level, bh, parent, CASE WHEN isLeaf = 0 THEN 'true' ELSE 'false' END AS isLeaf "
                        "FROM t01a02",
                        {}) == 0)
        return EmptyListReply();
    std::map<std::string, TreeEntry> entries;
    for (tree.first(); !tree.eof(); tree.next())
        entries.emplace(tree.field("khdm").asString(),
                        TreeEntry{tree.field("level").asString(), tree.field("bh").asString(),
                                  tree.field("parent").asString(), tree.field("isLeaf").asString()});

    std::vector<std::string> sortable = {"khdm", "khmc", "bh", "xh"};
    // The amount fields depend on the mode, so srje can be sorted by in the simple mode and an
    // account's key in the detailed one.
    for (const auto& f : AmountFields(table, mode)) sortable.push_back(f);
    const std::string sortField = analysis::CheckedSortField(request, sortable, "bh");

    // Both sets get the same fields, which lets the unplaced rows be copied over by name at the
    // end.
    DataSet rows, unplaced;
    for (DataSet* ds : {&rows, &unplaced}) {
        for (const char* f : {"khdm", "level", "bh", "parent", "isLeaf"}) ds->addField(f, FieldType::String, 100);
        AddAmountFields(*ds, table, mode);
        ds->addField("xh", FieldType::String, 20);
        ds->addField("khmc", FieldType::String, 255);
    }
    for (const auto& r : table.rows) {
        const auto it = entries.find(r.code);
        // A code the customer tree does not know (the tax sources' rows
        // without customer) cannot be placed in the tree; it is answered
        // after the tree as a top-level row of its own, so that the shown
        // profits add up to the total the shares are taken of.
        DataSet& target = it == entries.end() ? unplaced : rows;
        target.append();
        target.field("khdm").setString(r.code);
        if (it != entries.end()) {
            target.field("level").setString(it->second.level);
            target.field("bh").setString(it->second.bh);
            target.field("parent").setString(it->second.parent);
            target.field("isLeaf").setString(it->second.isLeaf);
        } else {
            target.field("level").setString("0");
            target.field("parent").setString("0");
            target.field("isLeaf").setString("true");
        }
        SetAmounts(target, table, r, mode);
        target.post();
    }

    DataSet arranged;
    // Summing by level needs rows to work on. When every code is unplaced, the empty set is passed
    // on as it is, and the steps below still run to append the unplaced rows.
    if (!rows.isEmpty()) {
        std::vector<std::string> sums = AmountFields(table, mode);
        GetDataSetByKhLevels(rows, arranged, sums, true, &owner.db());
    } else {
        arranged = rows;
    }
    const NameDicPtr names = NameDictionary(NameSource::Customers, &owner.db());
    for (DataSet* ds : {&arranged, &unplaced}) {
        analysis::EditEachRow(*ds, [&](DataSet& r) {
            std::string code = r.field("khdm").asString();
            // A code with an underscore is looked up without its first character, 'x12_3' as
            // '12_3'. Only the lookup key changes; khdm keeps the full code, and khmc is left
            // alone when no name is found.
            if (code.find('_') != std::string::npos) code = code.substr(1);
            const std::string name = NameOf(*names, code);
            if (!name.empty()) r.field("khmc").setString(name);
        });
    }

    DataSet sorted;
    GetSortDataSet(arranged, sorted, sortField, request.S("orderby"));
    // Numbering goes on from the count of sorted rows: after 7 of them the first unplaced row gets
    // sortIndex 8. The unplaced rows keep the order of the profit table and take no part in the
    // requested sort.
    std::int64_t index = static_cast<std::int64_t>(sorted.recordCount());
    for (unplaced.first(); !unplaced.eof(); unplaced.next()) {
        sorted.append();
        // Copied field by field, as the sorted set has passed through other steps and its fields
        // need not match one for one.
        for (const auto& def : unplaced.fieldDefs())
            if (sorted.hasField(def.name)) sorted.field(def.name).setValue(unplaced.field(def.name).value());
        sorted.field("sortIndex").setInteger(++index);
        sorted.post();
    }
    return GotReply(owner, sorted);
}

Json DrugReply(const TORVO_DbAccess_Custom& owner, const ProfitTable& table, Mode mode) {
    // Tested before any column is built, so an empty table gets the empty list reply and not a
    // successful one without rows.
    if (table.rows.empty()) return EmptyListReply();
    DataSet rows;
    rows.addField("spdm", FieldType::String, 100);
    rows.addField("spmc", FieldType::String, 255);
    AddAmountFields(rows, table, mode);
    const NameDicPtr names = NameDictionary(NameSource::Products, &owner.db());
    // Rows by drug code, the order of the computed table.
    for (const auto& r : table.rows) {
        rows.append();
        rows.field("spdm").setString(r.code);
        rows.field("spmc").setString(NameOf(*names, r.code));
        SetAmounts(rows, table, r, mode);
        rows.post();
    }
    return GotReply(owner, rows);
}

Json SalesmanReply(const TORVO_DbAccess_Custom& owner, const ProfitTable& table, Mode mode) {
    if (table.rows.empty()) return EmptyListReply();
    DataSet rows;
    rows.addField("xh", FieldType::Integer);
    rows.addField("zydm", FieldType::String, 100);
    rows.addField("zymc", FieldType::String, 255);
    AddAmountFields(rows, table, mode);
    const NameDicPtr names = NameDictionary(NameSource::Staff, &owner.db());
    for (const auto& r : table.rows) {
        // A row is kept when an account column (detailed) or income or
        // expense (simple) is not 0: income that cancels out keeps its row
        // in the detailed mode only.
        bool kept = false;
        // Amounts of 100 and -100 on two income accounts keep the row here, while in the simple
        // mode they add up to an income of 0 and, without expense, drop it.
        if (mode == Mode::Detailed) {
            for (double v : r.amounts) kept = kept || v != 0;
        } else {
            kept = r.income != 0 || r.expense != 0;
        }
        // If this drops every row, the reply is still the successful one, with no rows in it; the
        // empty list reply is for an empty table.
        if (!kept) continue;
        rows.append();
        // Ranks the row without a staff code behind all others: the sort below goes by xh before
        // the name, so this row comes last however its label compares with the names.
        rows.field("xh").setInteger(r.code.empty() ? 2 : 1);
        rows.field("zydm").setString(r.code);
        rows.field("zymc").setString(r.code.empty() ? std::string("其他职员") : NameOf(*names, r.code));
        SetAmounts(rows, table, r, mode);
        rows.post();
    }
    rows.sortBy("xh;zymc");
    return GotReply(owner, rows);
}

}  // namespace orvo::profitrows
