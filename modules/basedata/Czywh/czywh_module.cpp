// The operators package: the operators who log in (t01a12), the rights rows
// a new operator starts with (t01a13) and the machines an operator is bound
// to (t01a35). The login reads what is written here: the login name, the
// password hash and the book key wrapped with the operator's password.
//
// Every operator row wraps the same book key, so a new operator's key comes
// from the logged-in one (MasterKey) and a new password rewraps it. The
// password hash and the wrapped key never leave this module in a reply.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/kit/action.h"
#include "base/kit/basedata.h"
#include "base/kit/kit.h"
#include "base/module/module.h"
#include "base/module/orvo_const.h"
#include "base/module/orvo_global.h"
#include "common/encoder.h"
#include "common/environment.h"
#include "common/jsonhelper.h"
#include "core/package_exports.h"
#include "data/datamodule.h"

ORVO_USER_MODULE_PACKAGE()

namespace {

using namespace orvo;

constexpr char kTable[] = "t01a12";
constexpr char kNoOperator[] = "指定操作员不存在！";
constexpr char kNotSelf[] = "当前操作员不允许删除！";
constexpr char kNotAdministrator[] = "该操作员不允许删除！";
constexpr char kNoPassword[] = "请输入密码！";
constexpr char kNoLoginName[] = "请输入用户名！";
constexpr char kLoginNameTaken[] = "该用户名已经存在！";

// The columns a page may set. The password ("a4") is taken apart: it sets
// the hash and the wrapped key. Codes, the hidden and deletable flags, the
// operators and the times are the module's own.
const RecordLayout& Layout() {
    static const RecordLayout layout{
        .table = kTable,
        .writable = {"a1", "a2", "a3", "a7", "a9", "zt"},
        .encrypted = CzyArray,
    };
    return layout;
}
const std::vector<std::string> kAddSkips = {"id", "a4"};
const std::vector<std::string> kEditSkips = {"id", "czydm", "a4"};

// The columns a list or single reply carries: never the password hash or
// the wrapped key.
constexpr char kListColumns[] =
    "id, czydm, a1, a2, a3, a7, a8, a9, a10, zt, cjrdm, xgrdm";

// The saves of operators are open to a logged-in operator only; the login
// is checked before the request is read.
std::string RunLoggedIn(const std::string& json, const ActionFrame& frame,
                        const std::function<Json(const Json& request)>& body) {
    if (USERINFO.Code.empty()) return ReplyText(2, msg::kLoginFirst);
    return RunAction(json, frame, body);
}

class TCzywh_db : public TORVO_DbAccess_Custom {
public:
    std::string Add(const std::string& json) override {
        const ActionFrame frame{.failure = Reply(2, msg::kAddFailed), .badValueIsFailure = true};
        return RunLoggedIn(json, frame, [&](const Json& request) {
            const std::string loginName = TrimText(request.S("a3"));
            if (loginName.empty()) throw Refusal(2, kNoLoginName);
            if (request.S("a4").empty()) throw Refusal(2, kNoPassword);
            if (LoginNameTaken(loginName, "")) throw Refusal(2, kLoginNameTaken);
            SaveTransaction tx(db());
            RowValues row = CopyMembers(db(), request, Layout(), kAddSkips);
            SetPassword(row, request.S("a4"));
            const std::string czydm = MakeGuid();
            row.set("a3", loginName)
                .set("czydm", czydm)
                .set("cjrdm", USERINFO.Code)
                .set("a8", LocalNowText())
                .set("a5", std::int64_t{0})
                .set("a6", std::int64_t{1});
            const std::int64_t id = InsertRow(db(), kTable, row);
            AppendToCzyqxb(tx, czydm);
            if (!tx.Commit()) throw std::runtime_error("the new operator was not saved");
            FlagBaseInfoChange(&TBaseInfoGet::bCzyChange);
            Json reply = Reply(0, msg::kAdded);
            reply["id"] = std::to_string(id);
            reply["czydm"] = czydm;
            return reply;
        });
    }

    std::string Edit(const std::string& json) override {
        const ActionFrame frame{.failure = Reply(2, msg::kEditFailed), .badValueIsFailure = true};
        return RunLoggedIn(json, frame, [&](const Json& request) {
            const std::string czydm = request.S("czydm");
            // A password member is always a new password: an empty one
            // would lock the operator out and lose the wrapped key.
            const bool newPassword = request.has("a4");
            const std::string password = request.S("a4");
            if (newPassword && password.empty()) throw Refusal(2, kNoPassword);
            if (czydm.empty() || !Exists(czydm)) throw Refusal(1, msg::kNotFound);
            RowValues row = CopyMembers(db(), request, Layout(), kEditSkips);
            if (request.has("a3")) {
                const std::string loginName = TrimText(request.S("a3"));
                if (loginName.empty()) throw Refusal(2, kNoLoginName);
                if (LoginNameTaken(loginName, czydm)) throw Refusal(2, kLoginNameTaken);
                row.set("a3", loginName);
            }
            if (newPassword) SetPassword(row, password);
            SaveTransaction tx(db());
            if (!row.empty()) {
                row.set("xgrdm", USERINFO.Code).set("a10", LocalNowText());
                UpdateRow(db(), kTable, "czydm", czydm, row);
            }
            if (!tx.Commit()) throw std::runtime_error("the change of " + czydm + " was not saved");
            FlagBaseInfoChange(&TBaseInfoGet::bCzyChange);
            if (czydm == USERINFO.Code) RefreshUserInfo(newPassword ? password : std::string());
            return Reply(0, msg::kEdited);
        });
    }

    std::string Delete(const std::string& json) override {
        const ActionFrame frame{.required = {"czydm"}, .failure = Reply(2, msg::kDeleteFailed)};
        return RunLoggedIn(json, frame, [&](const Json& request) {
            const std::string czydm = request.S("czydm");
            if (czydm == USERINFO.Code) throw Refusal(1, kNotSelf);
            DataSet stored;
            const int n = db().ExeSQL(stored, "SELECT a6 FROM t01a12 WHERE czydm = ?", SqlParams{czydm});
            if (n < 0) throw std::runtime_error("cannot read t01a12");
            if (n == 0) throw Refusal(1, kNoOperator);
            if (!stored.field("a6").asBoolean()) throw Refusal(1, kNotAdministrator);
            if (CzyInfoIsUsed(czydm, CzyInfoDelSearchTable)) throw Refusal(4, msg::kReferenced);
            SaveTransaction tx(db());
            tx.exec("DELETE FROM t01a12 WHERE czydm = ?", SqlParams{czydm});
            tx.exec("DELETE FROM t01a13 WHERE czydm = ?", SqlParams{czydm});
            tx.exec("DELETE FROM t01a35 WHERE czydm = ?", SqlParams{czydm});
            if (!tx.Commit()) throw std::runtime_error("the delete of " + czydm + " was not saved");
            FlagBaseInfoChange(&TBaseInfoGet::bCzyChange);
            return Reply(0, msg::kDeleted);
        });
    }

    // Every operator that is not hidden; there is no paging. A list that
    // cannot be read answers as an empty one.
    std::string GetList(const std::string& json) override {
        return RunAction(json, {.failure = EmptyListReply()}, [&](const Json& request) {
            DataSet rows;
            const int n = ReadOperators(rows, "ifnull(a5, 0) = 0 ORDER BY id", {});
            if (n == 0) return EmptyListReply();
            return RowsReply(request, rows, n);
        });
    }

    std::string GetSingle(const std::string& json) override {
        return RunAction(json, {.badInput = NoReply(), .failure = Reply(1, msg::kNotFound)}, [&](const Json& request) {
            DataSet rows;
            const int n = ReadOperators(rows, "czydm = ? AND ifnull(a5, 0) = 0", {request.S("czydm")});
            if (n == 0) return Reply(1, msg::kNotFound);
            return RowsReply(request, rows, n);
        });
    }

    // "option": 1 the machines the operator "czydm" is bound to, 2 saves
    // those bindings, 3 this machine's address and name, 4 the grid of the
    // bindings page.
    std::string DoOthers(const std::string& json) override {
        return RunOption(
            json, "option",
            {
                {"1", [&](const Json& request) { return GetBandedMacInfo(request.S("czydm")); }, EmptyListReply()},
                // Without "Records" or an operator there is nothing to save.
                {"2",
                 [&](const Json& request) {
                     const Json* records = request.find("Records");
                     const std::string czydm = request.S("czydm");
                     if (records && !czydm.empty()) SaveBandedMACInfo(*records, czydm);
                     return Reply(0, msg::kSaved);
                 },
                 Reply(1, msg::kSaveFailed)},
                // Without an address or a name the page still gets its reply.
                {"3",
                 [](const Json&) {
                     Json reply = Reply(0, msg::kGot);
                     reply["MacAddress"] = TEnvironment::GetMacAddress();
                     reply["MachineName"] = TEnvironment::GetMachineName();
                     return reply;
                 },
                 Reply(0, msg::kGot)},
                {.name = "4",
                 .failure = NoRecordsReply(0, msg::kGot),
                 .textBody =
                     [&](const Json&) {
                         const std::string config = TORVO_DbAccess_Custom::GetTableConfig("TBdjq");
                         return config.empty() ? NoRecordsReply(0, msg::kGot).dump() : config;
                     }},
            },
            {.required = {"option"}});
    }

    // True when one of the tables names the operator as czydm. A table that
    // cannot be read counts as naming nobody. The table names come from the
    // fixed list only.
    bool CzyInfoIsUsed(const std::string& czydm, const std::vector<std::string>& tables) {
        for (const auto& table : tables) {
            DataSet hit;
            if (db().ExeSQL(hit, "SELECT 1 FROM " + table + " WHERE czydm = ? LIMIT 1", SqlParams{czydm}) > 0)
                return true;
        }
        return false;
    }

private:
    bool Exists(const std::string& czydm) {
        DataSet hit;
        const int n = db().ExeSQL(hit, "SELECT id FROM t01a12 WHERE czydm = ?", SqlParams{czydm});
        if (n < 0) throw std::runtime_error("cannot read t01a12");
        return n > 0;
    }

    // The login finds operators by name without regard to case, so two
    // operators may not share a name in any letter case.
    bool LoginNameTaken(const std::string& loginName, const std::string& exceptCode) {
        DataSet hit;
        const int n = db().ExeSQL(hit,
                                  "SELECT id FROM t01a12 WHERE lower(trim(a3)) = lower(?) AND ifnull(czydm, '') <> ?",
                                  SqlParams{loginName, exceptCode});
        if (n < 0) throw std::runtime_error("cannot read t01a12");
        return n > 0;
    }

    // The operator's copy of the master key is wrapped with the password;
    // without a key loaded it would be stored empty and lock the operator
    // out of the protected columns, so the save fails instead.
    static void SetPassword(RowValues& row, const std::string& password) {
        RequireMasterKey();
        row.set("a4", TORVO_Encoder::MD5(password))
            .set("a11", TORVO_Encoder::AesEncryptEX(password, GetMasterKey()));
    }

    void RefreshUserInfo(const std::string& newPassword) {
        DataSet stored;
        if (db().ExeSQL(stored, "SELECT a2, a3, a4 FROM t01a12 WHERE czydm = ?", SqlParams{USERINFO.Code}) <= 0)
            return;
        USERINFO.Name = TORVO_Encoder::AesDecrypt(stored.field("a2").asString());
        USERINFO.LogInName = stored.field("a3").asString();
        if (!newPassword.empty()) {
            USERINFO.Password = stored.field("a4").asString();
            USERINFO.NoEncPassword = newPassword;
        }
    }

    // The new operator starts with a copy of the creator's rights rows, less
    // the actions t01a33 withholds from new operators; every copied module
    // right is 0, which closes the settings module altogether.
    void AppendToCzyqxb(SaveTransaction& tx, const std::string& czydm) {
        DataSet withheld;
        std::map<std::string, std::string> closed;
        if (db().ExeSQL(withheld, "SELECT modulename, a1 FROM t01a33") > 0)
            for (withheld.first(); !withheld.eof(); withheld.next())
                closed[withheld.field("modulename").asString()] = withheld.field("a1").asString();
        DataSet rights;
        if (db().ExeSQL(rights, "SELECT a4, a3 FROM t01a13 WHERE czydm = ? ORDER BY id", SqlParams{USERINFO.Code}) <= 0)
            return;
        for (rights.first(); !rights.eof(); rights.next()) {
            const std::string module = rights.field("a4").asString();
            std::string text = rights.field("a3").asString();
            if (auto it = closed.find(module); it != closed.end()) text = Withhold(text, it->second);
            tx.exec("INSERT INTO t01a13 (czydm, a4, a2, a3) VALUES (?, ?, 0, ?)", SqlParams{czydm, module, text});
        }
    }

    // The rights text with every action of the list (commas or blanks
    // between names) turned to 0.
    static std::string Withhold(std::string text, const std::string& names) {
        std::string name;
        auto apply = [&text](const std::string& action) {
            if (action.empty()) return;
            const std::string granted = "\"" + action + "\":1";
            const std::string refused = "\"" + action + "\":0";
            for (std::size_t at = text.find(granted); at != std::string::npos; at = text.find(granted, at + refused.size()))
                text.replace(at, granted.size(), refused);
        };
        for (char c : names) {
            if (c == ',' || c == ' ') {
                apply(name);
                name.clear();
            } else {
                name += c;
            }
        }
        apply(name);
        return text;
    }

    // The operators the condition selects, in the columns a reply may carry;
    // answers their number. Throws when the table cannot be read.
    int ReadOperators(DataSet& rows, const std::string& condition, const SqlParams& params) {
        const int n =
            db().ExeSQL(rows, std::string("SELECT ") + kListColumns + " FROM t01a12 WHERE " + condition, params);
        if (n < 0) throw std::runtime_error("cannot read t01a12");
        return n;
    }

    // The reply of a list or single query that found rows.
    Json RowsReply(const Json& request, DataSet& rows, int n) {
        DataSet plain;
        if (!TORVO_Encoder::DecryptDataSet(rows, CzyArray, plain)) throw Refusal(1, msg::kDecryptFailed);
        Json reply = Reply(0, msg::kGot);
        reply["page"] = request.I("page");
        reply["Total"] = n;
        reply["Records"] = DataSetToJsonForGrid(plain);
        return reply;
    }

    Json GetBandedMacInfo(const std::string& czydm) {
        DataSet rows;
        const int n = db().ExeSQL(rows, "SELECT *, '2' AS flag, '\u3000' AS cz FROM t01a35 WHERE czydm = ? ORDER BY id",
                                  SqlParams{czydm});
        if (n < 0) throw std::runtime_error("cannot read t01a35");
        if (n == 0) return EmptyListReply();
        Json reply = Reply(0, msg::kGot);
        reply["Records"] = EncodeDataSetToJson(rows);
        return reply;
    }

    // Flag "1" adds a line, "2" changes one (of this operator), anything else
    // removes one; no element, or no array, removes every binding.
    void SaveBandedMACInfo(const Json& records, const std::string& czydm) {
        SaveTransaction tx(db());
        if (!records.isArray() || records.size() == 0) {
            tx.exec("DELETE FROM t01a35 WHERE czydm = ?", SqlParams{czydm});
        } else {
            for (const auto& line : records.items()) {
                const std::string flag = line.S("flag");
                if (flag == "1")
                    tx.exec("INSERT INTO t01a35 (mxguid, czydm, a1, a2) VALUES (?, ?, ?, ?)",
                            SqlParams{MakeGuid(), czydm, line.S("a1"), line.S("a2")});
                else if (flag == "2")
                    tx.exec("UPDATE t01a35 SET a1 = ?, a2 = ? WHERE mxguid = ? AND czydm = ?",
                            SqlParams{line.S("a1"), line.S("a2"), line.S("mxguid"), czydm});
                else
                    tx.exec("DELETE FROM t01a35 WHERE mxguid = ? AND czydm = ?", SqlParams{line.S("mxguid"), czydm});
            }
        }
        if (!tx.Commit()) throw std::runtime_error("the machine bindings of " + czydm + " were not saved");
    }
};

const ModuleFacadeSpec kSpec{
    .className = "TCzywh",
    .title = "操作员维护",
    .description = "操作员管理,维护",
    .modelName = "TCzywh",
    .serves = {"Add", "Edit", "Delete", "GetList", "GetSingle", "DoOthers"},
    .makeDataAccess = [] { return std::make_unique<TCzywh_db>(); },
};
const ModuleClassRegistration kRegistration(kSpec);

}  // namespace
