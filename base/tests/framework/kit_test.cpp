// Paged lists, grid configuration, field rights, the save guard and the
// list export, driven through the dispatch of a test package.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <zip.h>

#include <fstream>

#include "base/module/dbaccess.h"
#include "base/module/dispatch.h"
#include "base/module/orvo_global.h"
#include "common/ui_services.h"
#include "data/datamodule.h"
#include "testkit/fresh_book.h"

using namespace orvo;
using orvo::testkit::FreshBook;
namespace fs = std::filesystem;

namespace {

// Each test starts from its own book with the test package loaded and 45 committed rows, so one
// test's writes, rights and rollbacks stay out of the next.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        book.loadPlugins({"Plug_FrameTest"});
        ORVO_BaseDB->BeginTrans();
        // The keys run from k101 to k145, equally long, so text order is also number order. The a3
        // values run 10, 20 up to 450 and add up to 10 * (45 * 46 / 2) = 10350, the sum the paging
        // test expects.
        for (int i = 1; i <= 45; ++i)
            ORVO_BaseDB->ExeSQL("INSERT INTO t01a11 (a1, a2, a3) VALUES ('9', ?, ?)",
                                SqlParams{"k" + std::to_string(100 + i), std::to_string(i * 10)});
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // half-filled table.
        ASSERT_TRUE(ORVO_BaseDB->CommitTrans());
    }
    // Puts the given members behind the a1 filter that selects the seeded rows. The text is bare
    // JSON members without braces, and must not be empty, because the comma before it is already
    // written.
    Json list(const std::string& extra) {
        return book.call("TFrameTest", "GetList", Json::parse(R"({"a1":"9",)" + extra + "}").value());
    }
    FreshBook book;
};

TEST_F(KitTest, PagesCutTheOrderedRowsAndCarryTotalAndSums) {
    struct Case {
        std::string request;
        std::size_t rows;
        std::string first, last;
    };
    // Page 3 of 20 starts after 40 rows, so the last 5 of 45 remain, k141 to k145. By amount
    // downwards the first ten are 450 to 360, k145 to k136. The last case sends its numbers as
    // text and "undefined" as the sort field, and still gets rows 11 to 20 in a2 order.
    for (const auto& c : std::vector<Case>{
             {R"("page":1,"Rows":20,"sortfield":"a2","orderby":"asc")", 20, "k101", "k120"},
             {R"("page":3,"Rows":20,"sortfield":"a2","orderby":"asc")", 5, "k141", "k145"},
             {R"("page":1,"Rows":10,"sortfield":"amount","orderby":"desc")", 10, "k145", "k136"},
             {R"("page":"2","Rows":"10","sortfield":"undefined")", 10, "k111", "k120"},
         }) {
        auto reply = list(c.request);
        ASSERT_EQ(reply.I("ReturnCode"), 0) << c.request;
        const Json* records = reply.find("Records");
        // Fatal, because the lines below dereference the pointer; the size is checked the same way
        // before rows are read by position.
        ASSERT_TRUE(records && records->isArray()) << c.request;
        ASSERT_EQ(records->size(), c.rows) << c.request;
        EXPECT_EQ(records->at(0).S("a2"), c.first) << c.request;
        EXPECT_EQ(records->at(c.rows - 1).S("a2"), c.last) << c.request;
        EXPECT_EQ(reply.I("total"), 45);
        // Total and sum cover the whole selection, not the page: a page of 5 rows still reports 45
        // and 10350.
        EXPECT_DOUBLE_EQ(reply.D("amount"), 10350.0);
    }
}

TEST_F(KitTest, PagePastTheEndKeepsTheTotal) {
    // Three pages of 20 hold the 45 rows, so page 4 would start after row 60.
    auto reply = list(R"("page":4,"Rows":20)");
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    // Without rows Records reads as {} instead of an array, yet the return code stays 0: an empty
    // page is no failure.
    EXPECT_EQ(reply.S("Records"), "{}");
    EXPECT_EQ(reply.S("MSG"), "没有信息返回");
    EXPECT_EQ(reply.I("total"), 45);
}

TEST_F(KitTest, EmptyListAnswersZeros) {
    auto reply = book.call("TFrameTest", "GetList", Json::parse(R"({"a1":"nothing","page":1,"Rows":20})").value());
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("Records"), "{}");
    EXPECT_EQ(reply.I("total"), 0);
    // The reply says page 0 although page 1 was asked, since a selection without rows has no
    // pages.
    EXPECT_EQ(reply.I("page"), 0);
    EXPECT_EQ(reply.D("amount"), 0.0);
}

TEST_F(KitTest, HostileOrMalformedListRequestsAreRefused) {
    // The second request needs the j delimiter because its text holds a bracket followed by a
    // quote, which would end a plain raw string. The last request passes as a 64-bit number, but
    // the row offset worked out from it, about twice its size, would overflow.
    for (const std::string request : {R"({"page":1,"Rows":20,"sortfield":"a2; DROP TABLE t01a11"})",
                                      R"j({"page":1,"Rows":20,"sortfield":"(select 1)"})j",
                                      R"({"page":1,"Rows":20,"sortfield":"czydm"})", R"({"page":0,"Rows":20})",
                                      R"({"page":"x","Rows":20})", R"({"Rows":20})", "{", "not json",
                                      R"({"page":7e30,"Rows":6})", R"({"page":1.5,"Rows":6})",
                                      R"({"page":9223372036854775807,"Rows":2})"}) {
        // Sent as raw text through DoOptions because some requests are not JSON and could not be
        // built as a Json value first.
        auto text = DoOptions("TFrameTest", "GetList", request);
        auto reply = Json::parse(text);
        ASSERT_TRUE(reply) << request;
        EXPECT_EQ(reply->I("ReturnCode"), 2) << request;
        EXPECT_EQ(reply->S("MSG"), "传入数据格式错误");
    }
    // ExeSQL with a DataSet returns the number of rows read. Still finding all 45 shows that the
    // DROP TABLE in the first sort field was never run.
    DataSet rows;
    EXPECT_EQ(ORVO_BaseDB->ExeSQL(rows, "SELECT * FROM t01a11 WHERE a1='9'"), 45);
}

TEST_F(KitTest, FieldRightsHideColumnsFromRows) {
    // The rights row names the module in capitals while the request says TFrameTest, so the test
    // also needs the two to match without regard to case. In the rights text 0 hides a field and 1
    // shows it.
    ORVO_BaseDB->ExeSQL("INSERT INTO t01a13 (czydm, a2, a3, a4) VALUES ('OP', 1, ?, 'TFRAMETEST')",
                        SqlParams{R"({"a3":0,"a2":1})"});
    book.actAs("OP");
    auto reply = list(R"("page":1,"Rows":5,"sortfield":"a2")");
    const auto& row = reply.find("Records")->at(0);
    EXPECT_FALSE(row.has("a3"));
    EXPECT_TRUE(row.has("a2"));
    EXPECT_TRUE(row.has("amount"));  // not named by the rights: shown
}

// Adds captions and grid columns for the test module to the seeded book. Each test then grants its
// own field rights, because the reply depends on both the configuration and the rights.
class GridConfigTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ORVO_BaseDB->ExeSQL("INSERT INTO t01a16 (id, a1) VALUES (9001, '编号'), (9002, '名称'), (9003, '页脚')");
        // The rows go in out of show order, mc with showindex 2 before BH with 1, so a reply in
        // insertion order would fail. The two rows with flag 0 become grid columns; those with
        // flags 2 and 3 must stay out of colModel.
        ORVO_BaseDB->ExeSQL(
            "INSERT INTO t01a15 (modulename, zdmc, xsmcid, flag, width, edittype, editable, issort, ishide, "
            "required, align, sorttype, showindex) VALUES "
            "('TFrameTest','mc',9002,0,120,2,1,1,0,1,'left','text',2),"
            "('TFrameTest','BH',9001,0,80,0,0,1,0,0,'center','int',1),"
            "('TFrameTest','hj',9003,2,60,8,0,0,1,0,'right','',3),"
            "('TFrameTest','zz',9003,3,60,0,0,0,0,0,'','',4)");
    }
    // Stores the rights as JSON text of field names to 0 or 1 and then switches to the user they
    // belong to. Every call inserts another row for the same user and module, so a test calls it
    // once.
    void grant(const std::string& rights) {
        ORVO_BaseDB->ExeSQL("INSERT INTO t01a13 (czydm, a2, a3, a4) VALUES ('OP', 1, ?, 'TFrameTest')",
                            SqlParams{rights});
        book.actAs("OP");
    }
};

TEST_F(GridConfigTest, BuildsColumnsInShowOrderWithKeyAndRules) {
    // All four fields are permitted, so what is left out of the columns below is left out by its
    // flag and not by the rights.
    grant(R"({"BH":1,"mc":1,"hj":1,"zz":1})");
    // The blank request names no module, and the reply is built for the module whose action was
    // called.
    auto config = Json::parse(DoOptions("TFrameTest", "GetTableConfig", "   ")).value();
    ASSERT_EQ(config.find("colModel")->size(), 2u);
    EXPECT_EQ(config.find("colNames")->at(0).asText(), "编号");
    const auto& bh = config.find("colModel")->at(0);
    EXPECT_EQ(bh.S("name"), "BH");
    // BH carries the key mark; the other column leaves the member out instead of setting it to
    // false.
    EXPECT_TRUE(bh.B("key"));
    EXPECT_EQ(bh.S("edittype"), "text");
    const auto& mc = config.find("colModel")->at(1);
    EXPECT_FALSE(mc.has("key"));
    // The stored edit type is a number and the reply holds its word: 2 becomes select, as 0 became
    // text for BH.
    EXPECT_EQ(mc.S("edittype"), "select");
    EXPECT_TRUE(mc.B("editrules.required"));
    EXPECT_EQ(mc.I("width"), 120);
    // The flag 2 and flag 3 rows together give one footer entry and no header entry. Both use
    // caption 9003.
    EXPECT_EQ(config.find("pageFooter")->size(), 1u);
    EXPECT_EQ(config.find("pageFooter")->at(0).S("xsmc"), "页脚");
    EXPECT_EQ(config.find("pageHeader")->size(), 0u);
}

TEST_F(GridConfigTest, NoPermittedFieldAnswersTheNoRightsReply) {
    // The rights row exists but sets every field it names to 0, which must answer like a lack of
    // rights and not like a lack of configuration.
    grant(R"({"BH":0,"mc":0})");
    EXPECT_EQ(DoOptions("TFrameTest", "GetTableConfig", "TFrameTest"),
              R"({"MSG":"\u65e0\u6743\u9650\u64cd\u4f5c","ReturnCode":1,"colModel":null})");
}

TEST_F(GridConfigTest, PermittedFieldsWithoutConfigurationAnswerEmptyText) {
    // The user may see a field, but no configuration row names it. That gives an empty reply,
    // distinct from the no-right reply above.
    grant(R"({"other":1})");
    EXPECT_EQ(DoOptions("TFrameTest", "GetTableConfig", ""), "");
}

TEST_F(GridConfigTest, FieldNameFromRightsCannotChangeTheQuery) {
    // The field name closes a quote and a bracket and adds a condition that is true for every row.
    // Taken as part of the SQL text it could match the four configured rows; taken as a plain
    // value it matches none, and the reply is empty.
    grant(R"({"x') or 1=1 --":1})");
    EXPECT_EQ(DoOptions("TFrameTest", "GetTableConfig", ""), "");
}

TEST_F(KitTest, FailedStatementRollsTheWholeSaveBack) {
    // The middle record brings its own statement on a table that does not exist. It fails after
    // new1 was handled and before new2, so a save that committed record by record would leave new1
    // behind.
    auto reply = book.call("TFrameTest", "Add", Json::parse(R"j({"Records":[
        {"a2":"new1","a3":"1"},
        {"a2":"x","a3":"y","sql":"INSERT INTO no_such_table VALUES (?, ?)"},
        {"a2":"new2","a3":"2"}]})j").value());
    EXPECT_EQ(reply.I("ReturnCode"), 2);
    DataSet rows;
    EXPECT_EQ(ORVO_BaseDB->ExeSQL(rows, "SELECT * FROM t01a11 WHERE a2 LIKE 'new%'"), 0);
    // The rollback must also end the transaction; one left open would take in the statements that
    // follow.
    EXPECT_FALSE(ORVO_BaseDB->InTransaction());

    // The same key is saved again, now with an apostrophe in the value. It must arrive unchanged,
    // which the bound parameter in the query below compares exactly.
    reply = book.call("TFrameTest", "Add", Json::parse(R"({"Records":[{"a2":"new1","a3":"it's"}]})").value());
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(ORVO_BaseDB->ExeSQL(rows, "SELECT * FROM t01a11 WHERE a2='new1' AND a3=?", SqlParams{"it's"}), 1);
}

// Stands in for the dialogs so that an export runs without a user. The test keeps its own shared
// pointer after handing the object over, so it can change the chosen path and read the messages
// between exports.
struct RecordingUi : UiServices {
    // The answer to the save dialog; left unset, the dialog returns no file.
    std::optional<std::string> path;
    std::vector<std::string> messages;
    std::optional<std::string> ChooseSaveFile(const std::string&, const std::string&, const std::string&) override {
        return path;
    }
    void ShowMessage(const std::string& text, const std::string&, Icon) override { messages.push_back(text); }
    bool Confirm(const std::string&, const std::string&) override { return true; }
};

// Reads one entry of an archive into memory. An archive that does not open, an entry that is not
// there and an entry without content all give an empty string, so callers check for empty before
// they rely on the text.
std::string zipEntry(const std::string& file, const std::string& entry) {
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &err);
    if (!z) return {};
    std::string out;
    if (zip_file_t* f = zip_fopen(z, entry.c_str(), 0)) {
        char buf[4096];
        // zip_fread returns the bytes read, 0 at the end and -1 on an error, so the count must
        // stay signed; either of the last two ends the loop.
        for (zip_int64_t n; (n = zip_fread(f, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
        zip_fclose(f);
    }
    zip_close(z);
    return out;
}

TEST_F(KitTest, ExportWritesAWorkbookInRequestOrder) {
    auto ui = std::make_shared<RecordingUi>();
    ui->path = (book.dir() / "out.xlsx").string();
    SetUiServices(ui);
    // The third record has no mc value. It must still take a row of its own.
    const std::string request = R"({"Fields":["dm","mc"],"Names":["编码","名称"],
        "Records":[{"dm":"001","mc":"阿莫西林"},{"dm":"002","mc":"布洛芬"},{"dm":"003"}]})";
    auto reply = Json::parse(DoOptions("TFrameTest", "ExportData", request)).value();
    EXPECT_EQ(reply.I("ReturnCode"), 0);
    EXPECT_EQ(reply.S("MSG"), "数据导出成功");
    // The sheet refers to its texts by number, and the texts themselves stand in the shared
    // strings part, so order is checked there and the row count in the sheet.
    const auto strings = zipEntry(*ui->path, "xl/sharedStrings.xml");
    const auto sheet = zipEntry(*ui->path, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(strings.empty());
    EXPECT_LT(strings.find("编码"), strings.find("阿莫西林"));
    EXPECT_LT(strings.find("阿莫西林"), strings.find("布洛芬"));
    // Row 1 holds the captions and rows 2 to 4 the records, so a cell A4 proves that the third
    // record was written.
    EXPECT_NE(sheet.find("r=\"A4\""), std::string::npos);  // three data rows under the captions

    // Nothing to export answers failure; a bad request answers code 2.
    reply = Json::parse(DoOptions("TFrameTest", "ExportData", R"({"Fields":["dm"],"Names":["编码"],"Records":[]})")).value();
    EXPECT_EQ(reply.I("ReturnCode"), 2);
    reply = Json::parse(DoOptions("TFrameTest", "ExportData", "{")).value();
    EXPECT_EQ(reply.I("ReturnCode"), 2);
    EXPECT_EQ(reply.S("MSG"), "传入数据格式错误");
    // The services are global and outlive the test; taking the recorder out keeps later tests from
    // reaching it.
    SetUiServices(nullptr);
}

// A save the book is too busy to take (another program keeps its write
// lock past the wait) answers the failure reply and why, stores nothing,
// and goes through once the book is free.
TEST_F(KitTest, ASaveTheBookIsTooBusyForSaysSoAndStoresNothing) {
    // A second data module on the same file has a connection of its own, so its lock acts on the
    // book as another program's would.
    TORVO_BaseDataModule other(book.dir() / "data" / "erpdb.mdb");
    ASSERT_TRUE(other.Connected());
    // Nothing is written in this transaction, yet the save below must be refused, so BeginTrans
    // itself has to take the write lock.
    other.BeginTrans();
    const Json request = Json::parse(R"({"Records":[{"a2":"busy-1","a3":"x"}]})").value();
    Json reply = book.call("TFrameTest", "Add", request);
    EXPECT_EQ(reply.I("ReturnCode"), 2);
    EXPECT_EQ(reply.S("MSG"), std::string("保存失败！") + kBookBusy);
    // Releases the lock before the checks, so that the same request can go through on the second
    // try.
    other.RollbackTrans();
    DataSet rows;
    EXPECT_EQ(ORVO_BaseDB->ExeSQL(rows, "SELECT * FROM t01a11 WHERE a2 = 'busy-1'"), 0);
    reply = book.call("TFrameTest", "Add", request);
    EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.dump();
    // Exactly one row: the refused attempt was neither stored nor kept back to be written later.
    EXPECT_EQ(ORVO_BaseDB->ExeSQL(rows, "SELECT * FROM t01a11 WHERE a2 = 'busy-1'"), 1);
}

// An export the user points at the book (or a file SQLite keeps beside it)
// writes nothing there: the book stays whole and in use.
TEST_F(KitTest, ExportRefusesTheBookAndItsSideFiles) {
    auto ui = std::make_shared<RecordingUi>();
    SetUiServices(ui);
    const fs::path bookFile = book.dir() / "data" / "erpdb.mdb";
    ASSERT_TRUE(fs::exists(bookFile));
    // Taken before the exports, to compare once all of them were refused.
    const auto bytes = fs::file_size(bookFile);
    // The second path reaches the book by way of "..", so comparing path texts is not enough to
    // recognise it. The last three are the names SQLite gives its write-ahead log, shared memory
    // and rollback journal.
    for (const fs::path& chosen : {bookFile, book.dir() / "data" / ".." / "data" / "erpdb.mdb",
                                   fs::path(bookFile.string() + "-wal"), fs::path(bookFile.string() + "-shm"),
                                   fs::path(bookFile.string() + "-journal")}) {
        SCOPED_TRACE(chosen.string());
        ui->path = chosen.string();
        // Cleared for each path, so that the count of one below belongs to this export alone.
        ui->messages.clear();
        const auto reply = Json::parse(DoOptions("TFrameTest", "ExportData",
                                                 R"({"Fields":["dm"],"Names":["编码"],"Records":[{"dm":"001"}]})"))
                               .value();
        EXPECT_EQ(reply.I("ReturnCode"), 2);
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_NE(ui->messages[0].find("不能导出到账簿文件"), std::string::npos) << ui->messages[0];
    }
    // A stray file of this name would be taken by SQLite for a rollback journal of the book.
    EXPECT_FALSE(fs::exists(bookFile.string() + "-journal"));
    EXPECT_EQ(fs::file_size(bookFile), bytes);
    DataSet rows;
    // A count query gives one row whatever it counts, so the 1 is the number of rows read and not
    // the size of the table.
    EXPECT_EQ(ORVO_BaseDB->ExeSQL(rows, "SELECT count(*) FROM t01a11"), 1) << "the book still reads";
    SetUiServices(nullptr);
}

// Every XML part of a workbook, by name, as the zip holds them.
std::vector<std::pair<std::string, std::string>> xmlParts(const std::string& file) {
    // The names are copied because the pointers from zip_get_name belong to the archive and end
    // with zip_close. The archive is closed before zipEntry opens the file again for each part.
    std::vector<std::string> names;
    int err = 0;
    if (zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &err)) {
        // The .rels parts are XML as well, and a damaged one keeps a workbook from opening just as
        // a damaged sheet does.
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
            if (const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0))
                if (std::string_view(name).ends_with(".xml") || std::string_view(name).ends_with(".rels"))
                    names.emplace_back(name);
        zip_close(z);
    }
    std::vector<std::pair<std::string, std::string>> parts;
    for (const auto& name : names) parts.emplace_back(name, zipEntry(file, name));
    return parts;
}

// Whether a text is well-formed XML, as a strict parser reads it.
bool wellFormed(const std::string& xml) {
    // Without the recover option libxml returns null for text that is not well formed instead of a
    // repaired tree. The flags bar network access and keep its messages off the test output.
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "part.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return false;
    xmlFreeDoc(doc);
    return true;
}

// Texts no XML can carry (a customer name may hold U+FFFE or U+FFFF, a
// pasted text control characters or bytes that are no UTF-8): the workbook
// is still one every reader opens, its cells without those characters.
TEST_F(KitTest, ExportedCellsCarryOnlyWhatXmlTakes) {
    auto ui = std::make_shared<RecordingUi>();
    ui->path = (book.dir() / "texts.xlsx").string();
    SetUiServices(ui);
    // Some literals are split after a hex escape because the escape would swallow a following hex
    // digit, such as the B after \xBF or the b of byte. The doubled backslashes leave JSON escapes
    // for the parser to decode, while the \x bytes reach it raw.
    const std::string request = "{\"Fields\":[\"mc\"],\"Names\":[\"名\xEF\xBF\xBE称\"],\"Records\":["
                                "{\"mc\":\"北京\xEF\xBF\xBE医药\"},{\"mc\":\"A\xEF\xBF\xBF" "B\"},"
                                "{\"mc\":\"x\\u0001y\\u001fz\"},{\"mc\":\"tab\\there\\r\\nnext\"},"
                                "{\"mc\":\"bad\xFF" "byte\"},{\"mc\":\"lone\\ud800half\"}]}";
    const auto reply = Json::parse(DoOptions("TFrameTest", "ExportData", request)).value();
    EXPECT_EQ(reply.I("ReturnCode"), 0) << reply.S("MSG");
    const auto parts = xmlParts(*ui->path);
    // Without this an unreadable workbook would give no parts, and the loop below would pass
    // without checking one.
    ASSERT_GE(parts.size(), 5u);
    for (const auto& [name, xml] : parts) EXPECT_TRUE(wellFormed(xml)) << name;
    const std::string strings = zipEntry(*ui->path, "xl/sharedStrings.xml");
    // Control characters and U+FFFE or U+FFFF vanish, while the stray byte and the half surrogate
    // become U+FFFD. The angle brackets pin a whole cell text. The tab case has none, as only its
    // first part is compared.
    for (const char* kept : {">名称<", ">北京医药<", ">AB<", ">xyz<", "tab\there", "bad\xEF\xBF\xBD" "byte",
                             "lone\xEF\xBF\xBDhalf"})
        EXPECT_NE(strings.find(kept), std::string::npos) << kept << "\n" << strings;
    SetUiServices(nullptr);
}

// A list a sheet cannot hold whole (more columns than a sheet has, more
// rows than an export writes) is refused with a log line before anything
// is asked or written; the largest that fits is written whole.
TEST_F(KitTest, ExportOfMoreThanASheetHoldsFails) {
    auto ui = std::make_shared<RecordingUi>();
    SetUiServices(ui);
    // Builds a list of one record with the given number of columns; each field name is also the
    // key of its value in the record.
    const auto wide = [](int columns) {
        Json fields = Json::array(), names = Json::array(), row = Json::object();
        for (int i = 0; i < columns; ++i) {
            const std::string f = "f" + std::to_string(i);
            fields.push_back(f);
            names.push_back("列" + std::to_string(i));
            row[f] = std::to_string(i);
        }
        Json request = Json::object();
        request["Fields"] = fields;
        request["Names"] = names;
        Json records = Json::array();
        records.push_back(row);
        request["Records"] = records;
        return request.dump();
    };
    // Builds a list of one column with the given number of records.
    const auto tall = [](std::size_t rows) {
        Json records = Json::array();
        for (std::size_t i = 0; i < rows; ++i) {
            Json row = Json::object();
            row["mc"] = "x";
            records.push_back(row);
        }
        Json request = Json::parse(R"({"Fields":["mc"],"Names":["名称"]})").value();
        request["Records"] = records;
        return request.dump();
    };
    struct Case {
        const char* what;
        std::string request;
        bool written;
    };
    // Each limit is tried at its last allowed value and one beyond. The captions take a row too,
    // so 65535 records fill 65536 rows of the sheet.
    const std::vector<Case> cases = {
        {"a column more than a sheet has", wide(16385), false},
        {"every column of a sheet", wide(16384), true},
        {"a row more than an export writes", tall(65536), false},
        {"every row an export writes", tall(65535), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a file name of its own, so the check for the file cannot be met by one
        // an earlier case wrote.
        ui->path = (book.dir() / ("list" + std::to_string(++n) + ".xlsx")).string();
        // The log may already hold lines, so only the growth during this export is compared.
        const auto logged = book.logLines().size();
        const auto reply = Json::parse(DoOptions("TFrameTest", "ExportData", c.request)).value();
        EXPECT_EQ(reply.I("ReturnCode"), c.written ? 0 : 2);
        EXPECT_EQ(reply.S("MSG"), c.written ? "数据导出成功" : "数据导出失败");
        EXPECT_EQ(std::filesystem::exists(*ui->path), c.written);
        const auto lines = book.logLines();
        EXPECT_EQ(lines.size() - logged, c.written ? 0u : 1u);
        // The check above does not stop the test, so this guard keeps back() from being called on
        // a log that did not grow.
        if (!c.written && lines.size() > logged) {
            EXPECT_NE(lines.back().find("数据导出失败"), std::string::npos);
        }
    }
    SetUiServices(nullptr);
}

TEST(DbAccessHelpers, EditTypesAndGuids) {
    // Type 8 stands for a number beyond the known ones, which falls back to text.
    const std::vector<std::pair<int, std::string>> types = {{0, "text"}, {1, "textarea"}, {2, "select"},
        {3, "checkbox"}, {4, "password"}, {5, "button"}, {6, "image"}, {7, "custom"}, {8, "text"}};
    for (const auto& [type, word] : types) EXPECT_EQ(TORVO_DbAccess_Custom::MakeEditType(type), word);
    const auto a = TORVO_DbAccess_Custom::MakeGuid(), b = TORVO_DbAccess_Custom::MakeGuid();
    EXPECT_NE(a, b);
    // 32 hex digits and 4 dashes, in groups of 8, 4, 4, 4 and 12. The letters must be capitals.
    ASSERT_EQ(a.size(), 36u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) EXPECT_EQ(a[i], '-');
        else EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(a[i])) || (a[i] >= 'A' && a[i] <= 'F')) << a;
    }
}

}  // namespace
