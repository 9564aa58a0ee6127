// The logged-in operator's rights: per module a right value and a map of
// field (or action) names to 0 (withheld) or 1 (granted).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvo {

class TORVO_DbAccess;

class TAuthority {
public:
    // Field name -> right, in the order the rights text lists them.
    using FieldRights = std::vector<std::pair<std::string, int>>;

    TAuthority();  // loads the rights of USERINFO.Code
    ~TAuthority();

    bool InitPermissionsJson();
    int GetFieldListByAuthority(std::string_view moduleName, int authorityValue,
                                std::vector<std::string>& fieldList) const;
    int GetAModuleAuthority(std::string_view moduleName) const;
    int GetModulesByAuthority(std::vector<std::string>& modules, int authorityValue) const;
    static std::optional<FieldRights> ParsJson(std::string_view text);
    // Replace the field rights, from {module: {field: right}} (a module
    // whose value is no object gets an entry holding nothing), or the module
    // rights, from {module: right}. False, changing nothing, for a text that
    // is no JSON object; the field rights log "权限信息获取失败" then.
    bool ParsFieldPermissions(std::string_view text);
    bool ParsModulePermissions(std::string_view text);

    bool Loaded() const { return loaded_; }
    // The entry of a module (lower-cased lookup): nothing when there is no
    // entry; an entry holding nothing when its rights text did not parse.
    const std::optional<FieldRights>* Entry(std::string_view moduleName) const;

    // Whether the stored rights let the operator run `action` of the module:
    // false when the module's rights name the action with 0, or when the
    // module is one a new operator may not use and its right value is 0.
    bool ActionAllowed(std::string_view moduleName, std::string_view action) const;

    std::string FieldPermissionsJson;
    std::string ModulePermissionsJson;

private:
    std::unique_ptr<TORVO_DbAccess> FDBC;
    bool loaded_ = false;
    std::map<std::string, int> FModuleAuthority;                       // lower-cased name
    std::map<std::string, std::optional<FieldRights>> FPermissions;    // lower-cased name
};

}  // namespace orvo
