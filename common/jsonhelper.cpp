// Conversions between datasets and JSON.

#include "common/jsonhelper.h"

#include <algorithm>

namespace orvo {

namespace {

Json encodeRows(DataSet& ds, const std::vector<std::string>* leaveOut) {
    std::vector<bool> keep(static_cast<std::size_t>(ds.fieldCount()), true);
    if (leaveOut) {
        for (int i = 0; i < ds.fieldCount(); ++i) {
            const std::string& name = ds.fieldDefs()[static_cast<std::size_t>(i)].name;
            keep[static_cast<std::size_t>(i)] =
                std::none_of(leaveOut->begin(), leaveOut->end(),
                             [&](const std::string& other) { return sameFieldName(name, other); });
        }
    }
    ds.first();
    Json rows = Json::array();
    const std::size_t count = ds.recordCount();
    for (std::size_t r = 0; r < count; ++r) {
        Json row = Json::object();
        for (int i = 0; i < ds.fieldCount(); ++i) {
            if (!keep[static_cast<std::size_t>(i)]) continue;
            Field f = ds.field(i);
            row.set(f.name(), Json(f.asString()));
        }
        rows.push_back(std::move(row));
        ds.next();
    }
    return rows;
}

}  // namespace

Json EncodeDataSetToJson(DataSet& ds) { return encodeRows(ds, nullptr); }

Json EncodeDataSetToJson(DataSet& ds, const std::vector<std::string>& leaveOut) {
    return encodeRows(ds, &leaveOut);
}

Json EncodeDataSetToJsonForComboTree(DataSet& ds) { return encodeRows(ds, nullptr); }

int EncodeJsonToDataset(const Json& request, DataSet& out) {
    const Json* fields = request.find("Fields");
    const Json* names = request.find("Names");
    if (!fields || !names || !fields->isArray() || !names->isArray()) return 0;
    if (fields->size() != names->size()) return 0;

    out.clear();
    std::vector<std::string> fieldNames;
    for (const Json& f : fields->items()) {
        fieldNames.push_back(f.asText());
        out.addField(fieldNames.back(), FieldType::String, kExportFieldSize);
    }
    if (const Json* records = request.find("Records"); records && records->isArray()) {
        for (const Json& record : records->items()) {
            out.append();
            for (std::size_t i = 0; i < fieldNames.size(); ++i) {
                out.field(static_cast<int>(i)).setString(record.S(fieldNames[i]));
            }
            out.post();
        }
    }
    return static_cast<int>(out.recordCount());
}

std::optional<Json> DecodeJsonToObj(std::string_view text) {
    try {
        return Json::parse(text);
    } catch (...) {
        return std::nullopt;
    }
}

Json GetEmptyJobj() { return Json::object(); }

}  // namespace orvo
