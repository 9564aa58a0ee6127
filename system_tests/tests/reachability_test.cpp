// Every model name and action the pages call, called as a page calls it:
// model, action and parameter text through the dispatch the page bridge
// hands its calls to, on a small book with the administrator logged in.
// Each must reach a registered module and answer in its own form, so a
// missing registration or a renamed action shows at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/module/dispatch.h"
#include "base/module/module.h"
#include "system_tests/tests/page_calls.h"
#include "system_tests/tests/whole_book.h"

using namespace orvo;
using namespace orvo::wholetest;

namespace {

class ReachabilityTest : public WholeBook {};

TEST_F(ReachabilityTest, EveryModelAndActionAnswersInItsForm) {
    for (const Row& row : kRows) {
        const std::string what = std::string(row.model) + "." + row.action + "(" + row.param + ")";
        SCOPED_TRACE(what);
        if (!PackageBuilt(row.package)) {
            ADD_FAILURE() << "package Plug_" << row.package << " is not in the program folder";
            continue;
        }
        ASSERT_NE(TORVO_Module_Custom::CreateInstance(row.model), nullptr) << "no module class registered";
        std::string reply;
        try {
            reply = DoOptions(row.model, row.action, fill(row.param));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the call failed: " << e.what();
            continue;
        }
        if (row.form == T) continue;
        const auto parsed = Json::parse(reply);
        if (!parsed || reply.empty()) {
            ADD_FAILURE() << "no JSON: \"" << reply.substr(0, 200) << "\"";
            continue;
        }
        if (row.form == E) {
            EXPECT_TRUE(parsed->isObject() && parsed->has("ReturnCode")) << "no ReturnCode: " << reply.substr(0, 200);
        }
    }
}

}  // namespace
