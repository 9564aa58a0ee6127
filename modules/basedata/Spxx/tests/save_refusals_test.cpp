// Saves every base-data package refuses, storing nothing: a request that is
// valid JSON but no object (null, an array, a text, a number, a Yes/No
// value) gets the package's bad-input reply, the reply of a request that
// does not parse at all; a save made while no master key is loaded fails,
// instead of storing its protected columns as empty texts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "common/encoder.h"
#include "testkit/module_fixture.h"

using namespace orvo;

namespace {

struct BaseDataModule {
    const char* name;
    const char* package;
    const char* model;
    const char* table;
    const char* code;  // the key a save answers and an edit names
    const char* add;   // a request Add takes, naming the row 甲
};

constexpr char kFlatAdd[] = R"({"a2":"1","a3":"甲"})";
const BaseDataModule kModules[] = {
    {"Products", "Plug_Spxx", "TSpxx", "t01a03", "spdm", kFlatAdd},
    {"Customers", "Plug_Khxx", "Tkhxx", "t01a02", "khdm", R"({"parent":"0","bh":"001","level":0,"a3":"甲"})"},
    {"Suppliers", "Plug_Gysxx", "Tgysxx", "t01a01", "gysdm", kFlatAdd},
    {"Warehouses", "Plug_Ckxx", "TCkxx", "t01a09", "ckdm", kFlatAdd},
    {"InvoicingUnits", "Plug_Kpdwxx", "Tkpdwxx", "t01a07", "kpdwdm", kFlatAdd},
    {"Employees", "Plug_Zyxx", "Tzyxx", "t01a06", "zydm", kFlatAdd},
};

void PrintTo(const BaseDataModule& m, std::ostream* os) { *os << m.model; }

class SaveRefusalTest : public testkit::ModuleTest, public ::testing::WithParamInterface<BaseDataModule> {
protected:
    SaveRefusalTest() : ModuleTest(GetParam().model, {GetParam().package}) {}
};

TEST_P(SaveRefusalTest, IsBadInputAndStoresNothing) {
    const auto rows = count(GetParam().table);
    const auto sortRows = count("t01a22");
    for (const char* action : {"Add", "Edit"}) {
        const std::string badInput = callText(action, "{not json");
        const auto parsed = Json::parse(badInput);
        ASSERT_TRUE(parsed) << action << ": " << badInput;
        EXPECT_NE(parsed->I("ReturnCode"), 0) << action << ": " << badInput;
        for (const char* request : {"null", "[]", "\"x\"", "12", "true"}) {
            SCOPED_TRACE(std::string(action) + " " + request);
            EXPECT_EQ(callText(action, request), badInput);
            EXPECT_EQ(count(GetParam().table), rows);
            EXPECT_EQ(count("t01a22"), sortRows);
        }
    }
}

TEST_P(SaveRefusalTest, WithoutAMasterKeyASaveFailsAndStoresNothing) {
    const BaseDataModule& m = GetParam();
    const std::string code = addRow(m.add, m.code);
    const std::string stored = value(std::string("SELECT a3 FROM ") + m.table + " WHERE " + m.code + " = ?", {code});
    ASSERT_EQ(dec(stored), "甲");
    const auto rows = count(m.table);
    const std::string key = GetMasterKey();
    SetMasterKey("");
    const auto added = call("Add", std::string(m.add).replace(std::string(m.add).find("甲"), 3, "乙"));
    const auto edited = call("Edit", std::string("{\"") + m.code + "\":\"" + code + "\",\"a3\":\"丙\"}");
    SetMasterKey(key);
    EXPECT_NE(added.I("ReturnCode"), 0) << added.dump();
    EXPECT_NE(edited.I("ReturnCode"), 0) << edited.dump();
    EXPECT_EQ(count(m.table), rows);
    EXPECT_EQ(value(std::string("SELECT a3 FROM ") + m.table + " WHERE " + m.code + " = ?", {code}), stored);
    EXPECT_EQ(count(m.table, "a3 = '' OR a3 IS NULL"), 0);
    // Refused for the missing key, not for anything else.
    int refusals = 0;
    for (const auto& line : book().logLines()) refusals += line.find("没有载入主密钥") != std::string::npos;
    EXPECT_EQ(refusals, 2);
}

INSTANTIATE_TEST_SUITE_P(BaseData, SaveRefusalTest, ::testing::ValuesIn(kModules),
                         [](const ::testing::TestParamInfo<BaseDataModule>& info) { return info.param.name; });

}  // namespace
