// The accrual and commission rule engine: it turns sales, flow lines and
// receipts into the accrual documents (type "1001") and commission
// documents (type "1103") their rules ask for.
//
// A rule of kind "1" (accruals: rules t05a10, tiers t05a11, documents
// t05a12/t05a13) or "2" (commissions: t05a19, t05a20, t05a21/t05a22) names
// a basis (ytfs "0" quantity, otherwise amount), a source (yttype "0" pure
// sales: terminal sales "201" and the terminal lines of flow documents;
// otherwise receipts "501"), a timing (ytsj "0" per source document, "1"
// monthly, "2" quarterly, "3" yearly), optional customer, product and
// salesman filters, a validity sdate..edate and rate tiers, progressive or
// flat (celj). A periodic rule makes one document per period, dated on the
// period's last day; a per-document rule one per source document, dated
// like it. The run records of t05a18 hold, per periodic rule, the end of
// the last period generated ("<gzguid>_last") and the periods a changed
// source document marked for generating again ("<gzguid>").
//
// Every entry point works in a transaction level of its own:
//  - called inside the caller's transaction (a document save), its work
//    goes with the caller's commit, and its failure fails the caller's save
//    (the open transaction is marked failed, so its commit rolls back);
//  - called on its own (after a save's commit, before a report reads), it
//    commits or rolls back as one, and a failure is logged and answered
//    false: the caller's document stays saved.
// A rule the engine cannot apply (incomplete tiers, a timing it does not
// know, a per-document receipt rule on the quantity basis, tiers or
// accruals a ledger cannot keep: not finite, or 1e13 or more) is skipped
// with a log line, what it wrote in the run rolled back; the other rules of
// the run still generate. No amount it writes is ever such a figure.
//
// "Today" is the book's clock (clock.h). Every value reaches SQL bound.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/datamodule.h"

namespace orvo {

// ------------------------------------------------------------ entry points

// Generates every due period of every enabled periodic rule of the kind
// ("1" accruals, "2" commissions): the periods after the rule's last run up
// to the end of the last complete period before today (never beyond its
// edate), and every period marked for generating again. Readers of accrual
// and commission figures call it first. Nothing due: no transaction at all.
bool ExeAllYTGZ(const std::string& type, TORVO_BaseDataModule* db = nullptr);

// ExeAllYTGZ of both kinds, accruals first, reading a period's source lines
// once for both: for a reader of accrual and commission figures alike.
// False when either kind failed (logged).
bool ExeAllYTGZBothKinds(TORVO_BaseDataModule* db = nullptr);

// ExeAllYTGZBothKinds for a reader of the documents dated up to `readsUpTo`
// ('yyyy-mm-dd'; "" for every date): a period marked for generating again
// that ends after that day holds no document the reader reads, and is left
// to the cost thread's catch-up (a sale today marks a period that ends
// after today, whose generating again the reader need not wait for).
bool ExeAllYTGZBothKindsUpTo(TORVO_BaseDataModule& db, const std::string& readsUpTo);

// ExeAllYTGZ of both kinds on `db`, the money precision read from the book
// rather than from the window thread's settings: for the cost thread, which
// catches the rules up after a save so that the next report finds them run.
// False when either kind failed (logged).
bool CatchUpPeriodicRules(TORVO_BaseDataModule& db);

// Generates one rule again from its start (after the rule was saved or
// enabled): every document of the rule is deleted with its lines and its
// period marks, the documents are generated up to the end of the last
// complete period before today (today for a per-document rule), and that
// end becomes the rule's last run. A rule without tiers is left alone
// (true); a rule the engine cannot apply answers false and changes nothing.
bool ExeYTByGZ(const std::string& gzguid, const std::string& type, TORVO_BaseDataModule* db = nullptr);

// After a source document of type "201", "401" or "501" was saved
// (isDeleted false) or deleted (true); any other type answers true at once.
// The documents generated from the source document (its number a whole
// element of their gldjbh) are deleted when their rule is per-document, or
// have their period marked when it is periodic. Unless deleted, the source
// lines are then read and, for every enabled rule of the fitting source
// whose dates and filters a line meets, a per-document rule generates its
// document from the lines it matches and a periodic rule has the periods of
// those lines marked.
bool ExeYTByDJ(const std::string& djbh, const std::string& djtypebh, bool isDeleted,
               TORVO_BaseDataModule* db = nullptr);

// ------------------------------------------------------------ periods
// Dates are 'yyyy-mm-dd' texts; a text that is no date answers "".

// The end of the period of timing `ytsj` that holds `date`: "1" the month's
// last day, "2" the quarter's, "3" December 31; any other timing the date.
std::string GetDateByYTGZ(std::string_view ytsj, std::string_view date);
// The end of the last complete period before today: "1" the previous
// month's last day, "2" the previous quarter's, "3" December 31 of last
// year; any other timing today.
std::string GetTheEndDateOfGzByNow(std::string_view ytsj);
// The first day of the period that ends on `periodEnd`: one, three or
// twelve months before the day after it; any other timing today.
std::string GetTheBeginDateOfYTD(std::string_view periodEnd, std::string_view ytsj);
// The last day of the month a period key names: "yyyyMM" (6 characters),
// otherwise the year in characters 1-4 and the month in 6-7 ("yyyy/MM",
// "yyyy-12").
std::string GetTheLastDateOfMonth(std::string_view periodKey);

// A time window of a rule that is due: {sdate, edate}, keyed "last" for the
// periods after the last run, or by the period end of a marked period.
struct RuleWindow {
    std::string key;
    std::string sdate;
    std::string edate;
};

// The due windows of a periodic rule: without a last-run record, "last"
// from the rule's sdate up to the earlier of its edate and the end of the
// last complete period, when sdate lies before that end; with one (date
// L), "last" from L + 1 day when L lies before that end and edate not
// before L + 1 day, then one window per marked period. Throws when the run
// records cannot be read.
std::vector<RuleWindow> GetYTTimeZone(const std::string& gzguid, const std::string& ytsj, const std::string& sdate,
                                      const std::string& edate, TORVO_BaseDataModule* db = nullptr);

// ------------------------------------------------------------ tiers

// A rate tier: the part of the base above `lower` and up to `upper`
// (-1: no upper bound) at `rate` (already per unit of the base: a
// percentage has been divided by 100).
struct RuleTier {
    double lower = 0;
    double upper = -1;
    double rate = 0;
};

// The accrued amount of base x over tiers in ascending `lower`.
// Progressive: each tier's rate on the slice of x it holds, the last tier
// capped at its upper bound unless open. Flat: x times the rate of the
// first tier with lower < x <= upper; when none holds x, the last tier's
// rate on x, capped at its upper bound unless open. No tiers: 0.
double CalculateYTE(const std::vector<RuleTier>& tiers, double x, bool progressive);

// ------------------------------------------------------------ run records and documents
// The routines the entry points share; each runs inside the open
// transaction and answers false (or throws, where said) when it fails.

// The rule's last run ("<gzguid>_last"): inserted when missing; mode "1"
// raises its date to `date` only when later, any other mode sets it.
bool UpdateGzLastExeDate(const std::string& gzguid, const std::string& date, std::string_view mode,
                         TORVO_BaseDataModule* db = nullptr);
// Marks (mark true) the period ending on `periodEnd` for generating again,
// or clears that mark (false).
bool UpdateYTDExeState(const std::string& gzguid, const std::string& periodEnd, bool mark,
                       TORVO_BaseDataModule* db = nullptr);
// Deletes, with their lines, the documents the rule generated dated from
// `firstDate` to `lastDate` (inclusive).
bool DeleteYTDByGzAndDate(const std::string& gzguid, const std::string& firstDate, const std::string& lastDate,
                          const std::string& type, TORVO_BaseDataModule* db = nullptr);

// Whether a source line of customer, product and salesman meets the rule's
// filters: each filter that is not empty names the line's code (compared
// without regard to case).
bool IsKhSpZyMatched(std::string_view khdm, std::string_view spdm, std::string_view zydm, std::string_view ruleKhdm,
                     std::string_view ruleSpdm, std::string_view ruleZydm);

}  // namespace orvo
