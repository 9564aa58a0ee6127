// The salary table (type 1101): for one salary month, what every active
// employee earns under each salary item. The head lies in t05a24, one line
// per employee and item in t05a25 (deductions stored positive).
//
// The page shows a grid of one row per active employee and one column per
// item, named by the item's key, with the payable salary (yfgz) beside
// them. The commission item's column is not typed in: it shows the
// commission the employee earned in the month according to the commission
// documents and adjustments (view gzgc).
//
// A new table starts from the latest salary month's amounts, or, before any
// table exists, from the month's commissions. A table is entered with Add
// and changed with Edit; an edit also stores amounts for employees and items
// the table had no line for yet.
#include <map>
#include <set>

#include "base/book/rule_engine.h"
#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/kit/document.h"
#include "base/kit/kit.h"
#include "base/kit/names.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "common/ascii_case.h"
#include "common/encoder.h"
#include "common/log.h"
#include "core/package_exports.h"
#include "data/datamodule.h"
#include "modules/payroll/common/payroll.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kType[] = "1101";

const DocumentLayout& Layout() {
    static const DocumentLayout layout{
        .headTable = "t05a24",
        .lineTable = "t05a25",
        .types = {kType},
        .lineColumns = {"zydm", "lmguid", "a1"},
    };
    return layout;
}

std::string Lower(const std::string& text) { return LowerAscii(text); }

// The salary items by their key in lower case, answering the key as stored.
std::map<std::string, std::string> KnownItems(TORVO_BaseDataModule& db) {
    DataSet items;
    if (db.ExeSQL(items, "SELECT lmguid FROM t05a23") < 0) throw std::runtime_error("cannot read the salary items");
    std::map<std::string, std::string> known;
    for (items.first(); !items.eof(); items.next()) {
        const std::string key = items.field("lmguid").asString();
        known.emplace(Lower(key), key);
    }
    return known;
}

// One amount of the grid: employee, item and the amount as typed ("" for 0).
struct Amount {
    std::string zydm;
    std::string lmguid;
    std::string value;
};

// The amounts of the grid rows of a save, in row order: every member of a
// row other than "zydm" and "yfgz" that names a salary item. Members that
// name no item (the display columns a page sends back with its rows) are
// passed over. A later row of the same employee wins.
std::vector<Amount> GridAmounts(TORVO_BaseDataModule& db, const std::vector<Json>& rows) {
    const auto known = KnownItems(db);
    std::vector<Amount> amounts;
    std::map<std::string, std::size_t> at;  // employee|item -> index
    for (const Json& row : rows) {
        if (!row.isObject()) throw MalformedRequest("a grid row that is no object");
        std::string zydm;
        for (const auto& [name, value] : row.members())
            if (SameText(name, "zydm")) zydm = ScalarText(&value, "a grid row's employee is no code");
        if (zydm.empty()) throw MalformedRequest("a grid row without its employee");
        for (const auto& [name, typed] : row.members()) {
            if (SameText(name, "zydm") || SameText(name, "yfgz")) continue;
            const auto item = known.find(Lower(name));
            if (item == known.end()) continue;
            std::string value = typed.asText();
            if (TrimText(value).empty()) value = "0";
            const std::string key = Lower(zydm) + "|" + item->first;
            if (const auto found = at.find(key); found != at.end()) {
                amounts[found->second].value = value;
            } else {
                at.emplace(key, amounts.size());
                amounts.push_back({zydm, item->second, value});
            }
        }
    }
    return amounts;
}

Json LineOf(const Amount& amount, const std::string& mxguid = {}) {
    Json line = Json::object();
    if (!mxguid.empty()) line["mxguid"] = mxguid;
    line["zydm"] = amount.zydm;
    line["lmguid"] = amount.lmguid;
    line["a1"] = amount.value;
    return line;
}

// The rows of a grid request: its non-empty "Records" array.
const std::vector<Json>& GridRows(const Json& request) {
    const auto* rows = LinesOf(request);
    if (!rows || rows->empty()) throw MalformedRequest("a salary table without rows");
    return *rows;
}

payroll::SalaryMonth RequiredMonth(const Json& request) {
    const auto month = payroll::ReadSalaryMonth(request.S("gzmonth"));
    if (!month) throw MalformedRequest("a salary month that is no month: " + request.S("gzmonth"));
    return *month;
}

// Every amount the pivot of GetList reads: per employee and item the amount
// entered (wfhje) and its share of the payable salary (gzje), with the
// month of the table's date.
struct PivotEmployee {
    std::map<std::string, double> amounts;  // lower-case item key -> amount
    bool hasPayable = false;
    double payable = 0;
    std::string dateMonth;  // yyyyMM of the latest table date
};
using Pivot = std::map<std::string, PivotEmployee>;  // lower-case employee

Pivot ReadPivot(TORVO_BaseDataModule& db, const std::string& where, const SqlParams& params) {
    DataSet found;
    if (db.ExeSQL(found,
                  "SELECT zydm, lmguid, total(wfhje) AS je, total(gzje) AS gz, "
                  "strftime('%Y%m', max(djdate)) AS djrq FROM gzgc WHERE " +
                      where + " GROUP BY zydm, lmguid",
                  params) < 0)
        throw std::runtime_error("cannot read the salary amounts");
    Pivot pivot;
    for (found.first(); !found.eof(); found.next()) {
        PivotEmployee& employee = pivot[Lower(found.field("zydm").asString())];
        employee.amounts[Lower(found.field("lmguid").asString())] = found.field("je").asFloat();
        employee.hasPayable = true;
        employee.payable += found.field("gz").asFloat();
        employee.dateMonth = std::max(employee.dateMonth, found.field("djrq").asString());
    }
    return pivot;
}

// The commission of each employee for a month ('yyyyMM') according to the
// commission documents and adjustments; an employee without any has none.
std::map<std::string, double> Commissions(TORVO_BaseDataModule& db, const std::string& strmonth) {
    DataSet found;
    if (db.ExeSQL(found, "SELECT zydm, total(wfhje) AS je FROM gzgc WHERE lmguid = ? AND strmonth = ? GROUP BY zydm",
                  SqlParams{std::string(payroll::kCommissionItem), strmonth}) < 0)
        throw std::runtime_error("cannot read the commissions");
    std::map<std::string, double> commissions;
    for (found.first(); !found.eof(); found.next())
        commissions[Lower(found.field("zydm").asString())] = found.field("je").asFloat();
    return commissions;
}

struct StoredTable {
    std::string djbh, djdate, gzmonth, djtypebh, czydm, bz;
};

std::optional<StoredTable> FindTable(TORVO_BaseDataModule& db, const std::string& djbh) {
    DataSet head;
    const int n = db.ExeSQL(head,
                            "SELECT djbh, djdate, gzmonth, djtypebh, czydm, a1 FROM t05a24 "
                            "WHERE djbh = ? AND djtypebh = ? LIMIT 1",
                            SqlParams{djbh, std::string(kType)});
    if (n < 0) throw std::runtime_error("cannot read the salary table");
    if (n == 0) return std::nullopt;
    head.first();
    return StoredTable{head.field("djbh").asString(),    head.field("djdate").asString(),
                       head.field("gzmonth").asString(), head.field("djtypebh").asString(),
                       head.field("czydm").asString(),   head.field("a1").asString()};
}

// The item keys of the grid in column order.
std::vector<std::string> PivotItems(TORVO_BaseDataModule& db, const std::string& djbh) {
    DataSet items;
    const int n = djbh.empty() ? db.ExeSQL(items, "SELECT lmguid FROM t05a23 ORDER BY showindex, id")
                               : db.ExeSQL(items,
                                           "SELECT a.lmguid FROM t05a23 a WHERE EXISTS "
                                           "(SELECT 1 FROM t05a25 b WHERE b.lmguid = a.lmguid AND b.djbh = ?) "
                                           "ORDER BY a.showindex, a.id",
                                           SqlParams{djbh});
    if (n < 0) throw std::runtime_error("cannot read the salary items");
    std::vector<std::string> keys;
    for (items.first(); !items.eof(); items.next()) keys.push_back(items.field("lmguid").asString());
    return keys;
}

Json Column(const std::string& name, bool editable, const char* align, bool hidden, const char* dif) {
    Json column = Json::object();
    column["name"] = name;
    column["index"] = name;
    column["width"] = 100;
    column["edittype"] = "text";
    column["editable"] = editable;
    column["align"] = align;
    column["sortable"] = false;
    column["sorttype"] = "text";
    column["hidden"] = hidden;
    column["dif"] = dif;
    column["Formatter"] = Json::object();
    return column;
}

Json PageField(const char* caption, const char* name, bool editable, bool hidden) {
    Json field = Json::object();
    field["xsmc"] = caption;
    field["name"] = name;
    field["index"] = name;
    field["width"] = 100;
    field["edittype"] = "text";
    field["editable"] = editable;
    field["align"] = "left";
    field["hidden"] = hidden;
    field["dif"] = "0";
    return field;
}

class Tp050801_db : public TORVO_DbAccess_Custom {
public:
    std::string Add(const std::string& json) override {
        const ActionFrame frame{.required = {"djdate"}, .logBadInput = false, .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string date = RequiredDate(request, "djdate");
            const payroll::SalaryMonth month = RequiredMonth(request);
            const auto amounts = GridAmounts(db(), GridRows(request));

            DocumentSave save(db(), Layout());
            const std::string number = save.NewNumber(kType, date);
            for (const Amount& amount : amounts) save.InsertLine(number, LineOf(amount));
            RowValues head;
            head.set("djtypebh", std::string(kType))
                .set("djdate", date)
                .set("gzmonth", month.dashed)
                .set("czydm", USERINFO.Code)
                .set("a1", EncryptColumn(request.S("bz")));
            const std::int64_t id = save.InsertHead(number, Json::object(), head);
            save.Commit();
            return payroll::SavedReply(id, number);
        });
    }

    // Stores the grid of a saved table: an amount whose employee and item
    // have a line changes it, any other becomes a new line.
    std::string Edit(const std::string& json) override {
        const ActionFrame frame{.required = {"djbh"}, .badValueIsFailure = true};
        return RunAction(json, frame, [&](const Json& request) {
            const std::string number = request.S("djbh");
            const auto amounts = GridAmounts(db(), GridRows(request));
            std::optional<std::string> date;
            if (!request.S("djdate").empty()) date = RequiredDate(request, "djdate");
            std::optional<payroll::SalaryMonth> month;
            if (!request.S("gzmonth").empty()) month = RequiredMonth(request);
            const auto stored = FindDocument(db(), Layout(), number);
            if (!stored) throw Refusal(1, msg::kNotFound);

            DataSet lines;
            if (db().ExeSQL(lines, "SELECT mxguid, zydm, lmguid FROM t05a25 WHERE djbh = ?", SqlParams{number}) < 0)
                throw std::runtime_error("cannot read the salary table lines");
            std::map<std::string, std::string> keyOf;  // employee|item -> mxguid
            for (lines.first(); !lines.eof(); lines.next())
                keyOf.emplace(Lower(lines.field("zydm").asString()) + "|" + Lower(lines.field("lmguid").asString()),
                              lines.field("mxguid").asString());

            DocumentSave save(db(), Layout());
            for (const Amount& amount : amounts) {
                const auto line = keyOf.find(Lower(amount.zydm) + "|" + Lower(amount.lmguid));
                if (line != keyOf.end()) {
                    save.UpdateLine(number, LineOf(amount, line->second));
                } else {
                    save.InsertLine(number, LineOf(amount));
                }
            }
            RowValues head;
            if (date) head.set("djdate", *date);
            if (month) head.set("gzmonth", month->dashed);
            head.set("czydm", USERINFO.Code).set("a1", EncryptColumn(request.S("bz")));
            save.UpdateHead(number, Json::object(), head);
            save.Commit();
            return payroll::SavedReply(stored->id, number);
        });
    }

    std::string GetList(const std::string& json) override {
        return RunAction(json, {.failure = Reply(2, msg::kNoInfo)}, [&](const Json& request) {
            ExeAllYTGZ("2");
            const std::string number = request.S("djbh");
            if (!number.empty()) return SavedTable(number);
            return NewTable(request);
        });
    }

    // The commission of every employee for a month.
    std::string DoOthers(const std::string& json) override {
        return RunAction(json, {.failure = Reply(2, msg::kNoInfo)}, [&](const Json& request) {
            const auto month = payroll::ReadSalaryMonth(request.S("gzmonth"));
            if (!month) return EmptyListReply();
            DataSet found;
            if (db().ExeSQL(found,
                            "SELECT zydm, total(wfhje) AS je, gzmonth FROM gzgc WHERE lmguid = ? AND strmonth = ? "
                            "GROUP BY zydm, gzmonth ORDER BY zydm",
                            SqlParams{std::string(payroll::kCommissionItem), month->compact}) < 0)
                throw std::runtime_error("cannot read the commissions");
            if (found.isEmpty()) return EmptyListReply();
            Json reply = Reply(0, " ");
            reply["Records"] = DataSetToJsonForGrid(found);
            return reply;
        });
    }

    // The grid's columns: the enabled items, and for a saved table also every
    // item that holds an amount in it, in column order.
    std::string GetTableConfig(const std::string& json) override {
        const auto request = EncodeJson(json);
        if (!request || !request->isObject()) return {};
        Json colModel = Json::array();
        try {
            const std::string number = request->S("djbh");
            DataSet items;
            const int n =
                number.empty()
                    ? db().ExeSQL(items, "SELECT lmguid, lm, lb FROM t05a23 WHERE zt = 1 ORDER BY showindex, id")
                    : db().ExeSQL(items,
                                  "SELECT a.lmguid, a.lm, a.lb FROM t05a23 a WHERE a.zt = 1 OR EXISTS "
                                  "(SELECT 1 FROM t05a25 b WHERE b.lmguid = a.lmguid AND b.djbh = ? AND b.a1 > 0) "
                                  "ORDER BY a.showindex, a.id",
                                  SqlParams{number});
            if (n < 0) throw std::runtime_error("cannot read the salary items");
            if (items.isEmpty()) return {};

            Json colNames = Json::array();
            const auto fixed = [&](const char* caption, const char* name, bool hidden) {
                colNames.push_back(caption);
                colModel.push_back(Column(name, false, "left", hidden, "0"));
            };
            fixed("部门", "bmmc", false);
            fixed("部门", "bmdm", true);
            fixed("姓名", "zymc", false);
            fixed("姓名", "zydm", true);
            for (items.first(); !items.eof(); items.next()) {
                const std::string key = items.field("lmguid").asString();
                const bool addition = items.field("lb").asString() == "0";
                colNames.push_back(items.field("lm").asString());
                colModel.push_back(
                    Column(key, !SameText(key, payroll::kCommissionItem), "right", false, addition ? "1" : "2"));
            }
            colNames.push_back("应发工资");
            colModel.push_back(Column("yfgz", false, "right", false, "0"));

            Json header = Json::array();
            header.push_back(PageField("日期", "djrq", true, false));
            header.push_back(PageField("工资月份", "gzmonth", true, false));
            Json footer = Json::array();
            footer.push_back(PageField("制单人", "czymc", false, false));
            footer.push_back(PageField("制单人", "czydm", true, true));
            footer.push_back(PageField("备注", "bz", true, false));

            Json config = Json::object();
            config["colNames"] = colNames;
            config["colModel"] = colModel;
            config["pageHeader"] = header;
            config["pageFooter"] = footer;
            return config.dump();
        } catch (const std::exception& e) {
            TLog::Error(e.what());
            Json reply = Reply(1, "无权限操作");
            reply["colModel"] = colModel;
            return reply.dump();
        }
    }

private:
    // The active employees with their departments.
    DataSet ActiveEmployees() {
        DataSet staff;
        if (db().ExeSQL(staff, "SELECT zydm, bmdm FROM t01a06 WHERE zt = 1") < 0)
            throw std::runtime_error("cannot read the staff");
        return staff;
    }

    // The grid rows of every active employee: the fields given, then one
    // amount field per item.
    static DataSet GridFrame(const std::vector<std::string>& fields, const std::vector<std::string>& items,
                             bool payable) {
        DataSet grid;
        for (const auto& field : fields) grid.addField(field, FieldType::String);
        if (payable) grid.addField("yfgz", FieldType::Float);
        for (const auto& item : items) grid.addField(item, FieldType::Float);
        return grid;
    }

    Json Answered(DataSet& grid, NameFiller names = NameFiller()) {
        if (grid.isEmpty()) return EmptyListReply();
        names.fill(grid);
        grid.sortBy("bmmc;zymc");
        Json reply = Reply(0, " ");
        reply["Records"] = DataSetToJsonForGrid(grid);
        return reply;
    }

    // Every item's amount of the employee's lines, 0 where none.
    static void SetAmounts(DataSet& grid, const std::vector<std::string>& items, const PivotEmployee* lines) {
        for (const auto& item : items) {
            double amount = 0;
            if (lines)
                if (const auto a = lines->amounts.find(Lower(item)); a != lines->amounts.end()) amount = a->second;
            grid.field(item).setFloat(amount);
        }
    }

    static void SetCommission(DataSet& grid, const std::map<std::string, double>& commissions,
                              const std::string& zydm) {
        if (!grid.hasField(payroll::kCommissionItem)) return;
        const auto found = commissions.find(Lower(zydm));
        if (found == commissions.end()) {
            grid.field(payroll::kCommissionItem).clear();
        } else {
            grid.field(payroll::kCommissionItem).setFloat(found->second);
        }
    }

    Json SavedTable(const std::string& number) {
        const auto table = FindTable(db(), number);
        if (!table) return EmptyListReply();
        const auto items = PivotItems(db(), number);
        if (items.empty()) return EmptyListReply();
        const Pivot pivot = ReadPivot(db(), "djbh = ?", SqlParams{number});
        const auto month = payroll::ReadSalaryMonth(table->gzmonth);
        const auto commissions = Commissions(db(), month ? month->compact : std::string());

        DataSet grid = GridFrame(
            {"bmdm", "bmmc", "zydm", "zymc", "djrq", "gzmonth", "djtypebh", "czydm", "czymc", "bz"}, items, true);
        DataSet staff = ActiveEmployees();
        for (staff.first(); !staff.eof(); staff.next()) {
            const std::string zydm = staff.field("zydm").asString();
            const auto lines = pivot.find(Lower(zydm));
            grid.append();
            grid.field("bmdm").setString(staff.field("bmdm").asString());
            grid.field("zydm").setString(zydm);
            if (lines != pivot.end()) {
                grid.field("djrq").setString(table->djdate);
                grid.field("gzmonth").setString(table->gzmonth);
                grid.field("djtypebh").setString(table->djtypebh);
                grid.field("czydm").setString(table->czydm);
                grid.field("bz").setString(table->bz);
                grid.field("yfgz").setFloat(lines->second.payable);
            }
            SetAmounts(grid, items, lines == pivot.end() ? nullptr : &lines->second);
            // An employee the table has no lines for shows 0 in every item,
            // the commission included.
            if (lines != pivot.end()) SetCommission(grid, commissions, zydm);
            grid.post();
        }
        if (grid.isEmpty()) return EmptyListReply();
        Json reply = Answered(grid, NameFiller().decrypted("bz"));
        // The head keys come from the stored head, whichever row is last.
        reply["djrq"] = table->djdate;
        reply["gzmonth"] = table->gzmonth;
        reply["czydm"] = table->czydm;
        reply["czymc"] = NameOf(*NameDictionary(NameSource::Operators), table->czydm);
        reply["bz"] = TORVO_Encoder::AesDecrypt(table->bz);
        return reply;
    }

    Json NewTable(const Json& request) {
        const auto asked = payroll::ReadSalaryMonth(request.S("gzmonth"));
        const std::string strmonth = asked ? asked->compact : std::string();
        const auto items = PivotItems(db(), "");
        if (items.empty()) return EmptyListReply();

        DataSet latest;
        if (db().ExeSQL(latest, "SELECT max(gzmonth) AS gzmonth, count(*) AS n FROM t05a24 WHERE djtypebh = ?",
                        SqlParams{std::string(kType)}) < 0)
            throw std::runtime_error("cannot read the salary tables");
        latest.first();
        const bool anyTable = latest.field("n").asInteger() > 0;

        DataSet staff = ActiveEmployees();
        if (anyTable) {
            // Copied from the latest salary month, the commission column
            // recomputed for the month asked.
            const Pivot pivot = ReadPivot(db(), "gzmonth = ?", SqlParams{latest.field("gzmonth").asString()});
            const auto commissions = Commissions(db(), strmonth);
            DataSet grid = GridFrame({"bmdm", "bmmc", "zydm", "zymc", "djrq"}, items, true);
            for (staff.first(); !staff.eof(); staff.next()) {
                const std::string zydm = staff.field("zydm").asString();
                const auto lines = pivot.find(Lower(zydm));
                grid.append();
                grid.field("bmdm").setString(staff.field("bmdm").asString());
                grid.field("zydm").setString(zydm);
                if (lines != pivot.end()) {
                    grid.field("djrq").setString(lines->second.dateMonth);
                    grid.field("yfgz").setFloat(lines->second.payable);
                }
                SetAmounts(grid, items, lines == pivot.end() ? nullptr : &lines->second);
                SetCommission(grid, commissions, zydm);
                grid.post();
            }
            return Answered(grid);
        }

        // Before the first table: the month's commissions alone.
        const auto commissions = Commissions(db(), strmonth);
        DataSet grid = GridFrame({"bmdm", "bmmc", "zydm", "zymc", "dm"}, items, false);
        for (staff.first(); !staff.eof(); staff.next()) {
            const std::string zydm = staff.field("zydm").asString();
            grid.append();
            grid.field("bmdm").setString(staff.field("bmdm").asString());
            grid.field("zydm").setString(zydm);
            if (commissions.count(Lower(zydm))) {
                grid.field("dm").setString(zydm);
                for (const auto& item : items) grid.field(item).setFloat(0);
                SetCommission(grid, commissions, zydm);
            }
            grid.post();
        }
        return Answered(grid);
    }
};

// The salary table's own grid configuration is built from the request a
// page passes (a saved table's number), so the module hands the argument
// through instead of its class name.
class Tp050801 : public TModuleFacade {
public:
    using TModuleFacade::TModuleFacade;
    std::string GetTableConfig(const std::string& param) override {
        return DataCtrl() ? DataCtrl()->GetTableConfig(param) : std::string();
    }
};

const ModuleFacadeSpec kSpec{
    .className = "Tp050801",
    .title = "工资管理",
    .description = "工资表维护",
    .serves = {"Add", "Edit", "GetList", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<Tp050801_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec, "Tp050801_db", [] { return std::make_unique<Tp050801>(kSpec); });

}  // namespace
