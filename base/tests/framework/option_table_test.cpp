// Option tables of DoOthers-style actions: the option a request names runs,
// answered within the frame, with the option's own failure reply where it
// has one.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/kit/action.h"
#include "base/kit/kit.h"

using namespace orvo;

namespace {

TEST(OptionTableTest, TheNamedOptionAnswersWithinTheFrame) {
    const auto broken = [](const Json&) -> Json { throw std::runtime_error("broken"); };
    const std::vector<ActionOption> options{
        {"1", [](const Json& r) { return Reply(0, "one:" + r.S("x")); }},
        {"2", broken, Reply(2, "备份失败")},
        {"3", broken},
        {"4", [](const Json&) -> Json { throw BadRequest("x"); }, Reply(1, msg::kSaveFailed)},
        {"5", [](const Json&) -> Json { throw Refusal(4, msg::kReferenced); }, Reply(1, msg::kSaveFailed)},
        {"6", [](const Json&) { return NoReply(); }},
        {.name = "7", .failure = Reply(1, msg::kOperationFailed), .textBody = [](const Json& r) { return r.S("x"); }},
        {.name = "8", .failure = Reply(1, msg::kOperationFailed),
         .textBody = [](const Json&) -> std::string { throw std::runtime_error("broken"); }},
    };
    const ActionFrame frame{.required = {"option"}, .failure = Reply(2, msg::kSaveFailed)};
    ActionFrame saves = frame;
    saves.badValueIsFailure = true;
    struct Case {
        std::string request;
        std::string reply;
        std::string saveReply;  // under the frame whose bad values are failures
    };
    for (const auto& c : std::vector<Case>{
             {R"({"option":"1","x":"a"})", ReplyText(0, "one:a"), ReplyText(0, "one:a")},
             // A failing option answers its own failure, or the frame's.
             {R"({"option":"2"})", ReplyText(2, "备份失败"), ReplyText(2, "备份失败")},
             {R"({"option":"3"})", ReplyText(2, msg::kSaveFailed), ReplyText(2, msg::kSaveFailed)},
             // The option's own failure keeps the frame's bad-input rule.
             {R"({"option":"4"})", ReplyText(2, msg::kBadInput), ReplyText(1, msg::kSaveFailed)},
             {R"({"option":"5"})", ReplyText(4, msg::kReferenced), ReplyText(4, msg::kReferenced)},
             {R"({"option":"6"})", "", ""},
             {R"({"option":"7","x":"true"})", "true", "true"},
             {R"({"option":"8"})", ReplyText(1, msg::kOperationFailed), ReplyText(1, msg::kOperationFailed)},
             {R"({"option":"9"})", "", ""},
             {R"({"option":""})", ReplyText(2, msg::kBadInput), ReplyText(2, msg::kBadInput)},
             {"{", ReplyText(2, msg::kBadInput), ReplyText(2, msg::kBadInput)},
         }) {
        EXPECT_EQ(RunOption(c.request, "option", options, frame), c.reply) << c.request;
        EXPECT_EQ(RunOption(c.request, "option", options, saves), c.saveReply) << c.request;
    }
}

}  // namespace
