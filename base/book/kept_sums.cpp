#include "base/book/kept_sums.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string_view>

#include "base/book/trigger_text.h"

namespace orvo {

namespace {

// A sale's allocations (t03a05 by the sale's number) of one column added
// up, in the order of item key, discount and amount, as the index they
// were read along once kept them.
std::string SaleAllocations(const char* column) {
    return std::string("(SELECT total(") + column + ") FROM (SELECT a." + column +
           " FROM t03a05 a WHERE a.xsdjbh = R.djbh ORDER BY a.xsmxguid, a.a2, a.a3))";
}

// What a receivable item (its number, and its key in `key`) received: its
// allocations' discounts and amounts, added up in the order of discount
// then amount.
std::string ItemReceived(const char* key) {
    return std::string("(SELECT total(a2) + total(a3) FROM (SELECT a.a2, a.a3 FROM t03a05 a "
                       "WHERE a.xsdjbh = R.djbh AND a.xsmxguid = R.") +
           key + " ORDER BY a.a2, a.a3))";
}

// A receivable item of one of its three tables (`source`: 0 a sales line,
// 1 an adjustment, 2 an opening entry), kept by its number ('' for none),
// source and row id; found by the allocations by number and key.
SumRows ReceivableItems(const char* table, int source, const char* key) {
    return {table,
            {{"djbh", "ifnull(R.djbh, '')"},
             {"source", std::to_string(source)},
             {"id", "R.id"},
             {"itemdjbh", "R.djbh"},
             {"itemkey", std::string("R.") + key},
             {"received", ItemReceived(key)}},
            {"id", "djbh", key}};
}

// A receivable item's key named by allocation lines (by key alone,
// whatever its case, so that no receipt is missed; the count of a
// receipt's items asks for number and key): the receipts of those lines,
// and whether there are any.
SumSource ItemOfReceipts(const char* table, const char* key) {
    const std::string naming = std::string("FROM t03a05 a WHERE a.xsmxguid = R.") + key;
    return {table, {"djbh", key}, "djbh IN (SELECT a.djbh " + naming + ")", "EXISTS (SELECT 1 " + naming + ")"};
}

// What a purchase head paid or was discounted at entry: the amount entered
// on it when it names a money account, else nothing.
std::string AtEntry(const char* column) {
    return std::string("CASE WHEN ifnull(R.kmdm, '') <> '' THEN ifnull(R.") + column + ", 0) ELSE 0 END";
}

}  // namespace

const std::vector<KeptSum>& KeptSums() {
    // A purchase head's payments summed (purchase_payment_sums, read beside
    // it as s).
    static const std::string paid = "ifnull(s.paid, 0.0)", discount = "ifnull(s.discount, 0.0)";
    static const std::vector<KeptSum> sums = {
        // Each sale's allocations' amounts received and discounts, and
        // whether a line belongs to it: the sales list's sums.
        {"sales_head_sums",
         SumKeeping::kPerRow,
         {"id"},
         {"received", "discount", "lined"},
         {{"t03a01",
           {{"id", "R.id"},
            {"djbh", "R.djbh"},
            {"received", SaleAllocations("a3")},
            {"discount", SaleAllocations("a2")},
            {"lined", "EXISTS (SELECT 1 FROM t03a02 l WHERE l.djbh = R.djbh)"}},
           {"id", "djbh"}}},
         {{"t03a05", {"xsdjbh", "a2", "a3"}, "djbh = R.xsdjbh"}, {"t03a02", {"djbh"}, "djbh = R.djbh"}}},
        // What each receivable item received: the receipt's list of a
        // customer's open items.
        {"receivable_item_sums",
         SumKeeping::kPerRow,
         {"djbh", "source", "id"},
         {"received"},
         {ReceivableItems("t03a02", 0, "mxguid"), ReceivableItems("t03a07", 1, "mxguid"),
          ReceivableItems("t01a18", 2, "jldm")},
         {{"t03a05", {"xsdjbh", "xsmxguid", "a2", "a3"}, "itemkey = R.xsmxguid AND itemdjbh = R.xsdjbh"}}},
        // Each loss, overflow or gift's quantity and amount from its lines:
        // the loss and overflow list's sums.
        {"loss_head_sums",
         SumKeeping::kPerRow,
         {"id"},
         {"sl", "je"},
         {{"t03a12",
           {{"id", "R.id"},
            {"djbh", "R.djbh"},
            {"sl", "(SELECT total(l.a1) FROM t03a13 l WHERE l.djbh = R.djbh)"},
            {"je", "(SELECT total(ifnull(l.a1, 0) * ifnull(l.a2, 0)) FROM t03a13 l WHERE l.djbh = R.djbh)"}},
           {"id", "djbh"}}},
         {{"t03a13", {"djbh", "a1", "a2"}, "djbh = R.djbh"}}},
        // Each paid document's payments: paid (a2) and discount (a1), in
        // the order of the payments' index.
        {"purchase_payment_sums",
         SumKeeping::kPerKey,
         {"djbh"},
         {"paid", "discount"},
         {{"t02a03",
           {{"djbh", "R.djbh"}, {"paid", "total(R.a2)"}, {"discount", "total(R.a1)"}},
           {"djbh", "a1", "a2"},
           "R.djbh IS NOT NULL"}}},
        // Each purchase head's amounts paid, discounted and unpaid, by its
        // payments and at entry: the purchase list's.
        {"purchase_head_amounts",
         SumKeeping::kPerRow,
         {"id"},
         {"paid_sum", "discount_sum", "unpaid"},
         {{"t02a01",
           {{"id", "R.id"},
            {"djbh", "R.djbh"},
            {"paid_sum", paid + " + " + AtEntry("a5")},
            {"discount_sum", discount + " + " + AtEntry("a11")},
            {"unpaid", "ifnull(R.a4, 0) - " + paid + " - " + AtEntry("a5") + " - " + discount + " - " + AtEntry("a11")}},
           {"id", "djbh", "a4", "a5", "a11", "kmdm"},
           "",
           "LEFT JOIN purchase_payment_sums s ON s.djbh = R.djbh"}},
         {{"purchase_payment_sums", {"djbh", "paid", "discount"}, "djbh = R.djbh"}}},
        // Each dated input-tax deduction's invoicing unit (its invoice's)
        // and day: the tax ledger finds a unit's deductions of a range.
        {"tax_deduction_units",
         SumKeeping::kPerRow,
         {"id"},
         {"kpdwdm", "day"},
         {{"t04a03",
           {{"id", "R.id"},
            {"kpdwdm", "(SELECT i.kpdwdm FROM t04a01 i WHERE i.djbh = R.djbh)"},
            {"day", "substr(R.dkdate, 1, 10)"},
            {"djbh", "R.djbh"}},
           {"id", "djbh", "dkdate"},
           "R.dkdate <> ''"}},
         {{"t04a01", {"djbh", "kpdwdm"}, "djbh = R.djbh"}}},
        // Each day's commission entries, documents and adjustments, and
        // their net commission: a document's signed amount, an adjustment's
        // raised or lowered by its kind. A day of thousands of generated
        // documents is added to, not summed again, on each.
        {"commission_day_totals",
         SumKeeping::kRunning,
         {"day"},
         {"n", "je", "je_low"},
         {{"t05a21",
           {{"day", "R.djdate"},
            {"je", "CASE WHEN ifnull(R.a1, 0) < 0 THEN 0 - abs(ifnull(R.a1, 0)) ELSE abs(ifnull(R.a1, 0)) END"}},
           {"djdate", "a1"},
           "R.djdate IS NOT NULL"},
          {"t05a28",
           {{"day", "R.djdate"}, {"je", "ifnull(CASE WHEN R.tzlx = '0' THEN R.a1 ELSE 0 - R.a1 END, 0.0)"}},
           {"djdate", "tzlx", "a1"},
           "R.djdate IS NOT NULL"}}},
        // A receipt's discounts and amounts received, and its lines whose
        // item exists (receipt_item_lines), on its head.
        {"t03a04",
         SumKeeping::kOnTheRow,
         {"id"},
         {"yh", "je", "items"},
         {{"t03a04",
           {{"id", "R.id"},
            {"djbh", "R.djbh"},
            {"yh", "(SELECT total(l.a2) FROM t03a05 l WHERE l.djbh = R.djbh)"},
            {"je", "(SELECT total(l.a3) FROM t03a05 l WHERE l.djbh = R.djbh)"},
            {"items", "(SELECT count(*) FROM receipt_item_lines l WHERE l.djbh = R.djbh)"}},
           {"djbh"}}},
         {{"t03a05", {"djbh", "xsdjbh", "xsmxguid", "a2", "a3"}, "djbh = R.djbh"},
          ItemOfReceipts("t03a02", "mxguid"), ItemOfReceipts("t03a07", "mxguid"), ItemOfReceipts("t01a18", "jldm")}},
        // An expense voucher's lines' amounts, on its head (null without
        // lines).
        {"t05a01",
         SumKeeping::kOnTheRow,
         {"id"},
         {"je"},
         {{"t05a01",
           {{"id", "R.id"}, {"djbh", "R.djbh"}, {"je", "(SELECT sum(l.a1) FROM t05a02 l WHERE l.djbh = R.djbh)"}},
           {"djbh"}}},
         {{"t05a02", {"djbh", "a1"}, "djbh = R.djbh"}}},
    };
    return sums;
}

std::string KeptSum::view() const {
    return std::string(table) + (keeping == SumKeeping::kOnTheRow ? "_sums_due" : "_due");
}

namespace {

std::string Listed(const std::vector<std::string>& items, const std::string& between) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : between) + item;
    return out;
}

const SumColumn& ColumnOf(const KeptSum& sum, const SumRows& rows, std::string_view name) {
    for (const SumColumn& column : rows.columns)
        if (name == column.name) return column;
    throw std::logic_error(std::string(sum.table) + ": the rows of " + rows.table + " give no " + std::string(name));
}

// The kept table's columns: its key, then its sums.
std::vector<std::string> KeptColumns(const KeptSum& sum) {
    std::vector<std::string> columns(sum.key.begin(), sum.key.end());
    columns.insert(columns.end(), sum.sums.begin(), sum.sums.end());
    return columns;
}

// The kept row of `rows`' row written `row` (NEW or OLD): each key column
// equal to its value over it. `grouped`: the rows of that key themselves,
// each key's value over them equal to its value over the row.
std::string KeyOf(const KeptSum& sum, const SumRows& rows, std::string_view row, bool grouped = false) {
    std::vector<std::string> terms;
    for (const char* key : sum.key) {
        const std::string& value = ColumnOf(sum, rows, key).value;
        terms.push_back((grouped ? OfRow(value, rows.table) : std::string(key)) + " = " + OfRow(value, row));
    }
    return Listed(terms, " AND ");
}

// A condition as pieces a line may break between: before each AND and OR.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        if (pieces.empty() || word == "AND" || word == "OR") pieces.push_back(word);
        else pieces.back() += " " + word;
        at = end + 1;
    }
    return pieces;
}

// Either condition; a condition and, on an update, the statement's own
// test that a column it watches changed.
std::string Either(const std::string& a, const std::string& b) { return "(" + a + ") OR (" + b + ")"; }
std::string AndChanged(const std::string& where, const std::string& changed) {
    return changed.empty() ? where : "(" + where + ") AND " + changed;
}

// Whether any of the columns changed, as a condition.
std::string AnyChanged(const std::vector<const char*>& columns) {
    std::vector<std::string> differs;
    for (const char* column : columns) differs.push_back(Differs(column));
    return "(" + Listed(differs, " OR ") + ")";
}

// The rows `select` gives written into the kept table over those of the
// same key.
std::string Upsert(const KeptSum& sum, const std::string& select) {
    std::vector<std::string> sets;
    for (const char* column : sum.sums) sets.push_back(std::string(column) + " = excluded." + column);
    std::vector<std::string> key(sum.key.begin(), sum.key.end());
    return "    INSERT INTO " + std::string(sum.table) + " (" + Listed(KeptColumns(sum), ", ") + ")\n" + select +
           "\n" +
           Wrapped("        ON CONFLICT (" + Listed(key, ", ") + ") DO UPDATE SET", {Listed(sets, ", ") + ";"},
                   "            ") +
           "\n";
}

// The kept rows the view gives where `where` holds.
std::string FromView(const KeptSum& sum, const std::string& where) {
    return Wrapped("    SELECT " + Listed(KeptColumns(sum), ", ") + " FROM " + sum.view() + " WHERE", Words(where),
                   "        ");
}

std::string Deleted(const KeptSum& sum, const std::string& where) {
    return Wrapped("    DELETE FROM " + std::string(sum.table) + " WHERE", Words(where + ";"), "        ") + "\n";
}

// The sums of a row kept on it, worked out again in place where `where`
// holds.
std::string InPlace(const KeptSum& sum, const SumRows& rows, const std::string& where) {
    std::vector<std::string> sets;
    for (const char* column : sum.sums)
        sets.push_back("        " + std::string(column) + " = " + OfRow(ColumnOf(sum, rows, column).value, sum.table));
    return "    UPDATE " + std::string(sum.table) + " SET\n" + Listed(sets, ",\n") + "\n" +
           Wrapped("    WHERE", Words(where + ";"), "        ") + "\n";
}

// A running sum's shares of the rows written `row` (NEW or OLD), each
// counted `sign` (1 or -1), added to their keys' rows; `changed`: the
// update's own test.
std::string RunningShare(const KeptSum& sum, const SumRows& rows, std::string_view row, int sign,
                         const std::string& changed) {
    std::vector<std::string> values;
    for (const char* key : sum.key) values.push_back(OfRow(ColumnOf(sum, rows, key).value, row));
    const std::string share = OfRow(ColumnOf(sum, rows, sum.sums[1]).value, row);
    values.push_back(sign > 0 ? "1" : "-1");
    values.push_back(sign > 0 ? share : "0 - " + share);
    values.push_back("0.0");
    const std::string where = rows.where.empty() ? "true" : OfRow(rows.where, row);
    return Wrapped("    SELECT " + Listed(values, ", ") + "\n        WHERE", Words(AndChanged(where, changed)), "        ");
}

// The shares added up: the count and the sum, and what the sum's addition
// leaves out of the exact one into the remainder (the error of the sum of
// two numbers, whichever of them is the larger).
std::string RunningAdded(const KeptSum& sum, const std::string& shares) {
    const std::string n = sum.sums[0], je = sum.sums[1], low = sum.sums[2];
    std::vector<std::string> key(sum.key.begin(), sum.key.end());
    return "    INSERT INTO " + std::string(sum.table) + " (" + Listed(KeptColumns(sum), ", ") + ")\n" + shares +
           "\n        ON CONFLICT (" + Listed(key, ", ") + ") DO UPDATE SET " + n + " = " + n + " + excluded." + n +
           ", " + je + " = " + je + " + excluded." + je + ",\n            " + low + " = " + low + " + CASE WHEN abs(" +
           je + ") >= abs(excluded." + je + ") THEN (" + je + " - (" + je + " + excluded." + je + ")) + excluded." +
           je + "\n                                   ELSE (excluded." + je + " - (" + je + " + excluded." + je +
           ")) + " + je + " END;\n";
}

// A key left without rows loses its row.
std::string RunningEmptied(const KeptSum& sum, const SumRows& rows, const std::string& changed) {
    return Deleted(sum, AndChanged(KeyOf(sum, rows, "OLD") + " AND " + sum.sums[0] + " <= 0", changed));
}

enum Event { kInsert, kUpdate, kDelete };

// What keeps a sum on a change of one table: the rows it is kept for or
// summed from, or a source.
struct Keeper {
    const KeptSum* sum;
    const SumRows* rows;      // null for a source
    const SumSource* source;  // null for rows
    const std::vector<const char*>& watched() const { return source ? source->watched : rows->watched; }
};

// One table's rows in the view: its columns, each as its value over the
// row (R written as the table's name), where `where` holds as well ("" no
// more); those of a sum kept by key grouped by the key. Lines but the
// first start with `indent`.
std::string ViewArm(const KeptSum& sum, const SumRows& rows, const std::string& where, const std::string& indent) {
    std::vector<std::string> columns;
    for (const SumColumn& column : rows.columns)
        columns.push_back(OfRow(column.value, rows.table) + " AS " + column.name);
    std::string arm = "SELECT " + Listed(columns, ",\n" + indent + "       ") + "\n" + indent + "FROM " + rows.table;
    if (!rows.joins.empty()) arm += " " + OfRow(rows.joins, rows.table);
    std::vector<std::string> conditions;
    if (!rows.where.empty()) conditions.push_back(OfRow(rows.where, rows.table));
    if (!where.empty()) conditions.push_back("(" + where + ")");
    if (!conditions.empty()) arm += "\n" + Wrapped(indent + "WHERE", Words(Listed(conditions, " AND ")), indent + "    ");
    if (sum.keeping == SumKeeping::kPerKey) {
        std::vector<std::string> keys;
        for (const char* key : sum.key) keys.push_back(OfRow(ColumnOf(sum, rows, key).value, rows.table));
        arm += "\n" + indent + "GROUP BY " + Listed(keys, ", ");
    }
    return arm;
}

// A sum kept by key: its rows where `where` holds, grouped.
std::string Grouped(const KeptSum& sum, const SumRows& rows, const std::string& where, const std::string& indent) {
    return indent + ViewArm(sum, rows, where, indent);
}

// The kept row of the row written NEW, worked out from it (through the
// view, by its key, where the values read tables beside it); `changed`:
// the update's own test.
std::string OfNewRow(const KeptSum& sum, const SumRows& rows, const std::string& changed) {
    if (!rows.joins.empty()) return FromView(sum, AndChanged(KeyOf(sum, rows, "NEW"), changed));
    std::vector<std::string> values;
    for (const std::string& column : KeptColumns(sum)) values.push_back(OfRow(ColumnOf(sum, rows, column).value, "NEW"));
    std::string where = rows.where.empty() ? "" : OfRow(rows.where, "NEW");
    if (!changed.empty()) where = where.empty() ? changed : AndChanged(where, changed);
    std::string select = "    SELECT " + Listed(values, ",\n           ");
    return where.empty() ? select : select + "\n" + Wrapped("        WHERE", Words(where), "        ");
}

// The statements that keep the sum on the event; `changed`: on an update,
// the statement's own test that a column it watches changed ("" when the
// trigger's condition is its own).
std::string Statements(const Keeper& k, Event event, const std::string& changed) {
    const KeptSum& sum = *k.sum;
    if (k.source) {
        const std::string moves = event == kInsert   ? OfRow(k.source->moves, "NEW")
                                  : event == kDelete ? OfRow(k.source->moves, "OLD")
                                                     : AndChanged(Either(OfRow(k.source->moves, "OLD"),
                                                                         OfRow(k.source->moves, "NEW")),
                                                                  changed);
        if (sum.keeping == SumKeeping::kOnTheRow) return InPlace(sum, *k.rows, moves);
        return Upsert(sum, FromView(sum, moves));
    }
    const SumRows& rows = *k.rows;
    const std::string oldKey = KeyOf(sum, rows, "OLD"), newKey = KeyOf(sum, rows, "NEW");
    switch (sum.keeping) {
        case SumKeeping::kPerRow: {
            // A row stored again under its key (INSERT OR REPLACE) replaces
            // what the row it replaced kept: the new row's own, or, where
            // some rows keep none, none.
            if (event == kInsert)
                return (rows.where.empty() ? "" : Deleted(sum, newKey)) + Upsert(sum, OfNewRow(sum, rows, ""));
            if (event == kDelete) return Deleted(sum, oldKey);
            return Deleted(sum, AndChanged(rows.where.empty() ? oldKey : Either(oldKey, newKey), changed)) +
                   Upsert(sum, OfNewRow(sum, rows, changed));
        }
        case SumKeeping::kOnTheRow:
            if (event == kDelete) return "";
            return InPlace(sum, rows, AndChanged(newKey, event == kUpdate ? changed : ""));
        case SumKeeping::kPerKey: {
            // The key's rows summed again from the table itself (SQLite
            // does not take a condition on the key into the grouped view),
            // written over the key's row; a key left without rows loses it.
            const std::string oldRows = KeyOf(sum, rows, "OLD", true), newRows = KeyOf(sum, rows, "NEW", true);
            if (event == kInsert) return Upsert(sum, Grouped(sum, rows, newRows, "    "));
            const std::string emptied = oldKey + " AND NOT EXISTS (SELECT 1 FROM " + rows.table + " WHERE " +
                                        (rows.where.empty() ? "" : OfRow(rows.where, rows.table) + " AND ") + "(" +
                                        oldRows + "))";
            if (event == kDelete) return Upsert(sum, Grouped(sum, rows, oldRows, "    ")) + Deleted(sum, emptied);
            return Upsert(sum, Grouped(sum, rows, AndChanged(Either(oldRows, newRows), changed), "    ")) +
                   Deleted(sum, AndChanged(emptied, changed));
        }
        case SumKeeping::kRunning:
            if (event == kInsert) return RunningAdded(sum, RunningShare(sum, rows, "NEW", 1, ""));
            if (event == kDelete)
                return RunningAdded(sum, RunningShare(sum, rows, "OLD", -1, "")) + RunningEmptied(sum, rows, "");
            return RunningAdded(sum, RunningShare(sum, rows, "OLD", -1, changed) + "\n    UNION ALL\n" +
                                         RunningShare(sum, rows, "NEW", 1, changed)) +
                   RunningEmptied(sum, rows, changed);
    }
    return "";
}

const char* EventName(Event event) { return event == kInsert ? "insert" : event == kUpdate ? "update" : "delete"; }


}  // namespace

std::vector<MadeView> KeptSumViews() {
    std::vector<MadeView> views;
    for (const KeptSum& sum : KeptSums()) {
        if (sum.keeping == SumKeeping::kPerKey && sum.rows.size() != 1)
            throw std::logic_error(std::string(sum.table) + ": a sum kept by key is summed from one table");
        const bool running = sum.keeping == SumKeeping::kRunning;
        const std::string indent = running ? "      " : "";
        std::vector<std::string> arms;
        for (const SumRows& rows : sum.rows) arms.push_back(ViewArm(sum, rows, "", indent));
        std::string select = Listed(arms, "\n" + indent + "UNION ALL\n" + indent);
        if (running) {
            // The rows' shares added up by key: the count, the sum, and
            // nothing left out of it (the view's sum is exact; a kept row
            // holds the same sum split between the two).
            std::vector<std::string> key(sum.key.begin(), sum.key.end());
            select = "SELECT " + Listed(key, ", ") + ", count(*) AS " + sum.sums[0] + ", total(" + sum.sums[1] +
                     ") AS " + sum.sums[1] + ", 0.0 AS " + sum.sums[2] + "\nFROM (" + select + ")\nGROUP BY " +
                     Listed(key, ", ");
        }
        views.push_back({sum.view(), "CREATE VIEW " + sum.view() + " AS\n" + select});
    }
    return views;
}

namespace {

// The trigger of a table and event holding the statements that keep the
// sums `keepers` name; with `guard` (a test of the row R), tried first.
void AddTrigger(std::vector<MadeTrigger>& triggers, const std::string& name, const std::string& table, Event event,
                const std::vector<Keeper>& keepers, const std::string& guard) {
    // An update fires on the columns any of its statements watch; a
    // statement whose columns are not all of them tests its own.
    std::vector<const char*> columns;
    for (const Keeper& k : keepers)
        for (const char* column : k.watched())
            if (std::find_if(columns.begin(), columns.end(), [&](const char* c) { return std::string_view(c) == column; }) ==
                columns.end())
                columns.push_back(column);
    const std::set<std::string> all(columns.begin(), columns.end());
    std::string body;
    for (const Keeper& k : keepers) {
        const bool ownTest = event == kUpdate && std::set<std::string>(k.watched().begin(), k.watched().end()) != all;
        body += Statements(k, event, ownTest ? AnyChanged(k.watched()) : "");
    }
    if (body.empty()) return;
    std::string head = "CREATE TRIGGER " + name + " AFTER ";
    std::vector<std::string> when;
    if (event == kUpdate) {
        std::vector<std::string> of(columns.begin(), columns.end());
        head += "UPDATE OF " + Listed(of, ", ") + " ON " + table;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i) when.push_back("OR");
            when.push_back((i ? "" : std::string(guard.empty() ? "" : "(")) + Differs(columns[i]));
        }
        if (!guard.empty()) {
            when.back() += ")";
            when.insert(when.end(), {"AND", "(" + OfRow(guard, "OLD"), "OR", OfRow(guard, "NEW") + ")"});
        }
    } else {
        head += std::string(event == kInsert ? "INSERT" : "DELETE") + " ON " + table;
        if (!guard.empty()) when.push_back(OfRow(guard, event == kInsert ? "NEW" : "OLD"));
    }
    if (!when.empty()) head = Wrapped(head + "\nWHEN", when, "    ");
    triggers.push_back({name, table, head + " BEGIN\n" + body + "END"});
}

}  // namespace

std::vector<MadeTrigger> KeptSumTriggers() {
    // Each table's keepers, and those of its sources tried first.
    std::map<std::string, std::vector<Keeper>> byTable;
    std::map<std::string, std::vector<Keeper>> tried;
    for (const KeptSum& sum : KeptSums()) {
        for (const SumRows& rows : sum.rows) byTable[rows.table].push_back({&sum, &rows, nullptr});
        for (const SumSource& source : sum.sources) {
            if (sum.keeping != SumKeeping::kPerRow && sum.keeping != SumKeeping::kOnTheRow)
                throw std::logic_error(std::string(sum.table) + ": only a sum kept per row has further sources");
            // A sum kept on its rows is worked out again over the table's
            // own row.
            const Keeper keeper{&sum, sum.keeping == SumKeeping::kOnTheRow ? &sum.rows.front() : nullptr, &source};
            if (source.when.empty()) byTable[source.table].push_back(keeper);
            else tried[source.table].push_back(keeper);
        }
    }
    for (const auto& [table, keepers] : tried) byTable[table];
    std::vector<MadeTrigger> triggers;
    for (const auto& [table, keepers] : byTable) {
        for (const Event event : {kInsert, kUpdate, kDelete}) {
            const std::string name = "sums_" + table + "_" + EventName(event);
            AddTrigger(triggers, name, table, event, keepers, "");
            if (const auto found = tried.find(table); found != tried.end())
                for (const Keeper& k : found->second)
                    AddTrigger(triggers, name + "_" + k.sum->table, table, event, {k}, k.source->when);
        }
    }
    return triggers;
}

}  // namespace orvo
