// What the warehouses module does beyond the flat-list steps (run for it by
// the products suite): its list and answers, and the four ways documents
// name a warehouse that keep it from being deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "modules/basedata/Ckxx/ckxx_checks.h"
#include "testkit/module_fixture.h"

using namespace orvo;
using testkit::Reference;

namespace {

class WarehousesTest : public testkit::ModuleTest {
protected:
    WarehousesTest() : ModuleTest("TCkxx", {"Plug_Ckxx"}) {}

    std::string add(const std::string& number, const std::string& name) {
        return addRow(R"({"a2":")" + number + R"(","a3":")" + name + "\"}", "ckdm");
    }
};

TEST_F(WarehousesTest, AnEmptyListAnswersFour) {
    auto empty = call("GetList", "{}");
    EXPECT_EQ(empty.I("ReturnCode"), 4);
    EXPECT_EQ(empty.S("MSG"), "没有信息返回");
    EXPECT_EQ(empty.S("Records"), "{}");

    add("9", "北库");
    add("10", "南库");
    const auto listed = list("{}");
    EXPECT_EQ(listed.S("MSG"), "没有信息返回");
    EXPECT_EQ(column(listed, "a2"), (std::vector<std::string>{"10", "9"}));
    EXPECT_EQ(column(listed, "a3"), (std::vector<std::string>{"南库", "北库"}));
    EXPECT_EQ(column(listed, "a4"), (std::vector<std::string>{"NK", "BK"}));
}

TEST_F(WarehousesTest, AnUnknownWarehouseIsAnsweredWithNothing) {
    const auto ckdm = add("1", "北库");
    EXPECT_EQ(callText("Edit", R"({"ckdm":"NO-SUCH","a3":"南库"})"), "");
    EXPECT_EQ(callText("Edit", R"({"a3":"南库"})"), "");
    ASSERT_EQ(count("t01a09"), 1);
    EXPECT_EQ(dec(value("SELECT a3 FROM t01a09")), "北库");

    auto edit = call("Edit", R"({"ckdm":")" + ckdm + R"(","a3":"南库"})");
    EXPECT_EQ(edit.I("ReturnCode"), 0);
    EXPECT_FALSE(edit.has("ckdm"));
    EXPECT_EQ(callText("Delete", "{"), "");
    for (const char* action : {"GetSingle", "CheckBH"}) EXPECT_EQ(callText(action, "{}"), "") << action;
}

// Stock openings, purchase heads and loss documents name the warehouse by
// ckdm, sales heads by ckkhdm, transfers by inckkhdm and outckdm.
TEST_F(WarehousesTest, DeleteIsRefusedWhileAnyDocumentNamesTheWarehouse) {
    for (const auto& r : std::vector<Reference>{{"t01a20", "ckdm"},
                                                {"t02a01", "ckdm"},
                                                {"t03a12", "ckdm"},
                                                {"t03a01", "ckkhdm"},
                                                {"t03a10", "inckkhdm"},
                                                {"t03a10", "outckdm"}}) {
        ASSERT_TRUE(exec("CREATE TABLE IF NOT EXISTS " + r.table +
                         " (id INTEGER PRIMARY KEY, ckdm TEXT, ckkhdm TEXT, inckkhdm TEXT, outckdm TEXT)"));
        expectDeleteRefusedWhileNamed("t01a09", "ckdm", add("1", "北库"), r);
    }
}

// The data class's JudgeUserInfo, which no page action calls: sales heads
// (ckkhdm) and transfers (outckdm, inckkhdm) count; other documents do not.
TEST_F(WarehousesTest, SalesAndTransferCheckLooksAtThreeColumns) {
    auto& db = *ORVO_BaseDB;
    const std::string ckdm = add("1", "北库");
    EXPECT_TRUE(ckxx::NotOnSalesOrTransfers(db, ckdm));
    struct Naming {
        std::string table, column;
        bool counts;
    };
    for (const Naming& n : std::vector<Naming>{{"t03a01", "ckkhdm", true},
                                               {"t03a10", "outckdm", true},
                                               {"t03a10", "inckkhdm", true},
                                               {"t02a01", "ckdm", false}}) {
        SCOPED_TRACE(n.table + "." + n.column);
        ASSERT_TRUE(insert(n.table, {{"djbh", "D-1"}, {n.column, ckdm}}));
        EXPECT_EQ(ckxx::NotOnSalesOrTransfers(db, ckdm), !n.counts);
        EXPECT_TRUE(ckxx::NotOnSalesOrTransfers(db, ckdm + "' OR '1'='1"));
        ASSERT_TRUE(exec("DELETE FROM " + n.table + " WHERE djbh = 'D-1'"));
    }
    EXPECT_TRUE(ckxx::NotOnSalesOrTransfers(db, ckdm));
}

}  // namespace
