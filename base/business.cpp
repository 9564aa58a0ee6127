/*
 * Turns a class name and an action name, both given as text, into a call on a document class.
 * CreateInstance looks the class up in the registry and makes the object; CallAction then maps the
 * action to one of its methods, with a string in and a string out. The registrations at the end
 * give the framework's own classes a name there but no way to be made.
 */
#include "base/business.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "base/authority.h"
#include "base/classregistry.h"
#include "base/module.h"
#include "base/orvo_global.h"
#include "common/log.h"

namespace orvo {

TORVO_Business_Custom::TORVO_Business_Custom() {
    // Made only when none is set, so an existing permissions object is kept.
    if (!USER_PERMISSIONS) USER_PERMISSIONS = std::make_unique<TAuthority>();
}

TORVO_Business_Custom::~TORVO_Business_Custom() = default;

std::string TORVO_Business_Custom::GetTableConfig(const std::string& aModelName) {
    auto name = aModelName;
    // all_of is true for an empty name too, so empty and blank names both fall back to the class's
    // own. The unsigned char keeps UTF-8 bytes from comparing as negative and passing for blanks.
    if (std::all_of(name.begin(), name.end(), [](unsigned char c) { return c <= ' '; })) name = ClassName();
    return FDataCtrl ? FDataCtrl->GetTableConfig(name) : std::string();
}

std::string TORVO_Business_Custom::UpdateDetal(const Json&) {
    throw std::logic_error("Abstract error: UpdateDetal is not implemented by " + ClassName());
}

std::string TORVO_Business_Custom::UpdateMaster(const Json&) {
    throw std::logic_error("Abstract error: UpdateMaster is not implemented by " + ClassName());
}

std::string TORVO_Business_Custom::SaveDJ(const std::string& json) {
    // The parsed value is only tested, not kept: text that parses gives an empty string.
    if (Json::parse(json)) return {};
    return R"({"MSG":"\u4f20\u5165\u6570\u636e\u683c\u5f0f\u9519\u8bef","ReturnCode":2})";
}

std::unique_ptr<TORVO_Business_Custom> TORVO_Business_Custom::CreateInstance(std::string_view name) {
    auto info = ClassRegistry::instance().find(name);
    if (!info) {
        TLog::Error("模块未注册");
        return nullptr;
    }
    // An unknown name gives null and a log entry, while a known one of the wrong kind throws, so
    // callers need to handle both.
    if (!info->makeBusiness || !info->descendsFrom("TORVO_Business_Custom"))
        throw EInvalidCast("Invalid class typecast: " + info->name);
    return info->makeBusiness();
}

std::string TORVO_Business_Custom::CallAction(std::string_view action, const std::string& param) {
    using Fn = std::string (*)(TORVO_Business_Custom&, const std::string&);
    // The keys are lower case because the action is lowered before the lookup, so GetList finds
    // getlist. The calls on b are virtual where the method is, so a derived class's override runs.
    static const std::map<std::string, Fn> table = {
        {"add", [](TORVO_Business_Custom& b, const std::string& p) { return b.Add(p); }},
        {"delete", [](TORVO_Business_Custom& b, const std::string& p) { return b.Delete(p); }},
        {"edit", [](TORVO_Business_Custom& b, const std::string& p) { return b.Edit(p); }},
        {"getlist", [](TORVO_Business_Custom& b, const std::string& p) { return b.GetList(p); }},
        {"getsingle", [](TORVO_Business_Custom& b, const std::string& p) { return b.GetSingle(p); }},
        {"gettableconfig", [](TORVO_Business_Custom& b, const std::string& p) { return b.GetTableConfig(p); }},
        {"makebh", [](TORVO_Business_Custom& b, const std::string& p) { return b.MakeBH(p); }},
        {"savedj", [](TORVO_Business_Custom& b, const std::string& p) { return b.SaveDJ(p); }},
        {"initmodule", [](TORVO_Business_Custom&, const std::string&) { return std::string(); }},
    };
    auto it = table.find(LowerAscii(action));
    if (it == table.end())
        throw EActionNotFound("Method '" + std::string(action) + "' not published by " + ClassName());
    return it->second(*this, param);
}

namespace {
// The framework's own classes are known by name too, so that a page naming
// one of them gets an invalid cast rather than "not registered".
ClassInfo plainClass(std::string name, std::vector<std::string> ancestors) {
    ClassInfo info;
    info.name = std::move(name);
    info.ancestors = std::move(ancestors);
    return info;
}
const ClassRegistration kModuleBase(plainClass("TORVO_Module_Base", {}));
const ClassRegistration kModuleCustom(plainClass("TORVO_Module_Custom", {"TORVO_Module_Base"}));
const ClassRegistration kAuthority(plainClass("TAuthority", {}));
const ClassRegistration kDbAccess(plainClass("TORVO_DbAccess", {}));
const ClassRegistration kDbAccessCustom(plainClass("TORVO_DbAccess_Custom", {"TORVO_DbAccess"}));
const ClassRegistration kBusinessBase(plainClass("TORVO_Business_Base", {}));
const ClassRegistration kBusinessCustom(plainClass("TORVO_Business_Custom", {"TORVO_Business_Base"}));
}  // namespace

}  // namespace orvo
