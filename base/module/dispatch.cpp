/*
 * Carries out a page's call by name: makes the object for the model name, asks whether the
 * operator may run the action, then calls it. Both entry points run their body inside guarded, so
 * an exception leaves as a DispatchError. An unregistered model name gives an empty text and a
 * refused right gives an ordinary JSON reply. The object must be made before the rights are asked,
 * since its base constructor loads USER_PERMISSIONS when nothing has yet.
 */
#include "base/module/dispatch.h"

#include <chrono>

#include "base/module/authority.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "common/json.h"
#include "common/log.h"

namespace orvo {

namespace {

std::string refusedReply() {
    Json reply = Json::object();
    reply["ReturnCode"] = 1;
    reply["MSG"] = "无权限操作";
    return reply.dump();
}

template <class Fn>
std::string guarded(Fn&& fn) {
    try {
        return fn();
    } catch (const DispatchError&) {
        // Rethrown unchanged; the next clause would catch it too, being a std::exception, and wrap
        // it again.
        throw;
    } catch (const std::exception& e) {
        throw DispatchError(e.what());
    } catch (...) {
        throw DispatchError("unknown failure");
    }
}

}  // namespace

std::string DoOptions(const std::string& modelName, const std::string& action, const std::string& param) {
    return guarded([&] {
        const auto start = std::chrono::steady_clock::now();
        auto module = TORVO_Module_Custom::CreateInstance(modelName);
        if (!module) return std::string();
        // Comes before the rights check, so an unpublished name is an error and not a refusal.
        if (!TORVO_Module_Custom::IsPublishedAction(action))
            throw DispatchError("Method '" + action + "' not published by " + module->ClassName());
        // Rights are enforced here, where they are stored, not only by the
        // pages hiding their menus.
        if (USER_PERMISSIONS && !USER_PERMISSIONS->ActionAllowed(module->ClassName(), action))
            return refusedReply();
        auto result = module->CallAction(action, param);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start).count();
        // The time includes making the object and checking rights. Calls that return early or
        // throw are not logged.
        TLog::Info("函数计时：" + modelName + "---" + action + "---耗时：" + std::to_string(ms) + "毫秒");
        return result;
    });
}

std::string DoBusiness(const std::string& modelName, const std::string& action, const std::string& param) {
    return guarded([&] {
        auto business = TORVO_Business_Custom::CreateInstance(modelName);
        if (!business) return std::string();
        if (USER_PERMISSIONS && !USER_PERMISSIONS->ActionAllowed(business->ClassName(), action))
            return refusedReply();
        return business->CallAction(action, param);
    });
}

}  // namespace orvo
