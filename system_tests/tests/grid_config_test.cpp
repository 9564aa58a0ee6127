// The grid configuration the delivered book holds for the pages: every
// module class of the program answers GetTableConfig for the administrator
// with its columns, and where a list answers rows, the configured columns
// are exactly the fields of the reply's rows, so that no column of a page
// stays empty and no field of a reply goes unshown by name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/module/classregistry.h"
#include "system_tests/tests/whole_book.h"

using namespace orvo;
using namespace orvo::wholetest;

namespace {

// Modules that build their grid from the chart of accounts or the salary
// items instead of the stored configuration.
const std::set<std::string> kOwnGrid = {"Tp050801", "Tp051402", "Tp051404", "Tp051406"};

class GridConfigTest : public WholeBook {
protected:
    // The configured column names of a module, in grid order.
    std::vector<std::string> gridColumns(const std::string& model) {
        const std::string reply = callText(model, "GetTableConfig", "");
        const auto parsed = Json::parse(reply);
        std::vector<std::string> names;
        if (!parsed || !parsed->isObject()) {
            ADD_FAILURE() << "no grid configuration: \"" << reply.substr(0, 200) << "\"";
            return names;
        }
        EXPECT_FALSE(parsed->has("ReturnCode")) << reply.substr(0, 200);
        const Json* columns = parsed->find("colModel");
        const Json* captions = parsed->find("colNames");
        if (!columns || !columns->isArray() || !captions || captions->size() != columns->size()) {
            ADD_FAILURE() << "no columns: " << reply.substr(0, 200);
            return names;
        }
        for (const Json& c : columns->items()) names.push_back(c.S("name"));
        for (const Json& caption : captions->items()) EXPECT_FALSE(caption.asText().empty()) << reply.substr(0, 200);
        return names;
    }
};

TEST_F(GridConfigTest, EveryModuleClassHasItsGrid) {
    std::vector<std::string> models;
    for (const auto& name : ClassRegistry::instance().names()) {
        const auto info = ClassRegistry::instance().find(name);
        if (info && info->makeModule && !kOwnGrid.count(name)) models.push_back(name);
    }
    ASSERT_GT(models.size(), 90u) << "the program's packages are not loaded";
    for (const auto& model : models) {
        SCOPED_TRACE(model);
        EXPECT_FALSE(gridColumns(model).empty());
    }
}

// A June 2024 with a terminal sale and a sales return of KH-A (SP-1, ZY-1),
// a tax payment of KP-1 out of the cash account and an accrual rule, and
// lists over it: each answers rows whose fields are the grid's columns.
TEST_F(GridConfigTest, ListRowsCarryExactlyTheConfiguredColumns) {
    ASSERT_TRUE(insert("t03a01", {{"djbh", "XS-1"}, {"djtypebh", "201"}, {"djdate", "2024-06-01"}, {"khdm", "KH-A"},
                                  {"ckkhdm", "CK-1"}, {"czydm", testkit::kAdminCode}}));
    ASSERT_TRUE(insert("t03a02", {{"djbh", "XS-1"}, {"mxguid", "XSM-1"}, {"spdm", "SP-1"}, {"a1", 2.0}, {"a2", 10.0},
                                  {"zydm", "ZY-1"}}));
    ASSERT_TRUE(insert("t03a01", {{"djbh", "XT-1"}, {"djtypebh", "203"}, {"djdate", "2024-06-03"}, {"khdm", "KH-A"},
                                  {"ckkhdm", "CK-1"}, {"czydm", testkit::kAdminCode}}));
    ASSERT_TRUE(insert("t03a02", {{"djbh", "XT-1"}, {"mxguid", "XTM-1"}, {"spdm", "SP-1"}, {"a1", 1.0}, {"a2", 10.0},
                                  {"zydm", "ZY-1"}}));
    ASSERT_TRUE(insert("t04a15", {{"djbh", "SJ-1"}, {"djtypebh", "803"}, {"djdate", "2024-06-02"}, {"kpdwdm", "KP-1"},
                                  {"a1", 5.0}, {"kmdm", keys["cash"]}, {"czydm", testkit::kAdminCode}}));
    ASSERT_TRUE(insert("t05a10", {{"gzguid", "GZ-1"}, {"gzname", "返利预提"}, {"kmdm", keys["cash"]}, {"jsrdm", "ZY-1"},
                                  {"ytdx", "KH-A"}, {"zt", 1}}));
    const std::string june = R"("sdate":"2024-06-01","edate":"2024-06-30")";
    const std::string paged = june + R"(,"page":"1","Rows":"20")";
    const struct {
        const char* model;
        std::string request;
    } lists[] = {
        {"Tp0211", june},
        {"Tp021101", june},
        {"Tp021102", june},
        {"Tp021103", paged},
        {"Tp0214", june},
        {"Tp021401", june},
        {"Tp021402", june},
        {"Tp021403", june + R"(,"page":1,"Rows":20,"sortfield":"djdate","orderby":"asc")"},
        {"Tp0215", june},
        {"Tp021503", paged},
        {"Tp021202", paged},
        {"Tp0403", paged + R"(,"sortfield":"djdate","orderby":"asc")"},
        {"Tp041401", paged + R"(,"kpdwdm":"KP-1")"},
        {"Tp050604", ""},
        {"Tp0516", R"("sdate":"0","edate":"0")"},
        {"Tp051601", R"("sdate":"0","edate":"0")"},
        {"Tp0517", paged + R"(,"kmdm":"<cash>")"},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.model);
        const Json reply = call(list.model, "GetList", "{" + list.request + "}");
        const auto rows = records(reply);
        ASSERT_FALSE(rows.empty()) << reply.dump().substr(0, 300);
        std::set<std::string> fields;
        for (const auto& member : rows.front().members()) fields.insert(member.first);
        const auto columns = gridColumns(list.model);
        EXPECT_EQ(std::set<std::string>(columns.begin(), columns.end()), fields);
        EXPECT_EQ(columns.size(), fields.size()) << "a column configured twice";
    }
}

}  // namespace
