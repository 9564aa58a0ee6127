/*
 * Turns the class and action names sent by pages into objects and method calls. A model name is
 * looked up in ClassRegistry, whose entry holds the factory; the action name then selects a table
 * entry that calls a virtual method, so a derived class's override runs. TModuleFacade answers
 * most actions by forwarding to its data-access object, but only those its spec lists.
 * Registration objects enter the names and remove them again when destroyed, so a model can be
 * reached only while its registration lives.
 */
#include "base/module/module.h"

#include <algorithm>
#include <map>

#include "base/module/authority.h"
#include "base/module/orvo_global.h"
#include "base/kit/kit.h"
#include "common/jsonhelper.h"
#include "common/log.h"

namespace orvo {

namespace {

using ActionFn = std::string (*)(TORVO_Module_Custom&, const std::string&);

// The published actions of every module class, by lower-case name.
const std::map<std::string, ActionFn>& publishedActions() {
    // Keys must be lower case because both lookups lower the incoming name first: "GetList"
    // becomes "getlist" and runs m.GetList(p). A key with a capital letter would never be found.
    // The lambdas capture nothing, which is what lets them convert to plain function pointers.
    static const std::map<std::string, ActionFn> table = {
        {"add", [](TORVO_Module_Custom& m, const std::string& p) { return m.Add(p); }},
        {"checkbh", [](TORVO_Module_Custom& m, const std::string& p) { return m.CheckBH(p); }},
        {"delete", [](TORVO_Module_Custom& m, const std::string& p) { return m.Delete(p); }},
        {"edit", [](TORVO_Module_Custom& m, const std::string& p) { return m.Edit(p); }},
        {"getcolmodel", [](TORVO_Module_Custom& m, const std::string&) { return m.GetcolModel(); }},
        {"getcolnames", [](TORVO_Module_Custom& m, const std::string&) { return m.GetcolNames(); }},
        {"getlist", [](TORVO_Module_Custom& m, const std::string& p) { return m.GetList(p); }},
        {"getsingle", [](TORVO_Module_Custom& m, const std::string& p) { return m.GetSingle(p); }},
        {"getcombotreedata", [](TORVO_Module_Custom& m, const std::string& p) { return m.GetComboTreeData(p); }},
        {"getcomboboxdata", [](TORVO_Module_Custom& m, const std::string& p) { return m.GetComboBoxData(p); }},
        {"gettableconfig", [](TORVO_Module_Custom& m, const std::string& p) { return m.GetTableConfig(p); }},
        {"gettreelist", [](TORVO_Module_Custom& m, const std::string& p) { return m.GetTreeList(p); }},
        {"makebh", [](TORVO_Module_Custom& m, const std::string& p) { return m.MakeBH(p); }},
        {"getmainmenu", [](TORVO_Module_Custom& m, const std::string& p) { return m.GetMainMenu(p); }},
        {"getuserinfo", [](TORVO_Module_Custom& m, const std::string& p) { return m.GetUserInfo(p); }},
        {"doothers", [](TORVO_Module_Custom& m, const std::string& p) { return m.DoOthers(p); }},
        {"exportdata", [](TORVO_Module_Custom& m, const std::string& p) { return m.ExportData(p); }},
        {"changestat", [](TORVO_Module_Custom& m, const std::string& p) { return m.ChangeStat(p); }},
        // A class function, not an operation on the object: reachable by
        // name but it does nothing for a page.
        {"initmodule", [](TORVO_Module_Custom&, const std::string&) { return std::string(); }},
    };
    return table;
}

}  // namespace

TORVO_Module_Base::TORVO_Module_Base() {
    if (!USER_PERMISSIONS) USER_PERMISSIONS = std::make_unique<TAuthority>();
}

TORVO_Module_Base::~TORVO_Module_Base() = default;

// A name counts as blank when it has no character above the space, so tabs and control characters
// are blank too. The unsigned char matters: bytes of Chinese text could be negative as plain char
// and would then pass for blanks. A name that is not blank goes on untrimmed.
std::string TORVO_Module_Base::GetTableConfig(const std::string& aModelName) {
    auto name = aModelName;
    auto notBlank = std::find_if(name.begin(), name.end(), [](unsigned char c) { return c > ' '; });
    if (notBlank == name.end()) name = ClassName();
    return FDataCtrl ? FDataCtrl->GetTableConfig(name) : std::string();
}

// TModuleFacade does not override this, so export works for a facade with a data-access object
// even when its spec does not list the action.
std::string TORVO_Module_Custom::ExportData(const std::string& json) {
    return FDataCtrl ? FDataCtrl->ExportData(json) : std::string();
}

std::unique_ptr<TORVO_Module_Custom> TORVO_Module_Custom::CreateInstance(std::string_view name) {
    auto info = ClassRegistry::instance().find(name);
    if (!info) {
        TLog::Error("模块未注册");
        return nullptr;
    }
    // A registered name that cannot make a module ends here instead of returning null. Data-access
    // classes, for example, are registered without a factory.
    if (!info->makeModule || !info->descendsFrom("TORVO_Module_Custom"))
        throw EInvalidCast("Invalid class typecast: " + info->name);
    return info->makeModule();
}

// Reads the same table as CallAction, so the two cannot disagree. Published does not mean served:
// a module may still answer an empty text.
bool TORVO_Module_Custom::IsPublishedAction(std::string_view action) {
    return publishedActions().count(LowerAscii(action)) > 0;
}

std::string TORVO_Module_Custom::CallAction(std::string_view action, const std::string& param) {
    const auto& table = publishedActions();
    auto it = table.find(LowerAscii(action));
    if (it == table.end())
        throw EActionNotFound("Method '" + std::string(action) + "' not published by " + ClassName());
    return it->second(*this, param);
}

// ---- business classes ----

std::unique_ptr<TORVO_Business_Custom> TORVO_Business_Custom::CreateInstance(std::string_view name) {
    auto info = ClassRegistry::instance().find(name);
    if (!info) {
        TLog::Error("模块未注册");
        return nullptr;
    }
    // ModuleClassRegistration fills in only makeModule, so the name of a module class registered
    // that way fails here with the cast error.
    if (!info->makeBusiness || !info->descendsFrom("TORVO_Business_Custom"))
        throw EInvalidCast("Invalid class typecast: " + info->name);
    return info->makeBusiness();
}

std::string TORVO_Business_Custom::CallAction(std::string_view action, const std::string& param) {
    using Fn = std::string (*)(TORVO_Business_Custom&, const std::string&);
    // Narrower than the module table: GetTreeList, GetcolModel and GetcolNames exist on the base
    // class but cannot be called by name here. Keys must be lower case here as well.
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

// Only tests that the text parses. The parsed value is dropped and neither UpdateMaster nor
// UpdateDetal is called, so a class that stores documents has to override this.
std::string TORVO_Business_Custom::SaveDJ(const std::string& json) {
    if (DecodeJsonToObj(json)) return "";
    return Reply(2, msg::kBadInput).dump();
}

// Not pure virtual, so a class without it can still be created; the failure comes at the call and
// names the class.
std::string TORVO_Business_Custom::UpdateMaster(const Json&) {
    throw std::logic_error("abstract call: " + ClassName() + ".UpdateMaster");
}

std::string TORVO_Business_Custom::UpdateDetal(const Json&) {
    throw std::logic_error("abstract call: " + ClassName() + ".UpdateDetal");
}

// ---- facade ----

TModuleFacade::TModuleFacade(const ModuleFacadeSpec& spec) : spec_(&spec) {
    // The spec is kept by pointer and read again by ClassName and GetTableConfig, so it must
    // outlive this object.
    FAuthor = spec.author;
    // With only className "Tkhxx" and a title given, the model name becomes "Tkhxx" and the
    // description repeats the title.
    FModelName = spec.modelName.empty() ? spec.className : spec.modelName;
    FModelVersion = "1.0";
    FTitle = spec.title;
    FDescription = spec.description.empty() ? spec.title : spec.description;
    for (const auto& a : spec.serves) served_.insert(LowerAscii(a));
    if (spec.makeDataAccess) FDataCtrl = spec.makeDataAccess();
    if (FDataCtrl) {
        // Set once makeDataAccess has returned, so these values replace whatever the data-access
        // constructor put there. FOwnerClass decides which grid fields are hidden from the
        // operator.
        FDataCtrl->FOwnerClass = spec.className;
        FDataCtrl->FAuthor = spec.author;
    }
}

// Testing FDataCtrl here is what allows the forwarding methods to dereference it without a check
// of their own.
bool TModuleFacade::serves(std::string_view action) const {
    return FDataCtrl && served_.count(LowerAscii(action)) > 0;
}

// #Action turns the method name into the text that serves looks up, so one macro argument gives
// the override, the rights-to-forward test and the data-access method. An action missing from the
// spec's list answers an empty text even if the data-access class implements it.
#define ORVO_FORWARD(Action)                                        \
    std::string TModuleFacade::Action(const std::string& j) {      \
        return serves(#Action) ? FDataCtrl->Action(j) : std::string(); \
    }
ORVO_FORWARD(Add)
ORVO_FORWARD(CheckBH)
ORVO_FORWARD(Delete)
ORVO_FORWARD(Edit)
ORVO_FORWARD(GetList)
ORVO_FORWARD(GetSingle)
ORVO_FORWARD(GetComboTreeData)
ORVO_FORWARD(GetComboBoxData)
ORVO_FORWARD(GetTreeList)
ORVO_FORWARD(MakeBH)
ORVO_FORWARD(GetMainMenu)
ORVO_FORWARD(GetUserInfo)
ORVO_FORWARD(DoOthers)
ORVO_FORWARD(ChangeStat)
#undef ORVO_FORWARD

std::string TModuleFacade::GetTableConfig(const std::string&) {
    // Does not consult the serves list, so the configuration is available whenever there is a
    // data-access object.
    return TORVO_Module_Base::GetTableConfig(spec_->className);
}

// ---- registration ----

ModuleClassRegistration::ModuleClassRegistration(const ModuleFacadeSpec& spec,
                                                 std::string dataAccessClassName)
    : ModuleClassRegistration(spec, std::move(dataAccessClassName),
                              [&spec] { return std::make_unique<TModuleFacade>(spec); }) {}

// An empty data-access name is derived from the class name: "Tkhxx" gives "Tkhxx_db". The shorter
// constructor passes a factory that refers to the spec and reads it each time a module is made,
// not just now.
ModuleClassRegistration::ModuleClassRegistration(
    const ModuleFacadeSpec& spec, std::string dataAccessClassName,
    std::function<std::unique_ptr<TORVO_Module_Custom>()> make)
    : moduleName_(spec.className),
      dataAccessName_(dataAccessClassName.empty() ? spec.className + "_db" : std::move(dataAccessClassName)) {
    ClassInfo dataAccess;
    dataAccess.name = dataAccessName_;
    dataAccess.ancestors = {"TORVO_DbAccess_Custom", "TORVO_DbAccess"};
    ClassRegistry::instance().registerClass(std::move(dataAccess));

    ClassInfo module;
    module.name = moduleName_;
    // Must include TORVO_Module_Custom, the ancestor CreateInstance asks for before it uses the
    // factory.
    module.ancestors = {"TORVO_Module_Custom", "TORVO_Module_Base"};
    module.makeModule = std::move(make);
    ClassRegistry::instance().registerClass(std::move(module));
}

// Uses the names stored at construction, so the spec is not read here.
ModuleClassRegistration::~ModuleClassRegistration() {
    ClassRegistry::instance().unregisterClass(moduleName_);
    ClassRegistry::instance().unregisterClass(dataAccessName_);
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
// These entries carry no factory. A page sending "TAuthority" to DoOptions is found in the
// registry, fails the makeModule test in CreateInstance and gets "Invalid class typecast:
// TAuthority".
const ClassRegistration kModuleBase(plainClass("TORVO_Module_Base", {}));
const ClassRegistration kModuleCustom(plainClass("TORVO_Module_Custom", {"TORVO_Module_Base"}));
const ClassRegistration kBusinessCustom(plainClass("TORVO_Business_Custom", {"TORVO_Module_Base"}));
const ClassRegistration kAuthority(plainClass("TAuthority", {}));
const ClassRegistration kDbAccess(plainClass("TORVO_DbAccess", {}));
const ClassRegistration kDbAccessCustom(plainClass("TORVO_DbAccess_Custom", {"TORVO_DbAccess"}));
}  // namespace

}  // namespace orvo
