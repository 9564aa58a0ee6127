// The operators module driven through the dispatch on a set-up book: the
// administrator logs in with the login check, creates operators who then
// log in themselves with the same book key, and the rights those operators
// inherit are enforced when they call the pages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/kit/kit.h"
#include "base/module/dbaccess.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "base/program/login.h"
#include "common/encoder.h"
#include "common/environment.h"
#include "testkit/module_fixture.h"

using namespace orvo;
using testkit::kAdminCode;
using testkit::kAdminLogin;
using testkit::kAdminName;
using testkit::kAdminPassword;

namespace {

// Compared together with ReturnCode 1, because the module answers 1 for refusals of its own as
// well; the text alone tells a missing right from those.
constexpr char kRefused[] = "无权限操作";

// A stand-in for the settings page's module, so that the dispatch has a
// settings action to refuse; it answers only when it is reached.
class SettingsStandIn_db : public TORVO_DbAccess_Custom {
public:
    // No other answer in this file carries this text, so finding it in a reply proves that the
    // dispatch let the call through to the module.
    std::string GetList(const std::string&) override { return ReplyText(0, "reached"); }
    std::string Edit(const std::string&) override { return ReplyText(0, "reached"); }
};
// The class name is the key that ties three things together: the model named in call(), the a4 of
// the rights rows in t01a13, and this registration. They must stay equal.
const ModuleFacadeSpec kSettingsSpec{
    .className = "TXtsz",
    .title = "系统设置",
    .serves = {"GetList", "Edit"},
    .makeDataAccess = [] { return std::make_unique<SettingsStandIn_db>(); },
};
// Runs during static initialization, after kSettingsSpec because both are defined in this order in
// one file. The module is thus known before a test starts.
const ModuleClassRegistration kSettingsRegistration(kSettingsSpec);

// Each test starts with the administrator logged in. A call() without a model goes to TCzywh; the
// form with three arguments names the module. A test that switches the operator has to log the
// administrator in again before it adds or binds anything, since new operators lack those rights.
class OperatorsTest : public testkit::ModuleTest {
protected:
    OperatorsTest() : ModuleTest("TCzywh", {"Plug_Czywh"}) {}

    // Answers the outcome instead of a plain yes or no, so that a wrong password (Refused) and a
    // wrong machine (MachineRefused) can be told apart. The operator logged in before is logged
    // out even when the attempt fails.
    LoginOutcome tryLogin(const std::string& name, const std::string& password) {
        Logout();
        return Login({name, password, "", ""}).outcome;
    }

    // Adds an operator and answers its code.
    std::string add(const std::string& name, const std::string& login, const std::string& password) {
        // The texts go into the JSON unescaped, so they must hold no quotes or backslashes. The
        // second argument names the reply member that is answered.
        return addRow(R"({"a2":")" + name + R"(","a3":")" + login + R"(","a4":")" + password + R"(","zt":1})",
                      "czydm");
    }
};

// Follows one operator from Add through its stored row to its own login, then checks that this
// login yields the key the administrator had.
TEST_F(OperatorsTest, CreatedOperatorLogsInWithTheBooksKey) {
    // Copied before the login below, which loads the key anew for the new operator.
    const std::string bookKey = MasterKey;
    // a5, a6 and cjrdm are sent with the opposite of what must be stored, so a request value that
    // slipped through would show in the row. The blanks around the login name must be trimmed.
    auto reply = call("Add", R"({"a2":"张三","a3":" zhang ","a4":"pw-one","zt":1,"a5":1,"a6":0,"cjrdm":"X"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(reply.S("MSG"), "添加成功！");
    const std::string code = reply.S("czydm");
    ASSERT_EQ(code.size(), 36u);
    EXPECT_EQ(reply.S("id"), value("SELECT id FROM t01a12 WHERE czydm = ?", {code}));

    auto stored = rows("SELECT * FROM t01a12 WHERE czydm = ?", {code});
    EXPECT_EQ(stored.field("a3").asString(), "zhang");
    // The name is stored encrypted, so the raw column must differ from the text sent; the login
    // further down shows that it decrypts to the same name.
    EXPECT_NE(stored.field("a2").asString(), "张三");
    // The hash is taken from the password text alone. A change in how passwords are hashed breaks
    // this check and those on a4 and USERINFO.Password in the later tests.
    EXPECT_EQ(stored.field("a4").asString(), TORVO_Encoder::MD5("pw-one"));
    // The module's own columns do not come from the request.
    EXPECT_FALSE(stored.field("a5").asBoolean());
    EXPECT_TRUE(stored.field("a6").asBoolean());
    EXPECT_EQ(stored.field("cjrdm").asString(), kAdminCode);

    // The stored login name is "zhang"; logging in as "ZHANG" shows that letter case does not
    // matter.
    ASSERT_TRUE(logIn("ZHANG", "pw-one"));
    EXPECT_EQ(USERINFO.Code, code);
    EXPECT_EQ(USERINFO.Name, "张三");
    EXPECT_EQ(std::string(MasterKey), bookKey);
    // The book's protected columns written under the administrator decrypt.
    EXPECT_EQ(dec(value("SELECT a2 FROM t01a12 WHERE czydm = ?", {kAdminCode})), kAdminName);
}

// Rights are rows of t01a13, one per operator (czydm) and module class (a4), with the actions as
// JSON text in a3. The test reads the copied rows first and then calls the pages as the new
// operator to see the same rights enforced.
TEST_F(OperatorsTest, NewOperatorInheritsRightsLessWithheldActionsAndSettings) {
    const std::string code = add("李四", "lisi", "pw-two");
    auto creator = rows("SELECT a4, a3 FROM t01a13 WHERE czydm = ? ORDER BY a4", {kAdminCode});
    auto copied = rows("SELECT a4, a3, a2 FROM t01a13 WHERE czydm = ? ORDER BY a4", {code});
    // Without this guard the comparison of the two counts would also pass when neither operator
    // had any rights rows.
    ASSERT_GT(creator.recordCount(), 0u);
    ASSERT_EQ(copied.recordCount(), creator.recordCount());
    for (copied.first(); !copied.eof(); copied.next()) EXPECT_EQ(copied.field("a2").asInteger(), 0);
    const std::string operators = value("SELECT a3 FROM t01a13 WHERE czydm = ? AND a4 = 'TCzywh'", {code});
    // The rights are searched as text, so the check depends on the JSON being written without a
    // blank after the colon, as in "Add":0.
    for (const char* action : {"Add", "Edit", "Delete", "DoOthers"})
        EXPECT_NE(operators.find(std::string("\"") + action + "\":0"), std::string::npos) << action;
    // One hit for 0 does not rule out a 1 elsewhere in the text, so the next line checks that no
    // "a4":1 is left.
    EXPECT_NE(operators.find("\"a4\":0"), std::string::npos) << operators;
    EXPECT_EQ(operators.find("\"a4\":1"), std::string::npos) << operators;

    // Through the dispatch: the withheld actions and the settings module are
    // refused, what was not withheld still runs.
    ASSERT_EQ(count("t01a13", "czydm = ? AND a4 = 'TXtsz'", {code}), 1);
    // The dispatch judges by the operator who is logged in; until here that was the administrator,
    // who created this one.
    ASSERT_TRUE(logIn("lisi", "pw-two"));
    struct Case {
        const char* model;
        const char* action;
        // A std::string rather than a literal, because the Delete request is put together at run
        // time from the administrator's code.
        std::string request;
        bool refused;
    };
    // The last case is the counterpart: GetList of the same module was not withheld, so it must
    // still answer 0.
    for (const auto& c : std::vector<Case>{
             {"TCzywh", "Add", R"({"a2":"王五","a3":"wangwu","a4":"x"})", true},
             {"TCzywh", "Delete", R"({"czydm":")" + std::string(kAdminCode) + "\"}", true},
             {"TCzywh", "DoOthers", R"({"option":"3"})", true},
             {"TXtsz", "GetList", "{}", true},
             {"TXtsz", "Edit", "{}", true},
             {"TCzywh", "GetList", R"({"page":1})", false},
         }) {
        auto reply = call(c.model, c.action, c.request);
        if (c.refused) {
            EXPECT_EQ(reply.I("ReturnCode"), 1) << c.model << "." << c.action;
            // The code alone would not do: had the Delete of the administrator reached the module,
            // it would also have answered 1, but with the module's own text.
            EXPECT_EQ(reply.S("MSG"), kRefused) << c.model << "." << c.action;
        } else {
            EXPECT_EQ(reply.I("ReturnCode"), 0) << c.model << "." << c.action << ": " << reply.S("MSG");
        }
    }
    // The refused Add must have stopped before the module stored anything.
    EXPECT_EQ(count("t01a12", "a3 = 'wangwu'"), 0);
    // The administrator still reaches the settings module.
    ASSERT_TRUE(logIn(kAdminLogin, kAdminPassword));
    // Shows that the settings module was reachable all along, so the refusals above came from the
    // operator's rights.
    EXPECT_EQ(call("TXtsz", "GetList", "{}").S("MSG"), "reached");
}

TEST_F(OperatorsTest, ListAndSingleNeverCarryTheHashOrTheWrappedKey) {
    const std::string shown = add("赵六", "zhao", "pw-3");
    const std::string hidden = add("隐藏", "hidden", "pw-4");
    // Set by SQL because a request cannot do it: Add stores a5 as false whatever the page sends.
    ASSERT_TRUE(exec("UPDATE t01a12 SET a5 = 1 WHERE czydm = ?", {hidden}));

    // Three operators exist and one is hidden, so Total is 2. The page number is only echoed: page
    // 3 still carries both visible rows.
    const auto listed = list(R"({"page":3})");
    EXPECT_EQ(listed.I("page"), 3);
    EXPECT_EQ(listed.I("Total"), 2);
    EXPECT_EQ(column(listed, "a2"), (std::vector<std::string>{kAdminName, "赵六"}));
    for (const auto& r : records(listed)) {
        // The member itself must be absent; an empty a4 or a11 would fail here too.
        EXPECT_FALSE(r.has("a4"));
        EXPECT_FALSE(r.has("a11"));
    }

    auto single = call("GetSingle", R"({"czydm":")" + shown + "\"}");
    ASSERT_EQ(single.I("ReturnCode"), 0) << single.S("MSG");
    ASSERT_EQ(records(single).size(), 1u);
    const Json row = records(single).at(0);
    EXPECT_EQ(row.S("a2"), "赵六");
    EXPECT_FALSE(row.has("a4"));
    EXPECT_FALSE(row.has("a11"));
    // A hidden operator is answered like one that does not exist, even when its code is known.
    EXPECT_EQ(call("GetSingle", R"({"czydm":")" + hidden + "\"}").S("MSG"), "指定的记录不存在！");
}

// Works in three steps: the administrator changes another operator's password, that operator logs
// in with it, and the administrator then changes the own row.
TEST_F(OperatorsTest, PasswordChangeRewrapsTheKeyAndEditKeepsTheModulesColumns) {
    const std::string code = add("钱七", "qian", "old-pw");
    // Read before the edit, which sends another a8; the stored value must still be this one
    // afterwards.
    const std::string created = value("SELECT a8 FROM t01a12 WHERE czydm = ?", {code});
    // Next to the password and the name, the request carries values for columns the module keeps
    // to itself. The junk a11 is not compared in the row; the login with the new password has to
    // succeed in spite of it.
    auto reply = call("Edit", R"({"czydm":")" + code +
                                  R"(","a4":"new-pw","a2":"钱七七","a5":1,"a6":0,"a11":"junk","cjrdm":"X","a8":"2000-01-01"})");
    ASSERT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    EXPECT_EQ(reply.S("MSG"), "修改成功！");
    auto stored = rows("SELECT * FROM t01a12 WHERE czydm = ?", {code});
    EXPECT_FALSE(stored.field("a5").asBoolean());
    EXPECT_TRUE(stored.field("a6").asBoolean());
    EXPECT_EQ(stored.field("cjrdm").asString(), kAdminCode);
    EXPECT_EQ(stored.field("a8").asString(), created);
    // xgrdm names the operator who made the change, here the administrator and not the operator
    // who was edited.
    EXPECT_EQ(stored.field("xgrdm").asString(), kAdminCode);

    EXPECT_EQ(tryLogin("qian", "old-pw"), LoginOutcome::Refused);
    ASSERT_TRUE(logIn("qian", "new-pw"));
    EXPECT_EQ(USERINFO.Name, "钱七七");

    // An edit of one's own row refreshes the logged-in operator; one without
    // a password leaves the hash and the key alone.
    const std::string wrapped = value("SELECT a11 FROM t01a12 WHERE czydm = ?", {code});
    // The operator qian is still logged in here, so an edit of the own row has to be tried as the
    // administrator below.
    ASSERT_EQ(call("Edit", R"({"czydm":")" + code + R"(","a2":"钱八"})").I("ReturnCode"), 1)
        << "the copied rights withhold Edit from a new operator";
    ASSERT_TRUE(logIn(kAdminLogin, kAdminPassword));
    ASSERT_EQ(call("Edit", R"({"czydm":")" + std::string(kAdminCode) + R"(","a2":"总管","a4":"Adm2#pw"})")
                  .I("ReturnCode"),
              0);
    // No login lies between the edit and these checks: Edit itself has to renew the name, the
    // plain password and the hash held in USERINFO.
    EXPECT_EQ(USERINFO.Name, "总管");
    EXPECT_EQ(USERINFO.NoEncPassword, "Adm2#pw");
    EXPECT_EQ(USERINFO.Password, TORVO_Encoder::MD5("Adm2#pw"));
    // Each operator has a wrapped key of its own, so the administrator's new password must leave
    // this one as it was.
    EXPECT_EQ(value("SELECT a11 FROM t01a12 WHERE czydm = ?", {code}), wrapped);
    EXPECT_TRUE(logIn(kAdminLogin, "Adm2#pw"));
}

TEST_F(OperatorsTest, RefusalsChangeNothing) {
    const std::string code = add("孙九", "sun", "pw-9");
    const std::string admin = kAdminCode;
    // Each case breaks one rule. The stored names are "sun" and the administrator's, so "SUN" and
    // "Admin" collide only when case is ignored. An a4 that is present but empty is refused,
    // whereas an edit without a4 keeps the old password.
    for (const auto& c : std::vector<testkit::Answer>{
             {"add without a password", "Add", R"({"a2":"甲","a3":"jia","zt":1})", 2, "请输入密码！"},
             {"add with an empty password", "Add", R"({"a2":"甲","a3":"jia","a4":"","zt":1})", 2, "请输入密码！"},
             {"add without a login name", "Add", R"({"a2":"甲","a3":"  ","a4":"p"})", 2, "请输入用户名！"},
             {"add of a taken name in other case", "Add", R"({"a2":"甲","a3":"SUN","a4":"p"})", 2, "该用户名已经存在！"},
             {"add of the administrator's name", "Add", R"({"a2":"甲","a3":"Admin","a4":"p"})", 2, "该用户名已经存在！"},
             {"add with a member that names no column", "Add", R"({"a2":"甲","a3":"jia","a4":"p","nosuch":1})", 2,
              "添加失败！"},
             {"edit to an empty password", "Edit", R"({"czydm":")" + code + R"(","a4":""})", 2, "请输入密码！"},
             {"edit to a taken name", "Edit", R"({"czydm":")" + code + R"(","a3":"ADMIN"})", 2, "该用户名已经存在！"},
             {"edit of an unknown operator", "Edit", R"({"czydm":"NO-SUCH","a2":"甲"})", 1, "指定的记录不存在！"},
             {"delete of oneself", "Delete", R"({"czydm":")" + admin + "\"}", 1, "当前操作员不允许删除！"},
             {"delete of an unknown operator", "Delete", R"({"czydm":"NO-SUCH"})", 1, "指定操作员不存在！"},
             {"delete without a code", "Delete", "{}", 2, "传入数据格式错误"},
             {"add of text that is no JSON", "Add", "{", 2, "传入数据格式错误"},
         })
        expectAnswer(c);
    // The administrator and "sun" remain: no refused add left a row and no refused delete removed
    // one.
    EXPECT_EQ(count("t01a12"), 2);
    // Login name and hash are joined in SQL and compared as one text, so a change to either fails
    // the check.
    EXPECT_EQ(value("SELECT a3 || a4 FROM t01a12 WHERE czydm = ?", {code}), "sun" + TORVO_Encoder::MD5("pw-9"));
    ASSERT_TRUE(logIn("sun", "pw-9"));

    // The administrator's row cannot be deleted by another operator either
    // (given the right to delete for this check).
    ASSERT_TRUE(exec("DELETE FROM t01a13 WHERE czydm = ?", {code}));
    // With its rights rows gone the operator is not restricted, so the Delete below gets past the
    // dispatch and the module's own rule has to answer.
    ASSERT_TRUE(logIn("sun", "pw-9"));
    auto reply = call("Delete", R"({"czydm":")" + admin + "\"}");
    EXPECT_EQ(reply.I("ReturnCode"), 1);
    // Differs from the text for deleting oneself (该 instead of 当前), which shows that the rule
    // protecting the administrator answered.
    EXPECT_EQ(reply.S("MSG"), "该操作员不允许删除！");

    // Nobody logged in.
    Logout();
    book().actAs("");
    // The request has a login name and a password, the inputs the cases above ask for, so the
    // answer comes from the missing login.
    EXPECT_EQ(call("Add", R"({"a3":"x","a4":"y"})").S("MSG"), "请先登录系统！");
    EXPECT_EQ(count("t01a12", "id > 0"), 2);
}

// Without the master key loaded an operator's wrapped key would be stored
// empty: the save fails and the operator keeps the password and key it had.
TEST_F(OperatorsTest, WithoutTheMasterKeyNoPasswordIsSaved) {
    const std::string code = add("周十", "zhou", "pw-10");
    // Hash and wrapped key in one text, read while the key is loaded, to be compared again after
    // the failed edit.
    const std::string stored = value("SELECT a4 || '/' || a11 FROM t01a12 WHERE czydm = ?", {code});
    const std::string key = GetMasterKey();
    SetMasterKey("");
    // Both answers are kept and checked only after the key is back. An ASSERT that failed in
    // between would leave the test with the key still empty.
    const auto added = call("Add", R"({"a2":"吴一","a3":"wu","a4":"pw-11","zt":1})");
    const auto edited = call("Edit", R"({"czydm":")" + code + R"(","a4":"pw-12"})");
    SetMasterKey(key);
    EXPECT_EQ(added.S("MSG"), "添加失败！");
    EXPECT_EQ(edited.S("MSG"), "修改失败！");
    EXPECT_EQ(count("t01a12", "a3 = 'wu'"), 0);
    EXPECT_EQ(value("SELECT a4 || '/' || a11 FROM t01a12 WHERE czydm = ?", {code}), stored);
    EXPECT_TRUE(logIn("zhou", "pw-10"));
}

TEST_F(OperatorsTest, OperatorNamedOnADocumentIsNotDeleted) {
    const std::string code = add("周十", "zhou", "pw-10");
    // Option 2 saves machine bindings. One is stored so that the final check on t01a35 has a row
    // to see disappear.
    ASSERT_EQ(call("DoOthers", R"({"option":"2","czydm":")" + code +
                                   R"(","Records":[{"flag":"1","a1":"PC","a2":"00-11-22-33-44-55"}]})")
                  .I("ReturnCode"),
              0);
    // The document table may be absent from the book; an existing one is left as it is.
    ASSERT_TRUE(exec("CREATE TABLE IF NOT EXISTS t05a28 (id INTEGER PRIMARY KEY, czydm TEXT)"));
    // The operator is gone when this returns, which the check on the rights and bindings below
    // relies on.
    expectDeleteRefusedWhileNamed("t01a12", "czydm", code, {"t05a28", "czydm"});
    // Its rights and machine bindings go with it.
    for (const char* table : {"t01a13", "t01a35"}) EXPECT_EQ(count(table, "czydm = ?", {code}), 0) << table;
}

TEST_F(OperatorsTest, BindingsRefuseAnotherMachine) {
    const std::string code = add("吴一", "wu", "pw-11");
    const std::string other = add("郑二", "zheng", "pw-12");
    // The records are passed as JSON array text. In a line, flag "1" adds, "2" changes and "3"
    // removes; an empty array clears the operator's bindings.
    auto bind = [this](const std::string& who, const std::string& records) {
        return call("DoOthers", R"({"option":"2","czydm":")" + who + R"(","Records":)" + records + "}");
    };
    ASSERT_EQ(bind(code, R"([{"flag":"1","a1":"PC","a2":"00-11-22-33-44-55"}])").S("MSG"), "保存成功！");
    ASSERT_EQ(bind(other, R"([{"flag":"1","a1":"PC2","a2":"00-AA-BB-CC-DD-EE"}])").S("MSG"), "保存成功！");
    // The password is right, so the outcome must be MachineRefused and not Refused.
    EXPECT_EQ(tryLogin("wu", "pw-11"), LoginOutcome::MachineRefused);

    ASSERT_TRUE(logIn(kAdminLogin, kAdminPassword));
    auto listed = call("DoOthers", R"({"option":"1","czydm":")" + code + "\"}");
    ASSERT_EQ(listed.I("ReturnCode"), 0) << listed.S("MSG");
    ASSERT_EQ(records(listed).size(), 1u);
    const Json line = records(listed).at(0);
    EXPECT_EQ(line.S("a2"), "00-11-22-33-44-55");
    // Saved with flag "1" but listed with "2": the page gets the line back marked as stored, with
    // the mxguid that later changes refer to.
    EXPECT_EQ(line.S("flag"), "2");
    const std::string mxguid = line.S("mxguid");

    // A line key of one operator does not reach another operator's lines.
    const std::string otherLine = value("SELECT mxguid FROM t01a35 WHERE czydm = ?", {other});
    // Answers 0 although the line belongs to someone else, so only the count that follows shows
    // that it was left alone.
    EXPECT_EQ(bind(code, R"([{"flag":"3","mxguid":")" + otherLine + "\"}]").I("ReturnCode"), 0);
    EXPECT_EQ(count("t01a35", "czydm = ?", {other}), 1);

    // Where no address can be read there is nothing to bind to, and this part is left out; the
    // rest still runs.
    const std::string here = TEnvironment::GetMacAddress();
    if (!here.empty()) {
        // The same line, found by its mxguid, now carries this machine's address, so the login
        // refused above must succeed.
        ASSERT_EQ(bind(code, R"([{"flag":"2","mxguid":")" + mxguid + R"(","a1":"HERE","a2":")" + here + "\"}]")
                      .I("ReturnCode"),
                  0);
        EXPECT_EQ(tryLogin("wu", "pw-11"), LoginOutcome::LoggedIn);
        ASSERT_TRUE(logIn(kAdminLogin, kAdminPassword));
    }
    // No lines left: any machine again.
    ASSERT_EQ(bind(code, "[]").S("MSG"), "保存成功！");
    EXPECT_EQ(count("t01a35", "czydm = ?", {code}), 0);
    EXPECT_EQ(call("DoOthers", R"({"option":"1","czydm":")" + code + "\"}").S("MSG"), "没有信息返回");
    EXPECT_EQ(tryLogin("wu", "pw-11"), LoginOutcome::LoggedIn);
    ASSERT_TRUE(logIn(kAdminLogin, kAdminPassword));
    // An unknown option answers empty text, which is no JSON, hence callText. A missing option is
    // bad input instead.
    EXPECT_EQ(callText("DoOthers", R"({"option":"9"})"), "");
    EXPECT_EQ(call("DoOthers", "{}").I("ReturnCode"), 2);
}

}  // namespace
