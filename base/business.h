// Document-business classes, reached by DoBusiness the way module classes
// are reached by DoOptions.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/dbaccess.h"
#include "common/json.h"

namespace orvo {

class TORVO_Business_Base {
public:
    virtual ~TORVO_Business_Base() = default;

    std::string FAuthor;
    std::string FDescription;
    std::string FModelName;
    std::string FModelVersion;
    std::string FTitle;

    virtual std::string Add(const std::string&) { return {}; }
    virtual std::string Delete(const std::string&) { return {}; }
    virtual std::string Edit(const std::string&) { return {}; }
    virtual std::string GetList(const std::string&) { return {}; }
    virtual std::string GetSingle(const std::string&) { return {}; }
    virtual std::string GetTableConfig(const std::string&) { return {}; }
    virtual std::string MakeBH(const std::string&) { return {}; }
};

class TORVO_Business_Custom : public TORVO_Business_Base {
public:
    TORVO_Business_Custom();
    ~TORVO_Business_Custom() override;

    virtual std::string ClassName() const = 0;
    TORVO_DbAccess_Custom* DataCtrl() const { return FDataCtrl.get(); }

    std::string GetTableConfig(const std::string& aModelName) override;
    // Saving a document's head and its lines; a class that does not
    // implement them fails when they are called.
    virtual std::string UpdateDetal(const Json& inJobj);
    virtual std::string UpdateMaster(const Json& inJobj);
    std::string SaveDJ(const std::string& json);

    static std::unique_ptr<TORVO_Business_Custom> CreateInstance(std::string_view name);
    std::string CallAction(std::string_view action, const std::string& param);

protected:
    std::unique_ptr<TORVO_DbAccess_Custom> FDataCtrl;
};

}  // namespace orvo
