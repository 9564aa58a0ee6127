// The views whose rows the rebuilds also read another way are the ones
// declared beside those rebuilds: the pure-sales rows whole, and each arm of
// the ledger's views over the generated documents and the payables. A
// declaration changed without an upgrade step carrying its text, or a view
// changed by a step without its declaration, fails here.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "base/book/ledger_arms.h"
#include "base/book/pure_sales.h"
#include "base/module/orvo_global.h"
#include "common/dataset.h"
#include "data/booklayout.h"
#include "data/datamodule.h"
#include "testkit/fresh_book.h"

using namespace orvo;

namespace {

// The delivered book's definition of a view, normalised as the layout check
// compares definitions.
std::string BookView(const std::string& name) {
    DataSet view;
    if (ORVO_BaseDB->ExeSQL(view, "SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?",
                            SqlParams{name}) != 1)
        return {};
    return NormaliseDefinition(view.field("sql").asString());
}

// The selects a normalised view definition joins with UNION ALL, in order.
std::vector<std::string> ArmsOf(const std::string& view) {
    const auto isWord = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
    };
    std::vector<std::string> arms;
    std::string arm;
    int depth = 0;
    bool quoted = false, started = false;
    for (std::size_t i = 0; i < view.size(); ++i) {
        const char c = view[i];
        if (c == '\'') quoted = !quoted;
        if (!quoted && c == '(') ++depth;
        if (!quoted && c == ')') --depth;
        const bool atWord = !quoted && depth == 0 && (i == 0 || !isWord(view[i - 1]));
        if (!started) {
            // The arms start at the view's first select.
            started = atWord && view.compare(i, 7, "select ") == 0;
            if (!started) continue;
        }
        if (atWord && view.compare(i, 10, "union all ") == 0) {
            arms.push_back(arm);
            arm.clear();
            i += 9;
            continue;
        }
        arm += c;
    }
    arms.push_back(arm);
    for (std::string& a : arms)
        while (!a.empty() && a.back() == ' ') a.pop_back();
    return arms;
}

TEST(DeclaredArms, TheBookHoldsThePureSalesRowsAsDeclared) {
    testkit::FreshBook book;
    const std::string declared = pure_sales::ViewSql();
    EXPECT_EQ(BookView("pure_sales_rows"), NormaliseDefinition(declared))
        << "a step must bring the declared view:\n" << declared;
}

TEST(DeclaredArms, EachLedgerViewHoldsItsDeclaredArmsOnce) {
    testkit::FreshBook book;
    for (const ledger_arms::Arm* arm : ledger_arms::Arms()) {
        const std::string declared = NormaliseDefinition(arm->text());
        const std::vector<std::string> arms = ArmsOf(BookView(arm->view));
        ASSERT_GT(arms.size(), 1u) << arm->view;
        int found = 0;
        for (const std::string& held : arms) found += held == declared;
        EXPECT_EQ(found, 1) << "the book's " << arm->view << " does not hold once the declared arm (a step must bring "
                            << "it):\n" << arm->text();
    }
}

}  // namespace
