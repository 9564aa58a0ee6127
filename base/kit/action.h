// One frame for every action of a data-access class.
//
// An action reads its request, refuses bad input with the module's
// bad-input reply, runs its body and turns a failure into the module's
// failure reply and one log line. The body answers its reply; where it
// stops early with a reply of its own (a referenced record, a document that
// is not there) it throws Refusal; a request value the body finds unusable
// throws BadRequest. Anything else it throws is a failure.
//
//   std::string Add(const std::string& json) override {
//       return RunAction(json, {.required = {"djdate"}, .failure = Reply(2, "添加失败！")},
//                        [&](const Json& request) { ...; return Reply(0, msg::kAdded); });
//   }
#pragma once

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/kit/kit.h"
#include "common/json.h"

namespace orvo {

// A reply the body gives instead of going on: the frame answers it as is
// and logs nothing (it is an answer, not a fault).
class Refusal : public std::runtime_error {
public:
    explicit Refusal(Json reply);
    Refusal(int code, std::string_view message);
    const Json& reply() const { return reply_; }

private:
    Json reply_;
};

// The answer of an action that has nothing to say: the empty reply text.
// A body returns it where the module answers "".
Json NoReply();

struct ActionFrame {
    // Keys that must be present with a non-empty text.
    std::vector<std::string> required{};
    // The reply to a request that does not parse, lacks a required key or
    // whose body throws BadRequest. A null Json answers the empty text.
    Json badInput = Reply(2, msg::kBadInput);
    // Whether bad input leaves the log line "传入数据格式错误".
    bool logBadInput = true;
    // The reply to any other failure of the body, which is logged.
    Json failure = Reply(2, msg::kSaveFailed);
};

// Runs one action over the request text and answers the reply text.
std::string RunAction(const std::string& param, const ActionFrame& frame,
                      const std::function<Json(const Json& request)>& body);

// The options of a DoOthers-style action: the request names one by a key
// ("fb", "option"), each option runs its own body; an option that no entry
// names answers the empty text.
struct ActionOption {
    std::string name;
    std::function<Json(const Json& request)> body;
};
std::string RunOption(const std::string& param, std::string_view optionKey, const std::vector<ActionOption>& options,
                      const ActionFrame& frame = {});

}  // namespace orvo
