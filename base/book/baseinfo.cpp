#include "base/book/baseinfo.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "base/kit/kit.h"
#include "base/module/orvo_const.h"
#include "base/module/orvo_global.h"
#include "common/encoder.h"
#include "common/json.h"
#include "common/jsonhelper.h"
#include "common/log.h"
#include "data/datamodule.h"

namespace orvo {

// ------------------------------------------------------------ arrangements

namespace {

std::string textAt(const DataSet& ds, std::size_t row, int column) {
    if (column < 0) return {};
    return DataSet::textForm(ds.cell(static_cast<int>(row), column), ds.fieldDefs()[column].type);
}

bool isNonZeroNumber(const std::string& text) {
    double v = 0;
    return parseDoubleText(text, v) && v != 0;
}

// How a customer row shows in an arranged list: as it is, its name
// indented (a child, or a group below its header), or as the header of its
// group ("_" + its code, its plain name).
enum class Shown { Plain = 0, Indented = 1, Header = 2 };

// The arrangement of customer rows (given by their bh and parent texts and
// whether they are groups, a child count that is a number other than 0, in
// source order) as the rows of the list, in list order:
// every top-level row; a group followed by its direct children; with
// headerRows, a group preceded by its header and itself indented. Ordered
// by bh (bytes); equal codes keep their order, so a header stays before its
// group.
std::vector<std::pair<std::size_t, Shown>> arrangeTree(const std::vector<std::string_view>& bh,
                                                       const std::vector<std::string_view>& parents,
                                                       const std::vector<bool>& group, bool headerRows) {
    const std::size_t n = bh.size();
    // Children by parent bh, in source order.
    std::unordered_map<std::string_view, std::vector<std::size_t>> children;
    for (std::size_t r = 0; r < n; ++r) children[parents[r]].push_back(r);
    std::vector<std::pair<std::size_t, Shown>> out;
    out.reserve(n + 16);
    for (std::size_t r = 0; r < n; ++r) {
        if (parents[r] != "0") continue;
        if (!group[r]) {
            out.emplace_back(r, Shown::Plain);
            continue;
        }
        if (headerRows) {
            out.emplace_back(r, Shown::Header);
            out.emplace_back(r, Shown::Indented);
        } else {
            out.emplace_back(r, Shown::Plain);
        }
        auto it = children.find(bh[r]);
        if (it == children.end()) continue;
        for (std::size_t c : it->second) out.emplace_back(c, Shown::Indented);
    }
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return bh[a.first] < bh[b.first]; });
    return out;
}

const std::string kIndent = "&nbsp;&nbsp;";

}  // namespace

DataSet ArrangeKhLevelList(const DataSet& rows, bool headerRows) {
    const int fDm = rows.fieldIndex("dm"), fBh = rows.fieldIndex("bh"), fNewbh = rows.fieldIndex("newbh"),
              fMc = rows.fieldIndex("mc"), fJp = rows.fieldIndex("jp"), fJc = rows.fieldIndex("jc"),
              fParent = rows.fieldIndex("parent"), fIsLeaf = rows.fieldIndex("isLeaf");
    const std::size_t n = rows.recordCount();
    std::vector<std::string> bh(n), parents(n);
    std::vector<bool> group(n);
    for (std::size_t r = 0; r < n; ++r) {
        bh[r] = textAt(rows, r, fBh);
        parents[r] = textAt(rows, r, fParent);
        group[r] = isNonZeroNumber(textAt(rows, r, fIsLeaf));
    }
    DataSet result;
    for (const char* name : {"dm", "bh", "newbh", "mc", "jp", "jc", "parent", "isLeaf"})
        result.addField(name, FieldType::String);
    const std::vector<std::string_view> bhViews(bh.begin(), bh.end()), parentViews(parents.begin(), parents.end());
    for (const auto& [r, shown] : arrangeTree(bhViews, parentViews, group, headerRows)) {
        const std::string dm = textAt(rows, r, fDm), mc = textAt(rows, r, fMc);
        result.appendRow({shown == Shown::Header ? "_" + dm : dm, bh[r], textAt(rows, r, fNewbh),
                          shown == Shown::Indented ? kIndent + mc : mc, textAt(rows, r, fJp), textAt(rows, r, fJc),
                          std::string(), std::string()});
    }
    result.first();
    return result;
}

NameDic BuildKjkmLevelNames(const DataSet& rows) {
    struct Account {
        std::string kmdm, kmmc, parent, level;
    };
    const int fKmdm = rows.fieldIndex("kmdm"), fBh = rows.fieldIndex("bh"), fKmmc = rows.fieldIndex("kmmc"),
              fParent = rows.fieldIndex("parent"), fLevel = rows.fieldIndex("level");
    std::vector<Account> accounts;
    std::unordered_map<std::string, std::size_t> byBh;
    accounts.reserve(rows.recordCount());
    for (std::size_t r = 0; r < rows.recordCount(); ++r) {
        accounts.push_back({textAt(rows, r, fKmdm), textAt(rows, r, fKmmc), textAt(rows, r, fParent),
                            textAt(rows, r, fLevel)});
        byBh[textAt(rows, r, fBh)] = accounts.size() - 1;  // a repeated bh: the later row
    }
    NameDic names;
    for (const auto& a : accounts) {
        if (a.level == "0") continue;
        if (a.level == "1") {
            names[a.kmdm] = a.kmmc;
            continue;
        }
        // Walk up to level 1, putting each ancestor's name in front. A
        // missing parent ends the chain; the step bound stops a cycle.
        std::string full = a.kmmc;
        const Account* cur = &a;
        for (int step = 0; step < 64; ++step) {
            auto it = byBh.find(cur->parent);
            if (it == byBh.end()) break;
            const Account& p = accounts[it->second];
            if (p.level == "0") break;
            full = p.kmmc + "-" + full;
            if (p.level == "1") break;
            cur = &p;
        }
        names[a.kmdm] = full;
    }
    return names;
}

// ------------------------------------------------------------ the cache

struct TBaseInfoGet::Entity {
    std::string name;              // for the log
    std::atomic<bool>* flag = nullptr;
    std::string activeSql;         // "" when the entity has no active list
    std::string allSql;            // every row
    std::vector<std::string> decrypt;  // encrypted columns of the lists
    std::string dicSql;            // code (dm) and name of every row, in the all list's order
    std::vector<std::string> dicDecrypt;
    std::string valueColumn = "mc";  // the dictionary's value
    bool customerTree = false;       // lists arranged along the customer tree
    std::string fullNameSql;         // accounts: the full-name dictionary

    std::mutex stateMutex;  // guards the cached texts, dictionary pointers and marks
    std::string activeText = "{}", allText = "{}", levelsText = "{}";
    NameDicPtr dic = std::make_shared<NameDic>();
    // How many readers hold the current dictionary: each is handed it with
    // a count (handOut), so a rebuild can tell when nobody holds it and it
    // may change it in place. A new dictionary comes with a new count.
    std::shared_ptr<std::atomic<int>> dicReaders = std::make_shared<std::atomic<int>>(0);
    NameDicPtr fullNames = std::make_shared<NameDic>();
    bool dicStale = false, fullNamesStale = false;  // kept for readers until rebuilt

    std::mutex rebuildMutex;  // one rebuild at a time
    std::atomic<bool> busy{false};

    // The rows the lists and the dictionary are built from, for the entities
    // that keep them (rowSql set): the all list's columns, then the row's id
    // (__id) and whether the active list shows it (__active), decrypted.
    // Read whole once; after a change whose rows were noted, only those rows
    // (and a customer's parent, whose child count moved) are read again.
    // Touched under the rebuild mutex only.
    std::string rowSql;        // select ... from ..., no WHERE or ORDER BY
    std::string rowKey;        // the code column, for reading some rows
    std::string rowOrder;      // the order of the whole read (by id, or by bh then id)
    std::string treeCodeExpr;  // trees whose lists show the child count: the code (bh)
    struct RowStore {
        bool fresh = false;  // as of the last change the cache was told of
        std::vector<FieldDef> defs;
        struct Row {
            std::vector<Cell> cells;
            std::string json;         // the row's object in a list reply, once written
            std::string arranged[3];  // the same in the customer lists, per Shown
        };
        std::vector<Row> rows;
        int dm = -1, id = -1, active = -1, code = -1, parent = -1;
        // Whether the current dictionary was built from these rows, and the
        // names changed in them since (no value: the code has no row any
        // more): the next dictionary is a copy of the current one with
        // those changes.
        bool dicBuilt = false;
        std::map<std::string, std::optional<std::string>> dicChanges;
    } store;

    // Rows a save noted as changed since the flag was last taken; whether
    // any save ever noted rows of the entity.
    std::mutex notesMutex;
    std::vector<std::string> notedCodes;
    bool notedAll = false;
    std::atomic<bool> rowsNoted{false};
};

namespace {

using Entity = TBaseInfoGet::Entity;

constexpr char kNotLoaded[] = "{}";

// The dictionary for a reader, counted while the reader holds it.
NameDicPtr handOut(const NameDicPtr& dic, const std::shared_ptr<std::atomic<int>>& readers) {
    readers->fetch_add(1, std::memory_order_relaxed);
    return NameDicPtr(dic.get(), [dic, readers](const NameDic*) { readers->fetch_sub(1, std::memory_order_release); });
}

// A new current dictionary (under the state mutex).
void swapInDic(Entity& e, NameDicPtr dic) {
    e.dic = std::move(dic);
    e.dicReaders = std::make_shared<std::atomic<int>>(0);
}

const NameDicPtr& emptyDic() {
    static const NameDicPtr empty = std::make_shared<NameDic>();
    return empty;
}

struct Loaded {
    enum Status { Ok, NoRows, DecryptFailed } status = NoRows;
    DataSet rows;
};

// One statement read and decrypted. A failed statement reads as no rows.
Loaded load(TORVO_BaseDataModule& db, const std::string& sql, const std::vector<std::string>& decrypt,
            std::atomic<std::uint64_t>& loads) {
    ++loads;
    Loaded out;
    DataSet raw;
    if (db.ExeSQL(raw, sql) <= 0) return out;
    if (decrypt.empty()) {
        out.rows = std::move(raw);
    } else if (!TORVO_Encoder::DecryptDataSet(std::move(raw), decrypt, out.rows)) {
        out.status = Loaded::DecryptFailed;
        return out;
    }
    out.status = Loaded::Ok;
    return out;
}

std::string noRowsReply() { return EmptyListReply().dump(); }

std::string rowsReply(DataSet rows) {
    Json reply = Reply(0, msg::kGot);
    reply["Records"] = EncodeDataSetToJson(rows);
    return reply.dump();
}

// The reply of a list and the text it leaves in the cache ("{}" unless rows
// were found and decrypted).
struct ListText {
    std::string reply;
    std::string stored;
    bool decryptFailed = false;
};

NameDicPtr dictionaryOf(const DataSet& rows, const std::string& valueColumn) {
    auto dic = std::make_shared<NameDic>();
    const int fKey = rows.fieldIndex("dm"), fValue = rows.fieldIndex(valueColumn);
    if (fKey < 0) return dic;
    // The first row of a repeated code wins.
    for (std::size_t r = 0; r < rows.recordCount(); ++r) dic->emplace(textAt(rows, r, fKey), textAt(rows, r, fValue));
    return dic;
}

// Marks an entity busy for the length of a rebuild (readers then wait). A
// rebuild that a change flag asks for marks the entity busy before it clears
// the flag, so that between the two a reader never sees neither.
struct BusyMark {
    explicit BusyMark(Entity& e) : e_(e) { e_.busy = true; }
    ~BusyMark() { e_.busy = false; }
    Entity& e_;
};

// A change of the entity: every cached text is dropped and the dictionaries
// are marked stale. Each is read again when it is next asked for; until
// then a reader that cannot rebuild still gets the stale dictionary.
void invalidate(Entity& e) {
    std::lock_guard lock(e.stateMutex);
    e.activeText = e.allText = e.levelsText = kNotLoaded;
    e.dicStale = e.fullNamesStale = true;
}

enum class ListItem { Active, All, Levels };

// ---- the kept rows

bool keepsRows(const Entity& e) { return !e.rowSql.empty(); }
bool isHidden(const FieldDef& def) { return def.name.rfind("__", 0) == 0; }

int columnOf(const std::vector<FieldDef>& defs, std::string_view name) {
    for (std::size_t i = 0; i < defs.size(); ++i)
        if (defs[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string cellText(const Entity::RowStore& s, const std::vector<Cell>& row, int column) {
    if (column < 0) return {};
    const Cell& v = row[static_cast<std::size_t>(column)];
    const FieldType type = s.defs[static_cast<std::size_t>(column)].type;
    if (type == FieldType::String)
        if (const auto* text = std::get_if<std::string>(&v)) return *text;
    return DataSet::textForm(v, type);
}

// The code of a kept row, without a copy where it is a text.
const std::string& codeOf(const Entity::RowStore& s, const Entity::RowStore::Row& row, std::string& buffer) {
    if (const auto* text = std::get_if<std::string>(&row.cells[static_cast<std::size_t>(s.dm)])) return *text;
    buffer = cellText(s, row.cells, s.dm);
    return buffer;
}

// The order of the whole read: by bh (ASCII letters without regard to
// case, as the column's NOCASE orders it) where the entity has one, then by
// id.
bool rowBefore(const Entity::RowStore& s, const std::vector<Cell>& a, const std::vector<Cell>& b) {
    if (s.code >= 0) {
        const std::string x = cellText(s, a, s.code), y = cellText(s, b, s.code);
        const std::size_t n = std::min(x.size(), y.size());
        for (std::size_t i = 0; i < n; ++i) {
            const auto cx = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(x[i])));
            const auto cy = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(y[i])));
            if (cx != cy) return cx < cy;
        }
        if (x.size() != y.size()) return x.size() < y.size();
    }
    const Cell& ia = a[static_cast<std::size_t>(s.id)];
    const Cell& ib = b[static_cast<std::size_t>(s.id)];
    const auto* pa = std::get_if<std::int64_t>(&ia);
    const auto* pb = std::get_if<std::int64_t>(&ib);
    return pa && pb ? *pa < *pb : ia.index() < ib.index();
}

// Reads every row again. The store is then fresh, whatever it holds.
Loaded::Status loadRows(Entity& e, TORVO_BaseDataModule& db, std::atomic<std::uint64_t>& loads) {
    Loaded l = load(db, e.rowSql + e.rowOrder, e.decrypt, loads);
    Entity::RowStore s;
    if (l.status == Loaded::DecryptFailed) {
        e.store = std::move(s);
        return l.status;
    }
    s.defs = l.rows.fieldDefs();
    s.rows.reserve(l.rows.recordCount());
    for (std::size_t r = 0; r < l.rows.recordCount(); ++r) {
        Entity::RowStore::Row row;
        row.cells.reserve(s.defs.size());
        for (int c = 0; c < static_cast<int>(s.defs.size()); ++c)
            row.cells.push_back(l.rows.cell(static_cast<int>(r), c));
        s.rows.push_back(std::move(row));
    }
    s.dm = columnOf(s.defs, "dm");
    s.id = columnOf(s.defs, "__id");
    s.active = columnOf(s.defs, "__active");
    if (!e.treeCodeExpr.empty()) {
        s.code = columnOf(s.defs, "bh");
        s.parent = columnOf(s.defs, "parent");
    }
    s.fresh = l.status == Loaded::NoRows || (s.dm >= 0 && s.id >= 0 && s.active >= 0);
    e.store = std::move(s);
    return l.status;
}

// The rows of some codes read again into the kept rows (a code no row has
// any more leaves them). False when that cannot be done; the rows are then
// read whole. Throws when the rows cannot be read.
bool patchRows(Entity& e, const std::vector<std::string>& codes, TORVO_BaseDataModule& db,
               std::atomic<std::uint64_t>& loads) {
    Entity::RowStore& s = e.store;
    if (s.defs.empty() || codes.empty()) return false;
    std::set<std::string> changed(codes.begin(), codes.end());
    auto readSome = [&](const std::string& column, const std::set<std::string>& values, DataSet& out) {
        std::string in;
        SqlParams params;
        for (const auto& v : values) {
            in += in.empty() ? "?" : ",?";
            params.emplace_back(v);
        }
        ++loads;
        DataSet raw;
        if (db.ExeSQL(raw, e.rowSql + " WHERE " + column + " IN (" + in + ")", params) < 0)
            throw std::runtime_error(e.name + "缓存读取失败");
        if (raw.isEmpty()) return true;
        return TORVO_Encoder::DecryptDataSet(std::move(raw), e.decrypt, out);
    };
    DataSet found;
    if (!readSome(e.rowKey, changed, found)) return false;
    std::vector<DataSet> reads;
    reads.push_back(std::move(found));
    std::string buffer;
    // A tree row's parent shows how many rows are below it: the parents of
    // the changed rows, before and after, are read again too.
    if (s.code >= 0 && s.parent >= 0) {
        std::set<std::string> parents;
        for (const auto& row : s.rows)
            if (changed.count(codeOf(s, row, buffer))) parents.insert(cellText(s, row.cells, s.parent));
        DataSet& now = reads.front();
        const int parentColumn = now.fieldIndex("parent");
        for (std::size_t r = 0; parentColumn >= 0 && r < now.recordCount(); ++r)
            parents.insert(DataSet::textForm(now.cell(static_cast<int>(r), parentColumn),
                                             now.fieldDefs()[static_cast<std::size_t>(parentColumn)].type));
        parents.erase("0");
        parents.erase("");
        if (!parents.empty()) {
            DataSet above;
            if (!readSome(e.treeCodeExpr, parents, above)) return false;
            reads.push_back(std::move(above));
        }
    }
    // The rows read, in the kept rows' columns.
    std::vector<Entity::RowStore::Row> fresh;
    for (DataSet& ds : reads) {
        if (ds.fieldCount() == 0) continue;
        if (ds.fieldCount() != static_cast<int>(s.defs.size())) return false;
        for (int c = 0; c < ds.fieldCount(); ++c)
            if (ds.fieldDefs()[static_cast<std::size_t>(c)].name != s.defs[static_cast<std::size_t>(c)].name)
                return false;
        for (std::size_t r = 0; r < ds.recordCount(); ++r) {
            Entity::RowStore::Row row;
            row.cells.reserve(s.defs.size());
            for (int c = 0; c < ds.fieldCount(); ++c) {
                const Cell& v = ds.cell(static_cast<int>(r), c);
                const FieldType from = ds.fieldDefs()[static_cast<std::size_t>(c)].type;
                const FieldType to = s.defs[static_cast<std::size_t>(c)].type;
                row.cells.push_back(from == to ? v : DataSet::fromText(DataSet::textForm(v, from), to));
            }
            changed.insert(cellText(s, row.cells, s.dm));
            fresh.push_back(std::move(row));
        }
    }
    // A row read again that keeps its place (its id and bh, and so its
    // neighbours) takes the old one's slot; the others leave and are put
    // in their places.
    const int value = columnOf(s.defs, e.valueColumn);
    std::map<std::string, Entity::RowStore::Row> replacing;
    for (auto& row : fresh) replacing.emplace(cellText(s, row.cells, s.dm), std::move(row));
    for (auto& row : s.rows) {
        if (!changed.count(codeOf(s, row, buffer))) continue;
        const std::string code = codeOf(s, row, buffer);  // a copy: the row is replaced below
        auto it = replacing.find(code);
        if (it == replacing.end() || rowBefore(s, row.cells, it->second.cells) ||
            rowBefore(s, it->second.cells, row.cells))
            continue;
        s.dicChanges[code] = cellText(s, it->second.cells, value);
        row = std::move(it->second);
        replacing.erase(it);
        changed.erase(code);  // placed
    }
    std::erase_if(s.rows, [&](const Entity::RowStore::Row& row) { return changed.count(codeOf(s, row, buffer)) > 0; });
    for (const auto& code : changed) s.dicChanges[code] = std::nullopt;
    for (auto& [code, row] : replacing) {
        s.dicChanges[code] = cellText(s, row.cells, value);
        const auto at = std::upper_bound(s.rows.begin(), s.rows.end(), row, [&](const auto& a, const auto& b) {
            return rowBefore(s, a.cells, b.cells);
        });
        s.rows.insert(at, std::move(row));
    }
    return true;
}

// The change the flag stands for, taken with the rows noted for it: only
// those rows are read again where the kept rows allow it; otherwise every
// row is read at the next request. Runs under the entity's rebuild mutex.
void takeChange(Entity& e, TORVO_BaseDataModule& db, std::atomic<std::uint64_t>& loads) {
    std::vector<std::string> codes;
    bool all = false;
    {
        std::lock_guard lock(e.notesMutex);
        codes.swap(e.notedCodes);
        all = e.notedAll || codes.empty();  // a flag set without notes: anything may have changed
        e.notedAll = false;
    }
    if (!keepsRows(e)) return;
    if (all || !e.store.fresh) {
        e.store.fresh = false;
        return;
    }
    try {
        if (!patchRows(e, codes, db, loads)) e.store.fresh = false;
    } catch (const std::exception& ex) {
        TLog::Error(ex.what());
        e.store.fresh = false;
    }
}

// The reply of a list around its rows' objects, as written: the text the
// whole reply would be written as.
std::string listReplyOf(const std::vector<const std::string*>& objects) {
    Json reply = Reply(0, msg::kGot);
    reply["Records"] = Json::array();
    const std::string shell = reply.dump();
    static const std::string kEmpty = "\"Records\":[]";
    const std::size_t at = shell.find(kEmpty);
    if (at == std::string::npos) throw std::logic_error("list reply without its records");
    std::size_t size = shell.size();
    for (const std::string* o : objects) size += o->size() + 1;
    std::string text;
    text.reserve(size);
    text.append(shell, 0, at + kEmpty.size() - 1);
    bool first = true;
    for (const std::string* o : objects) {
        if (!first) text += ',';
        first = false;
        text += *o;
    }
    text.append(shell, at + kEmpty.size() - 1, std::string::npos);
    return text;
}

// A customer list from the kept rows: arranged along the tree, each row's
// object in the way it shows written once and kept.
std::string treeListReply(Entity::RowStore& s, const std::vector<std::size_t>& picked, bool headerRows) {
    const int fBh = columnOf(s.defs, "bh"), fParent = columnOf(s.defs, "parent"),
              fIsLeaf = columnOf(s.defs, "isLeaf"), fNewbh = columnOf(s.defs, "newbh"), fMc = columnOf(s.defs, "mc"),
              fJp = columnOf(s.defs, "jp"), fJc = columnOf(s.defs, "jc");
    // The codes as the kept texts where they are texts (copies otherwise).
    std::deque<std::string> copies;
    auto view = [&](const std::vector<Cell>& cells, int column) -> std::string_view {
        if (column >= 0 && s.defs[static_cast<std::size_t>(column)].type == FieldType::String)
            if (const auto* text = std::get_if<std::string>(&cells[static_cast<std::size_t>(column)])) return *text;
        return copies.emplace_back(cellText(s, cells, column));
    };
    std::vector<std::string_view> bh, parents;
    std::vector<bool> group;
    bh.reserve(picked.size());
    parents.reserve(picked.size());
    group.reserve(picked.size());
    for (std::size_t i : picked) {
        const auto& cells = s.rows[i].cells;
        bh.push_back(view(cells, fBh));
        parents.push_back(view(cells, fParent));
        group.push_back(isNonZeroNumber(cellText(s, cells, fIsLeaf)));
    }
    std::vector<const std::string*> objects;
    objects.reserve(picked.size() + 16);
    for (const auto& [k, shown] : arrangeTree(bh, parents, group, headerRows)) {
        Entity::RowStore::Row& row = s.rows[picked[k]];
        std::string& json = row.arranged[static_cast<int>(shown)];
        if (json.empty()) {
            const std::string dm = cellText(s, row.cells, s.dm), mc = cellText(s, row.cells, fMc);
            Json o = Json::object();
            o.appendMember("dm", shown == Shown::Header ? "_" + dm : dm);
            o.appendMember("bh", std::string(bh[k]));
            o.appendMember("newbh", cellText(s, row.cells, fNewbh));
            o.appendMember("mc", shown == Shown::Indented ? kIndent + mc : mc);
            o.appendMember("jp", cellText(s, row.cells, fJp));
            o.appendMember("jc", cellText(s, row.cells, fJc));
            o.appendMember("parent", "");
            o.appendMember("isLeaf", "");
            json = o.dump();
        }
        objects.push_back(&json);
    }
    return listReplyOf(objects);
}

// The rows of a list as the reply carries them: each row's object is
// written once and kept, so a list after a change writes only the changed
// rows.
std::string flatListReply(Entity::RowStore& s, const std::vector<std::size_t>& picked,
                          const std::vector<int>& shown) {
    std::vector<std::size_t> unwritten;
    for (std::size_t i : picked)
        if (s.rows[i].json.empty()) unwritten.push_back(i);
    if (!unwritten.empty()) {
        DataSet ds;
        for (int c : shown) {
            const FieldDef& def = s.defs[static_cast<std::size_t>(c)];
            ds.addField(def.name, def.type, def.size);
        }
        for (std::size_t i : unwritten) {
            std::vector<Cell> cells;
            cells.reserve(shown.size());
            for (int c : shown) cells.push_back(s.rows[i].cells[static_cast<std::size_t>(c)]);
            ds.appendRow(std::move(cells));
        }
        const Json objects = EncodeDataSetToJson(ds);
        for (std::size_t k = 0; k < unwritten.size(); ++k) s.rows[unwritten[k]].json = objects.at(k).dump();
    }
    std::vector<const std::string*> objects;
    objects.reserve(picked.size());
    for (std::size_t i : picked) objects.push_back(&s.rows[i].json);
    return listReplyOf(objects);
}

// A list from the kept rows; no rows leave the store to be read again.
ListText listFromRows(Entity& e, ListItem item) {
    Entity::RowStore& s = e.store;
    std::vector<int> shown;
    for (std::size_t c = 0; c < s.defs.size(); ++c)
        if (!isHidden(s.defs[c])) shown.push_back(static_cast<int>(c));
    std::vector<std::size_t> picked;
    picked.reserve(s.rows.size());
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        if (item == ListItem::Active) {
            const auto* on = std::get_if<std::int64_t>(&s.rows[i].cells[static_cast<std::size_t>(s.active)]);
            if (!on || *on == 0) continue;
        }
        picked.push_back(i);
    }
    if (picked.empty()) {
        s.fresh = false;
        return {noRowsReply(), kNotLoaded, false};
    }
    const std::string reply = e.customerTree ? treeListReply(s, picked, item == ListItem::Levels)
                                             : flatListReply(s, picked, shown);
    return {reply, reply, false};
}

// Reads one list and stores its text: from the kept rows where the entity
// keeps them (read whole first unless fresh), else from its own statement.
// Runs under the entity's rebuild mutex.
ListText buildList(Entity& e, ListItem item, TORVO_BaseDataModule& db, std::atomic<std::uint64_t>& loads) {
    const std::string& sql = item == ListItem::Active ? e.activeSql : e.allSql;
    ListText t{noRowsReply(), kNotLoaded, false};
    if (keepsRows(e) && !sql.empty()) {
        const Loaded::Status status = e.store.fresh ? Loaded::Ok : loadRows(e, db, loads);
        if (status == Loaded::DecryptFailed) {
            t = {ReplyText(1, "解密数据失败！"), kNotLoaded, true};
        } else {
            t = listFromRows(e, item);
        }
        std::lock_guard lock(e.stateMutex);
        (item == ListItem::Active ? e.activeText : item == ListItem::All ? e.allText : e.levelsText) = t.stored;
        return t;
    }
    if (!sql.empty()) {
        const Loaded l = load(db, sql, e.decrypt, loads);
        if (l.status == Loaded::Ok) {
            t.reply = rowsReply(e.customerTree ? ArrangeKhLevelList(l.rows, item == ListItem::Levels) : l.rows);
            t.stored = t.reply;
        } else if (l.status == Loaded::DecryptFailed) {
            t = {ReplyText(1, "解密数据失败！"), kNotLoaded, true};
        }
    }
    std::lock_guard lock(e.stateMutex);
    (item == ListItem::Active ? e.activeText : item == ListItem::All ? e.allText : e.levelsText) = t.stored;
    return t;
}

// Reads the code-to-name dictionary (or the full account names) and swaps
// it in. False when the names could not be decrypted (the dictionary is then
// empty). Runs under the entity's rebuild mutex.
bool buildDictionary(Entity& e, bool fullNames, TORVO_BaseDataModule& db, std::atomic<std::uint64_t>& loads) {
    if (!fullNames && keepsRows(e) && (e.store.fresh || e.rowsNoted)) {
        // From the kept rows: the first row of a repeated code wins, as in
        // the list. Rows that are not fresh are read whole for the
        // dictionary only where saves note their rows, so that the next
        // change reads its rows alone; elsewhere the dictionary's own
        // statement reads the one column it needs.
        const Loaded::Status status = e.store.fresh ? Loaded::Ok : loadRows(e, db, loads);
        Entity::RowStore& s = e.store;
        NameDicPtr current;
        {
            std::lock_guard lock(e.stateMutex);
            // The changed names written into the last dictionary itself when
            // no reader holds it (readers are handed it under this lock, and
            // counted, so none can while it changes).
            if (status == Loaded::Ok && s.dicBuilt && !e.dic->empty() && s.dicChanges.empty()) {
                e.dicStale = false;  // no name changed
                return true;
            }
            if (status == Loaded::Ok && s.dicBuilt && !e.dic->empty() &&
                e.dicReaders->load(std::memory_order_acquire) == 0) {
                auto& own = const_cast<NameDic&>(*e.dic);
                for (const auto& [code, name] : s.dicChanges) {
                    if (name) own[code] = *name;
                    else own.erase(code);
                }
                s.dicChanges.clear();
                if (!own.empty()) {
                    e.dicStale = false;
                    return true;
                }
            }
            current = e.dic;
        }
        std::shared_ptr<NameDic> dic;
        if (status == Loaded::Ok && s.dicBuilt && !current->empty()) {
            // The last dictionary with the changed names: a copy, as readers
            // may hold the last one.
            dic = std::make_shared<NameDic>(*current);
            for (const auto& [code, name] : s.dicChanges) {
                if (name) (*dic)[code] = *name;
                else dic->erase(code);
            }
        } else {
            dic = std::make_shared<NameDic>();
            const int value = columnOf(s.defs, e.valueColumn);
            std::string buffer;
            if (status == Loaded::Ok && s.dm >= 0)
                for (const auto& row : s.rows) dic->emplace(codeOf(s, row, buffer), cellText(s, row.cells, value));
        }
        s.dicChanges.clear();
        s.dicBuilt = !dic->empty();
        if (dic->empty()) s.fresh = false;
        std::lock_guard lock(e.stateMutex);
        swapInDic(e, dic->empty() ? emptyDic() : NameDicPtr(std::move(dic)));
        e.dicStale = false;
        return status != Loaded::DecryptFailed;
    }
    const Loaded l = fullNames ? load(db, e.fullNameSql, {}, loads) : load(db, e.dicSql, e.dicDecrypt, loads);
    NameDicPtr built = emptyDic();
    if (l.status == Loaded::Ok)
        built = fullNames ? std::make_shared<NameDic>(BuildKjkmLevelNames(l.rows)) : dictionaryOf(l.rows, e.valueColumn);
    std::lock_guard lock(e.stateMutex);
    if (fullNames) e.fullNames = std::move(built);
    else swapInDic(e, std::move(built));
    (fullNames ? e.fullNamesStale : e.dicStale) = false;
    return l.status != Loaded::DecryptFailed;
}

std::unique_ptr<Entity> makeEntity(std::string name, std::atomic<bool>& flag, std::string activeSql,
                                   std::string allSql, std::vector<std::string> decrypt, std::string dicSql,
                                   std::vector<std::string> dicDecrypt) {
    auto e = std::make_unique<Entity>();
    e->name = std::move(name);
    e->flag = &flag;
    e->activeSql = std::move(activeSql);
    e->allSql = std::move(allSql);
    e->decrypt = std::move(decrypt);
    e->dicSql = std::move(dicSql);
    e->dicDecrypt = std::move(dicDecrypt);
    return e;
}

// The rows an entity keeps: `columns` (the all list's select list) with the
// row's id and whether it is active, from `from`, in `order`; `key` reads
// the rows of some codes.
void keepRows(Entity& e, const std::string& columns, const std::string& from, const std::string& key,
              const std::string& id, const std::string& active, const std::string& order) {
    e.rowSql = columns + ", " + id + " AS __id, (" + active + ") AS __active" + from;
    e.rowKey = key;
    e.rowOrder = order;
}

}  // namespace

// The dictionaries are read with a statement of their own that selects only
// the code and the name, in the order of the all list (for a repeated code
// the first row wins, as in the list), so a dictionary rebuild decrypts one
// column per row.
TBaseInfoGet::TBaseInfoGet() : owner_(std::this_thread::get_id()) {
    const std::vector<std::string> name{"mc"};
    ck_ = makeEntity("仓库", bCkChange,
                     "select ckdm AS dm,a2 AS newbh,a3 AS mc,a4 AS jp, '' AS jc from t01a09 WHERE zt=1 order by id",
                     "select ckdm AS dm,a2 AS newbh,a3 AS mc,a4 AS jp, '' AS jc from t01a09 order by id", comCkArray,
                     "select ckdm AS dm,a3 AS mc from t01a09 order by id", name);
    keepRows(*ck_, "select ckdm AS dm,a2 AS newbh,a3 AS mc,a4 AS jp, '' AS jc", " from t01a09", "ckdm", "id", "zt=1",
             " order by id");
    // The short name (jc) is stored encrypted like the name, so it is
    // decrypted as well.
    const std::string spColumns =
        "SELECT a.spdm AS dm,a.a2 AS newbh,a.a3 AS mc,a.a4 AS jc,a.a6 AS jp,a.a8 AS a7,a.a9,a.a13,a.a14,a.a15,"
        "a.a23,a.dwdm,b.a2 AS a8";
    const std::string spFrom = " FROM t01a03 a LEFT JOIN t01a04 b ON a.dwdm = b.dwdm";
    const std::string spSelect = spColumns + spFrom;
    sp_ = makeEntity("商品", bSpChange, spSelect + " WHERE a.zt=1 ORDER BY a.id", spSelect + " ORDER BY a.id",
                     {"mc", "jp", "jc", "a9", "a7"}, "select spdm AS dm,a3 AS mc from t01a03 order by id", name);
    keepRows(*sp_, spColumns, spFrom, "a.spdm", "a.id", "a.zt=1", " ORDER BY a.id");
    gys_ = makeEntity(
        "供应商", bGysChange,
        "select gysdm AS dm,a2 AS newbh,a3 AS mc,a5 AS jp, a4 AS jc from t01a01 WHERE zt=1 order by id",
        "select gysdm AS dm,a2 AS newbh,a3 AS mc,a5 AS jp, a4 AS jc from t01a01 order by id", comGysArray,
        "select gysdm AS dm,a3 AS mc from t01a01 order by id", name);
    keepRows(*gys_, "select gysdm AS dm,a2 AS newbh,a3 AS mc,a5 AS jp, a4 AS jc", " from t01a01", "gysdm", "id",
             "zt=1", " order by id");
    zy_ = makeEntity(
        "职员", bZyChange,
        "select zydm AS dm,a2 AS newbh,a3 AS mc,a5 AS jp, '' AS jc,bmdm from t01a06 WHERE zt=1 order by id",
        "select zydm AS dm,a2 AS newbh,a3 AS mc,a5 AS jp, '' AS jc,bmdm from t01a06 order by id", comZyArray,
        "select zydm AS dm,a3 AS mc from t01a06 order by id", name);
    keepRows(*zy_, "select zydm AS dm,a2 AS newbh,a3 AS mc,a5 AS jp, '' AS jc,bmdm", " from t01a06", "zydm", "id",
             "zt=1", " order by id");
    kpdw_ = makeEntity("开票单位", bKpdwChange,
                       "select kpdwdm AS dm,a2 AS newbh,a3 AS mc,a4 AS jp,a5 AS jc,a10 AS dksl,a11 AS kpsl from "
                       "t01a07 WHERE zt=1 order by id",
                       "select kpdwdm AS dm,a2 AS newbh,a3 AS mc,a4 AS jp,a5 AS jc,a10 AS dksl,a11 AS kpsl from "
                       "t01a07 order by id",
                       comKpdwArray, "select kpdwdm AS dm,a3 AS mc from t01a07 order by id", name);
    keepRows(*kpdw_, "select kpdwdm AS dm,a2 AS newbh,a3 AS mc,a4 AS jp,a5 AS jc,a10 AS dksl,a11 AS kpsl",
             " from t01a07", "kpdwdm", "id", "zt=1", " order by id");
    // Departments have one list, over every row.
    bm_ = makeEntity("部门", bBmChange, "",
                     "select bmdm AS dm,bh AS bh,a1 AS newbh,a3 AS mc,a5 AS jp, '' AS jc from t01a05 order by id",
                     comBmArray, "select bmdm AS dm,a3 AS mc from t01a05 order by id", name);
    keepRows(*bm_, "select bmdm AS dm,bh AS bh,a1 AS newbh,a3 AS mc,a5 AS jp, '' AS jc", " from t01a05", "bmdm", "id",
             "1", " order by id");
    kh_ = makeEntity("客户", bKhChange,
                     "select khdm AS dm,bh AS bh,a3 AS mc,a7 AS jp,a6 AS jc, parent,isLeaf,a1 AS newbh from t01a02 "
                     "WHERE zt=1 order by bh",
                     "select khdm AS dm,bh AS bh,a3 AS mc,a7 AS jp,a6 AS jc, parent,isLeaf,a1 AS newbh from t01a02 "
                     "order by bh",
                     comKhArray, "select khdm AS dm,a3 AS mc from t01a02 order by bh", name);
    kh_->customerTree = true;
    keepRows(*kh_, "select khdm AS dm,bh AS bh,a3 AS mc,a7 AS jp,a6 AS jc, parent,isLeaf,a1 AS newbh", " from t01a02",
             "khdm", "id", "zt=1", " order by bh, id");
    kh_->treeCodeExpr = "bh";
    // Money accounts: cash and the leaf accounts below the bank account.
    // Account names are stored plain.
    const std::string money = "((parent LIKE '1002%' AND isLeaf=0) or bh='1001')";
    kjkm_ = makeEntity("会计科目", bKjkmChange,
                       "select kmdm AS dm,bh AS bh,a3 AS mc,a4 AS jp, '' AS jc,bh AS newbh from t01a08 WHERE zt=1 "
                       "AND " + money + " order by id",
                       "select kmdm AS dm,bh AS bh,a3 AS mc,a4 AS jp, '' AS jc,bh AS newbh from t01a08 WHERE " +
                           money + " order by id",
                       {}, "select kmdm AS dm,a3 AS mc from t01a08 WHERE " + money + " order by id", {});
    kjkm_->fullNameSql =
        "select kmdm AS kmdm,bh AS bh,bh AS newbh,a3 AS kmmc,parent, level AS level,"
        "iif(isLeaf IS NULL OR isLeaf=0,'true','false') AS isLeaf from t01a08 order by id";
    czy_ = makeEntity("操作员", bCzyChange, "", "", {}, "select czydm AS dm,a2 from t01a12 order by id", CzyArray);
    czy_->valueColumn = "a2";
}

TBaseInfoGet::~TBaseInfoGet() = default;

TORVO_BaseDataModule* TBaseInfoGet::connectionFor(TORVO_BaseDataModule* db) const {
    if (db) return db;
    return std::this_thread::get_id() == owner_ ? FDBC : nullptr;
}

std::string TBaseInfoGet::listGetter(Entity& e, Item item, TORVO_BaseDataModule* db) {
    const ListItem which = item == Item::Active ? ListItem::Active : item == Item::All ? ListItem::All : ListItem::Levels;
    auto stored = [&]() -> std::string {
        std::lock_guard lock(e.stateMutex);
        return which == ListItem::Active ? e.activeText : which == ListItem::All ? e.allText : e.levelsText;
    };
    try {
        TORVO_BaseDataModule* conn = connectionFor(db);
        if (e.flag->load() || e.busy.load()) {
            std::lock_guard rebuild(e.rebuildMutex);  // waits for a rebuild under way
            // Busy before the flag is taken: a reader that finds the flag
            // already cleared then finds the rebuild under way and waits for
            // it, instead of taking the old text as current.
            BusyMark mark(e);
            if (conn && e.flag->exchange(false)) {
                invalidate(e);
                takeChange(e, *conn, loads_);
                ListText t;
                try {
                    t = buildList(e, which, *conn, loads_);
                } catch (...) {
                    *e.flag = true;
                    throw;
                }
                if (t.decryptFailed) *e.flag = true;
                return t.reply;
            }
            if (!conn && e.flag->load()) TLog::Warn(e.name + "缓存需要刷新，但调用线程没有提供数据库连接");
        }
        std::string text = stored();
        if (text != kNotLoaded) return text;
        if (!conn) return noRowsReply();
        std::lock_guard rebuild(e.rebuildMutex);
        text = stored();  // another caller may have loaded it meanwhile
        if (text != kNotLoaded) return text;
        BusyMark mark(e);
        return buildList(e, which, *conn, loads_).reply;
    } catch (const std::exception& ex) {
        TLog::Error(ex.what());
        return ReplyText(1, "获取下拉列表项失败");
    }
}

NameDicPtr TBaseInfoGet::dicGetter(Entity& e, bool fullNames, TORVO_BaseDataModule* db) {
    // The current dictionary, and whether it must be read (empty or stale).
    auto current = [&](bool& due) {
        std::lock_guard lock(e.stateMutex);
        const NameDicPtr& d = fullNames ? e.fullNames : e.dic;
        due = d->empty() || (fullNames ? e.fullNamesStale : e.dicStale);
        return fullNames ? d : handOut(d, e.dicReaders);
    };
    bool due = false;
    try {
        TORVO_BaseDataModule* conn = connectionFor(db);
        if (e.flag->load() || e.busy.load()) {
            std::lock_guard rebuild(e.rebuildMutex);
            BusyMark mark(e);  // before the flag is taken, as in listGetter
            if (conn && e.flag->exchange(false)) {
                invalidate(e);
                takeChange(e, *conn, loads_);
                bool ok = false;
                try {
                    ok = buildDictionary(e, fullNames, *conn, loads_);
                } catch (...) {
                    *e.flag = true;
                    throw;
                }
                if (!ok) *e.flag = true;
                return current(due);
            }
            if (!conn && e.flag->load()) TLog::Warn(e.name + "缓存需要刷新，但调用线程没有提供数据库连接");
        }
        NameDicPtr dic = current(due);
        if (!due || !conn) return dic;
        std::lock_guard rebuild(e.rebuildMutex);
        dic = current(due);
        if (!due) return dic;
        BusyMark mark(e);
        buildDictionary(e, fullNames, *conn, loads_);
        return current(due);
    } catch (const std::exception& ex) {
        TLog::Error(ex.what());
        std::lock_guard lock(e.stateMutex);
        if (fullNames) e.fullNames = emptyDic();
        else swapInDic(e, emptyDic());
        return emptyDic();
    }
}

std::string TBaseInfoGet::GetCkInfoList(TORVO_BaseDataModule* db) { return listGetter(*ck_, Item::Active, db); }
std::string TBaseInfoGet::GetSpInfoList(TORVO_BaseDataModule* db) { return listGetter(*sp_, Item::Active, db); }
std::string TBaseInfoGet::GetGysInfoList(TORVO_BaseDataModule* db) { return listGetter(*gys_, Item::Active, db); }
std::string TBaseInfoGet::GetZyInfoList(TORVO_BaseDataModule* db) { return listGetter(*zy_, Item::Active, db); }
std::string TBaseInfoGet::GetKpdwInfoList(TORVO_BaseDataModule* db) { return listGetter(*kpdw_, Item::Active, db); }
std::string TBaseInfoGet::GetBmInfoList(TORVO_BaseDataModule* db) { return listGetter(*bm_, Item::All, db); }
std::string TBaseInfoGet::GetKhInfoList(TORVO_BaseDataModule* db) { return listGetter(*kh_, Item::Active, db); }
std::string TBaseInfoGet::GetKhInfoListLevels(TORVO_BaseDataModule* db) { return listGetter(*kh_, Item::Levels, db); }
std::string TBaseInfoGet::GetKjkmInfoList(TORVO_BaseDataModule* db) { return listGetter(*kjkm_, Item::Active, db); }
std::string TBaseInfoGet::GetAllCkInfoList(TORVO_BaseDataModule* db) { return listGetter(*ck_, Item::All, db); }
std::string TBaseInfoGet::GetAllSpInfoList(TORVO_BaseDataModule* db) { return listGetter(*sp_, Item::All, db); }
std::string TBaseInfoGet::GetAllGysInfoList(TORVO_BaseDataModule* db) { return listGetter(*gys_, Item::All, db); }
std::string TBaseInfoGet::GetAllZyInfoList(TORVO_BaseDataModule* db) { return listGetter(*zy_, Item::All, db); }
std::string TBaseInfoGet::GetAllKpdwInfoList(TORVO_BaseDataModule* db) { return listGetter(*kpdw_, Item::All, db); }
std::string TBaseInfoGet::GetAllKhInfoList(TORVO_BaseDataModule* db) { return listGetter(*kh_, Item::All, db); }
std::string TBaseInfoGet::GetAllKjkmInfoList(TORVO_BaseDataModule* db) { return listGetter(*kjkm_, Item::All, db); }

NameDicPtr TBaseInfoGet::GetCkInfoDic(TORVO_BaseDataModule* db) { return dicGetter(*ck_, false, db); }
NameDicPtr TBaseInfoGet::GetSpInfoDic(TORVO_BaseDataModule* db) { return dicGetter(*sp_, false, db); }
NameDicPtr TBaseInfoGet::GetGysInfoDic(TORVO_BaseDataModule* db) { return dicGetter(*gys_, false, db); }
NameDicPtr TBaseInfoGet::GetZyInfoDic(TORVO_BaseDataModule* db) { return dicGetter(*zy_, false, db); }
NameDicPtr TBaseInfoGet::GetKpdwInfoDic(TORVO_BaseDataModule* db) { return dicGetter(*kpdw_, false, db); }
NameDicPtr TBaseInfoGet::GetBmInfoDic(TORVO_BaseDataModule* db) { return dicGetter(*bm_, false, db); }
NameDicPtr TBaseInfoGet::GetKhInfoDic(TORVO_BaseDataModule* db) { return dicGetter(*kh_, false, db); }
NameDicPtr TBaseInfoGet::GetKjkmInfoDic(TORVO_BaseDataModule* db) { return dicGetter(*kjkm_, false, db); }
NameDicPtr TBaseInfoGet::GetKjkmLevelsInfoDic(TORVO_BaseDataModule* db) { return dicGetter(*kjkm_, true, db); }
NameDicPtr TBaseInfoGet::GetCzyInfoDic(TORVO_BaseDataModule* db) { return dicGetter(*czy_, false, db); }

TBaseInfoGet::Entity* TBaseInfoGet::entityOf(std::atomic<bool> TBaseInfoGet::*flag) {
    for (Entity* e : {ck_.get(), sp_.get(), gys_.get(), zy_.get(), kpdw_.get(), bm_.get(), kh_.get(), kjkm_.get(),
                      czy_.get()})
        if (e->flag == &(this->*flag)) return e;
    return nullptr;
}

void TBaseInfoGet::NoteRowsChanged(std::atomic<bool> TBaseInfoGet::*flag, const std::vector<std::string>& codes) {
    // Beyond this many noted rows, reading them all is the cheaper way.
    constexpr std::size_t kMostNoted = 500;
    if (Entity* e = entityOf(flag)) {
        if (!codes.empty()) e->rowsNoted = true;
        std::lock_guard lock(e->notesMutex);
        if (codes.empty() || e->notedAll || e->notedCodes.size() + codes.size() > kMostNoted) {
            e->notedAll = true;
            e->notedCodes.clear();
        } else {
            e->notedCodes.insert(e->notedCodes.end(), codes.begin(), codes.end());
        }
    }
    // After the note: a reader that takes the flag finds the note with it.
    (this->*flag) = true;
}

void TBaseInfoGet::NoteAllChanged(std::atomic<bool> TBaseInfoGet::*flag) { NoteRowsChanged(flag, {}); }

TBaseInfoGet& EnsureBaseInfoGet() {
    if (!BaseInfoGet) BaseInfoGet = std::make_unique<TBaseInfoGet>();
    return *BaseInfoGet;
}

}  // namespace orvo
