// The flat base-data lists: suppliers (t01a01), products (t01a03),
// employees (t01a06), invoicing units (t01a07) and warehouses (t01a09).
//
// Each is a plain list of rows keyed by a GUID code (gysdm, spdm, ...) with a
// user-visible number a2, a name stored encrypted whose pinyin initials are
// derived on every save that carries it, an enabled flag zt, the creating
// operator and time, a sort index over the name (t01a22) and a change flag
// of the base-data cache. A module states its table as data
// (FlatTableRules); the five run the same actions, composed of the steps
// below. Where a module answers differently it overrides a hook in its own
// data-access class, and it adds the actions only it has (a single row, a
// number check) there too.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "base/book/baseinfo.h"
#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/module/dbaccess.h"
#include "data/datamodule.h"

namespace orvo {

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

    // The list: one statement without parameters over every listed row,
    // decrypted with layout.encrypted.
    std::string listSql;
};

// The data-access class of a flat list. Served as is, or extended by a
// module with its own hooks and the actions only it has.
class FlatBaseData_db : public TORVO_DbAccess_Custom {
public:
    explicit FlatBaseData_db(const FlatTableRules& rules) : rules_(rules) {}

    // New row (AddRow): {0, "添加成功！", "id", <code>}. A value the table
    // does not take, or any failure: {2, "添加失败！"}.
    std::string Add(const std::string& json) override;
    // The page's columns of one row (EditRow): EditedReply. A value the
    // table does not take, or any failure: {1, "修改失败！"}.
    std::string Edit(const std::string& json) override;
    // DeleteRow: {0, "删除成功！"}; {1, "删除失败！"} for a code that names
    // no row or a failure; a request that does not parse: DeleteBadInput.
    std::string Delete(const std::string& json) override;
    // Every row of listSql (ListReply).
    std::string GetList(const std::string& json) override;
    // Sets the enabled flag from "zt" ({0, "修改成功！"}); a code that names
    // no row: ""; a flag that is no Yes/No, or a failure: {1, "修改失败！"}.
    std::string ChangeStat(const std::string& json) override;
    // {0, "", "BH": the next free number (numeric maximum of a2 + 1)}.
    std::string MakeBH(const std::string& json) override;
    // The cache's list: comtype "1", "" or none (a blank request too) the
    // enabled rows, "4" every row, any other "".
    std::string GetComboBoxData(const std::string& json) override;

protected:
    const FlatTableRules& rules() const { return rules_; }

    // ---- steps: each runs inside an action's frame ----
    enum class Save { Add, Edit };

    // True when a row has the code; false for an empty code. Throws when
    // the table cannot be read.
    bool CodeExists(const std::string& code);
    // The page's columns as a new row with a new code, enabled, made by the
    // logged-in operator now; the row's sort index entry is added in the
    // same transaction and the cache told. Answers the new code. Refusal
    // with SortIndexFailed(Save::Add) when the index cannot be updated;
    // throws for anything else that fails (nothing is stored).
    std::string AddRow(const Json& request);
    // The page's columns of the row the request's code names (its code and
    // place stay), with the modifier and time where the table records them;
    // the row's sort index entry follows its name and the cache is told.
    // Refusal with UnknownRow() for a code that names no row, with
    // SortIndexFailed(Save::Edit) when the index cannot be updated; throws
    // for the rest.
    void EditRow(const Json& request);
    // Deletes the row of a code nothing refers to, with its sort index
    // entry, and tells the cache. Refusal {1, "删除失败！"} for a code that
    // names no row, {4, "该记录已经被引用!"} while a reference check hits.
    void DeleteRow(const std::string& code);
    // The reply carrying the row's "id" and its code, as Add answers.
    Json WithRowKey(Json reply, const std::string& code);
    // The list reply over the rows of a statement, decrypted: the envelope
    // of ListEnvelope with "Records", "{}" when there are none; written row
    // by row as the rows are read (QueryGridText), sized once for
    // `expectedRows` when given. Refusal {2, "解密数据失败！"} for rows that
    // cannot be decrypted; throws when the statement fails.
    std::string ListReply(const std::string& sql, const SqlParams& params = {}, std::size_t expectedRows = 0);
    // The rows of the table, as the size a list of all of them expects.
    std::size_t RowCount();
    // The frame of a list: a request that does not parse answers {2,
    // "传入数据格式错误", "Records": "{}"}, a failure {1, "取得失败", ...}.
    static ActionFrame ListFrame();

    // ---- hooks: where a module answers differently ----

    // The sort index could not be updated after a save: {3, "操作失败！"}.
    virtual Json SortIndexFailed(Save save) const;
    // An Edit names a code no row has: {1, "指定的记录不存在！"}.
    virtual Json UnknownRow() const;
    // A successful Edit: {0, "修改成功！"}.
    virtual Json EditedReply(const std::string& code);
    // A Delete whose request does not parse: "" (no reply).
    virtual Json DeleteBadInput() const;
    // "ReturnCode" and "MSG" of a list, with rows or without:
    // {0, "没有信息返回"} either way.
    virtual Json ListEnvelope(bool hasRows) const;

private:
    const FlatTableRules& rules_;

    // Brings the sort index up to date for the saved row inside the save's
    // open transaction, which a failure (a Refusal) rolls back as it
    // unwinds.
    void UpdateSortIndex(Save save, const std::string& code);
};

}  // namespace orvo
