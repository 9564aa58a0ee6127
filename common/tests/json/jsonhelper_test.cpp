// Dataset <-> JSON conversions.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/jsonhelper.h"

namespace orvo {
namespace {

// Gives the five typed fields most encoding tests share, with no rows in them. A row appended to
// it lists its cells in this order: id, a3, zt, djdate, je.
DataSet productRows() {
    DataSet ds;
    ds.addField("id", FieldType::Integer);
    ds.addField("a3", FieldType::String);
    ds.addField("zt", FieldType::Boolean);
    ds.addField("djdate", FieldType::DateTime);
    ds.addField("je", FieldType::Float);
    return ds;
}

TEST(EncodeDataSet, EmptyDatasetGivesEmptyArray) {
    DataSet ds = productRows();
    const Json rows = EncodeDataSetToJson(ds);
    EXPECT_TRUE(rows.isArray());
    EXPECT_EQ(rows.dump(), "[]");
}

TEST(EncodeDataSet, EveryValueIsItsTextForm) {
    DataSet ds = productRows();
    ds.appendRow({std::int64_t{7}, std::string("\xE5\xB8\x83\xE6\xB4\x9B\xE8\x8A\xAC"), true,
                  std::string("2024-03-05 00:00:00"), 12.5});
    // The second row covers what the first leaves open: null cells, a false Boolean, a date with a
    // time of day and a Float without a fraction.
    ds.appendRow({Cell{}, Cell{}, false, std::string("2024-03-05 08:30:00"), 3.0});
    const Json rows = EncodeDataSetToJson(ds);
    ASSERT_EQ(rows.size(), 2u);
    // Types are checked over every member of both rows, so a number or Boolean written as its own
    // JSON kind is caught even where its text would look right.
    for (const Json& row : rows.items()) {
        for (const auto& m : row.members()) EXPECT_TRUE(m.second.isString()) << m.first;
    }
    const Json& r0 = rows.at(0);
    EXPECT_EQ(r0.S("id"), "7");
    EXPECT_EQ(r0.S("a3"), "\xE5\xB8\x83\xE6\xB4\x9B\xE8\x8A\xAC");
    EXPECT_EQ(r0.S("zt"), "True");
    EXPECT_EQ(r0.S("djdate"), "2024-03-05");  // midnight: the date alone
    EXPECT_EQ(r0.S("je"), "12.5");
    const Json& r1 = rows.at(1);
    EXPECT_EQ(r1.S("id"), "");
    // The null id has to be present as an empty string, neither left out nor written as a JSON
    // null.
    EXPECT_TRUE(r1.find("id")->isString());
    EXPECT_EQ(r1.S("zt"), "False");
    EXPECT_EQ(r1.S("djdate"), "2024-03-05 08:30:00");
    EXPECT_EQ(r1.S("je"), "3");
    EXPECT_EQ(rows.dump(),
              R"([{"zt":"True","je":"12.5","id":"7","a3":"\u5e03\u6d1b\u82ac","djdate":"2024-03-05"},)"
              R"({"zt":"False","je":"3","id":"","a3":"","djdate":"2024-03-05 08:30:00"}])");
}

TEST(EncodeDataSet, NullDateGivesEmptyString) {
    DataSet ds;
    ds.addField("djdate", FieldType::DateTime);
    // A null has no date to format, so the conversion has to take it out before it tries to build
    // either the date or the date and time.
    ds.appendRow({Cell{}});
    EXPECT_EQ(EncodeDataSetToJson(ds).dump(), R"([{"djdate":""}])");
}

TEST(EncodeDataSet, LeaveOutNamesIgnoreCase) {
    DataSet ds = productRows();
    ds.appendRow({std::int64_t{1}, std::string("x"), true, Cell{}, 1.0});
    // A3 and JE match the fields a3 and je, and "unknown" matches nothing and is passed over
    // without an error. Of the five fields, three remain.
    const Json rows = EncodeDataSetToJson(ds, {"A3", "JE", "unknown"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows.at(0).has("a3"));
    EXPECT_FALSE(rows.at(0).has("je"));
    EXPECT_TRUE(rows.at(0).has("id"));
    EXPECT_EQ(rows.at(0).size(), 3u);
    // The one-argument forms keep every field.
    EXPECT_EQ(EncodeDataSetToJson(ds).at(0).size(), 5u);
    // The combo tree form gives the same rows as the plain encoder; a change to one that the other
    // doesn't follow fails here.
    EXPECT_EQ(EncodeDataSetToJsonForComboTree(ds), EncodeDataSetToJson(ds));
}

TEST(EncodeDataSet, DottedAndRepeatedNames) {
    DataSet ds;
    ds.addField("t1.a", FieldType::String);
    ds.addField("t1.b", FieldType::String);
    ds.addField("mc", FieldType::String);
    ds.addField("mc", FieldType::String);
    ds.appendRow({std::string("1"), std::string("2"), std::string("first"), std::string("second")});
    // Both dotted names land in a single t1 object, the second joining the first rather than
    // replacing it. The two mc fields share one member, and the later field's value wins.
    EXPECT_EQ(EncodeDataSetToJson(ds).dump(), R"([{"t1":{"b":"2","a":"1"},"mc":"second"}])");
}

TEST(EncodeDataSet, LeavesDatasetAtEndAndCommitsPendingRow) {
    DataSet ds = productRows();
    ds.appendRow({std::int64_t{1}, std::string("a"), true, Cell{}, 1.0});
    // This row is still being edited when the encoder is called. Encoding has to post it first,
    // otherwise just one row would come out and the dataset would not be back in Browse.
    ds.append();
    ds.field("id").setInteger(2);
    const Json rows = EncodeDataSetToJson(ds);
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at(1).S("id"), "2");
    // The encoder walks the dataset's own cursor, so a caller that wants to read the rows
    // afterwards has to go back with first().
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.state(), DataSet::State::Browse);
}

// ---- rows written into a reply's text ----

// Writing the rows straight into the reply text must give what setting the
// encoded rows in the envelope and dumping it gives, whatever the values'
// types and texts, the names and the fields left out.
TEST(DumpWithDataSetRows, MatchesTheEncodedRowsDumped) {
    // Texts the writer escapes: Chinese, quote, backslash, slash, control
    // characters, U+007F, a character beyond the 16-bit range, bytes that
    // are no UTF-8.
    const std::vector<std::string> texts = {"\xE5\xB8\x83\xE6\xB4\x9B", "say \"hi\" \\ a/b", "tab\there\nline\x01\x7F",
                                            "\xF0\x9F\x98\x80 smile", "bad \xFF\xC3 bytes", ""};
    // One row is made for each text, and dates and numbers are read with the same index. All three
    // lists hold six entries; a text added to one needs an entry in the other two.
    DataSet mixed;
    mixed.addField("id", FieldType::Integer);
    mixed.addField("a3", FieldType::String);
    mixed.addField("zt", FieldType::Boolean);
    mixed.addField("djdate", FieldType::DateTime);
    mixed.addField("je", FieldType::Float);
    mixed.addField("\xE5\x90\x8D/name", FieldType::String);
    mixed.addField("A3", FieldType::String);  // a name hidden with a3 when a3 is left out
    // The same DateTime field is given texts, a whole number, a fraction and a null, so each way
    // of turning a cell into a date is compared between the two writers.
    const std::vector<Cell> dates = {std::string("2024-03-05 00:00:00"), std::string("2024-03-05 08:30:00"),
                                     std::int64_t{45356}, 45356.75, std::string("2024-3-5 8:05"), Cell{}};
    // 1e20 lies beyond the 64-bit integer range, and -0.0 and 3.0 have no fraction to print, so a
    // writer that takes a shortcut through whole numbers would differ here.
    const std::vector<Cell> numbers = {12.5, 1e20, -0.0, 3.0, std::int64_t{-4}, Cell{}};
    // Nulls fall at different steps: id is null in odd rows, zt in every third. Row 0 has id 0 and
    // a null zt, row 1 a null id and false, row 2 has 2000006 and true, row 3 has both null. The
    // sixth field takes the next row's text, so every text is also written under the name that
    // itself needs escaping.
    for (std::size_t i = 0; i < texts.size(); ++i)
        mixed.appendRow({i % 2 ? Cell{} : Cell{static_cast<std::int64_t>(i * 1000003)}, texts[i], i % 3 == 0 ? Cell{} : Cell{i % 2 == 0},
                         dates[i], numbers[i], texts[(i + 1) % texts.size()], std::string("k") + std::to_string(i)});

    // Another field stands between the two mc fields, so writing the fields one after the other
    // would give mc twice. The straight writer has to settle on one place and the last value
    // before it writes a row.
    DataSet repeated;
    repeated.addField("mc", FieldType::String);
    repeated.addField("dm", FieldType::String);
    repeated.addField("mc", FieldType::String);
    repeated.appendRow({std::string("first"), std::string("d"), std::string("second")});

    DataSet dotted;
    dotted.addField("t1.a", FieldType::String);
    dotted.addField("t1.b", FieldType::String);
    dotted.appendRow({std::string("1"), std::string("2")});

    // With its one field left out, each row has no members at all; with two rows the separator
    // between such rows is checked too.
    DataSet single;
    single.addField("only", FieldType::String);
    single.appendRow({std::string("x")});
    single.appendRow({std::string("y")});

    // Rows far longer than the first, and texts written at the most bytes a
    // byte can take, so that the text outgrows any room made from the rows
    // before; whole numbers at their limits in fields of every type.
    DataSet growing;
    growing.addField("n", FieldType::Integer);
    growing.addField("t", FieldType::String);
    growing.addField("f", FieldType::Float);
    growing.addField("b", FieldType::Boolean);
    growing.appendRow({std::int64_t{0}, std::string("a"), std::int64_t{1}, Cell{}});
    // A \x01 byte is written as a six-character escape, and the four-byte character as a pair of
    // escapes, twelve characters. The last row's 1950 bytes thus become 11700 characters, after a
    // first row with a single letter.
    for (int r = 1; r < 40; ++r) {
        std::string text;
        for (int k = 0; k < r * 50; ++k) text += r % 2 ? std::string("\x01") : std::string("\xF0\x9F\x98\x80");
        // Odd rows carry the smallest 64-bit integer and even rows the largest. The Float and
        // Boolean fields are given integer cells too, the latter 0, 1 and 2, so conversion by the
        // field's type is compared as well as by the cell's.
        growing.appendRow({r % 2 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max(),
                           text, std::int64_t{-r}, std::int64_t{r % 3}});
    }

    DataSet empty = productRows();

    // The numbers here have to stay JSON numbers although every row value is a string. The other
    // members also matter for the order: the rows go where the key's hash puts them, which need
    // not be the end.
    Json paged = Json::object();
    paged["MSG"] = "\xE5\x8F\x96\xE5\xBE\x97\xE6\x88\x90\xE5\x8A\x9F";
    paged["ReturnCode"] = 0;
    paged["page"] = 3;
    paged["Total"] = 6;
    Json held = paged;
    held["Records"] = "{}";  // the key already set: its value is replaced where it stands

    // The datasets are held by plain pointer because encoding moves their cursor. Several cases
    // share one dataset, so a case must not change its rows or fields.
    const struct {
        const char* what;
        DataSet* rows;
        std::vector<std::string> leaveOut;
        Json envelope;
    } cases[] = {
        {"every type and escape", &mixed, {}, paged},
        {"rows outgrowing the first", &growing, {}, paged},
        {"fields left out, any case", &mixed, {"A3", "JE", "unknown"}, paged},
        {"every field left out", &single, {"ONLY"}, paged},
        {"a repeated name keeps its place and last value", &repeated, {}, held},
        {"dotted names nest", &dotted, {}, paged},
        {"one field", &single, {}, Json::object()},
        {"no rows", &empty, {}, held},
    };
    for (const auto& c : cases) {
        Json expected = c.envelope;
        // The expected text takes the long way: build the rows as Json, set them in a copy of the
        // envelope and dump the whole.
        expected["Records"] = EncodeDataSetToJson(*c.rows, c.leaveOut);
        // Encoding has just left the dataset at its end and nobody calls first() in between, so
        // the match also shows that DumpWithDataSetRows starts from the first row by itself.
        EXPECT_EQ(DumpWithDataSetRows(c.envelope, "Records", *c.rows, c.leaveOut), expected.dump()) << c.what;

        // The same rows in sets after each other, as a query read in sets
        // hands them over: the same text, with the rows' count known ahead
        // or not.
        RowsReplyWriter probe(c.envelope, "Records", c.rows->fieldDefs(), c.leaveOut);
        // Dotted names from different fields meet in one nested object, which can't be written
        // field by field. The writer reports this through writesStraight, and callers have to ask
        // before they append; only the dotted dataset answers false.
        EXPECT_EQ(probe.writesStraight(), c.rows != &dotted) << c.what;
        if (!probe.writesStraight()) continue;
        // One row per set puts a set boundary between all rows, three splits the 40 growing rows
        // into 14 sets, and 64 holds any dataset here in one. The empty dataset makes no append at
        // all, and finish still has to give its empty array.
        for (const std::size_t perSet : {1u, 3u, 64u}) {
            for (const bool counted : {false, true}) {
                RowsReplyWriter writer(c.envelope, "Records", c.rows->fieldDefs(), c.leaveOut);
                // The count is given before the first set and is only a help: the text must be the
                // same without it.
                if (counted) writer.expectRows(c.rows->recordCount());
                for (std::size_t first = 0; first < c.rows->recordCount(); first += perSet) {
                    // Each set repeats the field definitions the writer was built from, in the
                    // same order. It is destroyed at the end of the pass, so the writer must have
                    // taken all it needs by the time append returns.
                    DataSet set;
                    for (const FieldDef& f : c.rows->fieldDefs()) set.addField(f.name, f.type, f.size);
                    // The last set may be short: with 40 rows in threes, the fourteenth starts at
                    // row 39 and holds that row alone.
                    for (std::size_t r = first; r < std::min(first + perSet, c.rows->recordCount()); ++r) {
                        std::vector<Cell> row;
                        for (int k = 0; k < c.rows->fieldCount(); ++k) row.push_back(c.rows->cell(static_cast<int>(r), k));
                        set.appendRow(std::move(row));
                    }
                    writer.append(set);
                    EXPECT_TRUE(set.eof());
                }
                EXPECT_EQ(writer.rowCount(), c.rows->recordCount());
                EXPECT_EQ(writer.finish(), expected.dump()) << c.what << ", sets of " << perSet << (counted ? ", counted" : "");
            }
        }
    }
}

TEST(DumpWithDataSetRows, LeavesDatasetAtEndAndCommitsPendingRow) {
    DataSet ds = productRows();
    ds.appendRow({std::int64_t{1}, std::string("a"), true, Cell{}, 1.0});
    ds.append();
    // Only id is filled in the pending row. The other four cells stay null and must be written as
    // empty strings, the Boolean and the Float included.
    ds.field("id").setInteger(2);
    const std::string text = DumpWithDataSetRows(Json::object(), "Rows", ds, {});
    EXPECT_EQ(text, R"({"Rows":[{"zt":"True","je":"1","id":"1","a3":"a","djdate":""},)"
                    R"({"zt":"","je":"","id":"2","a3":"","djdate":""}]})");
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.state(), DataSet::State::Browse);
}

// ---- export requests ----

TEST(EncodeJsonToDataset, FillsTextFieldsFromRecords) {
    // Fields are 255 bytes wide, so both long texts are over the limit: 300 one-byte letters, and
    // 90 characters of three bytes.
    const std::string longText(300, 'x');
    std::string chinese;
    for (int i = 0; i < 90; ++i) chinese += "\xE4\xB8\xAD";  // 270 bytes
    Json request = Json::object();
    // Fields gives both the dataset's field names and the members read from each record. Names
    // runs parallel to it and does not end up in the field names, as the checks below show.
    request.set("Fields", *Json::parse(R"(["spdm","mc","sl"])"));
    request.set("Names", *Json::parse(R"(["code","name","qty"])"));
    Json records = Json::array();
    Json r1 = Json::object();
    r1.set("spdm", "A1");
    r1.set("mc", longText);
    r1.set("sl", 12.5);
    records.push_back(r1);
    Json r2 = Json::object();
    r2.set("mc", chinese);
    records.push_back(r2);
    // An element that is no object still takes its row, with every field empty, so the row count
    // stays equal to the length of Records.
    records.push_back("not an object");
    request.set("Records", records);

    DataSet ds;
    // The field the dataset already had must be gone afterwards: a valid request replaces the
    // structure rather than adding to it.
    ds.addField("old", FieldType::Integer);
    ASSERT_EQ(EncodeJsonToDataset(request, ds), 3);
    EXPECT_EQ(ds.state(), DataSet::State::Browse);
    ASSERT_EQ(ds.fieldCount(), 3);
    // Every field becomes text, whatever the JSON kind of its values; the number 12.5 is therefore
    // stored as "12.5".
    for (const FieldDef& def : ds.fieldDefs()) {
        EXPECT_EQ(def.type, FieldType::String);
        EXPECT_EQ(def.size, 255);
    }
    EXPECT_EQ(ds.fieldDefs()[0].name, "spdm");
    EXPECT_EQ(ds.fieldDefs()[2].name, "sl");
    ds.first();
    EXPECT_EQ(ds.field("spdm").asString(), "A1");
    EXPECT_EQ(ds.field("mc").asString(), std::string(255, 'x'));
    EXPECT_EQ(ds.field("sl").asString(), "12.5");
    ds.next();
    EXPECT_EQ(ds.field("spdm").asString(), "");  // missing member
    EXPECT_EQ(ds.field("mc").asString().size(), 255u);
    EXPECT_EQ(ds.field("mc").asString(), chinese.substr(0, 255));  // 85 whole characters
    ds.next();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ds.field(i).asString(), "");
}

TEST(EncodeJsonToDataset, CutKeepsWholeCharacters) {
    Json request = *Json::parse(R"({"Fields":["a"],"Names":["A"],"Records":[]})");
    // A plain cut at 255 bytes would keep the 254 letters and the first byte of the Chinese
    // character, which is broken UTF-8. The whole character goes instead, leaving 254 bytes.
    std::string text(254, 'x');
    text += "\xE4\xB8\xAD";  // bytes 255..257: the character does not fit
    Json row = Json::object();
    row.set("a", text);
    request.find("Records")->push_back(row);
    DataSet ds;
    ASSERT_EQ(EncodeJsonToDataset(request, ds), 1);
    ds.first();
    EXPECT_EQ(ds.field("a").asString(), std::string(254, 'x'));
}

TEST(EncodeJsonToDataset, MalformedRequestsLeaveDatasetUntouched) {
    // In turn: three fields against two names, no Fields, no Names, and both given as strings
    // instead of arrays. The request has to be checked in full before the dataset is cleared, or
    // the old field and row would be lost.
    for (const char* text : {R"({"Fields":["a","b","c"],"Names":["A","B"],"Records":[{"a":"1"}]})",
                             R"({"Names":["A"],"Records":[]})", R"({"Fields":["a"],"Records":[]})",
                             R"({"Fields":"a","Names":"A"})"}) {
        SCOPED_TRACE(text);
        DataSet ds;
        ds.addField("keep", FieldType::String);
        ds.appendRow({std::string("v")});
        EXPECT_EQ(EncodeJsonToDataset(*Json::parse(text), ds), 0);
        ASSERT_EQ(ds.fieldCount(), 1);
        EXPECT_EQ(ds.fieldDefs()[0].name, "keep");
        EXPECT_EQ(ds.recordCount(), 1u);
    }
}

TEST(EncodeJsonToDataset, WithoutRecordsGivesFieldsOnly) {
    DataSet ds;
    // A request without Records is valid and sets up the fields, yet gives 0 just as a malformed
    // one does. The return value alone can't tell the two apart.
    EXPECT_EQ(EncodeJsonToDataset(*Json::parse(R"({"Fields":["a"],"Names":["A"]})"), ds), 0);
    EXPECT_EQ(ds.fieldCount(), 1);
    EXPECT_TRUE(ds.isEmpty());
}

TEST(DecodeJsonToObj, ParsesOrGivesNothing) {
    // The parser takes single quotes and bare member names, and I() reads the text '2' as the
    // number 2. Text that breaks off, or is empty, gives an empty result instead of an exception.
    const auto ok = DecodeJsonToObj("{'page':'2',rows:10}");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->I("page"), 2);
    EXPECT_EQ(ok->I("rows"), 10);
    EXPECT_FALSE(DecodeJsonToObj("{\"page\":"));
    EXPECT_FALSE(DecodeJsonToObj(""));
}

TEST(GetEmptyJobj, IsAnEmptyObject) {
    const Json j = GetEmptyJobj();
    EXPECT_TRUE(j.isObject());
    EXPECT_EQ(j.dump(), "{}");
}

// Classes that list their fields for EncodeObjToJson.
struct Address {
    std::string City;
    int Floor = 0;
    // Pairs each JSON name with a pointer to the member, which lets the encoder read any object of
    // the class without further code. A member added to the class is not written until it is
    // listed here.
    static constexpr auto JsonFields() {
        return std::tuple{JsonField{"City", &Address::City}, JsonField{"Floor", &Address::Floor}};
    }
};

// The values leave a gap, so that the test can tell the enumerator's value 3 from its position.
enum class Level { Low = 1, High = 3 };

struct Operator {
    std::string Name;
    long long Id = 0;
    unsigned Count = 0;
    double Rate = 0;
    bool Enabled = false;
    Level Grade = Level::Low;
    // Left empty it is written as null, not dropped, so the member count doesn't depend on the
    // data.
    std::optional<std::string> Remark;
    std::vector<std::string> Tags;
    std::vector<Address> Addresses;
    Json Extra;
    std::string Hidden;  // not listed, never written
    static constexpr auto JsonFields() {
        return std::tuple{JsonField{"Name", &Operator::Name},       JsonField{"Id", &Operator::Id},
                          JsonField{"Count", &Operator::Count},     JsonField{"Rate", &Operator::Rate},
                          JsonField{"Enabled", &Operator::Enabled}, JsonField{"Grade", &Operator::Grade},
                          JsonField{"Remark", &Operator::Remark},   JsonField{"Tags", &Operator::Tags},
                          JsonField{"Addresses", &Operator::Addresses},
                          JsonField{"Extra", &Operator::Extra}};
    }
};

TEST(EncodeObjToJson, WritesTheListedFieldsByTheirKinds) {
    Operator op;
    op.Name = "张三 \"admin\"";
    op.Id = -7;
    // Above the largest 32-bit signed integer, 2147483647; passing through int would turn it into
    // -294967296.
    op.Count = 4000000000u;
    op.Rate = 0.125;
    op.Enabled = true;
    op.Grade = Level::High;
    op.Tags = {"a", "b/c"};
    op.Addresses = {{"北京", 3}, {"", 0}};
    op.Extra = Json::object();
    op.Extra.set("k", Json(1));
    op.Hidden = "secret";

    const std::string text = EncodeObjToJson(op);
    // The reply conventions: pure ASCII, escaped solidus and quotes.
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_NE(text.find("\\u5f20\\u4e09 \\\"admin\\\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"b\\/c\""), std::string::npos) << text;

    const Json back = *Json::parse(text);
    EXPECT_EQ(back.S("Name"), "张三 \"admin\"");
    EXPECT_EQ(back.find("Id")->type(), Json::Type::Integer);
    EXPECT_EQ(back.I("Id"), -7);
    EXPECT_EQ(back.I("Count"), 4000000000LL);
    EXPECT_EQ(back.D("Rate"), 0.125);
    EXPECT_EQ(back.find("Enabled")->type(), Json::Type::Boolean);
    EXPECT_EQ(back.I("Grade"), 3);
    EXPECT_TRUE(back.find("Remark")->isNull());
    EXPECT_EQ(back.find("Tags")->size(), 2u);
    EXPECT_EQ(back.find("Addresses")->at(0).S("City"), "北京");
    EXPECT_EQ(back.find("Addresses")->at(0).I("Floor"), 3);
    EXPECT_EQ(back.I("Extra.k"), 1);
    // Ten listed members, with the empty Remark counted and Hidden not.
    EXPECT_EQ(back.size(), 10u);
    // Members in the writer's name-hash order, as every reply.
    EXPECT_EQ(text, back.dump());

    op.Remark = "备注";
    EXPECT_EQ(Json::parse(EncodeObjToJson(op))->S("Remark"), "备注");
    // Floor is listed second but written first: the hash order applies to objects of listed
    // classes as well, and here it shows in the plain text.
    EXPECT_EQ(EncodeObjToJson(Address{}), R"({"Floor":0,"City":""})");
}

}  // namespace
}  // namespace orvo
