// The opening balances of the chart of accounts (t01a08.a16) and the saves of
// the opening-entry tables that move them: receivables (t01a18), payables
// (t01a19), stock (t01a20) and wages owed (t01a34).
//
// Every save of an entry runs in one transaction: the entry changes, the
// amounts of all entries of the table are summed, the account the page names
// takes that sum as its opening balance, and the change is carried into the
// fixed accounts of the chart so that assets (bh 1) = liabilities (bh 2) +
// equity (bh 5) holds after every save. The transaction commits only when all
// of it succeeded; a save that fails anywhere leaves the entries and the
// balances as they were.
//
// A module states its table, columns and account movements as data
// (OpeningEntryRules); the saves, the tax of an entry and the balance
// movements are the same for all of them. Every action here runs in the
// action frame (action.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/kit/basedata.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "common/dataset.h"
#include "common/json.h"
#include "data/datamodule.h"

namespace orvo {

class TORVO_DbAccess_Custom;

// How a save moves one fixed account of the chart: its a16 changes by
// perChange × (new balance of the named account − its previous balance)
// + perTax × (the change of the entries' tax).
struct FixedAccountMove {
    std::string bh;
    int perChange = 0;
    int perTax = 0;
};

// Sets a16 of the account kmdm to `total`, then moves each fixed account in
// order. Runs inside the caller's transaction and leaves the rollback to it.
// False when kmdm is empty or names no account; when it names a top-level
// account or one of the moved accounts itself (the change would be counted
// twice and the chart would no longer balance); when the total or the tax is
// no finite number; when a fixed account is missing or a statement fails.
bool MoveOpeningBalances(TORVO_BaseDataModule& db, const std::string& kmdm, double total, double tax,
                         const std::vector<FixedAccountMove>& moves);

// The tax an entry books: a8 × a9 × a10 (not-invoiced quantity, its price,
// the rate; an empty value counts 0) when the entry is taxable (a7), else 0.
// The row is the stored entry (all columns).
double EntryTax(DataSet& entry);

// What distinguishes one opening-entry table from another.
struct OpeningEntryRules {
    std::string table;  // "t01a18", ...
    // The columns a save writes, each with the request key it is read from
    // ({"a10", "kpsl"}), copied by CopyMembers: a key that is missing or
    // empty clears its column (the empty text for a text column), as the
    // entry form sends every field it shows. Request keys that name no
    // listed column are not read.
    std::vector<ColumnKey> columns;
    // Request keys an Add needs beside "kmdm"; an Edit needs "jldm" as well.
    std::vector<std::string> required;
    // Document type of the entry number (djbh, djtypebh); "" for entries
    // without a number.
    std::string djtypebh{};
    // The listed column whose date the number is made for; "" (or an entry
    // without a date) dates it today.
    std::string dateColumn{};
    // SQL expression of one entry's amount over the table's columns; the
    // named account's balance is its sum over every entry.
    std::string amount;
    // Entries carry tax (EntryTax), which the fixed accounts take by perTax.
    bool taxed = false;
    // A table whose rows settle entries by their number, and its column: an
    // entry named there is not deleted. "" for entries nothing settles.
    std::string settledIn{};
    std::string settledColumn{};
    std::vector<FixedAccountMove> moves;
    // Every successful save asks for a full recompute of the monthly costs.
    bool raisesCostRequest = false;
    // Openings another table keeps on one account of the chart: a save
    // whose named account is `kmdm` gives that account this table's total
    // plus what `totalSql` answers (one row, one number), so the save keeps
    // the other table's share instead of overwriting it.
    struct SharedOpening {
        std::string kmdm;
        std::string totalSql;
    };
    std::vector<SharedOpening> sharedWith{};
};

// The saves of an opening-entry table for a module's data-access object:
// the request text in, the reply text out.
//
//   Add    "kmdm" + required            {0, 添加成功！, id, jldm}
//   Edit   "kmdm", "jldm" + required    {0, 修改成功！, id}
//   Delete "kmdm", "jldm"               {0, 删除成功！}
//
// A request that does not parse or lacks a required key: {2, 传入数据格式错误}.
// An entry that is not there: {1, 指定的记录不存在！}. An entry settled by
// another document: {4, 该记录已经被引用!}. Anything else that fails (a
// value its column does not take, a number that cannot be made, a totals
// query that fails, an account that cannot be moved, the commit): rolled
// back, logged, {2, 添加失败！ / 修改失败！ / 删除失败！}.
//
// The tax moved is the same rule for all three: Add books the new entry's
// tax, Edit the new tax less the old, Delete the negative of the stored
// entry's; an entry that is not taxable books none.
class OpeningEntries {
public:
    OpeningEntries(TORVO_DbAccess_Custom& owner, const OpeningEntryRules& rules) : owner_(owner), rules_(rules) {}

    std::string Add(const std::string& json);
    std::string Edit(const std::string& json);
    std::string Delete(const std::string& json);

    // The balance update of a save, with the amounts as texts: false for an
    // empty account or total, or a text that is no number ("" tax is 0).
    bool UpdateKMQC(const std::string& kmdm, const std::string& total, const std::string& tax = "0");

private:
    TORVO_DbAccess_Custom& owner_;
    const OpeningEntryRules& rules_;

    RowValues readColumns(const Json& request);
    void finish(SaveTransaction& tx, const std::string& kmdm, double tax);
    bool readEntry(const std::string& jldm, DataSet& entry);
};

// A paged list of opening entries as a module states it.
struct OpeningEntryList {
    // The list's select without WHERE, its sort columns and the sums the
    // reply carries (of every entry the filters select).
    ListQuery query;
    // The filters a request selects by; appended to query.inner.
    std::function<Filters(const Json& request)> filters;
    // Fills the page's name columns.
    NameFiller names;
    // Sums written as whole numbers, rounded.
    std::vector<std::string> wholeSums{};
};

// The list action: one page of entries. "page" "0" lists the first page and
// is echoed as 0; "sortfield" "undefined" orders by the list's default.
// A request that does not parse, lacks "page" or "Rows", or names a sort
// field the list does not have: {2, 传入数据格式错误} with zero totals; a
// page without rows: {0, 没有信息返回, "Records": "{}"} with zero totals.
std::string OpeningEntryPage(const TORVO_DbAccess_Custom& owner, const std::string& json,
                             const OpeningEntryList& list);

// One entry by its key jldm, bound as the one parameter of `sql`, with the
// columns listed in `decrypt` decrypted: {0, 取得成功！, "Records"}; an
// entry the query does not find: {1, 指定的记录不存在！}; a value that cannot
// be decrypted: {1, 解密数据失败！}. Throws when the query fails; the
// action's frame answers it (the actions here: {1, 取得失败}).
Json OpeningEntryRecord(const TORVO_DbAccess_Custom& owner, const std::string& sql, const std::string& jldm,
                        const std::vector<std::string>& decrypt);

// The single-entry action over OpeningEntryRecord, the key read from
// "jldm": a request without it {2, 传入数据格式错误}.
std::string OpeningEntrySingle(const TORVO_DbAccess_Custom& owner, const std::string& json, const std::string& sql,
                               const std::vector<std::string>& decrypt);

// The action answering the opening balance (a16) of the account with the
// code bh, whatever the request: {0, 取得成功！, "je": number}, 0 when
// there is no such account.
std::string OpeningBalanceReply(TORVO_BaseDataModule& db, const std::string& bh);

}  // namespace orvo
