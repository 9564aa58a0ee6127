/*
 * Turns an action's request into reply text, with one place that maps exceptions to replies.
 * Actions with a request go through RunTextAction, which parses it and checks the required keys
 * before the body starts; those without one enter Run directly. Bodies that return Json are
 * converted by Answer, so both kinds share the same handlers.
 */
#include "base/kit/action.h"

#include <optional>

#include "base/kit/basedata.h"
#include "common/jsonhelper.h"
#include "common/log.h"
#include "data/datamodule.h"

namespace orvo {

// The base class is initialised first, so MSG is read before the reply is moved into reply_.
Refusal::Refusal(Json reply) : std::runtime_error(reply.S("MSG")), reply_(std::move(reply)) {}

Refusal::Refusal(int code, std::string_view message) : Refusal(Reply(code, message)) {}

Json NoReply() { return Json(); }

namespace {

std::string Answer(const Json& reply) { return reply.isNull() ? std::string() : reply.dump(); }

std::string BadInput(const ActionFrame& frame) {
    if (frame.logBadInput) TLog::Error(msg::kBadInput);
    return Answer(frame.badInput);
}

// The parsed request object; nothing when the text is no JSON object. The
// request may carry a password: only its size is logged.
std::optional<Json> ParseRequest(const std::string& param) {
    auto parsed = DecodeJsonToObj(param);
    if (!parsed || !parsed->isObject()) {
        TLog::Error("Json数据解析失败：(" + std::to_string(param.size()) + "字节)");
        return std::nullopt;
    }
    return parsed;
}

// The body within the frame's answers to what it throws.
std::string Run(const ActionFrame& frame, const std::function<std::string()>& body) {
    // Handlers are tried in order: the specific types must precede std::exception, which would
    // otherwise catch a Refusal too and log it as a failure.
    try {
        return body();
    } catch (const Refusal& refusal) {
        return Answer(refusal.reply());
    } catch (const MalformedRequest& e) {
        TLog::Error(e.what());
        return BadInput(frame);
    } catch (const BadRequest& e) {
        TLog::Error(e.what());
        return frame.badValueIsFailure ? Answer(frame.failure) : BadInput(frame);
    } catch (const BookBusyError& e) {
        // The failure reply, and why: the user may simply try again.
        TLog::Error(e.what());
        // Without an object there is no MSG to extend, so the reply goes out unchanged.
        if (!frame.failure.isObject()) return Answer(frame.failure);
        Json busy = frame.failure;
        const std::string said = busy.S("MSG");
        const bool ended = said.ends_with("！") || said.ends_with("。") || said.ends_with("!");
        // The reason follows directly after closing punctuation or an empty message; otherwise "："
        // joins them, so "添加失败" becomes "添加失败：" plus kBookBusy, while "添加失败！" gets no colon.
        busy["MSG"] = said + (said.empty() || ended ? "" : "：") + kBookBusy;
        return Answer(busy);
    } catch (const std::exception& e) {
        TLog::Error(e.what());
        return Answer(frame.failure);
    }
}

}  // namespace

std::string RunTextAction(const std::string& param, const ActionFrame& frame,
                          const std::function<std::string(const Json& request)>& body) {
    // A blank text accepted as an empty object still faces the required-key check below.
    const auto request =
        frame.blankIsEmpty && TrimText(param).empty() ? std::optional<Json>(Json::object()) : ParseRequest(param);
    if (!request) return BadInput(frame);
    for (const auto& key : frame.required)
        if (request->S(key).empty()) return BadInput(frame);
    return Run(frame, [&] { return body(*request); });
}

std::string RunAction(const std::string& param, const ActionFrame& frame,
                      const std::function<Json(const Json& request)>& body) {
    return RunTextAction(param, frame, [&](const Json& request) { return Answer(body(request)); });
}

std::string RunAction(const ActionFrame& frame, const std::function<Json()>& body) {
    return Run(frame, [&] { return Answer(body()); });
}

std::string RunOption(const std::string& param, std::string_view optionKey, const std::vector<ActionOption>& options,
                      const ActionFrame& frame) {
    return RunTextAction(param, frame, [&](const Json& request) {
        const std::string chosen = request.S(optionKey);
        for (const auto& option : options) {
            // The first entry with the chosen name wins; later duplicates are not reached.
            if (option.name != chosen) continue;
            const auto run = [&] { return option.textBody ? option.textBody(request) : Answer(option.body(request)); };
            if (!option.failure) return run();
            ActionFrame own = frame;
            own.failure = *option.failure;
            // This inner Run answers the option's exceptions with its own failure reply before the
            // outer Run sees them; the copied frame keeps the other settings.
            return Run(own, run);
        }
        return std::string();
    });
}

}  // namespace orvo
