// Conversions between datasets and JSON.
//
// A dataset becomes the array of row objects that list replies carry: one
// object per row in the dataset's order, one member per field, every value
// a JSON string holding the field's text form (never a number, boolean or
// null; a null value is ""). Field names go through path access, so a name
// with a full stop ("a.b") becomes a nested object, and a repeated name
// overwrites the earlier member.
//
// An export request ({"Fields": [...], "Names": [...], "Records": [...]})
// becomes a dataset of text fields.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "common/dataset.h"
#include "common/json.h"

namespace orvo {

// All rows of the dataset, from its first row. The dataset is left after
// its last row (eof). A pending insert or edit is committed first, as any
// move in the dataset does. A row that cannot be read raises its error to
// the caller: a reply never carries a silently shortened list.
Json EncodeDataSetToJson(DataSet& ds);
// The same without the fields named in leaveOut (names compared without
// regard to case).
Json EncodeDataSetToJson(DataSet& ds, const std::vector<std::string>& leaveOut);
// The tree replies' entry point; identical to EncodeDataSetToJson(ds).
Json EncodeDataSetToJsonForComboTree(DataSet& ds);

// The reply text of `envelope` with the rows EncodeDataSetToJson(ds,
// leaveOut) gives set as its member `key`: the text dumping that envelope
// writes, byte for byte, written from the cells without a Json value per
// row and field (a list of thousands of rows of tens of fields spent more
// time building and freeing those values than reading and writing them).
// The dataset is left as EncodeDataSetToJson leaves it.
std::string DumpWithDataSetRows(Json envelope, std::string_view key, DataSet& ds,
                                const std::vector<std::string>& leaveOut);

// Writes that text from the rows of one set or of several sets after each
// other (a query read in sets of rows), each row once, straight into the
// text the writer hands over at the end: the text DumpWithDataSetRows gives
// for one set holding all those rows.
class RowsReplyWriter {
public:
    // For sets with these fields.
    RowsReplyWriter(Json envelope, std::string_view key, const std::vector<FieldDef>& fields,
                    const std::vector<std::string>& leaveOut);
    // False when the rows cannot be written straight into the text (names
    // with a full stop make nested objects, or the envelope's text has no
    // single place for them); then nothing may be appended.
    bool writesStraight() const { return straight_; }
    // How many rows are to come in all, when known: the text reserves room
    // for them once the first is written, rather than growing (and copying
    // itself) as it goes.
    void expectRows(std::size_t rows);
    // Writes the rows of `ds` from its first, and leaves it after its last.
    void append(DataSet& ds);
    std::size_t rowCount() const { return rows_; }
    // The text; the writer is done.
    std::string finish();

private:
    struct Member {
        std::string name;  // written, with its colon
        int source;
        FieldType type;
    };
    // Room for n bytes at the end of what is written.
    char* room(std::size_t n);
    // Asks for the text's room, when it has grown, to be mapped in huge
    // pages.
    void adviseRoom();

    bool straight_ = false;
    std::size_t fieldCount_ = 0;
    std::vector<Member> members_;
    std::string text_;  // what is written, then room not written yet
    std::size_t used_ = 0;
    std::string tail_;  // the envelope's text after the rows
    std::size_t rows_ = 0;
    std::size_t expectedRows_ = 0;
    std::size_t advised_ = 0;  // the room's size when last advised
};

// The size of the text fields EncodeJsonToDataset creates, in bytes.
inline constexpr int kExportFieldSize = 255;

// Fills `out` from an export request: one String field of 255 bytes per
// entry of "Fields" (in order), one row per entry of "Records" whose values
// are the row's members named like the fields (read by path, missing ones
// give ""; a value longer than 255 bytes is cut on a UTF-8 character
// boundary; a record that is not an object gives a row of empty values).
// Every row is posted, so the dataset ends in browse state on its last row.
// Returns the number of rows. Returns 0 and leaves `out` untouched when
// "Fields" and "Names" differ in length or either of them is not an array.
int EncodeJsonToDataset(const Json& request, DataSet& out);

// Non-strict parse of a JSON text; nothing when it does not parse. Never
// throws.
std::optional<Json> DecodeJsonToObj(std::string_view text);

// A new empty JSON object.
Json GetEmptyJobj();

// ---------------------------------------------------------------- objects

// One field of a class as EncodeObjToJson writes it: its member name and
// the data member.
template <class T, class V>
struct JsonField {
    const char* name;
    V T::*member;
};

// A class whose fields EncodeObjToJson can write lists them, in order, in a
// static member function:
//   static constexpr auto JsonFields() {
//       return std::tuple{orvo::JsonField{"Name", &Person::Name}, ...};
//   }
template <class T>
concept JsonDescribed = requires { T::JsonFields(); };

namespace json_detail {

template <class V>
Json FieldValue(const V& value);

template <class V>
struct IsVector : std::false_type {};
template <class V, class A>
struct IsVector<std::vector<V, A>> : std::true_type {};

template <class V>
struct IsOptional : std::false_type {};
template <class V>
struct IsOptional<std::optional<V>> : std::true_type {};

template <class T>
Json ObjectValue(const T& object) {
    Json out = Json::object();
    std::apply(
        [&](const auto&... field) { ((out[field.name] = FieldValue(object.*(field.member))), ...); },
        T::JsonFields());
    return out;
}

template <class V>
Json FieldValue(const V& value) {
    if constexpr (std::is_same_v<V, Json>) {
        return value;
    } else if constexpr (std::is_same_v<V, bool>) {
        return Json(value);
    } else if constexpr (std::is_enum_v<V>) {
        return Json(static_cast<long long>(value));
    } else if constexpr (std::is_integral_v<V>) {
        if constexpr (std::is_signed_v<V>)
            return Json(static_cast<long long>(value));
        else
            return Json(static_cast<unsigned long long>(value));
    } else if constexpr (std::is_floating_point_v<V>) {
        return Json(static_cast<double>(value));
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
        return Json(std::string_view(value));
    } else if constexpr (IsOptional<V>::value) {
        return value ? FieldValue(*value) : Json();
    } else if constexpr (IsVector<V>::value) {
        Json out = Json::array();
        for (const auto& item : value) out.push_back(FieldValue(item));
        return out;
    } else {
        static_assert(JsonDescribed<V>, "EncodeObjToJson: a field of a type it cannot write");
        return ObjectValue(value);
    }
}

}  // namespace json_detail

// The JSON text of an object's fields, written as every reply is (compact,
// ASCII-only, members in name-hash order): texts as strings, whole numbers
// and enumerations as numbers, floating point as numbers, Yes/No as
// true/false, an empty optional as null, vectors as arrays, nested described
// classes as objects.
template <JsonDescribed T>
std::string EncodeObjToJson(const T& object) {
    return json_detail::ObjectValue(object).dump();
}

}  // namespace orvo
