// The book the tests of the tax modules share: the invoice modules' book
// (invoicing units KP-A, KP-B and the disabled KP-X, suppliers, customers,
// products) with a bank account beside the delivered cash account, and the
// request the tax payment form sends.
#pragma once

#include <string>

#include "modules/finance/invoice_testing/invoice_book.h"

namespace orvo::taxtest {

// The delivered cash account (1001) and taxes payable (2002), which is no
// money account.
inline constexpr char kCash[] = "95d1fe1b-bf54-4fcf-8e2c-b86f2042645e";
inline constexpr char kTaxesPayable[] = "2bb72cfa-b47e-4491-bc31-27ce48ddfae6";
inline constexpr char kBank[] = "KM-BANK";

class TaxBook : public invoicetest::InvoiceBook {
protected:
    using invoicetest::InvoiceBook::InvoiceBook;

    void SetUp() override {
        InvoiceBook::SetUp();
        ASSERT_TRUE(insert("t01a08", {{"kmdm", kBank}, {"bh", "1002001"}, {"parent", "1002"}, {"level", 2},
                                      {"isLeaf", 0}, {"a3", "工商银行"}, {"zt", 1}}));
    }

    // The request of the tax payment form; `extra` adds or replaces keys
    // (",\"djbh\":\"...\"").
    static std::string payment(const std::string& date, const std::string& unit, const std::string& amount,
                               const std::string& account = kCash, const std::string& remark = "季度增值税",
                               const std::string& extra = "") {
        return R"({"djdate":")" + date + R"(","kpdwdm":")" + unit + R"(","a1":")" + amount + R"(","kmdm":")" +
               account + R"(","czydm":"SOMEONE-ELSE","bz":")" + remark + "\"" + extra + "}";
    }

    // Adds a payment through the payment form; answers its number.
    std::string pay(const std::string& date, const std::string& unit, const std::string& amount,
                    const std::string& account = kCash, const std::string& remark = "季度增值税") {
        const Json reply = call("Tp040301", "Add", payment(date, unit, amount, account, remark));
        EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
        return reply.S("djbh");
    }
};

}  // namespace orvo::taxtest
