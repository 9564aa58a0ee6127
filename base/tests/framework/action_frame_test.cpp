// The frame's options for saves whose bad values are failures, optional
// requests, actions that read no request and replies held as text.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/kit/action.h"
#include "base/kit/kit.h"

using namespace orvo;

namespace {

// Each request goes through the same body twice, under two frames that differ only in
// badValueIsFailure. Only a BadRequest thrown by the body changes its answer with the option. Text
// that doesn't parse stays bad input under both frames, a Refusal keeps its own code and message,
// and other exceptions answer the frame's failure.
TEST(ActionFrameTest, BadValuesAnswerTheFailureWhereTheFrameSaysSo) {
    const auto body = [](const Json& request) -> Json {
        if (request.S("v") == "bad") throw BadRequest("v");
        if (request.S("v") == "refused") throw Refusal(4, msg::kReferenced);
        if (request.S("v") == "broken") throw std::runtime_error("broken");
        return Reply(0, msg::kAdded);
    };
    // The failure shares code 2 with the bad input reply, so only the message tells them apart;
    // hence whole reply texts are compared.
    const ActionFrame plain{.failure = Reply(2, msg::kAddFailed)};
    ActionFrame saves = plain;
    saves.badValueIsFailure = true;
    struct Case {
        std::string request;
        std::string plainReply, saveReply;
    };
    for (const auto& c : std::vector<Case>{
             {R"({"v":"bad"})", ReplyText(2, msg::kBadInput), ReplyText(2, msg::kAddFailed)},
             {"{", ReplyText(2, msg::kBadInput), ReplyText(2, msg::kBadInput)},
             {R"({"v":"refused"})", ReplyText(4, msg::kReferenced), ReplyText(4, msg::kReferenced)},
             {R"({"v":"broken"})", ReplyText(2, msg::kAddFailed), ReplyText(2, msg::kAddFailed)},
             {R"({"v":"ok"})", ReplyText(0, msg::kAdded), ReplyText(0, msg::kAdded)},
         }) {
        EXPECT_EQ(RunAction(c.request, plain, body), c.plainReply) << c.request;
        EXPECT_EQ(RunAction(c.request, saves, body), c.saveReply) << c.request;
    }
}

TEST(ActionFrameTest, OptionalRequestsAndActionsWithoutOne) {
    // The body returns text, not Json. A blank request reaches it as one without comtype, so S
    // gives "" and the reply is "list:"; the number 4 is read as "4".
    const auto echo = [](const Json& request) { return "list:" + request.S("comtype"); };
    const ActionFrame optional{.blankIsEmpty = true};
    for (const auto& [request, reply] : std::vector<std::pair<std::string, std::string>>{
             {"", "list:"}, {" \n", "list:"}, {R"({"comtype":4})", "list:4"}, {"{", ReplyText(2, msg::kBadInput)}})
        EXPECT_EQ(RunTextAction(request, optional, echo), reply) << request;
    // Without the option a blank request is bad input.
    EXPECT_EQ(RunTextAction("", {}, echo), ReplyText(2, msg::kBadInput));

    EXPECT_EQ(RunAction({}, [] { return Reply(0, msg::kGot); }), ReplyText(0, msg::kGot));
    // A body that has nothing to answer returns NoReply(), which becomes empty text, not a reply
    // with a code.
    EXPECT_EQ(RunAction({}, [] { return NoReply(); }), "");
    EXPECT_EQ(RunAction({.failure = Reply(1, msg::kOperationFailed)}, []() -> Json { throw std::runtime_error("x"); }),
              ReplyText(1, msg::kOperationFailed));
}

}  // namespace
