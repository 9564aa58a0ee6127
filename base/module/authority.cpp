/*
 * Loads the operator's stored rights into two maps, a right value per module and the field or
 * action rights per module, and answers questions from them. Both maps are keyed by the
 * lower-cased module name, so every write and lookup has to lower-case first. Field rights are
 * reached through Entry, which answers nothing until a load has set loaded_; the module values are
 * read without that check. ActionAllowed combines the two.
 */
#include "base/module/authority.h"

#include "base/module/classregistry.h"
#include "base/module/dbaccess.h"
#include "base/module/orvo_const.h"
#include "base/module/orvo_global.h"
#include "common/dataset.h"
#include "common/json.h"
#include "common/log.h"
#include "data/datamodule.h"

namespace orvo {

TAuthority::TAuthority() : FDBC(std::make_unique<TORVO_DbAccess>()) { InitPermissionsJson(); }

TAuthority::~TAuthority() = default;

// A text that is no JSON object gives nothing, while "{}" gives an empty list; {"a":0,"b":1} gives
// the pairs (a,0) and (b,1).
std::optional<TAuthority::FieldRights> TAuthority::ParsJson(std::string_view text) {
    auto parsed = Json::parse(text);
    if (!parsed || !parsed->isObject()) return std::nullopt;
    FieldRights out;
    for (const auto& [name, value] : parsed->members()) out.emplace_back(name, static_cast<int>(value.asInt()));
    return out;
}

bool TAuthority::InitPermissionsJson() {
    DataSet rows;
    auto& db = *ORVO_BaseDB;
    // Without a positive row count this returns before the clears below, so rights loaded earlier
    // stay in force.
    if (db.ExeSQL(rows, "select * from t01a13 where czydm=?", {USERINFO.Code}) <= 0) return false;

    FModuleAuthority.clear();
    FPermissions.clear();
    for (rows.first(); !rows.eof(); rows.next()) {
        const auto moduleName = rows.field("a4").asString();
        const auto key = LowerAscii(moduleName);
        // Names that differ only in letter case share a key: the first row read wins in both maps,
        // and later ones are logged and skipped.
        if (FPermissions.count(key)) {
            TLog::Error("创建模块权限失败，模块名称可能有重复");
            continue;
        }
        FModuleAuthority[key] = static_cast<int>(rows.field("a2").asInteger());
        FPermissions[key] = ParsJson(rows.field("a3").asString());
    }
    loaded_ = true;
    return true;
}

bool TAuthority::ParsFieldPermissions(std::string_view text) {
    const auto parsed = Json::parse(text);
    if (!parsed || !parsed->isObject()) {
        TLog::Error("权限信息获取失败");
        return false;
    }
    // Built apart and moved in whole at the end. Unlike in InitPermissionsJson, a later name with
    // the same lower-cased key replaces the earlier one.
    std::map<std::string, std::optional<FieldRights>> permissions;
    for (const auto& [moduleName, rights] : parsed->members()) {
        std::optional<FieldRights> fields;
        if (rights.isObject()) {
            fields.emplace();
            for (const auto& [name, value] : rights.members()) fields->emplace_back(name, static_cast<int>(value.asInt()));
        }
        permissions[LowerAscii(moduleName)] = std::move(fields);
    }
    FPermissions = std::move(permissions);
    loaded_ = true;
    return true;
}

bool TAuthority::ParsModulePermissions(std::string_view text) {
    const auto parsed = Json::parse(text);
    if (!parsed || !parsed->isObject()) return false;
    std::map<std::string, int> modules;
    for (const auto& [moduleName, value] : parsed->members())
        modules[LowerAscii(moduleName)] = static_cast<int>(value.asInt());
    // loaded_ stays as it is, since module values alone give Entry nothing to answer from.
    FModuleAuthority = std::move(modules);
    return true;
}

// The pointer leads into FPermissions, so it must not be kept across a reload.
const std::optional<TAuthority::FieldRights>* TAuthority::Entry(std::string_view moduleName) const {
    if (!loaded_) return nullptr;
    auto it = FPermissions.find(LowerAscii(moduleName));
    return it == FPermissions.end() ? nullptr : &it->second;
}

int TAuthority::GetFieldListByAuthority(std::string_view moduleName, int authorityValue,
                                        std::vector<std::string>& fieldList) const {
    fieldList.clear();
    const auto* entry = Entry(moduleName);
    // Only a missing entry is logged; an entry holding nothing also answers 0, but quietly.
    if (!entry) {
        TLog::Error("获取模块字段权限失败!");
        return 0;
    }
    if (*entry) {
        for (const auto& [name, value] : **entry)
            if (value == authorityValue) fieldList.push_back(name);
    }
    return static_cast<int>(fieldList.size());
}

// The -1 keeps an unknown module apart from a stored 0, the one value on which ActionAllowed
// closes a listed module.
int TAuthority::GetAModuleAuthority(std::string_view moduleName) const {
    auto it = FModuleAuthority.find(LowerAscii(moduleName));
    return it == FModuleAuthority.end() ? -1 : it->second;
}

int TAuthority::GetModulesByAuthority(std::vector<std::string>& modules, int authorityValue) const {
    modules.clear();
    for (const auto& [name, value] : FModuleAuthority)
        if (value == authorityValue) modules.push_back(name);
    return static_cast<int>(modules.size());
}

bool TAuthority::ActionAllowed(std::string_view moduleName, std::string_view action) const {
    const auto* entry = Entry(moduleName);
    if (!entry) return true;  // the stored rights say nothing
    // Modules a new operator may not use are closed by a right value of 0.
    auto lowered = LowerAscii(moduleName);
    // The list may spell a module with or without its leading t: Tp051401 is compared as p051401
    // and as tp051401.
    if (lowered.size() > 1 && lowered[0] == 't') {
        const auto code = lowered.substr(1);
        for (const auto& closed : aNewUserNonAccessModule)
            if (SameText(closed, code) || SameText(closed, lowered)) {
                if (GetAModuleAuthority(moduleName) == 0) return false;
            }
    }
    // Only an explicit 0 refuses; an action the entry does not list passes.
    if (*entry)
        for (const auto& [name, value] : **entry)
            if (SameText(name, action) && value == 0) return false;
    return true;
}

}  // namespace orvo
