// Data-access base classes: every module keeps its SQL and rules in a
// data-access class derived from TORVO_DbAccess_Custom.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/dataset.h"
#include "common/json.h"
#include "common/jsonhelper.h"

namespace orvo {

class TORVO_BaseDataModule;

// Binds to the shared data module of the window thread, creating and
// connecting it when needed.
class TORVO_DbAccess {
public:
    TORVO_DbAccess();
    virtual ~TORVO_DbAccess();
    TORVO_DbAccess(const TORVO_DbAccess&) = delete;
    TORVO_DbAccess& operator=(const TORVO_DbAccess&) = delete;

protected:
    TORVO_BaseDataModule* FDBC = nullptr;  // not owned
};

class TORVO_DbAccess_Custom : public TORVO_DbAccess {
public:
    TORVO_DbAccess_Custom() = default;

    std::string FAuthor;
    std::string FModelVersion = "1.0";
    // Class name of the owning module; selects the operator's field rights.
    std::string FOwnerClass;

    // The operations a module class forwards to; each takes the request
    // text and answers the reply text. The base answers "" except for
    // GetTableConfig and ExportData.
    virtual std::string Add(const std::string& json);
    virtual std::string Delete(const std::string& json);
    virtual std::string Edit(const std::string& json);
    virtual std::string GetList(const std::string& json);
    virtual std::string GetSingle(const std::string& json);
    virtual std::string GetComboTreeData(const std::string& json);
    virtual std::string GetComboBoxData(const std::string& json);
    virtual std::string GetTableConfig(const std::string& aModelName);
    virtual std::string GetTreeList(const std::string& json);
    virtual std::string MakeBH(const std::string& json);
    virtual std::string CheckBH(const std::string& json);
    virtual std::string ChangeStat(const std::string& json);
    virtual std::string GetMainMenu(const std::string& json);
    virtual std::string GetUserInfo(const std::string& json);
    virtual std::string DoOthers(const std::string& json);
    virtual std::string ExportData(const std::string& json);

    // Lenient parse of a request; nothing when it does not parse (logged).
    std::optional<Json> EncodeJson(const std::string& json) const;
    // Grid rows of every row, without the fields the operator may not see.
    Json DataSetToJsonForGrid(DataSet& ds) const;
    // The reply text of `envelope` with those grid rows as "Records", as
    // setting them there and dumping it writes, without a Json value per
    // cell (for long lists).
    std::string GridReplyText(Json envelope, DataSet& ds) const;
    // A writer of that text from rows with these fields given set by set
    // (a query read in sets of rows).
    RowsReplyWriter GridReplyWriter(Json envelope, const std::vector<FieldDef>& fields) const;
    Json DataSetToJsonForTree(DataSet& ds) const;
    static std::string MakeEditType(int type);
    static std::string MakeGuid();

    TORVO_BaseDataModule& db() const { return *FDBC; }
};

}  // namespace orvo
