// The sums the book keeps by triggers, each declared once (KeptSums): the
// table that keeps it and its key, the rows it is kept for or summed from
// with each column's value over them, and the columns whose change moves
// it. From each declaration are made the view of what the kept rows should
// hold, and the triggers that keep them: one per watched table and event,
// named sums_<table>_<event> (and one for each source tried first, see
// SumSource::when), whose update statements each work a sum out again
// only when a column its own declaration watches changed (as the marks'
// triggers are made: mark_triggers.h).
//
// The views and triggers reach a book through an upgrade step that holds
// the text made here (orvo-kept-sums prints it); a test checks that the
// delivered book holds exactly these, so a changed declaration asks for a
// step.
#pragma once

#include <string>
#include <vector>

namespace orvo {

// How a sum is kept.
enum class SumKeeping {
    // A row of the sum's table for each row it is kept for, worked out
    // again from the view whenever a change moves it.
    kPerRow,
    // Columns of the rows it is kept for themselves (a document head's
    // totals of its lines), worked out again in place.
    kOnTheRow,
    // A row for each key of the rows it is summed from, worked out again
    // from the key's rows; a key left without rows loses its row.
    kPerKey,
    // A row for each key of the rows it is summed from, each row's share
    // added as it comes and taken away as it goes, beside a count of the
    // rows and what the sum leaves out of the exact one (the sums are
    // (count, sum, remainder)); a key left without rows loses its row.
    kRunning,
};

// A column of a sum's view, and its value over the row R (SQL, R. naming
// the row's columns).
struct SumColumn {
    const char* name;
    std::string value;
};

// The rows of one table a sum is kept for (kPerRow, kOnTheRow) or summed
// from (kPerKey, kRunning), each giving a row of the view (several tables'
// rows are put together, UNION ALL).
struct SumRows {
    const char* table;
    // The view's columns, the same in each table's rows: the sum's key,
    // its columns (kPerKey: aggregates of the key's rows; kRunning: the
    // share of the row, named as the sum) and those the sources find the
    // kept rows by.
    std::vector<SumColumn> columns;
    // R's columns whose change moves its row's sum.
    std::vector<const char*> watched;
    // The rows that have a kept row or share ("" for every row).
    std::string where = {};
    // Tables the values read beside R (kPerRow).
    std::string joins = {};
};

// Further rows a sum is summed from (kPerRow, kOnTheRow): a change of one,
// written R, works out again the kept rows whose view columns meet
// `moves`.
struct SumSource {
    const char* table;
    std::vector<const char*> watched;
    std::string moves;
    // Where a change of R moves nothing but when other rows name it, the
    // test that some do ("" for none). SQLite readies an update's tables
    // and the rows of an IN list before its WHERE can find nothing to do,
    // which on every line of a sale costs more than the rest of the
    // trigger: a source with a test is kept by a trigger of its own,
    // sums_<table>_<event>_<sum's table>, that tries the test first.
    std::string when = {};
};

struct KeptSum {
    const char* table;  // kOnTheRow: the table of the rows it is kept on
    SumKeeping keeping;
    std::vector<const char*> key;
    std::vector<const char*> sums;  // the columns kept
    std::vector<SumRows> rows;
    std::vector<SumSource> sources = {};

    // The view of what the kept rows should hold: <table>_due, or, for a
    // sum kept on its own rows, <table>_sums_due (its key, the columns the
    // sources find rows by, and the sums).
    std::string view() const;
};

// Every kept sum.
const std::vector<KeptSum>& KeptSums();

struct MadeView {
    std::string name;
    std::string sql;  // CREATE VIEW ...
};

struct MadeTrigger {
    std::string name;
    std::string table;
    std::string sql;  // CREATE TRIGGER ... END
};

// Every kept sum's view, in the order of the declarations.
std::vector<MadeView> KeptSumViews();

// Every trigger that keeps the sums, by table (in name order), then insert,
// update, delete, each followed by those of the sources tried first.
std::vector<MadeTrigger> KeptSumTriggers();

}  // namespace orvo
