// The figures that must agree across the reports, the views and the
// documents, on small books written through the document pages, one book
// per seed: the balance sheet balances and follows the statement's profit,
// every report's totals equal the sheet's or the statement's lines, and
// every balance equals what its documents moved (testkit/book_figures.h).
#include <gtest/gtest.h>

#include <string>

#include "system_tests/tests/dispatch_book.h"
#include "testkit/book_figures.h"

using namespace orvo;
using namespace orvo::wholetest;

namespace {

class BookFiguresAgree : public DispatchBook, public ::testing::WithParamInterface<unsigned> {};

TEST_P(BookFiguresAgree, OnABookWrittenThroughThePages) {
    ASSERT_NO_FATAL_FAILURE(write(GetParam()));
    ASSERT_FALSE(HasFailure()) << "the book was not written whole";
    // Both years are in the book; the checks cover the second, with the
    // first as what came before.
    bookfigures::BookFigures figures("2024-01-01", "2024-12-31", kToday);
    int checked = 0;
    for (const bookfigures::Figure& f : figures.all()) {
        ++checked;
        EXPECT_TRUE(f.holds()) << f.what << ": " << f.got << " <> " << f.expected;
    }
    EXPECT_GT(checked, 60);
    // The book holds what the figures are about.
    for (const char* table : {"t05a12", "t05a21", "t05a15", "t05a17", "t05a16", "t05a29", "t05a28", "t03a05", "t02a03",
                              "t05a03", "t04a03", "t01a29"})
        EXPECT_GT(count(table), 0) << table;
}

INSTANTIATE_TEST_SUITE_P(Seeds, BookFiguresAgree, ::testing::Values(11u, 2024u, 70707u));

}  // namespace
