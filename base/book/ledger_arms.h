// The arms of the ledger's views that read the generated documents: the
// periodic accruals (t05a12, lines t05a13) and the commissions (t05a21,
// lines t05a22), whose documents have a line for every customer, product
// and salesman of their period, and the payables that take the income and
// expense rows of an account (the taxes', the wages').
//
// The views read them line by line; the ledger's rebuild of a stretch of
// days sums each generated document's lines once and takes those arms' rows
// from the sums (base/book/ledger_totals.cpp). Both come from the
// declarations here: an arm's text is the one its view holds (a test holds
// the book's views to it, so a changed arm asks for an upgrade step carrying
// the new text), and the rebuild reads the same columns, joins and
// conditions over the documents' sums.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvo::ledger_arms {

// A kind of generated document: its heads (and what dates them), its lines,
// the date of its rows and a line's amount.
struct Documents {
    std::string months;  // a FROM term that dates the heads, joined before them ("" for none)
    std::string table;   // the heads' table
    std::string head;    // its alias
    std::string dated;   // the heads' join condition on `months` ("" for none)
    std::string lines;   // the lines' table
    std::string line;    // its alias
    std::string owned;   // the condition that joins a line to its head
    std::string date;    // the date of the document's rows
    std::string amount;  // a line's amount

    // The heads, with what dates them, for a FROM; `index` an index of the
    // heads' table they are read by ("" for SQLite's choice).
    std::string heads(const std::string& index = "") const;
    // The heads and their lines, for a FROM.
    std::string headsAndLines() const;
};

const Documents& Accruals();
const Documents& Commissions();

// An arm of a view: its columns over its source and its own joins, `{amount}`
// in a column standing for the amount of the source's row.
struct Arm {
    struct Column {
        const char* name;
        std::string expression;
    };
    const char* view;     // the view the arm belongs to
    std::string source;   // its FROM before its own joins
    std::string head;     // the alias a document's sums stand in for
    std::string amount;   // the amount of a row of the source
    std::vector<Column> columns;
    std::string joins;    // its own joins ("" for none)
    std::string where;    // its condition ("" for none)

    // The arm as its view holds it.
    std::string text() const;
    // A column's expression, its amount `amount`.
    std::string column(std::string_view name, const std::string& amount) const;
    std::string column(std::string_view name) const { return column(name, this->amount); }
};

// The income and expense rows (pl_rows_fixed) of the periodic accruals,
// under the accrual's account, and of the commissions of the months that
// have a salary table, as wages.
const Arm& AccruedExpenses();
const Arm& CommissionWages();
// The balance legs (gl_bs_legs): the accruals owed on the payable
// sub-account of the accrual's account; the taxes and the wages payable,
// which take every income and expense row of the tax and the wage account,
// a positive one owed, a negative one lowering what is owed.
const Arm& AccrualsPayable();
const Arm& TaxesPayable();
const Arm& WagesPayable();
// The accrual movements (EstimateExtract0511) of the accrual documents.
const Arm& AccrualMovements();

// The account whose income and expense rows a payable takes (TaxesPayable,
// WagesPayable): '3004', '3002005'.
std::string ExpenseOf(const Arm& payable);

// Every arm above, for the test that holds the book's views to them.
std::vector<const Arm*> Arms();

}  // namespace orvo::ledger_arms
