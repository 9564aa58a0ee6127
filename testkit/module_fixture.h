// The base of a module's tests: every test runs on a fresh book (a copy of
// the delivered database in a temporary program folder) with the module's
// packages loaded, set up as the set-up wizard does and with its
// administrator logged in, and calls the module through the dispatch as its
// page does. Helpers read and write the stored rows with bound SQL.
//
//   class WarehousesTest : public testkit::ModuleTest {
//   protected:
//       WarehousesTest() : ModuleTest("TCkxx", {"Plug_Ckxx"}) {}
//   };
//   TEST_F(WarehousesTest, ...) { auto reply = call("GetList", "{}"); ... }
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/json.h"
#include "data/datamodule.h"
#include "testkit/fresh_book.h"

namespace orvo::testkit {

// The administrator the set-up gives the book: the delivered administrator
// row, with this name, login name and password.
inline constexpr char kAdminCode[] = "2F472676-61F3-4B17-A139-87A55D9829FB";
inline constexpr char kAdminName[] = "管理员";
inline constexpr char kAdminLogin[] = "admin";
inline constexpr char kAdminPassword[] = "Adm1n#pw";

// One row of a table of calls and the answers they get.
struct Answer {
    const char* what;
    std::string action, request;
    int code;             // ReturnCode
    std::string message;  // MSG
};

// One row of a table of writes to the book: a statement and its values,
// named for the checks that follow it.
struct SqlWrite {
    const char* what;
    std::string sql;
    SqlParams params = {};
};

// A column of another table that names rows of the module's table.
struct Reference {
    std::string table, column;
};

class ModuleTest : public ::testing::Test {
protected:
    // `model` is the name the module's pages call it by; `packages` are
    // loaded into every fresh book.
    ModuleTest(std::string model, std::vector<std::string> packages);

    void SetUp() override;
    void TearDown() override;

    // Starts over on another fresh book, set up and logged in as in SetUp.
    void startFreshBook();
    // Logs out, then logs in as the login form does; a refusal fails with
    // the form's message.
    ::testing::AssertionResult logIn(const std::string& loginName, const std::string& password);

    FreshBook& book() { return *book_; }

    // ---- calls through the dispatch ----
    // In a request, "<name>" stands for keys[name] (the keys of rows added
    // earlier, fixed codes), for names that keys holds.
    std::map<std::string, std::string> keys;
    // The request with those placeholders filled in.
    std::string fill(std::string request) const;

    // The reply text, for actions that answer "" or no JSON.
    std::string callText(const std::string& action, const std::string& request);
    std::string callText(const std::string& model, const std::string& action, const std::string& request);
    // The reply parsed; a reply that is no JSON fails the test.
    Json call(const std::string& action, const std::string& request);
    Json call(const std::string& model, const std::string& action, const std::string& request);
    // Calls the module with the row's action and request and checks the
    // ReturnCode and MSG of the reply, which it answers.
    Json expectAnswer(const Answer& row);
    // Checks that Delete {"<key>":"<code>"} is refused as referenced while a
    // row of `by` names the row of `table` (a naming row inserted here), and
    // deletes the row once the naming row is gone.
    void expectDeleteRefusedWhileNamed(const std::string& table, const std::string& key, const std::string& code,
                                       const Reference& by);
    // Calls Add with the request, checks that it succeeded and answers the
    // reply's member `key` (the new row's code).
    std::string addRow(const std::string& request, const std::string& key);

    // ---- list replies ----
    // The reply's Records: none when it holds "{}" or is missing.
    static std::vector<Json> records(const Json& reply);
    // One member of every record, in order.
    static std::vector<std::string> column(const Json& reply, const std::string& name);
    // Whether the record's members read as given (as text):
    // EXPECT_TRUE(hasMembers(row, {{"b1", "总仓"}, {"a10", "10"}})).
    static ::testing::AssertionResult hasMembers(const Json& record,
                                                 const std::map<std::string, std::string>& expected);
    // Whether the grid configuration of a model (GetTableConfig) begins
    // with these columns, in this order.
    ::testing::AssertionResult gridStartsWith(const std::string& model, const std::vector<std::string>& first);
    // Calls GetList with the request and checks that it succeeded
    // (ReturnCode 0); answers the reply, for records() and column().
    Json list(const std::string& request);
    // The same for a list or report of another model, and for any action of
    // one that answers figures: a failure reply's missing rows and zero
    // totals would pass for figures, so a test reads them from a reply
    // checked here.
    Json list(const std::string& model, const std::string& request);
    Json succeeded(const std::string& model, const std::string& action, const std::string& request);

    // ---- the stored rows; every value reaches SQL bound ----
    // A failing statement fails the test.
    DataSet rows(const std::string& sql, const SqlParams& params = {});
    // The first column of the first row as text; no row fails the test.
    std::string value(const std::string& sql, const SqlParams& params = {});
    // COUNT(*) of a table, of the rows meeting `where` when it is given.
    std::int64_t count(const std::string& table, const std::string& where = "", const SqlParams& params = {});
    // Runs a statement: ASSERT_TRUE(exec(...)).
    ::testing::AssertionResult exec(const std::string& sql, const SqlParams& params = {});
    // Inserts one row: ASSERT_TRUE(insert("t01a09", {{"ckdm", "CK-1"}, {"a3", enc("总仓")}})).
    ::testing::AssertionResult insert(const std::string& table, const SqlNamedParams& columns);
    // A text as the book stores its protected columns, and back.
    static std::string enc(const std::string& plain);
    static std::string dec(const std::string& stored);

private:
    std::string model_;
    std::vector<std::string> packages_;
    std::unique_ptr<FreshBook> book_;
};

}  // namespace orvo::testkit
