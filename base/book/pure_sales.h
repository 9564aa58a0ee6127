// The pure-sales rows: the goods that reached terminal buyers, one row per
// line and unsigned: the lines of the business's terminal sales and sales
// returns, and the terminal lines (lx '0') of the flow documents
// distributors report. Distribution sales (202) and flow lines passed on to
// another distributor (lx '1') are never pure sales.
//
// The rows are declared here once, as two arms: the view pure_sales_rows is
// their union (ViewSql; a test holds the book's view to it, so a changed
// arm asks for an upgrade step carrying the new text), and the rebuilds that
// read the rows another way than through the view (a product's rows by its
// index, each arm alone, into a scratch table) build their statements from
// the same arms.
//
// The view's columns, each arm's an expression over its document's head
// (alias h) and line (alias l):
//   src       'xs' a sales line, 'lx' a flow line
//   djtypebh  the head's type (201, 203; a flow document's own type)
//   djbh      the head's number
//   mxguid    the line's key
//   djdate    the date a period tests: a sale's date, a flow line's delivery
//             date
//   month     the month the row is costed in ('yyyymm'): the sale's, or the
//             flow document's (not the delivery's)
//   khdm      the customer: the sale's, or the one the distributor delivered
//             to
//   spdm      the product: the line's, or the flow document's
//   zydm      the line's salesman
//   a1, a2    quantity and price as stored (NULL stays NULL)
//   bz        the head's remark, encrypted
// Each reader signs and zero-fills a1 and a2 itself and applies its own
// returns flag.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvo::pure_sales {

// The sales arm's document types: a terminal sale and a sales return.
inline constexpr char kSale[] = "201";
inline constexpr char kReturn[] = "203";

// One arm of the rows: the lines (l) of the documents (h) its condition
// picks, each column of the view an expression over them.
struct Arm {
    struct Column {
        const char* name;
        std::string expression;
    };
    const char* head;   // the heads' table, alias h
    const char* lines;  // the lines' table, alias l, joined on djbh
    std::string rows;   // the condition that picks the arm's lines
    std::vector<Column> columns;  // every column of the view, in its order

    // The expression of a column of the view.
    const std::string& column(std::string_view name) const;
    // The select of some columns of the view (each named as the view names
    // it) over the arm's rows, the heads first, as the view reads them.
    std::string select(const std::vector<std::string_view>& names) const;
    // The arm's heads and lines, the table that holds the date first (a
    // range of dates bounds the read along its index); for a FROM.
    std::string datedFirst() const;
    // The arm's lines of a product `product` (an expression of a table
    // before them) found through the index of the table that holds the
    // product, then their heads or lines; for after a CROSS JOIN.
    std::string byProduct(const std::string& product) const;
    // The select of 1 per row of the table that holds the date whose date
    // `bounds` takes ("{date} > ?1 AND {date} < ?2", {date} standing for
    // the date) and which the arm's condition picks: that table holds the
    // condition's columns too.
    std::string anyDated(const std::string& bounds) const;
};

// The two arms: the sales lines ('xs'), then the flow lines ('lx').
const Arm& SalesArm();
const Arm& FlowArm();
const std::vector<Arm>& Arms();

// The view pure_sales_rows: CREATE VIEW ... AS the union of the arms.
std::string ViewSql();

// Of a row of the view (or of rows kept with its src and djtypebh) under
// `alias`: whether it is a sales return (the only rows counted negative),
// and the condition on the rows a statistic counts, the returns only
// when `withReturns`.
std::string IsReturn(const std::string& alias);
std::string Counted(const std::string& alias, bool withReturns);

}  // namespace orvo::pure_sales
