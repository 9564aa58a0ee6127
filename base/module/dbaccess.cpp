#include "base/module/dbaccess.h"

#include <pthread.h>
#include <sys/random.h>
#include <uuid/uuid.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "base/module/authority.h"
#include "base/module/classregistry.h"
#include "base/module/orvo_global.h"
#include "common/excel_export.h"
#include "common/jsonhelper.h"
#include "common/log.h"
#include "data/datamodule.h"

namespace orvo {

TORVO_DbAccess::TORVO_DbAccess() {
    if (!ORVO_BaseDB) ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>();
    if (!ORVO_BaseDB->Connected()) ORVO_BaseDB->Open();
    FDBC = ORVO_BaseDB.get();
}

TORVO_DbAccess::~TORVO_DbAccess() {
    // An operation that left its transaction open must not leave half its
    // work pending for the next one.
    if (FDBC && FDBC->InTransaction()) {
        FDBC->Close();
        TLog::Error("-------------事务未关闭------------");
    }
}

std::string TORVO_DbAccess_Custom::Add(const std::string&) { return {}; }
std::string TORVO_DbAccess_Custom::Delete(const std::string&) { return {}; }
std::string TORVO_DbAccess_Custom::Edit(const std::string&) { return {}; }
std::string TORVO_DbAccess_Custom::GetList(const std::string&) { return {}; }
std::string TORVO_DbAccess_Custom::GetSingle(const std::string&) { return {}; }
std::string TORVO_DbAccess_Custom::GetComboTreeData(const std::string&) { return {}; }
std::string TORVO_DbAccess_Custom::GetComboBoxData(const std::string&) { return {}; }
std::string TORVO_DbAccess_Custom::GetTreeList(const std::string&) { return {}; }
std::string TORVO_DbAccess_Custom::MakeBH(const std::string&) { return {}; }
std::string TORVO_DbAccess_Custom::CheckBH(const std::string&) { return {}; }
std::string TORVO_DbAccess_Custom::ChangeStat(const std::string&) { return {}; }
std::string TORVO_DbAccess_Custom::GetMainMenu(const std::string&) { return {}; }
std::string TORVO_DbAccess_Custom::GetUserInfo(const std::string&) { return {}; }
std::string TORVO_DbAccess_Custom::DoOthers(const std::string&) { return {}; }

std::optional<Json> TORVO_DbAccess_Custom::EncodeJson(const std::string& json) const {
    auto parsed = DecodeJsonToObj(json);
    if (!parsed) {
        // The request may carry a password: log only its size.
        TLog::Error("Json数据解析失败：(" + std::to_string(json.size()) + "字节)");
    }
    return parsed;
}

namespace {

// The fields the operator may not see in the grids of a module class.
std::vector<std::string> HiddenGridFields(const std::string& ownerClass) {
    std::vector<std::string> hidden;
    if (USER_PERMISSIONS) USER_PERMISSIONS->GetFieldListByAuthority(ownerClass, 0, hidden);
    return hidden;
}

}  // namespace

Json TORVO_DbAccess_Custom::DataSetToJsonForGrid(DataSet& ds) const {
    return EncodeDataSetToJson(ds, HiddenGridFields(FOwnerClass));
}

std::string TORVO_DbAccess_Custom::GridReplyText(Json envelope, DataSet& ds) const {
    return DumpWithDataSetRows(std::move(envelope), "Records", ds, HiddenGridFields(FOwnerClass));
}

RowsReplyWriter TORVO_DbAccess_Custom::GridReplyWriter(Json envelope, const std::vector<FieldDef>& fields) const {
    return RowsReplyWriter(std::move(envelope), "Records", fields, HiddenGridFields(FOwnerClass));
}

Json TORVO_DbAccess_Custom::DataSetToJsonForTree(DataSet& ds) const { return EncodeDataSetToJsonForComboTree(ds); }

std::string TORVO_DbAccess_Custom::MakeEditType(int type) {
    switch (type) {
        case 1: return "textarea";
        case 2: return "select";
        case 3: return "checkbox";
        case 4: return "password";
        case 5: return "button";
        case 6: return "image";
        case 7: return "custom";
        default: return "text";
    }
}

namespace {

// Random bytes for keys, taken from the kernel a few kilobytes at a time
// (one system call per key was a noticeable part of a long save); each
// thread has its own supply, and a forked child starts without one, so that
// parent and child never hand out the same bytes. False when the kernel
// gives none.
thread_local unsigned char supply[4096];
thread_local std::size_t left = 0;
std::once_flag forkHandler;

bool randomBytes(unsigned char* out, std::size_t n) {
    std::call_once(forkHandler, [] { pthread_atfork(nullptr, nullptr, [] { left = 0; }); });
    if (left < n) {
        if (getrandom(supply, sizeof supply, 0) != static_cast<ssize_t>(sizeof supply)) return false;
        left = sizeof supply;
    }
    std::memcpy(out, supply + (sizeof supply - left), n);
    std::memset(supply + (sizeof supply - left), 0, n);  // no byte serves twice
    left -= n;
    return true;
}

}  // namespace

// A GUID whose first 48 bits are the time in milliseconds (the layout of
// RFC 9562's version 7) and the other 74 bits random: the GUIDs a save makes
// sort together, so an index over a key column takes a save's rows on a few
// neighbouring pages instead of one page anywhere in the index per row,
// which is what a save of many lines wrote most on a book of some years.
std::string TORVO_DbAccess_Custom::MakeGuid() {
    uuid_t id;
    if (randomBytes(id, sizeof id)) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
        for (int i = 0; i < 6; ++i) id[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(ms) >> (8 * (5 - i)));
        id[6] = static_cast<unsigned char>(0x70 | (id[6] & 0x0f));
        id[8] = static_cast<unsigned char>(0x80 | (id[8] & 0x3f));
    } else {
        uuid_generate(id);
    }
    char text[37];
    uuid_unparse_upper(id, text);
    return std::string(text, 36);
}

namespace {

std::string noRightsReply() {
    Json reply = Json::object();
    reply["ReturnCode"] = 1;
    reply["MSG"] = "无权限操作";
    reply["colModel"] = Json();
    return reply.dump();
}

Json pageField(DataSet& rows) {
    Json f = Json::object();
    f["xsmc"] = rows.field("xsmc").asString();
    f["name"] = rows.field("zdmc").asString();
    f["index"] = rows.field("zdmc").asString();
    f["width"] = rows.field("width").asInteger();
    f["edittype"] = TORVO_DbAccess_Custom::MakeEditType(static_cast<int>(rows.field("edittype").asInteger()));
    f["editable"] = rows.field("editable").asBoolean();
    f["align"] = rows.field("align").asString();
    f["hidden"] = rows.field("ishide").asBoolean();
    return f;
}

Json gridColumn(DataSet& rows) {
    Json c = Json::object();
    const auto zdmc = rows.field("zdmc").asString();
    c["name"] = zdmc;
    c["index"] = zdmc;
    c["width"] = rows.field("width").asInteger();
    c["edittype"] = TORVO_DbAccess_Custom::MakeEditType(static_cast<int>(rows.field("edittype").asInteger()));
    c["editable"] = rows.field("editable").asBoolean();
    c["align"] = rows.field("align").asString();
    c["sortable"] = rows.field("issort").asBoolean();
    c["sorttype"] = rows.field("sorttype").asString();
    c["hidden"] = rows.field("ishide").asBoolean();
    c["Formatter"] = Json::object();
    if (SameText(zdmc, "bh")) c["key"] = true;
    Json rules = Json::object();
    rules["required"] = rows.field("required").asBoolean();
    c["editrules"] = rules;
    return c;
}

}  // namespace

std::string TORVO_DbAccess_Custom::GetTableConfig(const std::string& aModelName) {
    try {
        const auto* entry = USER_PERMISSIONS ? USER_PERMISSIONS->Entry(aModelName) : nullptr;
        if (!entry) {
            TLog::Error(aModelName + "无权限操作！");
            return noRightsReply();
        }
        if (!*entry) return noRightsReply();
        SqlParams params{aModelName};
        std::string placeholders;
        for (const auto& [field, right] : **entry) {
            if (right != 1) continue;
            placeholders += placeholders.empty() ? "?" : ",?";
            params.emplace_back(field);
        }
        if (placeholders.empty()) return noRightsReply();

        DataSet rows;
        const std::string sql =
            "select t01a16.a1 as xsmc, t01a15.* from t01a15 LEFT JOIN t01a16 ON t01a15.xsmcid = t01a16.id "
            "where (t01a15.modulename=?) and (t01a15.zdmc in (" + placeholders + ")) order by t01a15.showindex, t01a15.id";
        if (FDBC->ExeSQL(rows, sql, params) <= 0) return {};

        Json names = Json::array(), model = Json::array(), header = Json::array(), footer = Json::array();
        for (rows.first(); !rows.eof(); rows.next()) {
            switch (rows.field("flag").asInteger()) {
                case 0:
                    model.push_back(gridColumn(rows));
                    names.push_back(rows.field("xsmc").asString());
                    break;
                case 1: header.push_back(pageField(rows)); break;
                case 2: footer.push_back(pageField(rows)); break;
                default: break;
            }
        }
        Json config = Json::object();
        config["colNames"] = names;
        config["colModel"] = model;
        config["pageHeader"] = header;
        config["pageFooter"] = footer;
        return config.dump();
    } catch (const std::exception&) {
        TLog::Error(aModelName + "无权限操作！");
        return noRightsReply();
    }
}

std::string TORVO_DbAccess_Custom::ExportData(const std::string& json) {
    auto request = EncodeJson(json);
    Json reply = Json::object();
    if (!request) {
        TLog::Error("传入数据格式错误:(" + std::to_string(json.size()) + "字节)");
        reply["ReturnCode"] = 2;
        reply["MSG"] = "传入数据格式错误";
        return reply.dump();
    }
    const bool ok = ExportToExcel(*request);
    reply["ReturnCode"] = ok ? 0 : 2;
    reply["MSG"] = ok ? "数据导出成功" : "数据导出失败";
    return reply.dump();
}

}  // namespace orvo
