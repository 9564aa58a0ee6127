#include "base/book/mark_triggers.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "base/book/months.h"
#include "base/book/totals_families.h"
#include "base/book/totals_internal.h"
#include "base/book/trigger_text.h"

namespace orvo {

std::string OwnDay(const char* column) {
    return std::string("SELECT substr(R.") + column + ", 1, 7) AS m, substr(R." + column + ", 1, 10) AS day";
}
std::string OwnMonth(const char* column) { return std::string("SELECT substr(R.") + column + ", 1, 7) AS m"; }
std::string HeadDays(const char* head, const char* key) {
    return std::string("SELECT substr(h.djdate, 1, 7) AS m, substr(h.djdate, 1, 10) AS day FROM ") + head +
           " h WHERE h." + key + " = R." + key;
}
std::string HeadMonths(const char* head, const char* key) {
    return std::string("SELECT DISTINCT substr(h.djdate, 1, 7) AS m FROM ") + head + " h WHERE h." + key + " = R." +
           key;
}

namespace {

// The openings' month as an SQL text; a month no earlier than it (a date
// before it marks it); the mark of the openings' month.
std::string FirstMonth() { return std::string("'") + kFirstMonth + "'"; }
std::string NoEarlierThanFirst(const std::string& month) { return "max(" + month + ", " + FirstMonth() + ")"; }
std::string OpeningMonth() { return "SELECT " + FirstMonth() + " AS m"; }

// A unit cost's month 'yyyy-mm' (its months key is 'yyyymm'), and the
// columns whose change moves the costs.
std::string UnitCostMonth() { return "SELECT substr(R.months, 1, 4) || '-' || substr(R.months, 5, 2) AS m"; }
const std::vector<const char*> kUnitCostColumns = {"spdm", "months", "cb"};

// The receivables' day of a date (its month and day): a date before the
// first month marks the first month whole.
std::string ReceivableDayOf(const std::string& date) {
    return NoEarlierThanFirst("substr(" + date + ", 1, 7)") + " AS m, CASE WHEN " + date + " < " + FirstMonth() +
           " THEN '' ELSE substr(" + date + ", 1, 10) END AS day";
}
std::string ReceivableDay(const char* column) { return "SELECT " + ReceivableDayOf(std::string("R.") + column); }
std::string HeadReceivableDays(const char* head) {
    return "SELECT DISTINCT " + ReceivableDayOf("h.djdate") + " FROM " + head + " h WHERE h.djbh = R.djbh";
}

// Every month of the ledger marked: what moves every row (an account's
// code, a document type's name).
std::string EveryMonth() { return "SELECT '' AS m, " + std::to_string(kEveryMonthChanged) + " AS kind"; }

// Whether a sales head's date (an SQL expression) is one a document mark
// takes: a day after the openings' month (whose rebuild takes every
// earlier day too).
std::string DocumentDay(const std::string& date) {
    return "(" + date + " GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND " + date + " >= '" +
           NextMonth(kFirstMonth) + "-01')";
}
// Whether the sales head `head` (an alias, or R) has a document mark
// standing: its rows are in no day's totals yet, so a change of it marks
// none of its own days.
std::string MarkedAsNew(const std::string& head) {
    return "(" + DocumentDay(head + ".djdate") + " AND EXISTS (SELECT 1 FROM " + kNewDocumentMarks +
           " d WHERE d.djbh = " + head + ".djbh))";
}
// Whether a generated accrual document (R) is one the rules of another
// document write for it, which names it as its source.
std::string RulesDocument() { return "ifnull(R.ywdjbh, '') <> ''"; }
// The document mark of a sales head or of a rules' accrual document: on
// its insert, and on an update of a sales head marked so (its day and
// number as they are after it).
std::string DocumentMark(const std::string& when) {
    return "SELECT substr(R.djdate, 1, 7) AS m, substr(R.djdate, 1, 10) AS day, R.djbh AS djbh WHERE " + when;
}

}  // namespace

const std::vector<MarkWatch>& LedgerWatches() {
    static const std::vector<const char*> receiptColumns = {"djdate", "sfkdate", "djbh", "djtypebh", "spdm",
                                                            "zydm",   "a4",      "a5",   "a11",      "kmdm"};
    static const std::vector<const char*> saleColumns = {"djdate", "sfkdate", "djbh", "djtypebh", "a4", "a6", "kmdm"};
    static const std::vector<const char*> receivableColumns = {"djdate", "djbh", "djtypebh", "khdm"};
    // The receipts a sale or return line is taken into.
    static const std::string receiptDaysOfSaleLine =
        "SELECT substr(r.djdate, 1, 7) AS m, substr(r.djdate, 1, 10) AS day FROM t03a05 a "
        "JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = R.mxguid";
    static const std::vector<const char*> invoiceColumns = {"djbh", "djtypebh", "djdate", "kpdwdm", "fpbh", "a1"};
    static const std::vector<MarkWatch> watches = {
        // Base data. An invoicing unit: the months of its invoices.
        {"t01a07", kOnEvery, {"kpdwdm", "a10"},
         "SELECT DISTINCT substr(t.djdate, 1, 7) AS m FROM t04a01 t WHERE t.kpdwdm = R.kpdwdm", "month_totals_stale"},
        // An account: its code or place moves every row (the mark of every
        // month); its opening or its place in the tree moves every month; a
        // new payable account of an accrual item the months of the
        // documents that name it.
        {"t01a08", kOnUpdate | kOnDelete, {"kmdm", "bh", "glkm"}, EveryMonth(), "month_totals_stale"},
        {"t01a08", kOnInsert | kOnUpdate, {"a16", "isLeaf", "level"}, OpeningMonth(), "month_totals_stale"},
        {"t01a08", kOnInsert, {},
         "SELECT m FROM ("
         "SELECT substr(h.djdate, 1, 7) AS m FROM t05a12 h WHERE h.kmdm = R.glkm "
         "UNION SELECT substr(h.djdate, 1, 7) FROM t05a10 g JOIN t05a15 l ON l.gzguid = g.gzguid "
         "JOIN t05a14 h ON h.djbh = l.djbh WHERE g.kmdm = R.glkm "
         "UNION SELECT substr(t.djdate, 1, 7) FROM t05a10 g JOIN t05a17 t ON g.gzguid IN (t.oldgzguid, t.newgzguid) "
         "WHERE g.kmdm = R.glkm) WHERE ifnull(R.glkm, '') <> '' AND substr(R.bh, 1, 4) = '2003'",
         "month_totals_stale"},
        // A receipt item: the receipts that take it; its customer or
        // amounts every month of the receivables.
        {"t01a18", kOnEvery, {"jldm", "spdm", "zydm"},
         "SELECT substr(r.djdate, 1, 7) AS m FROM t03a05 a JOIN t03a04 r ON r.djbh = a.djbh WHERE a.xsmxguid = R.jldm",
         "month_totals_stale"},
        {"t01a18", kOnEvery, {"khdm", "a4", "a5"}, OpeningMonth(), "month_totals_stale"},
        // A document type's name is on every row.
        {"t01a24", kOnUpdate | kOnDelete, {"djtypebh", "djname"}, EveryMonth(), "month_totals_stale"},
        {"t01a34", kOnEvery, {"zydm", "a1"}, OpeningMonth(), "month_totals_stale"},
        // A purchase receipt marks the days of its date and its payment
        // date, its lines their head's day, a payment its own.
        {"t02a01", kOnEvery, receiptColumns, OwnDay("djdate"), "purchase_days_stale"},
        {"t02a01", kOnEvery, receiptColumns, OwnDay("sfkdate"), "purchase_days_stale"},
        // The expense rows of a receipt's goods are read on its payments'
        // days.
        {"t02a01", kOnEvery, {"djbh", "spdm"},
         "SELECT substr(p.fkdate, 1, 7) AS m, substr(p.fkdate, 1, 10) AS day FROM t02a03 p WHERE p.djbh = R.djbh",
         "month_totals_stale"},
        {"t02a02", kOnEvery, {"djbh", "a1", "a2", "a3", "a4", "a5", "a7", "a8"}, HeadDays("t02a01", "djbh"),
         "purchase_days_stale"},
        // The profit taxes read a receipt line's product.
        {"t02a02", kOnUpdate, {"spdm"}, HeadDays("t02a01", "djbh"), "month_totals_stale"},
        {"t02a03", kOnEvery, {"fkdate", "djbh", "mxguid", "zydm", "a1", "a2", "kmdm"}, OwnDay("fkdate"),
         "purchase_days_stale"},
        // A sale marks the days of its date and its payment date, and the
        // receivables' day of its date (a date before any month: the first
        // month); a change of its customer the profit taxes' days, and of
        // its type or number also the receivables' month of its payment.
        // A sale written anew marks its document (kNewDocumentMarks) in
        // place of the days of its date, unless its date is none a
        // document mark takes; while that mark stands, its changes mark
        // the document's new day and number rather than its days.
        {"t03a01", kOnInsert, {}, DocumentMark(DocumentDay("R.djdate")), kNewDocumentMarks},
        {"t03a01", kOnUpdate, {"djdate", "djbh"}, DocumentMark(MarkedAsNew("R")), kNewDocumentMarks},
        {"t03a01", kOnInsert, {}, OwnDay("djdate") + " WHERE NOT " + DocumentDay("R.djdate"), "month_totals_stale"},
        {"t03a01", kOnUpdate | kOnDelete, saleColumns, OwnDay("djdate") + " WHERE NOT " + MarkedAsNew("R"),
         "month_totals_stale"},
        {"t03a01", kOnEvery, saleColumns, OwnDay("sfkdate"), "month_totals_stale"},
        {"t03a01", kOnUpdate, {"khdm"}, OwnDay("djdate") + " WHERE NOT " + MarkedAsNew("R"), "month_totals_stale"},
        {"t03a01", kOnInsert, {}, ReceivableDay("djdate") + " WHERE NOT " + DocumentDay("R.djdate"),
         "month_totals_stale"},
        {"t03a01", kOnUpdate | kOnDelete, receivableColumns, ReceivableDay("djdate") + " WHERE NOT " + MarkedAsNew("R"),
         "month_totals_stale"},
        {"t03a01", kOnUpdate, receivableColumns,
         "SELECT " + NoEarlierThanFirst("substr(nullif(R.sfkdate, ''), 1, 7)") + " AS m", "month_totals_stale"},
        {"t03a02", kOnEvery, {"mxguid", "spdm", "zydm"}, receiptDaysOfSaleLine, "month_totals_stale"},
        // A line of a sale marked as new marks none of its days: the
        // document's rows are read whole.
        {"t03a02", kOnEvery, {"djbh", "a1", "a2"}, HeadReceivableDays("t03a01") + " AND NOT " + MarkedAsNew("h"),
         "month_totals_stale"},
        {"t03a02", kOnEvery, {"djbh", "spdm", "a1", "a2", "a4", "a5", "a6"},
         HeadDays("t03a01", "djbh") + " AND NOT " + MarkedAsNew("h"), "month_totals_stale"},
        {"t03a02", kOnUpdate, {"a3", "zydm"}, HeadDays("t03a01", "djbh") + " AND NOT " + MarkedAsNew("h"),
         "month_totals_stale"},
        // A receipt, and its lines through it.
        {"t03a04", kOnEvery, {"djdate", "djbh", "khdm"}, ReceivableDay("djdate"), "month_totals_stale"},
        {"t03a04", kOnEvery, {"djdate", "djbh", "djtypebh", "khdm", "kmdm"}, OwnDay("djdate"),
         "month_totals_stale"},
        {"t03a05", kOnEvery, {"djbh", "a2", "a3"}, HeadReceivableDays("t03a04"), "month_totals_stale"},
        {"t03a05", kOnEvery, {"djbh", "mxguid", "xsmxguid", "a2", "a3"}, HeadDays("t03a04", "djbh"),
         "month_totals_stale"},
        // A sales return: its own day, and the receipts its line is taken
        // into.
        {"t03a07", kOnEvery, {"mxguid", "spdm", "zydm"}, receiptDaysOfSaleLine, "month_totals_stale"},
        {"t03a07", kOnUpdate, {"khdm", "spdm", "zydm"}, OwnDay("djdate"), "month_totals_stale"},
        {"t03a07", kOnEvery, {"djdate", "djtypebh", "khdm", "a3"}, ReceivableDay("djdate"), "month_totals_stale"},
        {"t03a07", kOnEvery, {"djdate", "a1", "a3"}, OwnDay("djdate"), "month_totals_stale"},
        // A delivery's profit rows are read in the months of its deliveries.
        {"t03a08", kOnEvery, {"djbh", "khdm", "spdm", "djtypebh", "djdate"},
         "SELECT DISTINCT substr(p.psdate, 1, 7) AS m FROM t03a09 p WHERE p.djbh = R.djbh", "month_totals_stale"},
        {"t03a09", kOnEvery, {"djbh", "psdate", "khdm", "lx", "a1", "a2", "zydm"}, OwnMonth("psdate"),
         "month_totals_stale"},
        // A stock adjustment marks its day, its lines their head's.
        {"t03a12", kOnEvery, {"djdate", "djbh", "djtypebh"}, OwnDay("djdate"), "month_totals_stale"},
        {"t03a13", kOnEvery, {"djbh", "mxguid", "khdm", "spdm", "zydm", "a1", "a2"}, HeadDays("t03a12", "djbh"),
         "month_totals_stale"},
        // Invoices: the tax ledger's days of the invoice and the months its
        // deductions are taken in.
        {"t04a01", kOnUpdate, invoiceColumns, ReceivableDay("djdate"), "month_totals_stale"},
        {"t04a01", kOnEvery, invoiceColumns,
         "SELECT DISTINCT " + NoEarlierThanFirst("substr(d.dkdate, 1, 7)") + " AS m FROM t04a03 d "
         "WHERE d.djbh = R.djbh AND d.dkdate <> ''",
         "month_totals_stale"},
        {"t04a01", kOnEvery, {"djdate", "djbh", "kpdwdm", "sfzjgp"}, OwnDay("djdate"), "month_totals_stale"},
        {"t04a02", kOnEvery, {"djbh", "a1", "a2"}, HeadDays("t04a01", "djbh"), "month_totals_stale"},
        {"t04a03", kOnEvery, {"djbh", "dkdate", "a2"},
         "SELECT " + NoEarlierThanFirst("substr(R.dkdate, 1, 7)") + " AS m WHERE R.dkdate <> '' UNION SELECT " +
             NoEarlierThanFirst("substr(h.djdate, 1, 7)") + " FROM t04a01 h WHERE h.djbh = R.djbh",
         "month_totals_stale"},
        // The unit and day kept beside each dated deduction, which the
        // ledger's view reads: the month of the day.
        {"tax_deduction_units", kOnEvery, {"id", "kpdwdm", "day"},
         "SELECT " + NoEarlierThanFirst("substr(R.day, 1, 7)") + " AS m",
         "month_totals_stale"},
        {"t04a11", kOnEvery, {"djdate", "djtypebh", "kpdwdm", "a1", "kpsl"},
         "SELECT " + NoEarlierThanFirst("substr(R.djdate, 1, 7)") + " AS m", "month_totals_stale"},
        {"t04a15", kOnUpdate, {"kpdwdm"}, ReceivableDay("djdate"), "month_totals_stale"},
        {"t04a15", kOnEvery, {"djdate", "djtypebh", "a1", "kmdm"}, OwnDay("djdate"), "month_totals_stale"},
        // Finance documents: a head its day, its lines their head's.
        {"t05a01", kOnEvery, {"djdate", "djbh", "djtypebh", "kmdm"}, OwnDay("djdate"), "month_totals_stale"},
        {"t05a02", kOnEvery, {"djbh", "mxguid", "kmdm", "zydm", "a1"}, HeadDays("t05a01", "djbh"),
         "month_totals_stale"},
        {"t05a03", kOnEvery, {"djbh", "mxguid", "zbmxguid", "khdm", "spdm", "a1"}, HeadDays("t05a01", "djbh"),
         "month_totals_stale"},
        {"t05a05", kOnEvery, {"djdate", "djtypebh", "a1", "inkmdm", "outkmdm"}, OwnDay("djdate"),
         "month_totals_stale"},
        {"t05a06", kOnEvery, {"djdate", "djtypebh", "djbh", "kmdm"}, OwnDay("djdate"), "month_totals_stale"},
        {"t05a07", kOnEvery, {"djbh", "kmdm", "a1"}, HeadDays("t05a06", "djbh"), "month_totals_stale"},
        {"t05a07", kOnUpdate, {"dwdm", "spdm", "zydm"}, HeadDays("t05a06", "djbh"), "month_totals_stale"},
        {"t05a08", kOnEvery, {"djdate", "djtypebh", "djbh"}, OwnDay("djdate"), "month_totals_stale"},
        {"t05a09", kOnEvery, {"djbh", "kmdm", "a1", "a2"}, HeadDays("t05a08", "djbh"), "month_totals_stale"},
        // An accrual item: the months of the accruals, transfers and
        // openings that name it.
        {"t05a10", kOnEvery, {"gzguid", "kmdm", "ytdx", "jsrdm"},
         "SELECT substr(h.djdate, 1, 7) AS m FROM t05a15 l JOIN t05a14 h ON h.djbh = l.djbh WHERE l.gzguid = R.gzguid "
         "UNION SELECT substr(t.djdate, 1, 7) FROM t05a17 t WHERE R.gzguid IN (t.oldgzguid, t.newgzguid) "
         "UNION SELECT " + FirstMonth() + " FROM t05a16 o WHERE o.gzguid = R.gzguid",
         "month_totals_stale"},
        // A generated accrual document: written whole it marks its day; a
        // change or removal marks its lines' expense rows, each line apart,
        // with the line's row id, by which the rebuild reads what it gives.
        // One a document's own rules write for it (its source document
        // named) is a document written anew like a sale.
        {"t05a12", kOnInsert, {}, DocumentMark(DocumentDay("R.djdate") + " AND " + RulesDocument()),
         kNewDocumentMarks},
        {"t05a12", kOnInsert, {},
         OwnDay("djdate") + " WHERE NOT (" + DocumentDay("R.djdate") + " AND " + RulesDocument() + ")",
         "month_totals_stale"},
        {"t05a12", kOnUpdate | kOnDelete, {"djdate", "djbh", "djtypebh", "kmdm", "ytdx", "jsrdm"},
         "SELECT substr(R.djdate, 1, 10) AS m, R.djbh AS djbh, '' AS mxguid, NULL AS line", "expense_lines_stale"},
        {"t05a13", kOnEvery, {"djbh", "mxguid", "khdm", "spdm", "zydm", "a4"},
         "SELECT substr(h.djdate, 1, 10) AS m, R.djbh AS djbh, ifnull(R.mxguid, '') AS mxguid, R.id AS line "
         "FROM t05a12 h WHERE h.djbh = R.djbh",
         "expense_lines_stale", true},
        {"t05a14", kOnEvery, {"djdate", "djbh", "djtypebh", "kmdm"}, OwnDay("djdate"), "month_totals_stale"},
        {"t05a15", kOnEvery, {"djbh", "gzguid", "a1"}, HeadDays("t05a14", "djbh"), "month_totals_stale"},
        // Accrual openings stand before every month.
        {"t05a16", kOnEvery, {}, OpeningMonth(), "month_totals_stale"},
        {"t05a17", kOnEvery, {"djdate", "djbh", "djtypebh", "a1", "oldgzguid", "newgzguid"}, OwnDay("djdate"),
         "month_totals_stale"},
        // Commission rules: every month, when a payroll item uses the rule.
        {"t05a19", kOnInsert | kOnDelete, {},
         OpeningMonth() + " WHERE EXISTS (SELECT 1 FROM t05a29 w WHERE w.gzguid = R.gzguid)",
         "month_totals_stale"},
        {"t05a19", kOnUpdate, {"gzguid", "jsrdm"}, OpeningMonth(), "month_totals_stale"},
        // A generated commission document is dated on its month's last day.
        {"t05a21", kOnEvery, {"djdate", "djbh", "djtypebh", "jsrdm"},
         "SELECT date(substr(R.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, R.djbh AS djbh, '' AS mxguid, "
         "NULL AS line",
         "expense_lines_stale"},
        {"t05a22", kOnEvery, {"djbh", "mxguid", "khdm", "spdm", "a4"},
         "SELECT date(substr(h.djdate, 1, 7) || '-01', '+1 month', '-1 day') AS m, R.djbh AS djbh, "
         "ifnull(R.mxguid, '') AS mxguid, R.id AS line FROM t05a21 h WHERE h.djbh = R.djbh",
         "expense_lines_stale", true},
        // Salaries: the months of the sheets.
        {"t05a23", kOnEvery, {"lmguid", "lb"},
         "SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a25 w JOIN t05a24 h ON h.djbh = w.djbh WHERE w.lmguid = R.lmguid",
         "month_totals_stale"},
        {"t05a24", kOnEvery, {"gzmonth", "djbh", "djtypebh"}, OwnMonth("gzmonth"), "month_totals_stale"},
        {"t05a25", kOnEvery, {"djbh", "mxguid", "zydm", "lmguid", "a1"},
         "SELECT substr(h.gzmonth, 1, 7) AS m FROM t05a24 h WHERE h.djbh = R.djbh", "month_totals_stale"},
        {"t05a26", kOnEvery, {"djdate", "djtypebh", "djbh", "kmdm"}, OwnDay("djdate"), "month_totals_stale"},
        {"t05a27", kOnEvery, {"djbh", "a1"}, HeadDays("t05a26", "djbh"), "month_totals_stale"},
        {"t05a27", kOnUpdate, {"zydm"}, HeadDays("t05a26", "djbh"), "month_totals_stale"},
        {"t05a28", kOnEvery, {"djdate", "djbh", "djtypebh", "zydm", "tzlx", "a1"}, OwnDay("djdate"),
         "month_totals_stale"},
        {"t05a29", kOnEvery, {"gzguid", "a1"}, OpeningMonth(), "month_totals_stale"},
        // A unit cost marks its month's cost legs.
        {"t01a29", kOnEvery, kUnitCostColumns, UnitCostMonth(), "month_costs_stale"},
    };
    return watches;
}

const MarkWatch& UnitCostWatch() {
    // The product's month, with the cost it had before the change (none
    // for the row after it): a family's rebuild of the month's costs moves
    // each product's figures from that cost to the new one.
    static const MarkWatch watch{"t01a29", kOnEvery, kUnitCostColumns,
                                 UnitCostMonth() + ", R.spdm AS spdm, B.cb AS old_cb", "cost_stale_products"};
    return watch;
}

const std::vector<MarkWatch>& CostMovementWatches() {
    // A head marks the products of its lines, a line its product, each in
    // the month of the head's date: lines written before their head, or
    // after its removal, are marked through the head.
    struct Document {
        const char* head;
        const char* lines;
        std::vector<const char*> lineColumns;
    };
    static const std::vector<MarkWatch> watches = [] {
        std::vector<MarkWatch> made = {
            {"t01a20", kOnEvery, {"spdm", "a3", "a4"}, OpeningMonth() + ", R.spdm AS spdm", kCostMovementMarks}};
        for (const Document& d : {Document{"t02a01", "t02a02", {"djbh", "spdm", "a1", "a2"}},
                                  Document{"t03a01", "t03a02", {"djbh", "spdm", "a1"}},
                                  Document{"t03a12", "t03a13", {"djbh", "spdm", "a1"}}}) {
            made.push_back({d.head, kOnEvery, {"djdate", "djbh", "djtypebh"},
                            std::string("SELECT substr(R.djdate, 1, 7) AS m, l.spdm AS spdm FROM ") + d.lines +
                                " l WHERE l.djbh = R.djbh",
                            kCostMovementMarks});
            made.push_back({d.lines, kOnEvery, d.lineColumns,
                            std::string("SELECT substr(h.djdate, 1, 7) AS m, R.spdm AS spdm FROM ") + d.head +
                                " h WHERE h.djbh = R.djbh",
                            kCostMovementMarks});
        }
        return made;
    }();
    return watches;
}

namespace {

const char* EventName(MarkEvent event) {
    return event == kOnInsert ? "insert" : event == kOnUpdate ? "update" : "delete";
}

struct Owned {
    const MarkWatch* watch;
    const char* family;  // the family whose months it marks; null for the ledger's
};

// On an update, when a watch marks: one of its columns changed, and (for a
// line a renumbering renames) not only the number, to the one held in
// renumbered_documents. As pieces a line may break between; none for a
// watch of every update.
std::vector<std::string> UpdateFires(const MarkWatch& w) {
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < w.columns.size(); ++i) {
        if (i) pieces.push_back("OR");
        pieces.push_back((i ? "" : "(") + Differs(w.columns[i]));
    }
    if (pieces.empty()) return pieces;
    pieces.back() += ")";
    if (w.renumberingMarksNothing) {
        pieces.insert(pieces.end(), {"AND", "NOT (" + Differs("djbh")});
        for (const char* column : w.columns)
            if (std::string_view(column) != "djbh")
                pieces.insert(pieces.end(),
                              {"AND", std::string("NEW.") + column + " IS OLD." + column + " COLLATE BINARY"});
        pieces.insert(pieces.end(), {"AND", "EXISTS (SELECT 1 FROM renumbered_documents r WHERE r.djbh = NEW.djbh))"});
    }
    return pieces;
}

// The statement that writes a watch's marks of the row (NEW or OLD), or, on
// an update, of the row before and after it when one of the watch's
// columns changed (both, UNION ALL: a union would fold a key whose letter
// case alone changed, under the column's collation).
std::string Statement(const Owned& owned, MarkEvent event) {
    const MarkWatch& w = *owned.watch;
    const bool lines = std::string_view(w.markTable) == "expense_lines_stale";
    const bool costs = std::string_view(w.markTable) == "cost_stale_products";
    const bool movements = std::string_view(w.markTable) == kCostMovementMarks;
    const bool documents = std::string_view(w.markTable) == kNewDocumentMarks;
    // A ledger's mark of a day gives the day beside its month; the mark of
    // every month says so by its kind.
    const bool marksDay = w.marks.find(" AS day") != std::string::npos;
    const bool marksKind = w.marks.find(" AS kind") != std::string::npos;
    std::string sql;
    if (lines)
        sql = "    INSERT OR REPLACE INTO expense_lines_stale (djdate, djbh, mxguid, line) SELECT m, djbh, mxguid, line";
    else if (costs)
        sql = std::string("    INSERT INTO cost_stale_products (family, months, spdm, old_cb) SELECT '") +
              owned.family + "', m, spdm, old_cb";
    else if (movements)
        sql = std::string("    INSERT INTO ") + kCostMovementMarks + " (months, spdm) SELECT m, spdm";
    else if (documents)
        sql = std::string("    INSERT INTO ") + kNewDocumentMarks + " (months, day, djbh) SELECT m, day, djbh";
    else if (owned.family && w.marksGroups)
        sql = std::string("    INSERT INTO ") + w.markTable + " (family, months, entity, code) SELECT '" +
              owned.family + "', m, entity, code";
    else if (owned.family)
        sql = std::string("    INSERT INTO ") + w.markTable + " (family, months) SELECT '" + owned.family + "', m";
    else
        sql = std::string("    INSERT INTO ") + w.markTable + " (months" + (marksDay ? ", day" : "") +
              (marksKind ? ", kind" : "") + ") SELECT m" + (marksDay ? ", ifnull(day, '')" : "") +
              (marksKind ? ", kind" : "");
    const bool ofRow = OfRow(w.marks, "NEW") != w.marks;
    // On an update the old row's marks come first: where both rows mark
    // one key, the mark keeps what the old row gives (its cost before).
    if (event == kOnUpdate && ofRow)
        sql += " FROM (\n        " + OfRow(w.marks, "OLD") + "\n        UNION ALL " + OfRow(w.marks, "NEW") + ")";
    else
        sql += " FROM (" + OfRow(w.marks, event == kOnInsert ? "NEW" : "OLD") + ")";
    std::vector<std::string> pieces = {"m IS NOT NULL"};
    if (lines) pieces.insert(pieces.end(), {"AND", "djbh IS NOT NULL"});
    if (costs || movements) pieces.insert(pieces.end(), {"AND", "spdm IS NOT NULL"});
    if (documents) pieces.insert(pieces.end(), {"AND", "djbh IS NOT NULL"});
    if (event == kOnUpdate) {
        const std::vector<std::string> fires = UpdateFires(w);
        if (!fires.empty()) pieces.push_back("AND");
        pieces.insert(pieces.end(), fires.begin(), fires.end());
    }
    pieces.push_back(lines || movements ? ";" : "ON CONFLICT DO NOTHING;");
    return sql + Wrapped("\n    WHERE", pieces, "       ") + "\n";
}

}  // namespace

std::vector<MarkTrigger> MarkTriggers() {
    std::map<std::string, std::vector<Owned>> byTable;
    for (const MarkWatch& watch : LedgerWatches()) byTable[watch.table].push_back({&watch, nullptr});
    byTable[UnitCostWatch().table].push_back({&UnitCostWatch(), kLedgerCostMarks});
    for (const TotalsFamily& family : TotalsFamilies()) {
        for (const MarkWatch& watch : family.watches) byTable[watch.table].push_back({&watch, family.name});
        if (family.carriesCosts()) byTable[UnitCostWatch().table].push_back({&UnitCostWatch(), family.name});
    }
    for (const MarkWatch& watch : CostMovementWatches()) byTable[watch.table].push_back({&watch, nullptr});

    std::vector<MarkTrigger> triggers;
    for (const auto& [table, watches] : byTable) {
        for (const MarkEvent event : {kOnInsert, kOnUpdate, kOnDelete}) {
            std::string body;
            std::vector<std::string> columns;
            // The update's condition: any of its statements' own. SQLite
            // tests a trigger's WHEN before it runs the trigger's program,
            // which costs more than the test on a row none of them marks
            // (a renumbered generated document's thousands of lines).
            std::vector<std::vector<std::string>> fires;
            bool anyColumn = false, renumbering = false;
            for (const Owned& owned : watches) {
                if (!(owned.watch->events & event)) continue;
                body += Statement(owned, event);
                if (event != kOnUpdate) continue;
                anyColumn = anyColumn || owned.watch->columns.empty();
                for (const char* column : owned.watch->columns)
                    if (std::find(columns.begin(), columns.end(), column) == columns.end()) columns.push_back(column);
                std::vector<std::string> own = UpdateFires(*owned.watch);
                if (std::find(fires.begin(), fires.end(), own) == fires.end()) fires.push_back(std::move(own));
                renumbering = renumbering || owned.watch->renumberingMarksNothing;
            }
            if (body.empty()) continue;
            const std::string name = "marks_" + table + "_" + EventName(event);
            std::string head = "CREATE TRIGGER " + name + " AFTER ";
            if (event == kOnUpdate && anyColumn) {
                head += "UPDATE";
            } else if (event == kOnUpdate) {
                head += "UPDATE OF ";
                for (std::size_t i = 0; i < columns.size(); ++i) head += (i ? ", " : "") + columns[i];
            } else {
                head += event == kOnInsert ? "INSERT" : "DELETE";
            }
            head += " ON " + table;
            if (event == kOnUpdate && !anyColumn) {
                // One watch's own condition, or any watched column changed.
                std::vector<std::string> when;
                if (fires.size() == 1) {
                    when = fires.front();
                } else if (!renumbering) {
                    for (const std::string& column : columns) {
                        if (!when.empty()) when.push_back("OR");
                        when.push_back(Differs(column.c_str()));
                    }
                } else {
                    for (const std::vector<std::string>& own : fires) {
                        if (!when.empty()) when.push_back("OR");
                        when.push_back("(" + own.front());
                        when.insert(when.end(), own.begin() + 1, own.end());
                        when.back() += ")";
                    }
                }
                head = Wrapped(head + "\nWHEN", when, "    ");
            }
            triggers.push_back({name, table, head + " BEGIN\n" + body + "END"});
        }
    }
    return triggers;
}

}  // namespace orvo
