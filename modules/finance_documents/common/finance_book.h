// The book the finance document tests share: the invoice tests' book (a
// customer category of two customers and one customer outside it, in the
// sort index, and products), with money accounts, income items and expense
// accounts in the chart and two staff members.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "modules/finance/invoice_testing/invoice_book.h"

namespace orvo::financetest {

// Delivered accounts.
inline constexpr char kCash[] = "95d1fe1b-bf54-4fcf-8e2c-b86f2042645e";          // 1001
inline constexpr char kOtherIncomeRoot[] = "444027AD-1899-4E4C-ABC4-B2AE15FE3DA1";  // 4003
inline constexpr char kSalesIncome[] = "1848AF49-9E74-44FC-8DD0-53B2CBB42DDA";      // 4001

class FinanceBook : public invoicetest::InvoiceBook {
protected:
    using invoicetest::InvoiceBook::InvoiceBook;

    void SetUp() override {
        InvoiceBook::SetUp();
        // Two banks under 1002, two income items under 4003 (one disabled),
        // an expense account with a sub-account.
        for (const auto& [kmdm, bh, parent, level, name, active] :
             std::vector<std::tuple<std::string, std::string, std::string, int, std::string, int>>{
                 {"BANK-1", "1002001", "1002", 2, "工商银行", 1},
                 {"BANK-2", "1002002", "1002", 2, "建设银行", 1},
                 {"INC-RENT", "4003001", "4003", 2, "房租收入", 1},
                 {"INC-OLD", "4003002", "4003", 2, "停用收入", 0},
                 {"EXP-OFFICE", "3005", "3", 1, "办公费", 1},
                 {"EXP-TRAVEL", "3005001", "3005", 2, "差旅费", 1}})
            ASSERT_TRUE(insert("t01a08", {{"kmdm", kmdm}, {"bh", bh}, {"parent", parent}, {"level", level},
                                          {"isLeaf", 0}, {"a3", name}, {"zt", active}}));
        ASSERT_TRUE(exec("UPDATE t01a08 SET isLeaf = (SELECT COUNT(*) FROM t01a08 c WHERE c.parent = t01a08.bh)"));

        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"ZY-1", "张三"}, {"ZY-2", "李四"}})
            ASSERT_TRUE(insert("t01a06", {{"zydm", code}, {"a3", enc(name)}, {"zt", 1}}));
    }

    // The request with one member replaced.
    static std::string with(const std::string& request, const std::string& key, Json value) {
        Json changed = Json::parse(request).value();
        changed.set(key, std::move(value));
        return changed.dump();
    }
};

}  // namespace orvo::financetest
