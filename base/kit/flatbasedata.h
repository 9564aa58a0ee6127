// The flat base-data lists: suppliers (t01a01), products (t01a03),
// employees (t01a06), invoicing units (t01a07) and warehouses (t01a09).
//
// Each is a plain list of rows keyed by a GUID code (gysdm, spdm, ...) with a
// user-visible number a2, a name stored encrypted whose pinyin initials are
// derived on every save that carries it, an enabled flag zt, the creating
// operator and time, a sort index over the name (t01a22) and a change flag
// of the base-data cache. The five modules run the same steps; where one
// answers or records differently from another, its FlatTableRules say so,
// and a module adds the actions only it has (a single row, a number check)
// in its own data-access class.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/book/baseinfo.h"
#include "base/kit/basedata.h"
#include "base/module/dbaccess.h"
#include "data/datamodule.h"

namespace orvo {

// A reply of a fixed code and message.
struct FixedReply {
    int code = 0;
    std::string message;
    std::string text() const;
};

// A delete is refused while any of these tables holds the code in the column.
struct ReferenceCheck {
    std::string column;
    std::vector<std::string> tables;
};

struct FlatTableRules {
    // Table, the columns a page may write, the encrypted columns (with the
    // aliases the list reads: lbmc, bmmc), the name and its initials.
    RecordLayout layout;
    std::string codeColumn;      // the GUID key, never changed after Add
    std::string createdColumn;   // creation time, set by Add
    std::string clearedOnAdd;    // a Yes/No column Add sets to False
    // The time column of the last Edit, recorded together with the
    // logged-in operator in xgrdm; empty when an Edit records neither.
    std::string editedColumn{};
    const std::vector<std::string>* sortColumns = nullptr;  // the sort index's column list
    std::atomic<bool> TBaseInfoGet::*changeFlag = nullptr;

    // The cache's selection lists: comtype "1" (or none) and "4".
    std::string (TBaseInfoGet::*activeList)(TORVO_BaseDataModule*) = nullptr;
    std::string (TBaseInfoGet::*allList)(TORVO_BaseDataModule*) = nullptr;

    // Checked in order before a delete; the first hit refuses it (4).
    std::vector<ReferenceCheck> references{};

    // ---- where the modules answer differently ----
    FixedReply addIndexFailed;               // the sort index could not be rebuilt
    FixedReply editIndexFailed;
    std::optional<FixedReply> editNoSuchRow;  // nothing: an empty reply
    bool editRepliesKey = false;             // Edit answers "id" and the code too
    std::optional<FixedReply> deleteBadInput;  // nothing: an empty reply

    // The list: one statement without parameters over every listed row,
    // decrypted with layout.encrypted.
    std::string listSql;
    int listEmptyCode = 0;     // the code of a list that selected nothing
    std::string listMessage;   // "MSG" of a list with rows
};

// The data-access class of a flat list. Served as is, or extended by a
// module with the actions only it has.
class FlatBaseData_db : public TORVO_DbAccess_Custom {
public:
    explicit FlatBaseData_db(const FlatTableRules& rules) : rules_(rules) {}

    // New row: the page's columns, a new code, enabled, made by the
    // logged-in operator now; the sort index is rebuilt in the same
    // transaction. {0, "添加成功！", "id", <code>}.
    std::string Add(const std::string& json) override;
    // The page's columns of one row (its code and place stay), with the
    // modifier and time where the table records them.
    std::string Edit(const std::string& json) override;
    // Deletes a row nothing refers to (4 "该记录已经被引用!" otherwise).
    std::string Delete(const std::string& json) override;
    std::string GetList(const std::string& json) override;
    // Sets the enabled flag from "zt"; a code that names no row: "".
    std::string ChangeStat(const std::string& json) override;
    // {0, "", "BH": the next free number (numeric maximum of a2 + 1)}.
    std::string MakeBH(const std::string& json) override;
    std::string GetComboBoxData(const std::string& json) override;

protected:
    const FlatTableRules& rules() const { return rules_; }
    // True when a row has the code; false for an empty code. Throws when
    // the table cannot be read.
    bool CodeExists(const std::string& code);
    // The list reply over the rows of a statement: the rows decrypted, or
    // "Records" "{}" with the code of an empty list (listEmptyCode), of a
    // failed decryption (2) or of a failed statement (1).
    std::string ListReply(const std::string& sql, const SqlParams& params = {});

private:
    const FlatTableRules& rules_;
};

}  // namespace orvo
