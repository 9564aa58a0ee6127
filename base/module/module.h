// Module classes and document-business classes: the page-callable objects
// found by model name.
//
// A page call names a class and one of its published actions. Module
// classes are reached by DoOptions, document-business classes by
// DoBusiness; both kinds derive from TORVO_Module_Base, which carries the
// descriptive fields, the data-access object, the actions both publish and
// the operations of IBasicInfo.
// Every module class publishes the same action names (the shared ones plus
// those of TORVO_Module_Custom); a module serves a selection of them by
// forwarding to its data-access object, the others answer "".
// A module class is declared as data (ModuleFacadeSpec) so that packages
// do not repeat the forwarding code.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/module/classregistry.h"
#include "base/module/dbaccess.h"

namespace orvo {

// Raised when a page names an action the module class does not publish.
class EActionNotFound : public std::runtime_error {
public:
    explicit EActionNotFound(const std::string& what) : std::runtime_error(what) {}
};

// The operations every module object answers, each with a JSON text as its
// reply: GetcolModel and GetcolNames take nothing, GetTableConfig a model
// name, the others a JSON request. Module objects implement it with their
// own virtual actions, so a call through the interface and a page's call of
// the same action by name (CallAction, DoOptions) run the same code. Pages
// reach actions by name only; the interface is for code that holds a module
// object. The object's owner frees it, never through the interface.
class IBasicInfo {
public:
    virtual std::string Add(const std::string& json) = 0;
    virtual std::string Delete(const std::string& json) = 0;
    virtual std::string Edit(const std::string& json) = 0;
    virtual std::string GetcolModel() = 0;
    virtual std::string GetcolNames() = 0;
    virtual std::string GetList(const std::string& json) = 0;
    virtual std::string GetSingle(const std::string& json) = 0;
    virtual std::string GetTableConfig(const std::string& aModelName) = 0;
    virtual std::string GetTreeList(const std::string& json) = 0;

protected:
    ~IBasicInfo() = default;
};

// What every page-callable object carries, whether a module class or a
// document-business class: its descriptive fields, its data-access object,
// the actions both kinds publish and the operations of IBasicInfo (a
// business class publishes only some of them, see its CallAction).
class TORVO_Module_Base : public IBasicInfo {
public:
    // Loads the operator's rights when no object has loaded them yet.
    TORVO_Module_Base();
    virtual ~TORVO_Module_Base();

    std::string FAuthor;
    std::string FDescription;
    std::string FModelName;
    std::string FModelVersion;
    std::string FTitle;

    // The registered class name of this object (the model name pages send).
    virtual std::string ClassName() const = 0;

    TORVO_DbAccess_Custom* DataCtrl() const { return FDataCtrl.get(); }

    virtual std::string Add(const std::string&) { return {}; }
    virtual std::string Delete(const std::string&) { return {}; }
    virtual std::string Edit(const std::string&) { return {}; }
    virtual std::string GetList(const std::string&) { return {}; }
    virtual std::string GetSingle(const std::string&) { return {}; }
    virtual std::string GetcolModel() { return {}; }
    virtual std::string GetcolNames() { return {}; }
    virtual std::string GetTreeList(const std::string&) { return {}; }
    virtual std::string MakeBH(const std::string&) { return {}; }
    // The data-access object's table configuration of the named model; of
    // this class when the name is blank.
    virtual std::string GetTableConfig(const std::string& aModelName);

protected:
    std::unique_ptr<TORVO_DbAccess_Custom> FDataCtrl;
};

// A module class: reached by DoOptions.
class TORVO_Module_Custom : public TORVO_Module_Base {
public:
    virtual std::string CheckBH(const std::string&) { return {}; }
    virtual std::string GetComboTreeData(const std::string&) { return {}; }
    virtual std::string GetComboBoxData(const std::string&) { return {}; }
    virtual std::string GetMainMenu(const std::string&) { return {}; }
    virtual std::string GetUserInfo(const std::string&) { return {}; }
    virtual std::string DoOthers(const std::string&) { return {}; }
    // Forwarded to the data-access object.
    virtual std::string ExportData(const std::string& json);
    virtual std::string ChangeStat(const std::string&) { return {}; }

    // The module object for a model name; nothing (and the log line
    // "模块未注册") when no class has that name; EInvalidCast when the
    // registered class is not a module class.
    static std::unique_ptr<TORVO_Module_Custom> CreateInstance(std::string_view name);

    // Runs a published action by name (ASCII case-insensitive); throws
    // EActionNotFound for a name the class does not publish.
    std::string CallAction(std::string_view action, const std::string& param);
    static bool IsPublishedAction(std::string_view action);
};

// A document-business class: reached by DoBusiness. It publishes the shared
// actions (and InitModule, which does nothing for a page) and is registered
// as a kind of its own: a module class is no business class and the other
// way round.
class TORVO_Business_Custom : public TORVO_Module_Base {
public:
    // The business object for a model name; nothing (and the log line
    // "模块未注册") when no class has that name; EInvalidCast when the
    // registered class is not a business class.
    static std::unique_ptr<TORVO_Business_Custom> CreateInstance(std::string_view name);

    // Runs a published action by name (ASCII case-insensitive); throws
    // EActionNotFound for a name the class does not publish.
    std::string CallAction(std::string_view action, const std::string& param);

    // A document's save: an empty text once the request reads as JSON, the
    // bad-input reply when it does not. A concrete class saves its head and
    // lines through UpdateMaster and UpdateDetal.
    virtual std::string SaveDJ(const std::string& json);
    // Saving a document's head and its lines; a class that does not
    // implement them fails when they are called.
    virtual std::string UpdateMaster(const Json& request);
    virtual std::string UpdateDetal(const Json& request);
};

// What distinguishes one module class from another.
struct ModuleFacadeSpec {
    std::string className;    // e.g. "Tkhxx": the model name
    std::string title;        // Chinese title
    std::string description{};  // defaults to the title when not given
    std::string modelName{};    // metadata; defaults to the class name
    std::string author = "ORVO";
    // Actions forwarded to the data-access object (e.g. {"Add","GetList"}).
    std::vector<std::string> serves{};
    std::function<std::unique_ptr<TORVO_DbAccess_Custom>()> makeDataAccess{};
};

// The thin module class every package repeats, driven by its spec.
class TModuleFacade : public TORVO_Module_Custom {
public:
    explicit TModuleFacade(const ModuleFacadeSpec& spec);

    std::string ClassName() const override { return spec_->className; }

    std::string Add(const std::string& j) override;
    std::string CheckBH(const std::string& j) override;
    std::string Delete(const std::string& j) override;
    std::string Edit(const std::string& j) override;
    std::string GetList(const std::string& j) override;
    std::string GetSingle(const std::string& j) override;
    std::string GetComboTreeData(const std::string& j) override;
    std::string GetComboBoxData(const std::string& j) override;
    std::string GetTreeList(const std::string& j) override;
    std::string MakeBH(const std::string& j) override;
    std::string GetMainMenu(const std::string& j) override;
    std::string GetUserInfo(const std::string& j) override;
    std::string DoOthers(const std::string& j) override;
    std::string ChangeStat(const std::string& j) override;
    // Always the module's own class name, whatever the page sends.
    std::string GetTableConfig(const std::string& aModelName) override;

protected:
    bool serves(std::string_view action) const;

private:
    const ModuleFacadeSpec* spec_;
    std::set<std::string> served_;  // lower-case action names
};

// Registers a module class and its data-access class by name for as long
// as the object lives; a package holds one as a static object.
class ModuleClassRegistration {
public:
    // The description must outlive the registration (packages keep it static).
    explicit ModuleClassRegistration(const ModuleFacadeSpec& spec,
                                     std::string dataAccessClassName = {});
    // For a module class with its own behaviour beyond the facade.
    ModuleClassRegistration(const ModuleFacadeSpec& spec, std::string dataAccessClassName,
                            std::function<std::unique_ptr<TORVO_Module_Custom>()> make);
    ~ModuleClassRegistration();

private:
    std::string moduleName_;
    std::string dataAccessName_;
};

}  // namespace orvo
