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
    // The delivered grids: the customer column of the one, the drug column of
    // the other.
    for (const char* model : {"Tp0211", "Tp021101"}) {
        SCOPED_TRACE(model);
        const std::string own = callText(model, "GetTableConfig", model);
        EXPECT_NE(own.find(std::string(model) == "Tp0211" ? "khmc" : "spmc"), std::string::npos) << own;
        for (const char* asked : {"", "Tp0211", "Tp021101", "Tkhxx"})
            EXPECT_EQ(callText(model, "GetTableConfig", asked), own) << asked;
    }
}

}  // namespace
