// Conversions between datasets and JSON.

#include "common/jsonhelper.h"

#include <sys/mman.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <variant>

#include "common/reply_string.h"

namespace orvo {

namespace {

// What each row object holds: a member per distinct field name, in the
// order the names first appear, with the value of the last field of that
// name (as setting the fields one after another would leave it).
struct RowPlan {
    std::vector<std::string> names;
    std::vector<int> sources;
    bool nested = false;  // a name with a full stop: rows are built by path
};

RowPlan planRows(const std::vector<FieldDef>& fields, const std::vector<bool>& keep) {
    RowPlan plan;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!keep[i]) continue;
        const std::string& name = fields[i].name;
        if (name.find('.') != std::string::npos) plan.nested = true;
        auto it = std::find(plan.names.begin(), plan.names.end(), name);
        if (it == plan.names.end()) {
            plan.names.push_back(name);
            plan.sources.push_back(static_cast<int>(i));
        } else {
            plan.sources[static_cast<std::size_t>(it - plan.names.begin())] = static_cast<int>(i);
        }
    }
    return plan;
}

// Which fields the rows carry: all but those named in leaveOut.
std::vector<bool> keptFields(const std::vector<FieldDef>& fields, const std::vector<std::string>* leaveOut) {
    std::vector<bool> keep(fields.size(), true);
    if (leaveOut) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            keep[i] = std::none_of(leaveOut->begin(), leaveOut->end(),
                                   [&](const std::string& other) { return sameFieldName(fields[i].name, other); });
        }
    }
    return keep;
}

Json encodeRows(DataSet& ds, const std::vector<std::string>* leaveOut) {
    const std::vector<bool> keep = keptFields(ds.fieldDefs(), leaveOut);
    ds.first();
    Json rows = Json::array();
    const std::size_t count = ds.recordCount();
    rows.reserve(count);
    const RowPlan plan = planRows(ds.fieldDefs(), keep);
    const auto& defs = ds.fieldDefs();
    for (std::size_t r = 0; r < count; ++r) {
        const int row = static_cast<int>(r);
        Json object = Json::object();
        if (plan.nested) {
            // Names with a full stop become nested objects.
            for (int i = 0; i < ds.fieldCount(); ++i) {
                if (!keep[static_cast<std::size_t>(i)]) continue;
                const FieldDef& def = defs[static_cast<std::size_t>(i)];
                object.set(def.name, Json(DataSet::textForm(ds.cell(row, i), def.type)));
            }
        } else {
            object.reserve(plan.names.size());
            for (std::size_t k = 0; k < plan.names.size(); ++k) {
                const int i = plan.sources[k];
                object.appendMember(plan.names[k],
                                    Json(DataSet::textForm(ds.cell(row, i), defs[static_cast<std::size_t>(i)].type)));
            }
        }
        rows.push_back(std::move(object));
    }
    // Left after the last row, as walking the rows leaves it.
    if (count > 0) {
        ds.last();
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

RowsReplyWriter::RowsReplyWriter(Json envelope, std::string_view key, const std::vector<FieldDef>& fields,
                                 const std::vector<std::string>& leaveOut) {
    const RowPlan plan = planRows(fields, keptFields(fields, &leaveOut));
    // The rows take the place of an empty array in the envelope's text;
    // where that place is not certain, or names make nested objects, they
    // cannot be written straight into it.
    envelope[key] = Json::array();
    std::string shell = envelope.dump();
    std::string empty;
    AppendReplyString(empty, key);
    empty += ":[]";
    const std::size_t at = shell.find(empty);
    if (plan.nested || at == std::string::npos || shell.find(empty, at + 1) != std::string::npos) return;
    straight_ = true;
    fieldCount_ = fields.size();
    // The members as written: in the writer's order, each name with its
    // colon, written once for all rows.
    for (const std::size_t k : ReplyMemberOrder(plan.names)) {
        Member m{{}, plan.sources[k], fields[static_cast<std::size_t>(plan.sources[k])].type};
        AppendReplyString(m.name, plan.names[k]);
        m.name += ':';
        members_.push_back(std::move(m));
    }
    const std::size_t split = at + empty.size() - 1;  // before the closing ']'
    tail_ = shell.substr(split);
    shell.resize(split);
    text_ = std::move(shell);
    used_ = text_.size();
}

void RowsReplyWriter::expectRows(std::size_t rows) { expectedRows_ = rows; }

char* RowsReplyWriter::room(std::size_t n) {
    if (text_.size() - used_ < n) {
        // Made ready a step at a time within what is reserved: the step is
        // filled (zeros) before it is written, and what the reservation
        // holds beyond the text is never touched.
        constexpr std::size_t kStep = std::size_t{1} << 16;
        text_.resize(std::min(std::max(text_.capacity(), used_ + n), used_ + std::max(n, kStep)));
        adviseRoom();
    }
    return text_.data() + used_;
}

void RowsReplyWriter::adviseRoom() {
    if (text_.capacity() == advised_) return;
    advised_ = text_.capacity();
#ifdef MADV_HUGEPAGE
    // A long reply's room is fresh memory written once: mapped in pages of
    // 4 KB, its page faults cost more than the writing (several times more
    // on a virtual machine). Huge pages, where the system gives them, map
    // it 2 MB at a time. Only whole huge pages inside the room are asked
    // for; the room's own allocation holds them alone.
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(text_.data());
    const std::uintptr_t first = (start + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (start + text_.capacity()) & ~(kHuge - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
}

void RowsReplyWriter::append(DataSet& ds) {
    if (!straight_ || static_cast<std::size_t>(ds.fieldCount()) != fieldCount_)
        throw std::logic_error("rows appended to a reply text that was not made for their fields");
    ds.first();
    const std::size_t count = ds.recordCount();
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t before = used_;
        char* p = room(2);
        if (rows_ > 0) *p++ = ',';
        *p++ = '{';
        used_ = static_cast<std::size_t>(p - text_.data());
        for (std::size_t k = 0; k < members_.size(); ++k) {
            const Member& m = members_[k];
            const Cell& cell = ds.cell(static_cast<int>(r), m.source);
            // A text is its own text form (but for a date not written as
            // dates are, which is written again); a whole number that is
            // no date is its digits.
            const bool dated = m.type == FieldType::DateTime;
            const std::string* stored = std::get_if<std::string>(&cell);
            if (stored && dated && !DataSet::isOwnTextForm(*stored, m.type)) stored = nullptr;
            const std::int64_t* whole = dated ? nullptr : std::get_if<std::int64_t>(&cell);
            std::string formed;
            if (!stored && !whole) {
                formed = DataSet::textForm(cell, m.type);
                stored = &formed;
            }
            constexpr std::size_t kWholeRoom = 24;  // the quotes, a sign and 19 digits
            p = room(1 + m.name.size() + (stored ? ReplyStringBound(stored->size()) : kWholeRoom));
            if (k > 0) *p++ = ',';
            std::memcpy(p, m.name.data(), m.name.size());
            p += m.name.size();
            if (stored) {
                p = PutReplyString(p, *stored);
            } else {
                *p++ = '"';
                p = std::to_chars(p, p + kWholeRoom - 2, *whole).ptr;
                *p++ = '"';
            }
            used_ = static_cast<std::size_t>(p - text_.data());
        }
        p = room(1);
        *p++ = '}';
        used_ = static_cast<std::size_t>(p - text_.data());
        ++rows_;
        // Room for the rows expected, sized from the first with a margin
        // for longer ones: growing the text step by step copies what is
        // written each time. Reserved room is not touched until written.
        if (rows_ == 1 && expectedRows_ > 1) {
            const std::size_t rest = (used_ - before + 1) * (expectedRows_ - 1) * 3 / 2 + tail_.size();
            if (text_.capacity() - used_ < rest) {
                text_.reserve(used_ + rest);
                adviseRoom();
            }
        }
    }
    // Left after the last row, as walking the rows leaves it.
    if (count > 0) {
        ds.last();
        ds.next();
    }
}

std::string RowsReplyWriter::finish() {
    text_.resize(used_);
    text_ += tail_;
    return std::move(text_);
}

std::string DumpWithDataSetRows(Json envelope, std::string_view key, DataSet& ds,
                                const std::vector<std::string>& leaveOut) {
    RowsReplyWriter writer(envelope, key, ds.fieldDefs(), leaveOut);
    if (!writer.writesStraight()) {
        envelope[key] = encodeRows(ds, &leaveOut);
        return envelope.dump();
    }
    writer.expectRows(ds.recordCount());
    writer.append(ds);
    return writer.finish();
}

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
