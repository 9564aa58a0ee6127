// What every module's data-access class shares: reply envelopes, request
// checks, list filters, paged lists and the save transaction. A module
// keeps only its own SQL and rules.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/dataset.h"
#include "common/json.h"
#include "data/datamodule.h"

namespace orvo {

class TORVO_DbAccess_Custom;

// Messages the modules share.
namespace msg {
inline constexpr char kBadInput[] = "传入数据格式错误";
inline constexpr char kNoInfo[] = "没有信息返回";
inline constexpr char kGot[] = "取得成功！";
inline constexpr char kSaved[] = "保存成功！";
inline constexpr char kDeleted[] = "删除成功！";
inline constexpr char kSaveFailed[] = "保存失败！";
inline constexpr char kDeleteFailed[] = "删除失败！";
inline constexpr char kReferenced[] = "该记录已经被引用!";
inline constexpr char kNotFound[] = "指定的记录不存在！";
inline constexpr char kLoginFirst[] = "请先登录系统！";
inline constexpr char kAdded[] = "添加成功！";
inline constexpr char kEdited[] = "修改成功！";
inline constexpr char kAddFailed[] = "添加失败！";
inline constexpr char kEditFailed[] = "修改失败！";
inline constexpr char kOperationFailed[] = "操作失败！";
inline constexpr char kDecryptFailed[] = "解密数据失败！";
inline constexpr char kCodeExhausted[] = "您的编号已到最大值";
inline constexpr char kHasChildren[] = "该记录下还有下级记录，不能删除！";
}  // namespace msg

// {"ReturnCode": code, "MSG": message}
Json Reply(int code, std::string_view message);
std::string ReplyText(int code, std::string_view message);
// A reply whose "Records" is the text "{}", the form a page reads as a list
// without rows (a list that failed or was asked wrongly answers it too).
Json NoRecordsReply(int code, std::string_view message);
// The reply of a list that selected nothing: NoRecordsReply(0, "没有信息返回").
Json EmptyListReply();

// A request value that makes the request unusable (an empty required key,
// a sort field that is not a column of the list, a page that is no number).
class BadRequest : public std::runtime_error {
public:
    explicit BadRequest(const std::string& what) : std::runtime_error(what) {}
};

// A request value that is malformed for any module (a date that is no
// date, a page that is no number): always answered with the frame's
// bad-input reply, also where the frame answers other unusable values with
// its failure reply (ActionFrame::badValueIsFailure).
class MalformedRequest : public BadRequest {
public:
    explicit MalformedRequest(const std::string& what) : BadRequest(what) {}
};

// Stored values of a list page that could not be decrypted.
class DecryptFailed : public std::runtime_error {
public:
    explicit DecryptFailed(const std::string& what) : std::runtime_error(what) {}
};

// True when every key is present with a non-empty text.
bool HasAll(const Json& request, std::initializer_list<std::string_view> keys);

// The text of a request member that a column stores or that names a code;
// a missing member reads "". A list or an object is no such value (stored
// as its JSON text it would pass for a code or a name): BadRequest(refusal).
std::string ScalarText(const Json* value, const std::string& refusal);

// The amounts, rates, quantities and prices a request gives are refused at
// this magnitude and above (and when not finite). Below it a double holds
// every cent of the value, and the 15 significant digits a reply writes
// give the value back as entered; sums of such values stay finite however
// many a book adds up.
inline constexpr double kLedgerLimit = 1e13;

// Whether a number is one a ledger keeps: finite and of a magnitude below
// kLedgerLimit.
bool IsLedgerNumber(double value);

// The one reading of a request's amount, rate, quantity or price: a plain
// decimal text (parseDoubleText) of a ledger number; nothing for any other
// text, the empty one included. Every module reads such values here or
// through the conversion of a column's value (ColumnValue).
std::optional<double> LedgerNumber(std::string_view text);

// The same where the request must carry the number: BadRequest(refusal)
// for any other text.
double RequiredLedgerNumber(std::string_view text, const std::string& refusal);

// The dates a document, an opening or a rule can carry: from the openings'
// day, before which no balance starts, to the last day of the year before
// the last a date can write, so that every period a date falls in (its
// month, quarter and year, and the months a cost run reaches after it) has
// its days among the dates.
inline constexpr char kFirstLedgerDate[] = "1900-01-01";
inline constexpr char kLastLedgerDate[] = "9998-12-31";

// Whether a date 'yyyy-mm-dd' (with a time after it or not) is one of
// them.
bool IsLedgerDate(std::string_view date);

// A flag a page sends as set: a JSON true, a number other than 0, any text
// but the empty one ("false" and "0" included), an object or an array;
// a missing member or null is not set.
bool IsFlagSet(const Json* value);

// Filters of the lists: each applies only when its value is not empty and
// every value is bound, never pasted into the SQL.
class Filters {
public:
    // "0" or "" leaves that bound open.
    Filters& dateRange(std::string_view column, const std::string& from, const std::string& to);
    Filters& equals(std::string_view column, const std::string& value);
    // Which rows "-1" selects as those without a salesman: an empty or a
    // null code, or an empty one only (where a null code is a salesman of
    // its own).
    enum class NoSalesman { EmptyOrNull, Empty };
    // A salesman's code, or "-1" for the rows without one.
    Filters& salesman(std::string_view column, const std::string& value,
                      NoSalesman none = NoSalesman::EmptyOrNull);
    // A value with "_" names a customer category: the codes of that node and
    // of every customer below it, as the resolver answers them.
    using CodeResolver = std::function<std::vector<std::string>(const std::string&)>;
    Filters& customer(std::string_view column, const std::string& value, const CodeResolver& subtree);
    // The same over the book's customer tree (GetSonKhdm on the window
    // thread's connection).
    Filters& customer(std::string_view column, const std::string& value);
    Filters& contains(std::string_view column, const std::string& value);
    // A condition of the module's own with '?' placeholders.
    Filters& add(std::string condition, SqlParams values = {});

    // " WHERE ..." (or "" when nothing applies), and its parameters.
    std::string where() const;
    std::string andClause() const;  // " AND ..." for a query with its own WHERE
    const SqlParams& params() const { return params_; }

private:
    std::vector<std::string> conditions_;
    SqlParams params_;
};

// Page, size and order of a paged list request.
struct PageRequest {
    std::int64_t page = 1;
    std::int64_t rows = 20;
    std::string sortField;   // "" for the list's default order
    bool descending = false;

    // Reads "page", rowsKey ("Rows" or "rows"), "sortfield" and "orderby"
    // ("desc" exactly means descending). Throws BadRequest for a page or
    // size that is not a positive whole number.
    static PageRequest Read(const Json& request, std::string_view rowsKey = "Rows");
    // The same for a list whose page may leave page and size out: a missing
    // or empty one reads as the default, and a page or size below 1 gives the
    // first page of the default size. Throws MalformedRequest for a page or
    // size that is no whole number.
    static PageRequest ReadOptional(const Json& request, std::string_view rowsKey = "Rows",
                                    std::int64_t defaultRows = 20);
};

// A member read as the text of a whole number ("12", or the number 12);
// nothing when it is missing or no whole number.
std::optional<std::int64_t> WholeNumberText(const Json& request, std::string_view key);

// The paging of a list that reads page and size as texts and answers a page
// asked wrongly with its first page: a page or size below 1 gives the first
// page of the default size; one that is no whole number (or none) gives it
// too, and the size the list answers is then 0. The page it answers is the
// request's page read as a number (0 when it is none).
struct TextPaging {
    PageRequest page;
    std::int64_t answeredPage = 0;
    std::int64_t answeredRows = 0;
    static TextPaging Read(const Json& request, std::string_view rowsKey = "Rows", std::int64_t defaultRows = 20);
};

// A list query: the inner select with its filters, the columns a page may
// order by and the sums the reply carries.
struct ListQuery {
    std::string inner;                    // SELECT ... FROM ... WHERE ... [GROUP BY ...]
    SqlParams params;
    std::vector<std::string> sortable;    // columns of the inner select
    // Name columns stored encrypted, ordered through the sort index by
    // their code column: {"khmc", "khdm"}.
    std::map<std::string, std::string> nameSort;
    std::string defaultSort = "id";
    std::string tieBreaker = "id";        // keeps the order total
    // Reply key -> SQL expression over the inner rows (alias info).
    std::vector<std::pair<std::string, std::string>> sums;
    // Columns of the page stored encrypted, decrypted once the page is read.
    std::vector<std::string> decrypt{};
    // A column of the inner select that names each row once (its id). When
    // set, the list is ordered over the keys alone and only the rows of the
    // page are read whole: a long list of wide rows (encrypted texts) pages
    // without sorting every row's texts. Leave it empty for an inner select
    // that is costly to run twice (grouped rows).
    std::string rowKey{};
    // Set for a list whose select (or each of its arms) joins its tables row
    // by row, without grouping, DISTINCT, LIMIT or a view that has them, and
    // finds a row by its rowKey along an index: the rows of a page are then
    // read with their keys leading the join. (Filtered by its keys instead,
    // such a select is often read along its own filters, every row of the
    // list: SQLite plans without statistics.)
    bool keysLead = false;
    // Further keys after the sort field, each in the same direction, before
    // the tie breaker ends the order: a line list ordered by date, then by
    // document number, then by line.
    std::vector<std::string> thenBy{};
    // The base-data table whose rows the list shows, one list row per table
    // row (t01a02 for the customer list), when a name sort is over that
    // table's own code column. Such a page is read in the order of the sort
    // index, from the nearer end of the list, without sorting every row,
    // while the index holds every row of the table (the saves keep it so);
    // otherwise, and for other sorts, as any list. The inner select must
    // then be one that joins row by row (no grouping, DISTINCT or LIMIT).
    std::string ownTable{};
    // Set for a long list of documents (with a rowKey) whose table has an
    // index led by the code column of each name sort: a page ordered by
    // such a name is then placed by counting each record's rows along the
    // sort index, and only the rows of the records it reaches are ordered
    // (base/kit/name_pages.h); the list is ordered whole when that cannot
    // place it.
    bool countsByName = false;
    // Columns of a long list (with a rowKey) whose own values place a page
    // ordered by one of them: the count statement counts the list's rows of
    // each value of that column, and only the rows of the values the page
    // reaches, one range of the column, are read and ordered (along an
    // index led by the column where the list's table has one: its date,
    // its document number, a code). Each compares as its column does in
    // SQLite: as written, or without case (COLLATE NOCASE) where `noCase`
    // is set. A list whose column holds a value that is neither a text nor
    // NULL is ordered whole (base/kit/name_pages.h).
    struct CountedColumn {
        std::string column;
        bool noCase = false;
    };
    std::vector<CountedColumn> countsByValue{};
    // A list that is the UNION ALL of selects over tables of their own,
    // each with its own filters and parameters (in place of inner and
    // params). The count and sums are taken arm by arm and added (each sum
    // must add up over arms: a total() or a count), and a page ordered by
    // columns of the list merges the arms, each read in that order (along
    // an index where one serves it), so that no page sorts the whole union.
    // Such a list needs a rowKey that names each row of the union once.
    struct Arm {
        std::string select;
        SqlParams params;
    };
    std::vector<Arm> arms{};
    // Set for a list of arms whose rows are also counted per day of its date
    // column (`column`, one of the list's) in a stored table: `select` gives
    // rows (day, total, then for each key of `sums` the key and its
    // remainder key_low) whose totals per day are the list's count of that
    // day and the parts of its sums. The count and sums are then added from
    // the days instead of read from the arms, and a page ordered by the date
    // is placed by the days' counts: the arms are read only from the page's
    // first day on.
    //
    // Months a range holds whole may be counted a row each (from stored
    // counts per month) instead of a row per day: `select` then gives a
    // column `whole`, 1 on a month's row (its day the month's text,
    // 'yyyy-mm') and 0 on a day's, and `monthDays` the rows (day, total) of
    // one month's days, those whose text starts with the month, bound as
    // that text, the text followed by '~', then `monthParams`. A page that
    // starts in such a month reads its days to be placed among them.
    //
    // `armsFromDay`, when given, gives the arms a page that starts on a later
    // day reads (its day and whether the page reads the list descending):
    // each arm bounded by that day where it is bounded by the range's start
    // (by its end when descending). SQLite seeks an index by the first
    // bound of a column it meets, the arm's own: a bound put around the arm
    // then only filters what the arm reads from the range's start.
    struct DayCounts {
        std::string column;
        std::string select;
        SqlParams params;
        std::vector<std::string> sums;
        std::string monthDays{};
        SqlParams monthParams{};
        std::function<std::vector<Arm>(const std::string& day, bool descending)> armsFromDay{};
    };
    std::optional<DayCounts> dayCounts{};
    // For a list of one select whose rows are too many to count for every
    // page: a statement giving the same count and sums from stored counts,
    // and the same rows of each code of `countedColumn` (the column a page
    // ordered by name is placed by, "" when none is) as the counting
    // aggregate's value under its own name; its rows are added. None when
    // the stored counts cannot answer (a filter they do not keep): the rows
    // are counted then.
    struct StoredCount {
        std::string sql;
        SqlParams params;
    };
    std::function<std::optional<StoredCount>(const std::string& countedColumn)> storedCount{};
};

// A list of arms as one select: the arms joined by UNION ALL, their
// parameters in order, no arms left.
ListQuery JoinedArms(const ListQuery& query);

// The rows of a set in the opposite order (a page read from the end).
DataSet ReversedRows(const DataSet& rows);

// The columns that order a list after its sort field: the further keys
// (ListQuery::thenBy) but the sort field itself, then the tie breaker unless
// the list is sorted by it. Throws std::invalid_argument for a further key
// that is no column name.
std::vector<std::string> OrderKeysAfter(const ListQuery& query, std::string_view sortField);

struct PagedResult {
    DataSet rows;                          // the rows of the page, in order
    std::int64_t total = 0;
    std::map<std::string, double> sums;
};

// Runs the count and sums, then the page; a page in the back half of the
// list is read from its end in the order turned, so the order must be total
// (the tie breaker, after the other keys, names one row). Throws BadRequest
// for a sort field that is not one of the list's columns, DecryptFailed
// when the page's encrypted columns cannot be decrypted.
PagedResult RunPagedList(TORVO_BaseDataModule& db, const ListQuery& query, const PageRequest& page);

// The reply of a paged list: "Records" as grid rows (without the fields the
// operator may not see), the page echoed, the total and the sums; the empty
// list reply with zeros when the page holds no row.
Json PagedReply(const TORVO_DbAccess_Custom& owner, PagedResult& result, const PageRequest& page,
                std::string_view rowsKey = "Rows", std::string_view totalKey = "total");

// The reply text of `envelope` with every row of a query as its "Records"
// (grid rows, without the fields the operator may not see), the columns
// `encrypted` decrypted: the text GridReplyText gives for the rows ExeSQL
// reads and DecryptDataSet decrypts, but read, decrypted and written a set
// of rows at a time, each row straight into the text, so that a long list
// holds neither all its rows at once nor a second copy of its text.
// `expectedRows`, when known, lets the text be sized once. Nothing when the
// query selects no row; throws std::runtime_error when it fails (logged as
// ExeSQL logs) and DecryptFailed when a value cannot be decrypted.
std::optional<std::string> QueryGridText(const TORVO_DbAccess_Custom& owner, Json envelope, std::string_view sql,
                                         const SqlParams& params, const std::vector<std::string>& encrypted,
                                         std::size_t expectedRows = 0);

// Rows a module builds itself, one text per column (a tree of sums, a page
// whose balance runs from the list's first row), answered as the grid rows
// of a list: through DataSetToJsonForGrid, so the fields the operator may
// not see are left out, as from rows read by a query.
class TextRows {
public:
    explicit TextRows(const std::vector<std::string>& columns);
    // One row: a text per column, in the columns' order.
    void add(std::vector<std::string> values);
    std::size_t size() const { return rows_.recordCount(); }
    Json GridRows(const TORVO_DbAccess_Custom& owner);

private:
    DataSet rows_;
};

// The transaction of one save: begun on construction, rolled back unless
// committed. Commit answers false (and everything is rolled back) when any
// statement inside failed.
class SaveTransaction {
public:
    explicit SaveTransaction(TORVO_BaseDataModule& db);
    ~SaveTransaction();
    SaveTransaction(const SaveTransaction&) = delete;
    SaveTransaction& operator=(const SaveTransaction&) = delete;

    // Runs a statement; throws when it fails so the save stops there.
    void exec(std::string_view sql, const SqlParams& params = {});
    bool Commit();
    void Rollback();

private:
    TORVO_BaseDataModule& db_;
    bool open_ = false;
};

}  // namespace orvo
