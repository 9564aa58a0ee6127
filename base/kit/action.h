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
#include <optional>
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
    // Whether a body's BadRequest answers the failure reply (logged) rather
    // than the bad-input reply: a save whose request parsed but carries a
    // value its table does not take has failed, as such modules answer it.
    bool badValueIsFailure = false;
    // Whether a blank request text reads as an empty object, for actions
    // whose request is optional (a selection list asked with "").
    bool blankIsEmpty = false;
};

// Runs one action over the request text and answers the reply text.
std::string RunAction(const std::string& param, const ActionFrame& frame,
                      const std::function<Json(const Json& request)>& body);

// Runs an action that reads nothing of its request (a next number, a fixed
// account's balance): the body's failures are answered as above.
std::string RunAction(const ActionFrame& frame, const std::function<Json()>& body);

// The same frame for a body that holds its reply as text already (a list
// the base-data cache keeps): the text is answered as it is.
std::string RunTextAction(const std::string& param, const ActionFrame& frame,
                          const std::function<std::string(const Json& request)>& body);

// The options of a DoOthers-style action: the request names one by a key
// ("fb", "option"), each option runs its own body; an option that no entry
// names answers the empty text.
struct ActionOption {
    std::string name;
    std::function<Json(const Json& request)> body{};
    // The reply to a failure of this option's body, where it differs from
    // the frame's (each maintenance task of a settings page answers its own).
    std::optional<Json> failure{};
    // A body that holds its reply as text already (a grid configuration);
    // it runs instead of `body` when set.
    std::function<std::string(const Json& request)> textBody{};
};
std::string RunOption(const std::string& param, std::string_view optionKey, const std::vector<ActionOption>& options,
                      const ActionFrame& frame = {});

}  // namespace orvo
