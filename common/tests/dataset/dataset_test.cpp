// In-memory dataset: cursor, editing, values, text forms and sorting.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "common/dataset.h"

namespace orvo {
namespace {

// Chinese product names whose pinyin order is a, b, x.
const std::string kAmoxilin = "\xE9\x98\xBF\xE8\x8E\xAB\xE8\xA5\xBF\xE6\x9E\x97";  // 阿莫西林
const std::string kBuluofen = "\xE5\xB8\x83\xE6\xB4\x9B\xE8\x8A\xAC";              // 布洛芬
const std::string kXiguashuang = "\xE8\xA5\xBF\xE7\x93\x9C\xE9\x9C\x9C";           // 西瓜霜

// Rows carry ids from 1 while positions count from 0, so numbered(3) holds {1, "r1"}, {2, "r2"},
// {3, "r3"} and moveTo(1) lands on "r2". Tests that read cells by place rely on id being field 0
// and mc field 1. With zero rows the set still has both fields.
DataSet numbered(int rows) {
    DataSet ds;
    ds.addField("id", FieldType::Integer);
    ds.addField("mc", FieldType::String);
    for (int i = 1; i <= rows; ++i) ds.appendRow({std::int64_t{i}, std::string("r") + std::to_string(i)});
    return ds;
}

// Reads through the cursor, so the caller's set is left on its last row with eof() true, and a
// changed pending row is committed by the first move. Tests that care about the position check it
// before calling this.
std::vector<std::int64_t> ids(DataSet& ds) {
    std::vector<std::int64_t> out;
    for (ds.first(); !ds.eof(); ds.next()) out.push_back(ds.field("id").asInteger());
    return out;
}

// ---- cursor ----

TEST(Cursor, EmptyDataset) {
    DataSet ds = numbered(0);
    EXPECT_TRUE(ds.bof());
    EXPECT_TRUE(ds.eof());
    ds.first();
    EXPECT_TRUE(ds.eof());
    ds.next();
    ds.prior();
    ds.last();
    EXPECT_TRUE(ds.bof() && ds.eof());
    // An empty set answers the same number as a set standing on its first row, so recNo() alone
    // does not tell whether there is a row.
    EXPECT_EQ(ds.recNo(), 0u);
    // Reading a field with no row under the cursor gives null or an empty text, while moveTo() to
    // a place that does not exist raises, even for place 0.
    EXPECT_TRUE(ds.field("id").isNull());
    EXPECT_EQ(ds.field("mc").asString(), "");
    EXPECT_THROW(ds.moveTo(0), DataSetError);
}

TEST(Cursor, WalksForwardAndBackward) {
    DataSet ds = numbered(3);
    EXPECT_EQ(ids(ds), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_TRUE(ds.eof());
    // The end is a condition beside the position: the next() that finds no further row sets eof()
    // and leaves the cursor on place 2.
    EXPECT_EQ(ds.recNo(), 2u);
    EXPECT_EQ(ds.field("id").asInteger(), 3);  // stays on the last row

    // last() reports eof() at once, so a backward walk has to test bof(). Arriving on the first
    // row by prior() does not yet set bof(); it takes one more prior() that cannot move. Otherwise
    // the loop would end before collecting 1.
    ds.last();
    EXPECT_TRUE(ds.eof());
    EXPECT_FALSE(ds.bof());
    std::vector<std::int64_t> back;
    while (!ds.bof()) {
        back.push_back(ds.field("id").asInteger());
        ds.prior();
    }
    EXPECT_EQ(back, (std::vector<std::int64_t>{3, 2, 1}));
    EXPECT_EQ(ds.recNo(), 0u);

    ds.moveTo(1);
    EXPECT_EQ(ds.field("mc").asString(), "r2");
    EXPECT_FALSE(ds.eof() || ds.bof());
    // Three rows give the places 0 to 2, so 3 is the first one refused.
    EXPECT_THROW(ds.moveTo(3), DataSetError);
}

TEST(Fields, LookupIgnoresCase) {
    DataSet ds;
    ds.addField("SpDm", FieldType::String);
    ds.addField("\xC3\x84nderung", FieldType::String);  // Änderung
    EXPECT_EQ(ds.fieldIndex("spdm"), 0);
    EXPECT_EQ(ds.fieldIndex("SPDM"), 0);
    EXPECT_EQ(ds.fieldIndex("\xC3\xA4NDERUNG"), 1);  // äNDERUNG
    EXPECT_EQ(ds.fieldIndex("spdm2"), -1);
    EXPECT_EQ(ds.fieldByName("SPDM").name(), "SpDm");
    // fieldIndex() answers -1 for an unknown name, but field() raises for a name or a place that
    // does not exist. With two fields, 2 is just past the end.
    EXPECT_THROW(ds.field("missing"), DataSetError);
    EXPECT_THROW(ds.field(2), DataSetError);
    EXPECT_THROW(ds.field(-1), DataSetError);
    // The sharp s folds to "ss", so names of different length can be equal and a letter by letter
    // comparison would not do. The literal is cut in two because e is a hex digit and would
    // otherwise be read as part of the \x9F escape.
    EXPECT_TRUE(sameFieldName("Stra\xC3\x9F" "e", "STRASSE"));  // full case folding
    EXPECT_FALSE(sameFieldName("a", "b"));
}

// A wide set (a pivot with a column per period) finds its fields by name as
// a narrow one does: any letter case, full case folding, the first of two
// fields of one name, and the right places once a field is removed.
TEST(Fields, WideSetsFindFieldsAsNarrowOnesDo) {
    // The three fields added after the padding make sets of 3, 17, 18 and 43 fields, which become
    // 2, 16, 17 and 42 after the removal. The expectations are written relative to the padding, so
    // the same ones must hold at every width.
    for (const int padding : {0, 14, 15, 40}) {
        SCOPED_TRACE(std::to_string(padding) + " fields before");
        DataSet ds;
        for (int i = 0; i < padding; ++i) ds.addField("c" + std::to_string(i), FieldType::Float);
        ds.addField("SpDm", FieldType::String);
        ds.addField("Stra\xC3\x9F" "e", FieldType::String);  // Straße
        ds.addField("spdm", FieldType::Integer);              // a second field of the same name
        EXPECT_EQ(ds.fieldIndex("SPDM"), padding);
        EXPECT_EQ(ds.fieldIndex("STRASSE"), padding + 1);
        EXPECT_EQ(ds.fieldIndex("spdm2"), -1);
        if (padding > 0) {
            EXPECT_EQ(ds.fieldIndex("C0"), 0);
        }

        // With 14 fields before, SpDm, Straße and spdm stand at 14, 15 and 16. Removing the first
        // match moves Straße to 14 and spdm to 15. The type check below proves that the Integer
        // field is the one left, since both names match.
        ds.removeField("spdm");  // the first of the two
        EXPECT_EQ(ds.fieldIndex("spdm"), padding + 1);
        EXPECT_EQ(ds.fieldDefs()[static_cast<std::size_t>(ds.fieldIndex("spdm"))].type, FieldType::Integer);
        EXPECT_EQ(ds.fieldIndex("strasse"), padding);
        // Names known before the clear must be forgotten, and a field added afterwards takes place
        // 0 again.
        ds.clear();
        EXPECT_EQ(ds.fieldIndex("strasse"), -1);
        ds.addField("je", FieldType::Float);
        EXPECT_EQ(ds.fieldIndex("JE"), 0);
    }
}

TEST(Fields, AddAndRemoveKeepRowsAligned) {
    DataSet ds = numbered(2);
    ds.addField("je", FieldType::Float);
    // A field added to a set that has rows gives the existing rows a null cell, so each row keeps
    // one cell per field.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(ds.cell(1, 2)));
    // Taking out field 0 shifts the others down in the rows as well: mc moves from 1 to 0 and je
    // from 2 to 1. That is why cell(1, 0) is now "r2" and column 2 is out of range.
    ds.removeField("ID");
    ASSERT_EQ(ds.fieldCount(), 2);
    EXPECT_EQ(std::get<std::string>(ds.cell(1, 0)), "r2");
    EXPECT_THROW(ds.removeField("id"), DataSetError);
    EXPECT_THROW(ds.cell(2, 0), DataSetError);
    EXPECT_THROW(ds.cell(0, 2), DataSetError);
    // clearRows() keeps the field definitions, clear() drops them too.
    ds.clearRows();
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_EQ(ds.fieldCount(), 2);
    ds.clear();
    EXPECT_EQ(ds.fieldCount(), 0);
}

TEST(Fields, TakeRowsMovesThemOutAndKeepsTheFields) {
    DataSet ds = numbered(3);
    ds.append();
    ds.field("id").setInteger(4);  // a changed pending row goes out too
    // The pending insert is committed before the rows leave, so three stored rows and the new one
    // make four, and the set is back in Browse. The fields stay, which lets the emptied set take
    // new rows below.
    auto rows = ds.takeRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][1], Cell{std::string("r1")});
    EXPECT_EQ(rows[3][0], Cell{std::int64_t{4}});
    EXPECT_EQ(ds.fieldCount(), 2);
    EXPECT_EQ(ds.state(), DataSet::State::Browse);
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.eof());
    ds.appendRow({std::int64_t{9}, std::string("again")});
    EXPECT_EQ(ids(ds), std::vector<std::int64_t>{9});
}

// ---- editing ----

TEST(Editing, AppendInsertEditPost) {
    DataSet ds = numbered(2);
    ds.append();
    EXPECT_EQ(ds.state(), DataSet::State::Insert);
    ds.field("id").setInteger(3);
    EXPECT_EQ(ds.recordCount(), 2u);  // not there before the post
    ds.post();
    EXPECT_EQ(ds.state(), DataSet::State::Browse);
    // After a post the cursor stands on the posted row, here the third.
    EXPECT_EQ(ds.recNo(), 2u);

    ds.moveTo(1);
    // The new row goes in front of the current one: standing on id 2 at place 1, the post leaves 9
    // at place 1 and moves 2 to place 2. The text "9" is converted because the field is an
    // Integer.
    ds.insert();
    ds.field("id").setString("9");
    ds.post();
    EXPECT_EQ(ds.recNo(), 1u);
    EXPECT_EQ(ids(ds), (std::vector<std::int64_t>{1, 9, 2, 3}));

    ds.moveTo(0);
    ds.edit();
    ds.field("mc").setString("changed");
    // cell() reads the stored rows and field() reads the pending copy of the current row, so the
    // two differ between edit() and post().
    EXPECT_EQ(std::get<std::string>(ds.cell(0, 1)), "r1");  // pending until posted
    EXPECT_EQ(ds.field("mc").asString(), "changed");
    ds.post();
    EXPECT_EQ(std::get<std::string>(ds.cell(0, 1)), "changed");
}

TEST(Editing, CancelDropsChanges) {
    DataSet ds = numbered(3);
    ds.moveTo(1);
    ds.edit();
    ds.field("mc").setString("x");
    ds.cancel();
    EXPECT_EQ(ds.field("mc").asString(), "r2");
    EXPECT_EQ(ds.recNo(), 1u);

    // The append is started from place 1 and not from the end, so that the check after the cancel
    // can tell a restored position from a plain move to the last row.
    ds.append();
    ds.field("id").setInteger(4);
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 3u);
    EXPECT_EQ(ds.recNo(), 1u);  // back where it was
    ds.cancel();                // nothing pending: no effect
    EXPECT_EQ(ds.state(), DataSet::State::Browse);
}

TEST(Editing, MovingCommitsChangedRowAndDropsUnchangedOne) {
    DataSet ds = numbered(1);
    ds.append();
    ds.field("id").setInteger(2);
    // Leaving a pending row posts it if a field was set and discards it otherwise. The first
    // append therefore raises the count to 2, and the second, left untouched, keeps it there.
    ds.first();
    EXPECT_EQ(ds.recordCount(), 2u);
    ds.append();  // left unchanged
    ds.first();
    EXPECT_EQ(ds.recordCount(), 2u);
    ds.append();
    ds.field("id").setInteger(3);
    ds.append();  // a new insert commits the previous one
    ds.field("id").setInteger(4);
    // Sorting commits the pending row first, so id 4 takes part in the order although post() was
    // not called for it.
    ds.sortBy("id desc");
    EXPECT_EQ(ids(ds), (std::vector<std::int64_t>{4, 3, 2, 1}));
}

TEST(Editing, DeleteRows) {
    DataSet ds = numbered(3);
    ds.moveTo(1);
    ds.deleteRecord();
    EXPECT_EQ(ds.field("id").asInteger(), 3);  // the next row becomes current
    ds.deleteRecord();
    EXPECT_EQ(ds.field("id").asInteger(), 1);  // deleting the last row goes back one
    ds.append();
    ds.deleteRecord();  // a pending insert is cancelled, nothing else removed
    EXPECT_EQ(ds.recordCount(), 1u);
    // The loop has no next() because a deletion brings the following row under the cursor by
    // itself, and a further step would skip it. One row is left here, so it runs once and ends on
    // the empty set's eof().
    for (ds.first(); !ds.eof();) ds.deleteRecord();
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_THROW(ds.deleteRecord(), DataSetError);
}

TEST(Editing, MisuseRaises) {
    DataSet ds = numbered(1);
    // post() and the setters need a row being edited or inserted; in Browse they raise and the
    // stored value stays as it was.
    EXPECT_THROW(ds.post(), DataSetError);
    EXPECT_THROW(ds.field("id").setInteger(5), DataSetError);
    EXPECT_EQ(ds.field("id").asInteger(), 1);
    // A row must bring a cell for each field; one cell for two fields is refused.
    EXPECT_THROW(ds.appendRow({std::int64_t{1}}), DataSetError);
    ds.edit();
    // The set of fields is fixed while a row is pending, so fields have to be added or removed
    // before edit() or after post() or cancel().
    EXPECT_THROW(ds.addField("x", FieldType::String), DataSetError);
    EXPECT_THROW(ds.removeField("id"), DataSetError);
    // Unconvertible texts raise instead of silently becoming null.
    EXPECT_THROW(ds.field("id").setString("abc"), DataSetError);
    // A refused value leaves the pending row as it was, and the edit stays open for another try or
    // a cancel.
    EXPECT_EQ(ds.field("id").asInteger(), 1);
    EXPECT_THROW(ds.field("id").setFloat(std::nan("")), DataSetError);
    ds.cancel();
}

TEST(Editing, EditOnEmptyDatasetInserts) {
    DataSet ds = numbered(0);
    // With no row to edit, edit() starts an insert, so callers can fill in a first record without
    // asking whether the set is empty.
    ds.edit();
    EXPECT_EQ(ds.state(), DataSet::State::Insert);
    ds.field("id").setInteger(1);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 1u);
}

// ---- values ----

TEST(Values, SettersConvertToFieldType) {
    DataSet ds;
    ds.addField("i", FieldType::Integer);
    ds.addField("f", FieldType::Float);
    ds.addField("b", FieldType::Boolean);
    ds.addField("d", FieldType::DateTime);
    // The width counts bytes, not characters, and a longer text is cut without an error.
    ds.addField("s", FieldType::String, 4);
    ds.append();
    ds.field("i").setFloat(2.5);  // rounds half to even
    ds.field("f").setInteger(3);
    ds.field("b").setString("Yes");
    // The whole part counts days and the fraction is the time of day: 45000 is 2023-03-15 and .5
    // is noon. Dates are stored as text, and asFloat() below turns that text back into the same
    // number.
    ds.field("d").setFloat(45000.5);  // day count from 1899-12-30
    ds.field("s").setString("\xE4\xB8\xAD\xE6\x96\x87");  // 6 bytes into 4: one whole character
    ds.post();
    EXPECT_EQ(std::get<std::int64_t>(ds.cell(0, 0)), 2);
    EXPECT_EQ(std::get<double>(ds.cell(0, 1)), 3.0);
    EXPECT_EQ(std::get<bool>(ds.cell(0, 2)), true);
    EXPECT_EQ(std::get<std::string>(ds.cell(0, 3)), "2023-03-15 12:00:00");
    EXPECT_EQ(std::get<std::string>(ds.cell(0, 4)), "\xE4\xB8\xAD");
    EXPECT_EQ(ds.field("d").asFloat(), 45000.5);
    EXPECT_EQ(ds.field("b").asInteger(), 1);
    EXPECT_EQ(ds.field("i").asString(), "2");

    // appendRow() converts as the setters do: "12" becomes a number, 0 becomes false, the short
    // month is padded to "2024-02-29", and "abcdef" is cut to the four bytes of the field.
    ds.appendRow({std::string("12"), std::string("1.25"), std::int64_t{0}, std::string("2024-2-29"),
                  std::string("abcdef")});
    EXPECT_EQ(std::get<std::int64_t>(ds.cell(1, 0)), 12);
    EXPECT_EQ(std::get<double>(ds.cell(1, 1)), 1.25);
    EXPECT_EQ(std::get<bool>(ds.cell(1, 2)), false);
    EXPECT_EQ(std::get<std::string>(ds.cell(1, 3)), "2024-02-29");
    EXPECT_EQ(std::get<std::string>(ds.cell(1, 4)), "abcd");
    // One bad cell refuses the whole row, so no partly filled row is left behind and the count
    // stays at 2.
    EXPECT_THROW(ds.appendRow({Cell{}, Cell{}, Cell{}, std::string("2023-02-29"), Cell{}}), DataSetError);
    EXPECT_EQ(ds.recordCount(), 2u);
}

// What a field keeps of a value set to it, whether the value is already of
// the field's kind (kept as it is) or converted: appended in a row and set
// through the field alike.
struct StoredCase {
    // Names the case in the test list and in failure messages.
    const char* label;
    FieldType type;
    // Width in bytes for a text field; 0 sets no limit, as the "text" case shows.
    int size;
    Cell value;
    Cell stored;
};

// GoogleTest finds this by the argument's namespace when it prints a parameter. Without it a
// failure would show the struct as raw bytes.
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.label; }

class StoredValues : public testing::TestWithParam<StoredCase> {};

// Row 0 is stored by appendRow() and row 1 through setValue() and post(). Both are held against
// the same expected cell, so the two ways in cannot drift apart unnoticed.
TEST_P(StoredValues, AppendedAndSetAlike) {
    const auto& c = GetParam();
    DataSet ds;
    ds.addField("v", c.type, c.size);
    ds.appendRow({c.value});
    ds.append();
    ds.field("v").setValue(c.value);
    ds.post();
    EXPECT_EQ(ds.cell(0, 0), c.stored);
    EXPECT_EQ(ds.cell(1, 0), c.stored);
}

// The values show where storing changes something. 3.5 in an Integer gives 4, the even neighbour,
// just as 2.5 gives 2 above. 0.1 + 0.2 keeps its full precision and is not tidied to 0.3. A
// midnight time is dropped from a date, and a blank date becomes null. The lambda turns labels
// into test names, so a label must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredValues,
    testing::Values(
        StoredCase{"text", FieldType::String, 0, std::string("abc"), std::string("abc")},
        StoredCase{"text_at_width", FieldType::String, 3, std::string("abc"), std::string("abc")},
        StoredCase{"text_over_width", FieldType::String, 2, std::string("abc"), std::string("ab")},
        StoredCase{"number_as_text", FieldType::String, 0, 2.5, std::string("2.5")},
        StoredCase{"integer", FieldType::Integer, 0, std::int64_t{-3}, std::int64_t{-3}},
        StoredCase{"float_in_integer", FieldType::Integer, 0, 3.5, std::int64_t{4}},
        StoredCase{"float", FieldType::Float, 0, 0.1 + 0.2, 0.1 + 0.2},
        StoredCase{"yes_no", FieldType::Boolean, 0, true, true},
        StoredCase{"integer_as_yes_no", FieldType::Boolean, 0, std::int64_t{0}, false},
        StoredCase{"date", FieldType::DateTime, 0, std::string("2024-03-05"), std::string("2024-03-05")},
        StoredCase{"date_time", FieldType::DateTime, 0, std::string("2024-03-05 13:04:05"),
                   std::string("2024-03-05 13:04:05")},
        StoredCase{"date_last_second", FieldType::DateTime, 0, std::string("9999-12-31 23:59:59"),
                   std::string("9999-12-31 23:59:59")},
        StoredCase{"date_written_midnight", FieldType::DateTime, 0, std::string("2024-03-05 00:00:00"),
                   std::string("2024-03-05")},
        StoredCase{"date_short_parts", FieldType::DateTime, 0, std::string("2024-3-05"), std::string("2024-03-05")},
        StoredCase{"date_blank", FieldType::DateTime, 0, std::string(""), Cell{}},
        StoredCase{"null", FieldType::DateTime, 0, Cell{}, Cell{}}),
    [](const testing::TestParamInfo<StoredCase>& i) { return std::string(i.param.label); });

// Texts of the form dates are written in that are no dates are refused.
TEST(Values, DateShapedTextsThatAreNoDatesAreRefused) {
    // Each text has a single part out of range: year 0, month 0, April 31, February 29 in a common
    // year, hour 24, minute 60, second 60, and a letter in the seconds. A check of the shape alone
    // would let the first seven through.
    for (const char* text : {"0000-01-01", "2024-00-10", "2024-04-31", "2023-02-29", "2024-03-05 24:00:00",
                             "2024-03-05 12:60:00", "2024-03-05 23:59:60", "2024-03-05 12:00:0x"}) {
        SCOPED_TRACE(text);
        DataSet ds;
        ds.addField("d", FieldType::DateTime);
        EXPECT_THROW(ds.appendRow({std::string(text)}), DataSetError);
        Cell out;
        // The same text is refused both ways, but tryFromText() reports it by its result where
        // appendRow() raises.
        EXPECT_FALSE(DataSet::tryFromText(text, FieldType::DateTime, out));
    }
}

TEST(Values, ReadsOfTextFields) {
    DataSet ds;
    ds.addField("s", FieldType::String);
    ds.appendRow({std::string(" 42 ")});
    ds.appendRow({std::string("x")});
    ds.first();
    // Numbers are read out of the text at each call, with blanks around them ignored. Storing " 42
    // " or "x" in a text field is accepted, so a text that is no number shows up at the read.
    EXPECT_EQ(ds.field("s").asInteger(), 42);
    EXPECT_EQ(ds.field("s").asFloat(), 42.0);
    ds.next();
    EXPECT_THROW(ds.field("s").asInteger(), DataSetError);
    EXPECT_THROW(ds.field("s").asBoolean(), DataSetError);
}

struct TextFormCase {
    const char* label;
    Cell value;
    // The cell alone does not settle the text form: the number 45000.0 is written as "2023-03-15"
    // for a DateTime field, whereas a Float field would show a number.
    FieldType type;
    std::string text;
};

void PrintTo(const TextFormCase& c, std::ostream* os) { *os << c.label; }

class TextForms : public testing::TestWithParam<TextFormCase> {};

TEST_P(TextForms, Written) {
    EXPECT_EQ(DataSet::textForm(GetParam().value, GetParam().type), GetParam().text);
}

// Floats are written with up to 15 significant digits, which hides binary noise: 0.1 * 3 is stored
// as 0.30000000000000004 and comes out as "0.3", while 2.0 / 3 ends in a rounded 7. A null is an
// empty text whatever the field type.
INSTANTIATE_TEST_SUITE_P(
    Table, TextForms,
    testing::Values(
        TextFormCase{"integer", std::int64_t{7}, FieldType::Integer, "7"},
        TextFormCase{"negative_big", std::int64_t{-1234567890123}, FieldType::Integer, "-1234567890123"},
        TextFormCase{"float", 12.5, FieldType::Float, "12.5"},
        TextFormCase{"float_integral", 100.0, FieldType::Float, "100"},
        TextFormCase{"float_15_digits", 2.0 / 3, FieldType::Float, "0.666666666666667"},
        TextFormCase{"float_noise", 0.1 * 3, FieldType::Float, "0.3"},
        TextFormCase{"true", true, FieldType::Boolean, "True"},
        TextFormCase{"false", false, FieldType::Boolean, "False"},
        TextFormCase{"date", std::string("2024-03-05"), FieldType::DateTime, "2024-03-05"},
        TextFormCase{"date_midnight", std::string("2024-03-05 00:00:00"), FieldType::DateTime, "2024-03-05"},
        TextFormCase{"date_time", std::string("2024-03-05 13:04:05"), FieldType::DateTime, "2024-03-05 13:04:05"},
        TextFormCase{"date_serial", 45000.0, FieldType::DateTime, "2023-03-15"},
        TextFormCase{"text", std::string("a b"), FieldType::String, "a b"},
        TextFormCase{"null_text", Cell{}, FieldType::String, ""},
        TextFormCase{"null_integer", Cell{}, FieldType::Integer, ""},
        TextFormCase{"null_float", Cell{}, FieldType::Float, ""},
        TextFormCase{"null_boolean", Cell{}, FieldType::Boolean, ""},
        TextFormCase{"null_date", Cell{}, FieldType::DateTime, ""}),
    [](const testing::TestParamInfo<TextFormCase>& i) { return std::string(i.param.label); });

struct FromTextCase {
    const char* label;
    std::string text;
    FieldType type;
    Cell value;
    // Needed beside value because null has two meanings: an empty text for an Integer converts to
    // null successfully, while "abc" also gives null but counts as a failure.
    bool converts;
};

void PrintTo(const FromTextCase& c, std::ostream* os) { *os << c.label; }

class FromText : public testing::TestWithParam<FromTextCase> {};

TEST_P(FromText, Reads) {
    const auto& c = GetParam();
    // Starts with a value no case expects, so a conversion that reports success without writing
    // its result is caught. After a failure the content is not checked.
    Cell out = std::string("untouched");
    EXPECT_EQ(DataSet::tryFromText(c.text, c.type, out), c.converts);
    EXPECT_EQ(DataSet::fromText(c.text, c.type), c.value);
    if (c.converts) {
        EXPECT_EQ(out, c.value);
    }
}

// 9223372036854775808 is one more than the largest 64-bit signed integer. 1900 is divisible by 100
// but not by 400 and so has no February 29. Dates may use dashes or slashes but not both, a T or a
// blank may stand before the time, and fractions of a second are dropped. Blank text becomes null
// for numbers, yes/no values and dates, but a String field keeps an empty text.
INSTANTIATE_TEST_SUITE_P(
    Table, FromText,
    testing::Values(
        FromTextCase{"integer", "42", FieldType::Integer, std::int64_t{42}, true},
        FromTextCase{"integer_blanks_sign", " -7 ", FieldType::Integer, std::int64_t{-7}, true},
        FromTextCase{"integer_letters", "abc", FieldType::Integer, Cell{}, false},
        FromTextCase{"integer_fraction", "7.5", FieldType::Integer, Cell{}, false},
        FromTextCase{"integer_overflow", "9223372036854775808", FieldType::Integer, Cell{}, false},
        FromTextCase{"integer_empty", "", FieldType::Integer, Cell{}, true},
        FromTextCase{"float", "1.5", FieldType::Float, 1.5, true},
        FromTextCase{"float_exponent", "-2e3", FieldType::Float, -2000.0, true},
        FromTextCase{"float_comma", "1,5", FieldType::Float, Cell{}, false},
        FromTextCase{"float_inf", "inf", FieldType::Float, Cell{}, false},
        FromTextCase{"float_hex", "0x10", FieldType::Float, Cell{}, false},
        FromTextCase{"boolean_true", "True", FieldType::Boolean, true, true},
        FromTextCase{"boolean_false_lower", "false", FieldType::Boolean, false, true},
        FromTextCase{"boolean_number", "-1", FieldType::Boolean, true, true},
        FromTextCase{"boolean_other", "maybe", FieldType::Boolean, Cell{}, false},
        FromTextCase{"boolean_blank", "  ", FieldType::Boolean, Cell{}, true},
        FromTextCase{"date_short_parts", "2024-2-9", FieldType::DateTime, std::string("2024-02-09"), true},
        FromTextCase{"date_leap_day", "2024-02-29", FieldType::DateTime, std::string("2024-02-29"), true},
        FromTextCase{"date_not_leap", "2023-02-29", FieldType::DateTime, Cell{}, false},
        FromTextCase{"date_century_not_leap", "1900-02-29", FieldType::DateTime, Cell{}, false},
        FromTextCase{"date_month_13", "2024-13-01", FieldType::DateTime, Cell{}, false},
        FromTextCase{"date_slashes_time", "2024/03/05 08:09:10", FieldType::DateTime,
                     std::string("2024-03-05 08:09:10"), true},
        FromTextCase{"date_iso_midnight", "2024-03-05T00:00:00", FieldType::DateTime,
                     std::string("2024-03-05"), true},
        FromTextCase{"date_minutes_fraction", "2024-03-05 8:09:10.250", FieldType::DateTime,
                     std::string("2024-03-05 08:09:10"), true},
        FromTextCase{"date_bad_hour", "2024-03-05 24:00", FieldType::DateTime, Cell{}, false},
        FromTextCase{"date_mixed_separators", "2024-03/05", FieldType::DateTime, Cell{}, false},
        FromTextCase{"date_trailing", "2024-03-05x", FieldType::DateTime, Cell{}, false},
        FromTextCase{"text_empty_stays_text", "", FieldType::String, std::string(), true},
        FromTextCase{"text_as_is", " a ", FieldType::String, std::string(" a "), true}),
    [](const testing::TestParamInfo<FromTextCase>& i) { return std::string(i.param.label); });

// ---- ordering ----

std::vector<std::string> column(DataSet& ds, const char* name) {
    std::vector<std::string> out;
    // Moves the cursor to the end as ids() does. A null reads as "" here, so tests that must tell
    // it from an empty text look at the cell itself.
    for (ds.first(); !ds.eof(); ds.next()) out.push_back(ds.field(name).asString());
    return out;
}

TEST(Sorting, TextsInPinyinOrder) {
    DataSet ds;
    ds.addField("a3", FieldType::String);
    for (const auto& name : {kXiguashuang, kAmoxilin, std::string(), kBuluofen}) {
        // The empty name stands for a null row, placed in the middle of the input so that the sort
        // has to move it.
        ds.appendRow({name.empty() ? Cell{} : Cell{name}});
    }
    ds.sortBy("a3");
    EXPECT_EQ(ds.recNo(), 0u);
    EXPECT_EQ(column(ds, "a3"), (std::vector<std::string>{"", kAmoxilin, kBuluofen, kXiguashuang}));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(ds.cell(0, 0)));  // null first
    // Field name and direction are read in any letter case. Descending reverses the nulls too, so
    // the empty entry comes last.
    ds.sortBy("A3 DESC");
    EXPECT_EQ(column(ds, "a3"), (std::vector<std::string>{kXiguashuang, kBuluofen, kAmoxilin, ""}));
    EXPECT_LT(comparePinyin(kAmoxilin, kBuluofen), 0);
    EXPECT_GT(comparePinyin(kXiguashuang, kBuluofen), 0);
    EXPECT_EQ(comparePinyin(kBuluofen, kBuluofen), 0);
    EXPECT_NE(comparePinyin("a", "A"), 0);  // ties fall back to code points
}

TEST(Sorting, SortKeysOrderAsTheCollation) {
    // Pairs the collation orders in every way: pinyin, case and width,
    // equal under the collation but different in their bytes, a prefix,
    // the empty text, digits and punctuation.
    const std::vector<std::string> texts = {kAmoxilin, kBuluofen, kXiguashuang, "", "a", "A", "ab", "Ab", "abc",
                                            "\xEF\xBD\x81" /* fullwidth a */, "1", "10", "9", "-", "\u00e9",
                                            "e\u0301", "\u963f", "\u963f\u963f", "\u5f20\u4e09", "\u5f20",
                                            std::string("x\0y", 3), "x"};
    // Both comparisons promise a sign but no particular size, so they are reduced to -1, 0 or 1
    // before being held against each other.
    auto sign = [](auto v) { return (v > 0) - (v < 0); };
    // All 22 texts are paired in both directions and with themselves, 484 pairs in all, so a key
    // that orders one way but not the other is found as well.
    for (const auto& a : texts)
        for (const auto& b : texts) {
            // The keys are compared as plain bytes, which must give the same answer as the
            // collation itself, ties included. That lets a caller make a key once per text and
            // sort without calling the collation again.
            const std::string ka = pinyinSortKey(a), kb = pinyinSortKey(b);
            EXPECT_EQ(sign(ka.compare(kb)), sign(comparePinyin(a, b))) << a << " / " << b;
        }
    EXPECT_EQ(pinyinSortKey(kBuluofen), pinyinSortKey(kBuluofen));
    // Keys consist of the digits 0-9 and A-F. Those characters ascend in ASCII in the same order
    // as their values, so writing bytes as hex does not disturb the order.
    EXPECT_EQ(pinyinSortKey("abc").find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST(Sorting, NumbersAndDatesByValue) {
    DataSet ds;
    ds.addField("n", FieldType::Integer);
    ds.addField("f", FieldType::Float);
    ds.addField("d", FieldType::DateTime);
    // The numbers are chosen so that text order would differ: as texts, "10" and "100" come before
    // "9", by value 9 comes first.
    ds.appendRow({std::int64_t{10}, 10.5, std::string("2024-01-10")});
    ds.appendRow({std::int64_t{9}, -1.0, std::string("2024-01-09 23:00:00")});
    ds.appendRow({std::int64_t{100}, 2.0, std::string("2023-12-31")});
    ds.appendRow({Cell{}, std::nan(""), std::string("2024-01-09")});
    ds.sortBy("n");
    EXPECT_EQ(column(ds, "n"), (std::vector<std::string>{"", "9", "10", "100"}));
    // A NaN compares false with every number and would break an ordinary less-than sort, so it has
    // a fixed place: before all the numbers, here ahead of -1.
    ds.sortBy("f");
    EXPECT_EQ(column(ds, "f"), (std::vector<std::string>{"NAN", "-1", "2", "10.5"}));
    ds.sortBy("d");
    EXPECT_EQ(column(ds, "d"),
              (std::vector<std::string>{"2023-12-31", "2024-01-09", "2024-01-09 23:00:00", "2024-01-10"}));
}

TEST(Sorting, TwoFieldsAndStability) {
    DataSet ds;
    ds.addField("a3", FieldType::String);
    ds.addField("bh", FieldType::Integer);
    ds.addField("seq", FieldType::Integer);
    const std::vector<std::pair<std::string, int>> rows = {
        {kBuluofen, 2}, {kAmoxilin, 1}, {kBuluofen, 1}, {kAmoxilin, 1}, {kXiguashuang, 5}, {kBuluofen, 2}};
    // Numbers the rows in the order they are added, so rows equal in both sort fields can still be
    // told apart afterwards.
    std::int64_t seq = 0;
    for (const auto& [name, bh] : rows) ds.appendRow({name, std::int64_t{bh}, seq++});
    // "desc" belongs to a3 alone and bh stays ascending. The three rows of 布洛芬 have bh/seq 2/0,
    // 1/2 and 2/5: bh puts 1/2 first, and the two equal ones keep 0 before 5.
    ds.sortBy("a3 desc; bh");
    std::vector<std::string> got;
    for (ds.first(); !ds.eof(); ds.next()) {
        got.push_back(ds.field("bh").asString() + "/" + ds.field("seq").asString());
    }
    // 西瓜霜, then 布洛芬 by bh with equal rows in their former order, then 阿莫西林.
    EXPECT_EQ(got, (std::vector<std::string>{"5/4", "1/2", "2/0", "2/5", "1/1", "1/3"}));
    // An unknown name is refused in a later place of the list too, not just in the first.
    EXPECT_THROW(ds.sortBy("a3;nope"), DataSetError);
}

TEST(Sorting, CollationIsSafeAcrossThreads) {
    // The threads count wrong answers here and the main thread checks the sum once, which gives
    // one failure message instead of up to 8000.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                if (comparePinyin(kAmoxilin, kBuluofen) >= 0 || comparePinyin(kXiguashuang, kBuluofen) <= 0) {
                    ++wrong;
                }
            }
        });
    }
    // The threads hold references to locals of this test, so they must have ended before the count
    // is read and the locals go away. Destroying a std::thread that is still joinable would also
    // end the program.
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace orvo
