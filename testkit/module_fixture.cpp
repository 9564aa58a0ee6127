/*
 * Runs the tests of one module on a fresh book that is set up and logged in to as the
 * administrator. A request has its placeholders filled and goes through the three-argument
 * callText, which watches for stray reads of stored totals; call then parses the reply, and
 * helpers such as expectAnswer, addRow and succeeded check it. rows, exec and insert go past the
 * modules, straight to the tables through the shared data module. Checks in the helpers that
 * return a reply or a value are non-fatal, so a test runs on after a failure.
 */
#include "testkit/module_fixture.h"

#include "base/module/orvo_global.h"
#include "base/program/login.h"
#include "base/program/setup.h"
#include "common/encoder.h"
#include "testkit/plan_watch.h"
#include "testkit/stored_reads_watch.h"

namespace orvo::testkit {

ModuleTest::ModuleTest(std::string model, std::vector<std::string> packages)
    : model_(std::move(model)), packages_(std::move(packages)) {}

void ModuleTest::SetUp() { startFreshBook(); }

// The book is still open here; it is released later, with the fixture or by the next
// startFreshBook.
void ModuleTest::TearDown() { Logout(); }

void ModuleTest::startFreshBook() {
    // The old book goes first: a book owns the process-wide program folder
    // and data module.
    if (book_) {
        // The logout comes first, while the old book's data module still exists.
        Logout();
        book_.reset();
    }
    book_ = std::make_unique<FreshBook>();
    book_->loadPlugins(packages_);
    const auto setup = SetUpBook({kAdminName, kAdminLogin, kAdminPassword, "2024-01-01", ""});
    // A failed ASSERT leaves only this function. Under SetUp it also keeps the test body from
    // running, but a test that calls startFreshBook itself carries on after the failure.
    ASSERT_TRUE(setup.ok()) << setup.message;
    ASSERT_TRUE(logIn(kAdminLogin, kAdminPassword));
}

::testing::AssertionResult ModuleTest::logIn(const std::string& loginName, const std::string& password) {
    // Ends the current session first, so a test can switch operators by calling logIn again.
    Logout();
    const auto result = Login({loginName, password, "", ""});
    if (result.ok()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << loginName << " not logged in: " << result.message;
}

std::string ModuleTest::fill(std::string request) const {
    for (const auto& [name, value] : keys) {
        const std::string placeholder = "<" + name + ">";
        // The search resumes behind the inserted value, so a value that contains its own
        // placeholder does not loop for ever. With key a and value 7, two a's in angle brackets
        // both become 7; a name not in keys stays as written.
        for (auto at = request.find(placeholder); at != std::string::npos; at = request.find(placeholder, at + value.size()))
            request.replace(at, placeholder.size(), value);
    }
    return request;
}

std::string ModuleTest::callText(const std::string& action, const std::string& request) {
    return callText(model_, action, request);
}

std::string ModuleTest::callText(const std::string& model, const std::string& action, const std::string& request) {
    // A test watching its own statements' plans keeps the statement trace.
    if (PlanWatch::Live() > 0 || !ORVO_BaseDB) return book_->callText(model, action, fill(request));
    // The pointer is taken before the call because the call may replace the data module, and the
    // comparison afterwards needs the old connection.
    sqlite3* const connection = ORVO_BaseDB->Connection();
    StoredReadsWatch watch(connection);
    std::string reply = book_->callText(model, action, fill(request));
    for (const std::string& sql : watch.strays())
        ADD_FAILURE() << model << "." << action << " read stored totals outside ReadStoredTotals:\n" << sql;
    // A call that opened the book again (a restore) closed the watched
    // connection, and its trace with it.
    if (!ORVO_BaseDB || ORVO_BaseDB->Connection() != connection) watch.connectionClosed();
    return reply;
}

Json ModuleTest::call(const std::string& action, const std::string& request) { return call(model_, action, request); }

Json ModuleTest::call(const std::string& model, const std::string& action, const std::string& request) {
    const auto text = callText(model, action, request);
    auto reply = Json::parse(text);
    if (!reply) ADD_FAILURE() << model << "." << action << " answered no JSON: " << text;
    return reply ? *reply : Json();
}

// Code and message are both checked even if the first differs, and row.what tells which row of a
// table of cases failed.
Json ModuleTest::expectAnswer(const Answer& row) {
    auto reply = call(row.action, row.request);
    EXPECT_EQ(reply.I("ReturnCode"), row.code) << row.what;
    EXPECT_EQ(reply.S("MSG"), row.message) << row.what;
    return reply;
}

// The record with this code must already exist in table, and key must be both its column and its
// member name in the request. The code goes into the JSON as it stands, so it must need no
// escaping.
void ModuleTest::expectDeleteRefusedWhileNamed(const std::string& table, const std::string& key,
                                               const std::string& code, const Reference& by) {
    SCOPED_TRACE(table + " named by " + by.table + "." + by.column);
    // The referring row is given this one column only, so the other columns of by.table must allow
    // being left out.
    ASSERT_TRUE(insert(by.table, {{by.column, code}}));
    const std::string request = "{\"" + key + "\":\"" + code + "\"}";
    expectAnswer({"while named", "Delete", request, 4, "该记录已经被引用!"});
    // The count shows that the refusal really kept the record, beyond what the reply says.
    EXPECT_EQ(count(table, key + " = ?", {code}), 1);

    // This removes all rows of by.table that carry the code, including any that were there before
    // the insert above.
    ASSERT_TRUE(exec("DELETE FROM " + by.table + " WHERE " + by.column + " = ?", {code}));
    expectAnswer({"once no longer named", "Delete", request, 0, "删除成功！"});
    EXPECT_EQ(count(table, key + " = ?", {code}), 0);
}

std::string ModuleTest::addRow(const std::string& request, const std::string& key) {
    auto reply = call("Add", request);
    EXPECT_EQ(reply.I("ReturnCode"), 0) << request << ": " << reply.S("MSG");
    return reply.S(key);
}

std::vector<Json> ModuleTest::records(const Json& reply) {
    const Json* found = reply.find("Records");
    // A missing Records, or one that is not an array, gives an empty list. A loop of checks over
    // it then passes without checking anything, so test the size where rows are expected.
    return found && found->isArray() ? found->items() : std::vector<Json>{};
}

std::vector<std::string> ModuleTest::column(const Json& reply, const std::string& name) {
    std::vector<std::string> out;
    for (const auto& r : records(reply)) out.push_back(r.S(name));
    return out;
}

::testing::AssertionResult ModuleTest::hasMembers(const Json& record,
                                                  const std::map<std::string, std::string>& expected) {
    std::string differences;
    // Only the expected members are compared and extra ones are ignored. Differences are gathered,
    // so that one failure shows them all.
    for (const auto& [name, value] : expected)
        if (record.S(name) != value)
            differences += "\n  " + name + ": \"" + record.S(name) + "\", expected \"" + value + "\"";
    if (differences.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "members differ:" << differences;
}

::testing::AssertionResult ModuleTest::gridStartsWith(const std::string& model,
                                                      const std::vector<std::string>& first) {
    const Json config = call(model, "GetTableConfig", "");
    const Json* columns = config.find("colModel");
    if (!columns || !columns->isArray()) return ::testing::AssertionFailure() << model << ": no grid: " << config.dump();
    std::string names;
    // Stops at the shorter of the two lists. Expecting a and b, a grid of a, b, c gives "a b " and
    // passes, while a grid of a alone gives "a " and fails.
    for (std::size_t i = 0; i < columns->size() && i < first.size(); ++i) names += columns->at(i).S("name") + " ";
    std::string expected;
    for (const auto& name : first) expected += name + " ";
    if (names == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << model << " grid begins with " << names << "instead of " << expected;
}

Json ModuleTest::list(const std::string& request) { return succeeded(model_, "GetList", request); }

Json ModuleTest::list(const std::string& model, const std::string& request) {
    return succeeded(model, "GetList", request);
}

Json ModuleTest::succeeded(const std::string& model, const std::string& action, const std::string& request) {
    auto reply = call(model, action, request);
    EXPECT_EQ(reply.I("ReturnCode"), 0) << model << "." << action << " " << request << ": " << reply.dump();
    return reply;
}

DataSet ModuleTest::rows(const std::string& sql, const SqlParams& params) {
    DataSet ds;
    // This ExeSQL overload reports failure as a negative number; the one without a DataSet, in
    // exec and insert, is tested as true or false.
    EXPECT_GE(ORVO_BaseDB->ExeSQL(ds, sql, params), 0) << sql;
    return ds;
}

std::string ModuleTest::value(const std::string& sql, const SqlParams& params) {
    auto ds = rows(sql, params);
    // The recorded failure tells a missing row from a row whose first column is empty text, as
    // both answer "".
    if (ds.isEmpty()) {
        ADD_FAILURE() << "no row: " << sql;
        return "";
    }
    return ds.field(0).asString();
}

std::int64_t ModuleTest::count(const std::string& table, const std::string& where, const SqlParams& params) {
    auto ds = rows("SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where), params);
    // A count is never negative, so -1 keeps a query without a result from passing for an empty
    // table.
    return ds.isEmpty() ? -1 : ds.field(0).asInteger();
}

::testing::AssertionResult ModuleTest::exec(const std::string& sql, const SqlParams& params) {
    if (ORVO_BaseDB->ExeSQL(sql, params)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "failed: " << sql;
}

::testing::AssertionResult ModuleTest::insert(const std::string& table, const SqlNamedParams& columns) {
    std::string names, marks;
    // Each column name is also its parameter's name: columns a and b give "a, b" and ":a, :b", and
    // the values are bound rather than written into the SQL.
    for (const auto& [name, value] : columns.items) {
        names += (names.empty() ? "" : ", ") + name;
        marks += (marks.empty() ? ":" : ", :") + name;
    }
    const std::string sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
    if (ORVO_BaseDB->ExeSQL(sql, columns)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "failed: " << sql;
}

// Uses the program's own encoder, as dec does, so the tests keep no second copy of the cipher.
std::string ModuleTest::enc(const std::string& plain) { return TORVO_Encoder::AesEncrypt(plain); }

std::string ModuleTest::dec(const std::string& stored) { return TORVO_Encoder::AesDecrypt(stored); }

}  // namespace orvo::testkit
