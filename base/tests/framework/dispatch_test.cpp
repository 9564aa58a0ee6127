// The road of a page call: registry, package loading, class look-up by name,
// actions by name, rights, and the failure forms the bridge relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/module/authority.h"
#include "base/module/dispatch.h"
#include "base/module/module.h"
#include "base/module/orvo_global.h"
#include "common/jsonhelper.h"
#include "data/datamodule.h"
#include "testkit/fresh_book.h"

using namespace orvo;
using orvo::testkit::FreshBook;

namespace {

// Every test starts with its own book and with the Plug_FrameTest package loaded, which serves the
// TFrameTest model used throughout. Rows and log lines of one test are therefore not counted in
// another.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override { book.loadPlugins({"Plug_FrameTest"}); }
    // Counts the log lines that contain the text, not its occurrences: a line that holds it twice
    // counts once.
    int logCount(const std::string& needle) {
        const auto lines = book.logLines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(needle) != std::string::npos;
        }));
    }
    FreshBook book;
};

// The echoed text carries both characters outside ASCII and a solidus, so parsing the reply also
// shows that the escaping is undone to the same text.
TEST_F(DispatchTest, ModelAndActionNamesMatchInAnyLetterCase) {
    for (const auto& [model, action] : std::vector<std::pair<std::string, std::string>>{
             {"TFrameTest", "DoOthers"}, {"tframetest", "doothers"}, {"TFRAMETEST", "DOOTHERS"}}) {
        auto reply = Json::parse(DoOptions(model, action, R"({"text":"你好/ok"})"));
        ASSERT_TRUE(reply) << model << "." << action;
        EXPECT_EQ(reply->S("echo"), "你好/ok");
        EXPECT_EQ(reply->I("ReturnCode"), 0);
    }
}

// Looks at the raw reply, since parsing it would hide the escapes.
TEST_F(DispatchTest, RepliesAreAsciiWithEscapedSolidus) {
    const auto text = DoOptions("TFrameTest", "DoOthers", R"({"text":"中/"})");
    EXPECT_NE(text.find("\\u4e2d\\/"), std::string::npos) << text;
    // The bytes are taken as unsigned: where char is signed, a byte from 0x80 up would be negative
    // and pass the comparison.
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; }));
}

// An empty model name is handled like an unregistered one. Neither call throws, and each leaves
// one log line, which makes the two counted below.
TEST_F(DispatchTest, UnknownModelAnswersEmptyTextAndLogsOnce) {
    EXPECT_EQ(DoOptions("TNoSuchModule", "GetList", "{}"), "");
    EXPECT_EQ(DoOptions("", "GetList", "{}"), "");
    EXPECT_EQ(logCount("模块未注册"), 2);
}

// An action name the model does not publish throws, an empty name included, whereas an unknown
// model answers empty text.
TEST_F(DispatchTest, UnpublishedActionFailsTheCall) {
    EXPECT_THROW(DoOptions("TFrameTest", "DropEverything", "{}"), DispatchError);
    EXPECT_THROW(DoOptions("TFrameTest", "", "{}"), DispatchError);
}

// These names are published, so the call goes through, but the module has no answer of its own and
// the reply is empty text instead of a DispatchError.
TEST_F(DispatchTest, PublishedButNotServedActionsAnswerEmptyText) {
    for (const char* action : {"GetSingle", "GetTreeList", "CheckBH", "MakeBH", "ChangeStat", "GetcolModel",
                               "InitModule"})
        EXPECT_EQ(DoOptions("TFrameTest", action, "{}"), "") << action;
}

// A name that leads to a class of another kind throws, also when a page module is called as a
// business class. A business name that leads to no class answers empty text, as an unknown model
// does.
TEST_F(DispatchTest, ClassesOfTheWrongKindFailTheCall) {
    EXPECT_THROW(DoOptions("TAuthority", "GetList", "{}"), DispatchError);
    EXPECT_THROW(DoOptions("TFrameTest_db", "GetList", "{}"), DispatchError);
    EXPECT_THROW(DoBusiness("TFrameTest", "Add", "{}"), DispatchError);
    EXPECT_EQ(DoBusiness("TNoSuchBusiness", "Add", "{}"), "");
}

TEST_F(DispatchTest, WithheldActionIsRefusedBeforeItRuns) {
    // The row names the model in lower case while the calls below use TFrameTest, so the rights
    // must be matched without regard to case. The 0 for Add withholds that action.
    ASSERT_TRUE(ORVO_BaseDB->ExeSQL("INSERT INTO t01a13 (czydm, a2, a3, a4) VALUES ('OP1', 1, ?, 'tframetest')",
                                    SqlParams{R"({"Add":0,"GetList":1})"}));
    book.actAs("OP1");
    auto reply = book.call("TFrameTest", "Add", Json::parse(R"({"Records":[{"a2":"k","a3":"v"}]})").value());
    EXPECT_EQ(reply.I("ReturnCode"), 1);
    EXPECT_EQ(reply.S("MSG"), "无权限操作");
    DataSet rows;
    // The refusal must come before the action writes: the query finds no row of the kind Add would
    // have stored.
    EXPECT_EQ(ORVO_BaseDB->ExeSQL(rows, "SELECT * FROM t01a11 WHERE a1='9'"), 0);
    // A granted action still runs.
    EXPECT_EQ(book.call("TFrameTest", "DoOthers", Json::object()).I("ReturnCode"), 0);
}

TEST_F(DispatchTest, SettingsModuleClosedToOperatorsDeniedIt) {
    // Here a2 is 0 and a3 lists no actions, so the refusal below comes from the module's own value
    // and not from a withheld action.
    ASSERT_TRUE(ORVO_BaseDB->ExeSQL("INSERT INTO t01a13 (czydm, a2, a3, a4) VALUES ('OP2', 0, '{}', 'TXtsz')"));
    book.actAs("OP2");
    // Acting as another operator leaves no rights loaded. Checking that first shows that the
    // rights found after the call were loaded by it.
    ASSERT_TRUE(USER_PERMISSIONS == nullptr);
    // The rights load with the first module object; the settings module is
    // not loaded here, so check the rule on the rights object directly.
    DoOptions("TFrameTest", "DoOthers", "{}");
    ASSERT_TRUE(USER_PERMISSIONS != nullptr);
    EXPECT_FALSE(USER_PERMISSIONS->ActionAllowed("TXtsz", "GetList"));
    // The operator has no row for TFrameTest, and a module without a row stays open.
    EXPECT_TRUE(USER_PERMISSIONS->ActionAllowed("TFrameTest", "GetList"));
}

// The rights can also be filled from texts instead of the operator's rows.
TEST_F(DispatchTest, RightsFilledFromTexts) {
    ASSERT_TRUE(ORVO_BaseDB->ExeSQL("INSERT INTO t01a13 (czydm, a2, a3, a4) VALUES ('OP3', 1, '{}', 'TFrameTest')"));
    book.actAs("OP3");
    TAuthority rights;
    // One entry is an object and the other a plain text, to show that an entry of the wrong form
    // is kept but holds no rights.
    ASSERT_TRUE(rights.ParsFieldPermissions(R"({"TFrameTest":{"Add":0,"a3":1,"a4":0},"Tkhxx":"none"})"));
    EXPECT_FALSE(rights.ActionAllowed("tframetest", "Add"));
    EXPECT_TRUE(rights.ActionAllowed("TFrameTest", "GetList"));
    std::vector<std::string> fields;
    // Collects the names whose value equals the one asked for: with 0 these are Add and a4, while
    // a3 has 1 and is left out.
    EXPECT_EQ(rights.GetFieldListByAuthority("TFRAMETEST", 0, fields), 2);
    EXPECT_EQ(fields, (std::vector<std::string>{"Add", "a4"}));
    // Entry tells two cases apart: a null pointer means the model has no entry, and an empty
    // optional means it has one whose rights could not be read as an object.
    ASSERT_NE(rights.Entry("tkhxx"), nullptr);
    EXPECT_FALSE(rights.Entry("tkhxx")->has_value()) << "rights that are no object";
    EXPECT_EQ(rights.Entry("Tbmxx"), nullptr) << "the text replaces the loaded rights";

    // The text "2" counts the same as the number 2, so asking for the modules with value 2 finds
    // both Tkhxx and Tbmxx.
    ASSERT_TRUE(rights.ParsModulePermissions(R"({"TXtsz":0,"Tkhxx":2,"Tbmxx":"2"})"));
    EXPECT_EQ(rights.GetAModuleAuthority("txtsz"), 0);
    // The operator's row gave TFrameTest the value 1. It is not in the new text, so it now answers
    // -1, the value for a module without an entry: the text replaces the module rights and does
    // not add to them.
    EXPECT_EQ(rights.GetAModuleAuthority("TFrameTest"), -1);
    std::vector<std::string> modules;
    EXPECT_EQ(rights.GetModulesByAuthority(modules, 2), 2);

    EXPECT_FALSE(rights.ParsFieldPermissions("not json"));
    // This is valid JSON, but an array has no module names to read, so it is refused like text
    // that does not parse. The rights set before remain in force.
    EXPECT_FALSE(rights.ParsModulePermissions("[1,2]"));
    EXPECT_FALSE(rights.ActionAllowed("TFrameTest", "Add")) << "a refused text changes nothing";
    EXPECT_EQ(rights.GetAModuleAuthority("Tkhxx"), 2);
    EXPECT_EQ(logCount("权限信息获取失败"), 1);
}

// Code that holds a module object may use it through IBasicInfo: each of
// the nine operations answers what the page's call of the same action by
// name answers, served actions included (the facade's forwarding, not the
// empty defaults).
TEST_F(DispatchTest, ModuleObjectAnswersThroughItsInterfaceAsByName) {
    // The name is given in capitals, as the look-up by class name ignores case here too.
    auto module = TORVO_Module_Custom::CreateInstance("TFRAMETEST");
    ASSERT_TRUE(module);
    IBasicInfo& info = *module;
    const std::string save = R"({"Records":[{"a2":"k","a3":"12.5"}]})";
    const std::string list = R"({"a1":"9","page":1,"Rows":10})";
    struct Case {
        const char* action;
        std::string param;
        std::function<std::string()> viaInterface;
        bool served;
    };
    // The order matters: Add comes first and runs both ways before GetList, so both list calls
    // read the same two rows and their replies can be equal. The lambdas hold save and list by
    // reference, which must outlive the loop.
    const std::vector<Case> cases = {
        {"Add", save, [&] { return info.Add(save); }, true},
        {"GetList", list, [&] { return info.GetList(list); }, true},
        {"Delete", "{}", [&] { return info.Delete("{}"); }, false},
        {"Edit", save, [&] { return info.Edit(save); }, false},
        {"GetSingle", "{}", [&] { return info.GetSingle("{}"); }, false},
        {"GetTreeList", "{}", [&] { return info.GetTreeList("{}"); }, false},
        {"GetcolModel", "", [&] { return info.GetcolModel(); }, false},
        {"GetcolNames", "", [&] { return info.GetcolNames(); }, false},
        {"GetTableConfig", "", [&] { return info.GetTableConfig(""); }, true},
        {"GetTableConfig", "TOther", [&] { return info.GetTableConfig("TOther"); }, true},
    };
    for (const auto& c : cases) {
        const std::string viaInterface = c.viaInterface();
        EXPECT_EQ(viaInterface, DoOptions("TFrameTest", c.action, c.param)) << c.action << " " << c.param;
        // Two empty replies would also be equal, so for served actions the text must not be empty;
        // otherwise a call that reached only the defaults would pass.
        if (c.served) {
            EXPECT_FALSE(viaInterface.empty()) << c.action;
        }
    }
    // Both saves went in, and the list read after them shows both.
    auto reply = Json::parse(info.GetList(list));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->I("total"), 2);
}

// A document-business class that implements nothing of its own.
class PlainBusiness : public TORVO_Business_Custom {
public:
    // The class overrides nothing but its name, so every answer in the next test comes from the
    // base class.
    std::string ClassName() const override { return "TPlainBusiness"; }
};

// A request that parses gives empty text, as the base saves nothing itself; one that does not
// parse is answered with code 2 before any saving. UpdateMaster and UpdateDetal throw until a
// class overrides them.
TEST_F(DispatchTest, BusinessSaveReadsTheRequestAndLeavesTheSavingToTheClass) {
    PlainBusiness business;
    EXPECT_EQ(business.CallAction("SaveDJ", R"({"djbh":"XS-1"})"), "");
    const auto refused = DecodeJsonToObj(business.CallAction("SaveDJ", "{"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->I("ReturnCode"), 2);
    EXPECT_EQ(refused->S("MSG"), "传入数据格式错误");
    EXPECT_THROW(business.UpdateMaster(Json()), std::logic_error);
    EXPECT_THROW(business.UpdateDetal(Json()), std::logic_error);
}

}  // namespace
