// The program started for real, headless, on a fresh book: the start-up
// order, the page bridge in the browser, a second start refused while the
// first runs, and the shut-down.
//
// Each test makes a program folder of its own: a fresh book, the test
// package Plug_FrameTest registered, small pages under html/, and copies of
// vola and of vola_testhost (the same main routine with stand-in start-up
// forms, whose login sets the operator directly). The programs run with the
// offscreen platform; the test host reports on standard output.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "base/program/setup.h"
#include "common/json.h"
#include "common/util.h"
#include "data/bookversion.h"
#include "data/datamodule.h"
#include "testkit/fresh_book.h"

using namespace orvo;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Runs the program as child processes and judges it from outside: by its printed lines, exit code,
// error output and daily log, and by the book it leaves behind. ProgramFolder prepares what a
// start needs, and Program starts one executable and reads its output strictly forwards, so a test
// must wait for lines in the order they are printed. The start page makes its calls in script and
// reports them as one JSON object, which Value and Error take apart. A typical test waits for a
// form, sends "quit", calls finish and then looks at the files.
constexpr auto kStartTimeout = std::chrono::seconds(45);

// The start page: calls through window.external and reports in
// window.testResult, then sets the title to "DONE".
const char* const kStartPage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>start</title></head><body>
<script>
(function () {
  var r = {};
  function attempt(f) {
    try { return { ok: true, value: f() }; }
    catch (e) { return { ok: false, error: String(e && e.message !== undefined ? e.message : e) }; }
  }
  function status(url) {
    try { var x = new XMLHttpRequest(); x.open('GET', url, false); x.send(); return x.status + ':' + x.responseText; }
    catch (e) { return 'error:' + e.name; }
  }
  r.origin = window.origin;
  r.external = typeof window.external.DoOptions + '/' + typeof window.external.DoBusiness;
  r.special = '你好 & = % + ? # / \\ "q" 😀 \t end';
  r.echo = attempt(function () { return external.DoOptions('TFrameTest', 'DoOthers', JSON.stringify({ text: r.special })); });
  r.echoAnyCase = attempt(function () { return external.DoOptions('tframetest', 'doothers', '{"text":"x"}'); });
  r.unregistered = attempt(function () { return external.DoOptions('TNoSuchModule', 'GetList', '{}'); });
  r.unpaired = attempt(function () { return external.DoOptions('TFrameTest', 'DoOthers', '{"text":"a\uD800b\uDC00\uDC00c"}'); });
  r.emptyArguments = attempt(function () { return external.DoOptions(null, undefined, null); });
  r.badAction = attempt(function () { return external.DoOptions('TFrameTest', 'NoSuchAction', '{}'); });
  r.businessOfModule = attempt(function () { return external.DoBusiness('TFrameTest', 'Add', '{}'); });
  r.businessUnregistered = attempt(function () { return external.DoBusiness('TNoSuchModule', 'Add', '{}'); });

  // A document of a thousand lines, in the shape of a sales document's lines.
  var lines = [];
  for (var i = 0; i < 1000; i++) {
    lines.push({ a2: 'line-' + ('000' + i).slice(-4), a3: String(i * 1.5),
                 spdm: '3F2504E0-4F89-11D3-9A0C-0305E82C' + ('0000' + i).slice(-4), spmc: '阿莫西林胶囊（第' + i + '行）',
                 gg: '0.25g*24粒/盒', dw: '盒', cd: '华北制药股份有限公司', ph: '2024' + ('000' + i).slice(-4),
                 yxq: '2026-12-31', sl: 120, dj: 12.35, je: 1482, sl2: 0, bz: '备注：' + '整件出库，含税价，随货同行单已签收'.repeat(6) });
  }
  var doc = JSON.stringify({ djbh: 'XS-20240101-001', Records: lines });
  r.documentLength = doc.length;
  r.documentEncodedLength = encodeURIComponent(doc).length;
  r.save = attempt(function () { return external.DoOptions('TFrameTest', 'Add', doc); });
  r.list = attempt(function () { return external.DoOptions('TFrameTest', 'GetList', '{"a1":"9","page":1,"Rows":3,"sortfield":"a2","orderby":"desc"}'); });

  var big = 'y'.repeat(6 * 1024 * 1024);
  r.bigEcho = attempt(function () { return JSON.parse(external.DoOptions('TFrameTest', 'DoOthers', JSON.stringify({ text: big }))).echo.length; });
  r.tooLarge = attempt(function () { return external.DoOptions('TFrameTest', 'DoOthers', 'z'.repeat(65 * 1024 * 1024)); });

  r.pages = {
    sibling: status('p01.html'),
    parent: status('../../data/erpdb.mdb'),
    encoded: status('%2e%2e/%2e%2e/data/erpdb.mdb'),
    link: status('outside.html'),
    missing: status('nothing.html')
  };

  function finish() { window.testResult = r; document.title = 'DONE'; }
  // A frame of another origin gets no bridge and cannot call the program.
  window.addEventListener('message', function (e) { if (!r.foreignFrame) { r.foreignFrame = String(e.data); finish(); } });
  setTimeout(function () { if (!r.foreignFrame) { r.foreignFrame = 'no answer'; finish(); } }, 8000);
  var frame = document.createElement('iframe');
  frame.src = 'data:text/html;charset=utf-8,' + encodeURIComponent(
    '<script>var t = typeof (window.external && window.external.DoOptions);' +
    'try { var x = new XMLHttpRequest(); x.open("GET", "orvo://app/.bridge/201?c=f&m=TFrameTest&a=DoOthers&p=%7B%7D", false);' +
    ' x.send(); parent.postMessage(t + " answered " + x.responseText, "*"); }' +
    'catch (e) { parent.postMessage(t + " refused " + e.name, "*"); }<\/script>');
  document.body.appendChild(frame);
})();
</script></body></html>)HTML";

// A program folder with a fresh book.
class ProgramFolder {
public:
    // With setUp false the book stays as delivered, which is what leads a start to the wizard. A
    // constructor cannot use ASSERT, so a failed set-up is recorded and the test goes on.
    explicit ProgramFolder(bool setUp) {
        book_.loadPlugins({"Plug_FrameTest"});
        if (setUp) {
            EXPECT_EQ(SetUpBook({"管理员", "admin", "e2e-password", "2026-01-01", ""}).outcome,
                      SetupOutcome::Done);
        }
        // Lets go of this process's own database module before a started program opens the same
        // book.
        ORVO_BaseDB.reset();
        // The program works on the folder its executable lies in, so each test folder gets copies
        // of its own.
        fs::copy_file(VOLA_PROGRAM, dir() / "vola");
        fs::copy_file(VOLA_TESTHOST, dir() / "vola_testhost");
        fs::create_directories(dir() / "html" / "views");
        std::ofstream(dir() / "html" / "views" / "p00.html") << kStartPage;
        std::ofstream(dir() / "html" / "views" / "p01.html") << "sibling";
        // A page name that leads to the book; the start page asks for it and must be refused.
        fs::create_symlink(dir() / "data" / "erpdb.mdb", dir() / "html" / "views" / "outside.html");
    }
    const fs::path& dir() const { return book_.dir(); }
    std::vector<std::string> logLines() const { return book_.logLines(); }

    int savedRows() {
        // Counts the rows with a1 '9', which the page's Add call or a test itself has put in. It
        // opens the book separately, so the tests call it once the program has ended.
        TORVO_BaseDataModule db(dir() / "data" / "erpdb.mdb");
        DataSet rows;
        return db.ExeSQL(rows, "SELECT id FROM t01a11 WHERE a1='9'");
    }

private:
    testkit::FreshBook book_;
};

// One started program and what it printed.
class Program {
public:
    // `extraEnv`: variables added to the test's environment.
    Program(const fs::path& file, const QStringList& arguments,
            const std::vector<std::pair<QString, QString>>& extraEnv = {}) {
        auto env = QProcessEnvironment::systemEnvironment();
        // A password inherited from the developer's environment would turn the cancelled
        // confirmations into answered ones. Removed before extraEnv is applied, so that a test can
        // still set it.
        env.remove("ORVO_TESTHOST_ADMIN_PASSWORD");
        for (const auto& [name, value] : extraEnv) env.insert(name, value);
        // Set after extraEnv, so no test can bring up a real window by accident.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Chromium does not start as root with its sandbox on, which is common in containers.
        // Flags already set in the environment take precedence.
        if (!env.contains("QTWEBENGINE_CHROMIUM_FLAGS")) env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
        // Longer than the 45 seconds of kStartTimeout, so a wait for a line gives up before the
        // host closes its window by itself.
        env.insert("ORVO_TESTHOST_SECONDS", "55");
        // A machine without a Chinese locale: the forms speak Chinese all
        // the same.
        env.insert("LANG", "C.UTF-8");
        // LC_ALL outranks LANG and the single LC_ variables, so whatever locale the machine sets
        // has no effect.
        env.insert("LC_ALL", "C.UTF-8");
        // An inherited list of preferred languages could bring in Chinese and hide a program that
        // fails to choose it itself.
        env.remove("LANGUAGE");
        process_.setProcessEnvironment(env);
        // Deliberately not the program folder: the book and the pages must be found without help
        // from the working directory.
        process_.setWorkingDirectory(QString::fromStdString(fs::temp_directory_path().string()));
        process_.start(QString::fromStdString(file.string()), arguments);
        started_ = process_.waitForStarted(10000);
    }
    // A failed ASSERT leaves the test early with the program still running. The tests declare the
    // folder before the program, so this destructor runs first and the process is gone before its
    // folder object is.
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool started() const { return started_; }

    // The first line beginning with `prefix` (read on from where the last
    // search ended), or nothing when the program ends or the time runs out.
    std::optional<std::string> waitFor(const std::string& prefix, std::chrono::seconds timeout = kStartTimeout) {
        // A steady clock, so a change of the system time neither shortens nor stretches the wait.
        const auto deadline = Clock::now() + timeout;
        while (true) {
            // Buffered lines are used up before the state is looked at, so a line printed just
            // before the program ended is still found.
            while (process_.canReadLine()) {
                std::string line = process_.readLine().toStdString();
                while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
                // Lines passed over are kept for printed and output, but a later waitFor does not
                // see them again.
                out_.push_back(line);
                // Returns what follows the prefix: "FORM " on the line "FORM login" gives "login".
                // The prefix must stand at the start of the line.
                if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
            }
            if (process_.state() == QProcess::NotRunning || Clock::now() >= deadline) return std::nullopt;
            // No event loop runs in the tests, so the output arrives during this call. Short
            // slices let the deadline be checked about five times a second.
            process_.waitForReadyRead(200);
        }
    }
    // QProcess buffers what is written; without an event loop the wait is what pushes it into the
    // pipe.
    void send(const std::string& text) { process_.write(text.c_str()); process_.waitForBytesWritten(1000); }
    // The exit code, or -1 when it does not end in time.
    int finish(std::chrono::seconds timeout) {
        // Call this once for a program: waitForFinished also returns false for a process Qt
        // already knows to have ended, which would read as -1 here.
        if (!process_.waitForFinished(static_cast<int>(std::chrono::milliseconds(timeout).count()))) return -1;
        while (process_.canReadLine()) out_.push_back(process_.readLine().trimmed().toStdString());
        // A crash has no exit code of its own and is reported as -1 as well.
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    // Compares whole lines, and only those read so far. That a line is absent says something about
    // the whole run only after finish, which collects the rest.
    bool printed(const std::string& line) const { return std::find(out_.begin(), out_.end(), line) != out_.end(); }
    // Reading empties the buffer, so a second call returns just what came in since. Keep the text
    // in a variable when it is checked more than once.
    std::string errors() { return process_.readAllStandardError().toStdString(); }
    std::string output() const {
        std::string all;
        // A RESULT line carries whole replies and would swamp a failure message, so each line is
        // cut to 300 bytes. A test that reads lines back from here sees them cut as well.
        for (const auto& l : out_) all += l.substr(0, 300) + "\n";
        return all;
    }

private:
    QProcess process_;
    bool started_ = false;
    std::vector<std::string> out_;
};

// The reply text of one attempted call in the page's report.
std::string Value(const Json& result, const std::string& name) {
    // Reports a failed call with the page's error text but does not stop the test, so the other
    // calls of the report are still checked.
    EXPECT_TRUE(result.find(name + ".ok") && result.find(name + ".ok")->asBool()) << name << " failed: " << result.S(name + ".error");
    return result.S(name + ".value");
}
// The counterpart of Value: the call has to have thrown in the page, and the text of the exception
// is returned.
std::string Error(const Json& result, const std::string& name) {
    EXPECT_FALSE(result.find(name + ".ok") && result.find(name + ".ok")->asBool()) << name << " should have failed";
    return result.S(name + ".error");
}

TEST(VolaProgram, PagesCallTheModulesThroughTheBridgeAndASecondStartIsRefused) {
    ProgramFolder folder(true);
    Program first(folder.dir() / "vola_testhost", {});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitFor("FORM login")) << first.output() << first.errors();
    // Conclusive although the program still runs: a wizard would have been shown before the login,
    // so its line would already have been read.
    EXPECT_FALSE(first.printed("FORM wizard")) << "the book is set up";
    // The host's login sets the operator's name to 测试员, so the label proves that the window was
    // built after the login.
    EXPECT_EQ(first.waitFor("WINDOW "), std::optional<std::string>("用户：测试员"));

    {
        SCOPED_TRACE("a second start while the first runs");
        // The real program this time, not the test host. The first one has its window by now, so
        // it surely holds the lock.
        Program second(folder.dir() / "vola", {});
        ASSERT_TRUE(second.started());
        EXPECT_EQ(second.finish(std::chrono::seconds(30)), 1);
        EXPECT_NE(second.errors().find("程序已经执行过了！"), std::string::npos);
    }

    // Comes once the page's title reads "DONE", which waits for the foreign frame's message or,
    // failing that, for eight seconds.
    const auto resultText = first.waitFor("RESULT ");
    ASSERT_TRUE(resultText) << first.output() << first.errors();
    const auto parsed = Json::parse(*resultText);
    ASSERT_TRUE(parsed) << *resultText;
    const Json& r = *parsed;

    EXPECT_EQ(r.S("origin"), "orvo://app");
    EXPECT_EQ(r.S("external"), "function/function");

    {
        SCOPED_TRACE("replies of a registered and an unregistered model");
        const auto echo = Json::parse(Value(r, "echo"));
        ASSERT_TRUE(echo);
        EXPECT_EQ(echo->I("ReturnCode"), 0);
        // The text holds characters with a meaning in addresses, in form data and in JSON, besides
        // Chinese, an emoji and a tab; it must come back unchanged.
        EXPECT_EQ(echo->S("echo"), r.S("special"));
        EXPECT_EQ(Json::parse(Value(r, "echoAnyCase"))->S("echo"), "x");
        // Half a surrogate pair has no UTF-8 form. The page sends three of them, one after "a" and
        // two after "b", and each becomes one replacement character; the two neighbours are not
        // merged.
        EXPECT_EQ(Json::parse(Value(r, "unpaired"))->S("echo"), "a\uFFFDb\uFFFD\uFFFDc");
        // An unregistered name is not a script error: the call succeeds with an empty reply, and
        // the log takes the note that is looked for at the end of this test.
        EXPECT_EQ(Value(r, "unregistered"), "");
        EXPECT_EQ(Value(r, "emptyArguments"), "");
        EXPECT_EQ(Value(r, "businessUnregistered"), "");
    }
    {
        SCOPED_TRACE("failed calls are script errors carrying the message");
        EXPECT_NE(Error(r, "badAction").find("NoSuchAction"), std::string::npos) << Error(r, "badAction");
        // The name is known to DoOptions but is no business, so this fails, whereas a name that
        // nobody registered gets an empty reply.
        EXPECT_NE(Error(r, "businessOfModule"), "");
        // 65 MiB is refused while the 6 MiB echo passes, so the limit has to stay between the two.
        EXPECT_NE(Error(r, "tooLarge").find("too large"), std::string::npos);
    }
    {
        SCOPED_TRACE("a document of a thousand lines");
        // Each line holds 125 Chinese characters in its name, maker and remark alone, and each
        // takes nine characters when encoded. That is 1,125 a line and 1,125,000 for the document,
        // above the 1,048,576 asked for here.
        EXPECT_GT(r.I("documentEncodedLength"), 1 << 20) << "large enough to travel in parts";
        EXPECT_EQ(Json::parse(Value(r, "save"))->I("ReturnCode"), 0) << Value(r, "save");
        const auto list = Json::parse(Value(r, "list"));
        ASSERT_TRUE(list);
        // The request asked for three rows a page, yet the total counts every saved row.
        EXPECT_EQ(list->I("total"), 1000);
        EXPECT_EQ(list->find("Records")->at(0).S("a2"), "line-0999");
        // The page returns the length, 6,291,456, rather than the text, which keeps the RESULT
        // line small.
        EXPECT_EQ(r.find("bigEcho.value") ? r.find("bigEcho.value")->asInt() : 0, 6 * 1024 * 1024);
    }
    const auto largest = first.waitFor("LARGEST ", std::chrono::seconds(5));
    ASSERT_TRUE(largest);
    // The letter y is not lengthened by encoding, and the JSON around the 6 MiB text adds a
    // little, so the request is strictly larger than 6 MiB.
    EXPECT_GT(std::stoull(*largest), 6ull << 20);
    {
        SCOPED_TRACE("pages come from html/ only");
        EXPECT_EQ(r.S("pages.sibling"), "200:sibling");
        // The page's status function turns the exception of a refused request into this text. A
        // forbidden file and a missing one look the same, so a page cannot learn which files exist
        // outside.
        for (const char* refused : {"pages.parent", "pages.encoded", "pages.link", "pages.missing"})
            EXPECT_EQ(r.S(refused), "error:NetworkError") << refused;
        const std::string frame = r.S("foreignFrame");
        // "undefined" is the type of DoOptions in the frame and "refused" says that its direct
        // request threw. The exception's name follows, so only the beginning is compared.
        EXPECT_EQ(frame.rfind("undefined refused", 0), 0u) << frame;
    }

    first.send("quit\n");
    EXPECT_EQ(first.finish(std::chrono::seconds(20)), 0) << first.output() << first.errors();
    {
        SCOPED_TRACE("the browser engine's start-up report goes to the daily log, not the terminal");
        // Taken once and kept, since both checks below need the same text.
        const std::string errors = first.errors();
        EXPECT_EQ(errors.find("qt.webenginecontext"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("Init Parameters"), std::string::npos) << errors;
        const auto log = folder.logLines();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
            return line.find("Qt qt.webenginecontext：") != std::string::npos;
        })) << "no record of the engine's report in the log";
    }
    // The login had set an operator and a master key, and the book was open. The host prints this
    // line after the main routine has returned, so the shut-down must have cleared all three.
    EXPECT_TRUE(first.printed("EXIT rc=0 db=0 user= key=0")) << first.output();
    // Read from the file after the exit: what the page saved must be in the book itself.
    EXPECT_EQ(folder.savedRows(), 1000);
    const auto log = folder.logLines();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.find("模块未注册") != std::string::npos; }));
}

TEST(VolaProgram, TheWizardRunsWhenTheBookIsNotSetUp) {
    {
        SCOPED_TRACE("the delivered book");
        ProgramFolder folder(false);
        Program program(folder.dir() / "vola_testhost", {});
        ASSERT_TRUE(program.started());
        EXPECT_TRUE(program.waitFor("FORM wizard", std::chrono::seconds(30))) << program.output() << program.errors();
        // The environment names no Chinese locale, so these texts show that the program chooses
        // the language itself. The picker stands on 15 January, hence 一月.
        EXPECT_EQ(program.waitFor("LANGUAGE ", std::chrono::seconds(5)), std::optional<std::string>("确定|一月"))
            << "Qt's own buttons and the calendar in Chinese";
        // Nobody sends "quit" here: the host's wizard returns false, and that alone ends the
        // program, with code 0 as for a normal end.
        EXPECT_EQ(program.finish(std::chrono::seconds(20)), 0);
        EXPECT_FALSE(program.printed("FORM login")) << "a cancelled wizard ends the program";
        EXPECT_TRUE(program.printed("EXIT rc=0 db=0 user= key=0")) << program.output();
    }
    {
        SCOPED_TRACE("a factory initialisation removed the period and initinfo.lock");
        ProgramFolder folder(true);
        {
            // The inner block closes the book before the program opens it.
            TORVO_BaseDataModule db(folder.dir() / "data" / "erpdb.mdb");
            ASSERT_TRUE(db.InitDB({TInitMode::imFactory}));
        }
        ASSERT_FALSE(fs::exists(folder.dir() / "initinfo.lock"));
        Program program(folder.dir() / "vola_testhost", {});
        EXPECT_TRUE(program.waitFor("FORM wizard", std::chrono::seconds(30))) << program.output() << program.errors();
        EXPECT_EQ(program.finish(std::chrono::seconds(20)), 0);
        // A set-up book without initinfo.lock could also be one copied from elsewhere. Here the
        // period is gone too, so the wizard has to come and not the confirmation.
        EXPECT_FALSE(program.printed("FORM keep cancelled"));
    }
}

// What the set-up left in a book, and its records: the period rows, the
// start date, the installation identifier, the administrator and the rows a
// test saved.
std::string SetUpAndRecords(const fs::path& programDir) {
    TORVO_BaseDataModule db(programDir / "data" / "erpdb.mdb");
    std::string text;
    // A fixed order by id makes the text comparable before and after a run.
    for (const char* sql : {"SELECT a1, a2 FROM t01a30 ORDER BY id",
                            "SELECT a2, a3 FROM t01a11 WHERE a2 IN ('from_date', 'SoftID') OR a1 = '9' ORDER BY id",
                            "SELECT a2, a3, a4, a11 FROM t01a12 ORDER BY id"}) {
        DataSet rows;
        // Two empty results would compare equal and prove nothing, so each query must find at
        // least one row.
        EXPECT_GT(db.ExeSQL(rows, sql), 0) << sql;
        for (rows.first(); !rows.eof(); rows.next()) {
            // A start date row, for example, becomes "from_date|2026-01-01|" and a line end.
            for (int i = 0; i < rows.fieldCount(); ++i) text += rows.field(i).asString() + "|";
            text += "\n";
        }
    }
    return text;
}

// A book set up in one program folder and copied with its backups into a
// new one, as a user moves to a new program folder: the administrator's
// password takes it in and the login follows; nothing of its set-up or its
// records changes.
TEST(VolaProgram, ABookCopiedIntoANewProgramFolderKeepsItsSetUp) {
    ProgramFolder old(true);
    {
        TORVO_BaseDataModule db(old.dir() / "data" / "erpdb.mdb");
        ASSERT_TRUE(db.SetConfigValue("from_date", "2026-01-01"));
        for (const char* key : {"record-1", "record-2", "record-3"})
            ASSERT_TRUE(
                db.ExeSQL("INSERT INTO t01a11 (a1, a2, a3) VALUES ('9', ?, 'kept')", SqlParams{std::string(key)}));
        // Leaves one file in BackUP, which is counted again after the move.
        ASSERT_FALSE(db.BackUPDB().empty());
    }
    // Starts as a delivered book, which the copy below replaces; without overwrite_existing the
    // copy would fail on the book already there. initinfo.lock lies beside the two copied folders
    // and stays behind, so the program meets a set-up book without its lock file.
    ProgramFolder moved(false);
    for (const char* folder : {"data", "BackUP"})
        fs::copy(old.dir() / folder, moved.dir() / folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::string before = SetUpAndRecords(moved.dir());
    // Makes sure that the snapshot really holds the set-up before it serves as the measure.
    ASSERT_NE(before.find("2026-01-01|"), std::string::npos) << before;

    // A null password means that the variable is not set at all, and the host then cancels.
    // "wrong" does reach the password check and brings back its message.
    for (const auto& [password, shown] : std::vector<std::pair<QString, std::string>>{
             {QString(), "cancelled"}, {QStringLiteral("wrong"), kSetupWrongPassword}}) {
        SCOPED_TRACE("password: " + password.toStdString());
        std::vector<std::pair<QString, QString>> env;
        if (!password.isNull()) env.emplace_back("ORVO_TESTHOST_ADMIN_PASSWORD", password);
        Program program(moved.dir() / "vola_testhost", {}, env);
        EXPECT_EQ(program.waitFor("FORM keep ", std::chrono::seconds(30)), std::optional<std::string>(shown))
            << program.output() << program.errors();
        EXPECT_EQ(program.finish(std::chrono::seconds(20)), 0);
        EXPECT_FALSE(program.printed("FORM login")) << "no login without the confirmation";
        EXPECT_FALSE(program.printed("FORM wizard"));
        // A refused confirmation must leave no lock file, or the next start would take the book as
        // accepted.
        EXPECT_FALSE(fs::exists(moved.dir() / "initinfo.lock"));
    }

    Program program(moved.dir() / "vola_testhost", {}, {{"ORVO_TESTHOST_ADMIN_PASSWORD", "e2e-password"}});
    // Acceptance has an empty message, so the line is the prefix with nothing after it. waitFor
    // strips line ends but keeps the trailing space, which is why the prefix still matches.
    EXPECT_EQ(program.waitFor("FORM keep ", std::chrono::seconds(30)), std::optional<std::string>(""))
        << program.output() << program.errors();
    ASSERT_TRUE(program.waitFor("FORM login")) << program.output() << program.errors();
    EXPECT_FALSE(program.printed("FORM wizard"));
    EXPECT_TRUE(program.waitFor("WINDOW "));
    program.send("quit\n");
    EXPECT_EQ(program.finish(std::chrono::seconds(20)), 0) << program.output();
    EXPECT_TRUE(fs::exists(moved.dir() / "initinfo.lock"));
    // Covers the periods, the installation identifier and the administrator as well as the saved
    // rows.
    EXPECT_EQ(SetUpAndRecords(moved.dir()), before);
    EXPECT_EQ(moved.savedRows(), 3);
    EXPECT_EQ(std::distance(fs::directory_iterator(moved.dir() / "BackUP"), fs::directory_iterator()), 1)
        << "the backup came along";

    // Started without a password on purpose: if the question came again, the host would cancel it
    // and no login would follow.
    Program again(moved.dir() / "vola_testhost", {});
    EXPECT_TRUE(again.waitFor("FORM login", std::chrono::seconds(30))) << again.output() << again.errors();
    EXPECT_FALSE(again.printed("FORM keep cancelled")) << "asked once";
    again.send("quit\n");
    EXPECT_EQ(again.finish(std::chrono::seconds(20)), 0);
}

// A missing page is no reason to stop: the window opens with a notice, the log names the same
// path, and the program still ends with code 0.
TEST(VolaProgram, AMissingStartPageIsNamedInTheWindow) {
    ProgramFolder folder(true);
    const fs::path page = folder.dir() / "html" / "views" / "p00.html";
    fs::remove(page);
    Program program(folder.dir() / "vola_testhost", {});
    ASSERT_TRUE(program.started());
    const auto notice = program.waitFor("NOTICE ");
    ASSERT_TRUE(notice) << program.output() << program.errors();
    EXPECT_NE(notice->find("找不到首页文件"), std::string::npos) << *notice;
    // The full path is asked for, so that the user can see where the file belongs.
    EXPECT_NE(notice->find(page.string()), std::string::npos) << *notice;
    program.send("quit\n");
    EXPECT_EQ(program.finish(std::chrono::seconds(20)), 0) << program.output();
    const auto log = folder.logLines();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) {
        return l.find("找不到首页：" + page.string()) != std::string::npos;
    }));
}

// A book that cannot be read is named, with its reason, and the program
// ends: no set-up wizard, no login, and the file keeps every byte.
TEST(VolaProgram, ABookThatCannotBeReadEndsTheProgramWithoutTheWizardOrTheLogin) {
    ProgramFolder folder(true);
    const fs::path book = folder.dir() / "data" / "erpdb.mdb";
    std::string whole;
    {
        std::ifstream in(book, std::ios::binary);
        // The bytes of the good book, from which the damaged one is cut.
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    // The truncated case keeps the beginning of the file: a book of 40,960 bytes would be left
    // with 20,580. Each case is written whole over the last one, so their order does not matter.
    const std::vector<Case> cases = {
        {"truncated", whole.substr(0, whole.size() / 2 + 100), "已被截断"},
        {"empty", "", "文件是空的"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The unnamed stream closes at the end of the statement, so the bytes are in the file
        // before the program starts.
        std::ofstream(book, std::ios::binary | std::ios::trunc) << c.bytes;
        Program program(folder.dir() / "vola_testhost", {});
        ASSERT_TRUE(program.started());
        // Ends by itself, without "quit", and with an error code, unlike a cancelled wizard.
        EXPECT_EQ(program.finish(std::chrono::seconds(30)), 1) << program.output();
        EXPECT_FALSE(program.printed("FORM wizard")) << program.output();
        EXPECT_FALSE(program.printed("FORM login")) << program.output();
        const std::string errors = program.errors();
        EXPECT_NE(errors.find("账簿无法读取：" + book.string()), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        std::ifstream in(book, std::ios::binary);
        // EXPECT_TRUE on the comparison rather than EXPECT_EQ, which would print both binary
        // contents on failure.
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == c.bytes) << "the book changed";
    }
}

// A book of the first layout version is brought forward before any other
// window, each stage shown: the backup's bytes, every step by name in
// order, the end. What a killed backup left before is gone.
TEST(VolaProgram, AnOlderBookIsBroughtForwardShowingItsProgress) {
    ProgramFolder folder(true);
    // Puts a book of version 1 in place of the one just set up.
    ASSERT_TRUE(DecompressFile(fs::path(ORVO_SOURCE_DIR) / "data/tests/fixtures/book-v1.bak",
                               folder.dir() / "data" / "erpdb.mdb"));
    fs::create_directories(folder.dir() / "BackUP");
    const fs::path leftOver = folder.dir() / "BackUP" / ".ORVODB_2025010193000.bak.999999999.0.db";
    std::ofstream(leftOver) << "a copy a killed backup left";
    Program program(folder.dir() / "vola_testhost", {});
    ASSERT_TRUE(program.started());
    // Backup and upgrade run before the first form, hence the longer wait. Whichever form comes is
    // accepted, since this test is about the progress shown before it.
    const auto form = program.waitFor("FORM ", std::chrono::seconds(120));
    ASSERT_TRUE(form) << program.output() << program.errors();
    // Only the login leads to a window that has to be told to quit; the other forms end the
    // program by themselves here.
    if (*form == "login") {
        EXPECT_TRUE(program.waitFor("WINDOW ")) << program.output();
        program.send("quit\n");
    }
    EXPECT_EQ(program.finish(std::chrono::seconds(30)), 0) << program.output();
    EXPECT_FALSE(fs::exists(leftOver));

    std::vector<std::string> shown;
    // waitFor passed over the progress lines but kept them, so they are picked out of the
    // collected output once the program has ended.
    std::istringstream lines(program.output());
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("PROGRESS ", 0) == 0) shown.push_back(line.substr(9));
    ASSERT_FALSE(shown.empty()) << program.output();
    EXPECT_EQ(shown.front().rfind("升级前备份账簿：已复制", 0), 0u) << shown.front();
    EXPECT_EQ(shown.back(), "账簿升级结束");
    std::vector<std::string> steps, expected;
    // The step's name is the last word of the report, so it is cut out after the last space.
    for (const std::string& line : shown)
        if (line.rfind("升级账簿：", 0) == 0) steps.push_back(line.substr(line.rfind(' ') + 1));
    // The book is at version 1 already, so the steps expected are those of later versions.
    // Comparing the lists also catches a step that is left out, repeated or out of order.
    for (const UpgradeStep& step : UpgradeSteps())
        if (step.version > 1) expected.push_back(step.name);
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const std::string& l) { return l.rfind("升级前备份账簿：已压缩", 0) == 0; }));
}

TEST(VolaProgram, UpdateRunsTheDataUpgradeAndEnds) {
    ProgramFolder folder(true);
    Program program(folder.dir() / "vola_testhost", {"UPDATE", "patch-1.sql"});
    ASSERT_TRUE(program.started());
    // The command is given in capitals here and in small letters below; the file name reaches the
    // form as it was typed.
    EXPECT_TRUE(program.waitFor("FORM upgrade patch-1.sql", std::chrono::seconds(30))) << program.output() << program.errors();
    EXPECT_EQ(program.finish(std::chrono::seconds(20)), 0);
    EXPECT_FALSE(program.printed("FORM login"));
    EXPECT_FALSE(program.printed("FORM wizard"));

    // Without a file name the host's form returns false, which the program has to turn into exit
    // code 1.
    Program failed(folder.dir() / "vola_testhost", {"update"});
    EXPECT_TRUE(failed.waitFor("FORM upgrade", std::chrono::seconds(30)));
    EXPECT_EQ(failed.finish(std::chrono::seconds(20)), 1) << "a failed upgrade ends with an error code";
}

}  // namespace
