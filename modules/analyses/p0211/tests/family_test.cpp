// The analysis module family: every package answers the actions without
// work with the empty text whatever it is sent, and its grid configuration
// whatever model name the page asks for.
#include <gtest/gtest.h>

#include <string>

#include "modules/analyses/analyses_testing/analyses_book.h"

using namespace orvo;
using namespace orvo::analysestest;

namespace {

class FamilyTest : public testkit::ModuleTest {
protected:
    FamilyTest() : ModuleTest("Tp0211", kPackages) {}
};

const char* const kModels[] = {"Tp0211",   "Tp021101", "Tp021102", "Tp021103", "Tp021202",
                               "Tp021303", "Tp0214",   "Tp021401", "Tp021402", "Tp021403"};

TEST_F(FamilyTest, ActionsWithoutWorkAnswerTheEmptyText) {
    for (const char* model : kModels)
        for (const char* action : {"Add", "Delete", "Edit", "GetSingle", "GetTreeList", "MakeBH", "CheckBH"})
            for (const char* param : {"", "{not json", R"({"djbh":"X"})"}) {
                SCOPED_TRACE(std::string(model) + "." + action + "(" + param + ")");
                EXPECT_EQ(callText(model, action, param), "");
            }
}

TEST_F(FamilyTest, GetTableConfigAnswersTheModulesOwnConfiguration) {
    // A grid column for two of the modules, each its own.
    ASSERT_TRUE(exec("INSERT INTO t01a16 (a1) VALUES ('客户名称'), ('药品名称')"));
    ASSERT_TRUE(insert("t01a15", {{"modulename", "Tp0211"}, {"zdmc", "khmc"},
                                  {"xsmcid", value("SELECT id FROM t01a16 WHERE a1 = '客户名称'")}, {"showindex", 1}}));
    ASSERT_TRUE(insert("t01a15", {{"modulename", "Tp021101"}, {"zdmc", "spmc"},
                                  {"xsmcid", value("SELECT id FROM t01a16 WHERE a1 = '药品名称'")}, {"showindex", 1}}));
    ASSERT_TRUE(insert("t01a13", {{"czydm", testkit::kAdminCode}, {"a4", "Tp0211"}, {"a2", 1}, {"a3", R"({"khmc":1})"}}));
    ASSERT_TRUE(insert("t01a13", {{"czydm", testkit::kAdminCode}, {"a4", "Tp021101"}, {"a2", 1}, {"a3", R"({"spmc":1})"}}));
    ASSERT_TRUE(logIn(testkit::kAdminLogin, testkit::kAdminPassword));
    for (const char* model : {"Tp0211", "Tp021101"}) {
        SCOPED_TRACE(model);
        const std::string own = callText(model, "GetTableConfig", model);
        EXPECT_NE(own.find(std::string(model) == "Tp0211" ? "khmc" : "spmc"), std::string::npos) << own;
        for (const char* asked : {"", "Tp0211", "Tp021101", "Tkhxx"})
            EXPECT_EQ(callText(model, "GetTableConfig", asked), own) << asked;
    }
}

}  // namespace
