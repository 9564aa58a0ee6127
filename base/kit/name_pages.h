// The place of a page in a long list counted by the values of the column it
// is ordered by, found before any row is ordered: RunPagedList's way of
// reading such a page. A list of documents ordered by the name of the
// base-data record each row names by code (its supplier, its customer) is
// placed along that table's sort index (ListQuery::countsByName); one
// ordered by a column of its own (a date, a document number, a code) by
// that column's values (ListQuery::countsByValue).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/kit/kit.h"

struct sqlite3;

namespace orvo {

// The aggregate that counts a list's rows by the code each names (or by the
// value of the column it is ordered by), in the list's count statement: one
// pass gives the count, the sums and the rows of each code. Its value is a
// blob read by NamePageKeys and ValuePageKeys. Its two-argument form takes
// the number of rows each value stands for (a count stored per code).
inline constexpr const char* kRowsByCodeFunction = "orvo_rows_by_code";
// Makes the aggregate known to a connection (once per connection).
bool RegisterRowsByCode(sqlite3* connection);

// The records of one table's sort index (t01a22 rows of tname and cname) as
// a page ordered by name places its rows: in name order, each record's
// place (its sortindex as stored), its code and the number of entries its
// code has in the whole sort index (the list joins the index by the code
// alone); whether two records' codes differ only in case or trailing
// blanks, and the entries of the empty code.
struct SortIndexRecords {
    struct Record {
        Cell place;
        std::string code;
        std::int64_t entries = 0;
    };
    std::vector<Record> records;
    bool codesFoldTogether = false;
    std::int64_t blankEntries = 0;
};

// Reads them.
SortIndexRecords SortIndexRecordsOf(TORVO_BaseDataModule& db, const std::string& tname, const std::string& cname);

// The same, read once for as long as nothing is written on the connection:
// every page of a list ordered by a name places its rows by the same
// records.
std::shared_ptr<const SortIndexRecords> ReadSortIndexRecords(TORVO_BaseDataModule& db, const std::string& tname,
                                                             const std::string& cname);

// The row keys (query.rowKey, in list order) of the page of `total` rows
// ordered through the sort index by `codeColumn`, the key column of a
// sort-indexed base-data table (gysdm, khdm, ...), then by the list's
// further keys and tie breaker. The rows of each record of the index are
// taken from `rowsByCode` (the aggregate's value over the list), and
// only the rows of the records the page reaches are ordered, widened to
// every record sharing the first or the last one's place. Rows with an
// empty or no code name no record: they have no place, as the list ordered
// whole gives them, and are ordered among themselves by the further keys
// (along an index led by the code column and holding those keys, a page of
// them reads only its own rows). The keys are exactly those the list
// ordered whole gives; none (std::nullopt: the caller orders the whole list)
// when some row names a code that no record of that table holds as it is
// written (or a code that is no text), two records' codes differ only in
// case or trailing blanks, a code stands in the sort index more than once,
// the empty code stands in it, a place is no number, or the page lies past
// the end.
std::optional<DataSet> NamePageKeys(TORVO_BaseDataModule& db, const ListQuery& query, const std::string& codeColumn,
                                    const PageRequest& page, std::int64_t total, const std::string& rowsByCode);

// The row keys (query.rowKey, in list order) of the page of `total` rows
// ordered by `column`, then by the list's further keys and tie breaker. The
// rows of each value are taken from `rowsByValue` (the aggregate's value
// over the list); the values are ordered as SQLite orders the column (NULL
// first ascending, last descending; texts as written, or without case),
// values equal in that order make one group, and only the rows of the
// groups the page reaches are read: one range of the column. The keys are
// exactly those the list ordered whole gives; none (std::nullopt: the
// caller orders the whole list) when some value is neither a text nor NULL,
// the counts do not add up to `total`, or the page lies past the end.
std::optional<DataSet> ValuePageKeys(TORVO_BaseDataModule& db, const ListQuery& query,
                                     const ListQuery::CountedColumn& column, const PageRequest& page,
                                     std::int64_t total, const std::string& rowsByValue);

}  // namespace orvo
