/*
 * Serves the base-data pick lists as ready JSON reply texts, and code-to-name dictionaries, from a
 * cache with one Entity per kind of data. A getter first looks at the entity's change flag; when
 * it is raised and a connection is at hand, every list and dictionary of that entity is read
 * again. Otherwise the stored value is returned, or only the missing part is loaded. Rebuilds run
 * under rebuildMutex, while stateMutex is held just to copy or swap the results. The two arranging
 * functions turn flat rows into an indented customer list and into joined account names.
 */
#include "base/baseinfo.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "base/kit.h"
#include "base/orvo_const.h"
#include "base/orvo_global.h"
#include "common/encoder.h"
#include "common/json.h"
#include "common/jsonhelper.h"
#include "common/log.h"
#include "data/datamodule.h"

namespace orvo {

// ------------------------------------------------------------ arrangements

namespace {

// A column index below 0 stands for a column the query did not select and reads as empty text, so
// callers can use fieldIndex results unchecked.
std::string textAt(const DataSet& ds, std::size_t row, int column) {
    if (column < 0) return {};
    return DataSet::textForm(ds.cell(static_cast<int>(row), column), ds.fieldDefs()[column].type);
}

// Text that does not parse counts as zero, so an empty isLeaf makes a row a plain one, not a
// group.
bool isNonZeroNumber(const std::string& text) {
    double v = 0;
    return parseDoubleText(text, v) && v != 0;
}

}  // namespace

// Builds a list two levels deep from the flat rows. With a group of dm 7, bh 01 and a child of bh
// 0101, headerRows gives _7 with the plain name, then 7 indented, then the child indented; without
// headerRows it gives 7 plain, then the child indented. A row that is neither top-level nor a
// direct child of a top-level group does not appear.
DataSet ArrangeKhLevelList(const DataSet& rows, bool headerRows) {
    struct Row {
        std::string dm, bh, newbh, mc, jp, jc;
    };
    const int fDm = rows.fieldIndex("dm"), fBh = rows.fieldIndex("bh"), fNewbh = rows.fieldIndex("newbh"),
              fMc = rows.fieldIndex("mc"), fJp = rows.fieldIndex("jp"), fJc = rows.fieldIndex("jc"),
              fParent = rows.fieldIndex("parent"), fIsLeaf = rows.fieldIndex("isLeaf");
    const std::size_t n = rows.recordCount();
    std::vector<Row> source(n);
    std::vector<std::string> parents(n), isLeaf(n);
    // Children by parent bh, in source order.
    std::unordered_map<std::string, std::vector<std::size_t>> children;
    // The whole input is indexed before any output, because a child may stand ahead of its parent
    // in the rows.
    for (std::size_t r = 0; r < n; ++r) {
        source[r] = {textAt(rows, r, fDm), textAt(rows, r, fBh), textAt(rows, r, fNewbh),
                     textAt(rows, r, fMc), textAt(rows, r, fJp), textAt(rows, r, fJc)};
        parents[r] = textAt(rows, r, fParent);
        isLeaf[r] = textAt(rows, r, fIsLeaf);
        children[parents[r]].push_back(r);
    }

    std::vector<Row> out;
    out.reserve(n + 16);
    static const std::string kIndent = "&nbsp;&nbsp;";
    for (std::size_t r = 0; r < n; ++r) {
        // Parent "0" marks the top level. Other rows enter the list only through their parent's
        // entry in children.
        if (parents[r] != "0") continue;
        const Row& top = source[r];
        // A nonzero isLeaf means here that the row has children, the reverse of what the name
        // suggests. A row with 0 goes out alone, without a look at children.
        if (!isNonZeroNumber(isLeaf[r])) {
            out.push_back(top);
            continue;
        }
        if (headerRows) {
            Row header = top;
            // The prefix keeps the header's dm different from that of the category itself, which
            // follows as a row of its own with the real code.
            header.dm = "_" + top.dm;
            out.push_back(header);
            Row self = top;
            self.mc = kIndent + top.mc;
            out.push_back(self);
        } else {
            out.push_back(top);
        }
        // Children hang on the parent's bh, not on its dm, so both bh and parent must be in the
        // select list.
        auto it = children.find(top.bh);
        if (it == children.end()) continue;
        // Children are copied because source stays the lookup table for the whole loop. Their
        // place is settled by the later sort: 01 comes before 0101, and 0101 before 02.
        for (std::size_t c : it->second) {
            Row child = source[c];
            child.mc = kIndent + child.mc;
            out.push_back(child);
        }
    }
    // Byte order of the codes; equal codes keep their order, so a header
    // stays before its category.
    std::stable_sort(out.begin(), out.end(), [](const Row& a, const Row& b) { return a.bh < b.bh; });

    DataSet result;
    // The parent and isLeaf columns stay in the result but are blank in every row; the arrangement
    // has already used them up.
    for (const char* name : {"dm", "bh", "newbh", "mc", "jp", "jc", "parent", "isLeaf"})
        result.addField(name, FieldType::String);
    for (auto& r : out)
        result.appendRow({std::move(r.dm), std::move(r.bh), std::move(r.newbh), std::move(r.mc), std::move(r.jp),
                          std::move(r.jc), std::string(), std::string()});
    result.first();
    return result;
}

// Maps each account's kmdm to its name with the ancestors' names in front. For C at level 3 under
// B at level 2 under A at level 1, the result is A-B-C. Level 0 accounts get no entry and never
// appear in a joined name. When a kmdm repeats, the later row overwrites the earlier one.
NameDic BuildKjkmLevelNames(const DataSet& rows) {
    struct Account {
        std::string kmdm, kmmc, parent, level;
    };
    const int fKmdm = rows.fieldIndex("kmdm"), fBh = rows.fieldIndex("bh"), fKmmc = rows.fieldIndex("kmmc"),
              fParent = rows.fieldIndex("parent"), fLevel = rows.fieldIndex("level");
    std::vector<Account> accounts;
    // The parent column holds a bh, so the walk needs this index by bh, although the result is
    // keyed by kmdm.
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
        // Each step adds one ancestor, so at most 64 names are put in front of the account's own.
        for (int step = 0; step < 64; ++step) {
            auto it = byBh.find(cur->parent);
            if (it == byBh.end()) break;
            const Account& p = accounts[it->second];
            // Checked before the name is joined, to leave the level 0 name out; the level 1 check
            // comes after the join, to keep that name in.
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
    // Points at a flag owned elsewhere, which must outlive the entity. True means the cached data
    // is out of date; the getter that rebuilds clears it.
    std::atomic<bool>* flag = nullptr;
    std::string activeSql;         // "" when the entity has no active list
    std::string allSql;            // every row: the all list and the dictionary
    // Names of result columns, that is the aliases of the select list. An empty vector skips
    // decryption.
    std::vector<std::string> decrypt;
    std::string valueColumn = "mc";  // the dictionary's value
    bool customerTree = false;       // lists arranged along the customer tree
    std::string fullNameSql;         // accounts: the full-name dictionary

    std::mutex stateMutex;  // guards the cached texts and dictionary pointers
    // The starting value must equal kNotLoaded, since the getters compare against it to see
    // whether a list still has to be read.
    std::string activeText = "{}", allText = "{}", levelsText = "{}";
    // A rebuild puts a new dictionary here and leaves the old one untouched, so a caller still
    // holding the old pointer keeps a consistent snapshot.
    NameDicPtr dic = std::make_shared<NameDic>();
    NameDicPtr fullNames = std::make_shared<NameDic>();

    std::mutex rebuildMutex;  // one rebuild at a time
    // Set and cleared through BusyMark while rebuildMutex is held; getters read it without a lock
    // to decide whether to wait on that mutex.
    std::atomic<bool> busy{false};
};

namespace {

using Entity = TBaseInfoGet::Entity;

// Stands for a list that is not loaded. A real reply cannot equal it, because it carries at least
// the Records member.
constexpr char kNotLoaded[] = "{}";

// One shared empty dictionary for results without rows. dicGetter takes an empty dictionary as not
// loaded, so the next request with a connection reads again.
const NameDicPtr& emptyDic() {
    static const NameDicPtr empty = std::make_shared<NameDic>();
    return empty;
}

// The status starts as NoRows, so an early return needs no assignment. The rows are meant to be
// used only when it is Ok.
struct Loaded {
    enum Status { Ok, NoRows, DecryptFailed } status = NoRows;
    DataSet rows;
};

// One statement read and decrypted. A failed statement reads as no rows.
Loaded load(TORVO_BaseDataModule& db, const std::string& sql, const std::vector<std::string>& decrypt,
            std::atomic<std::uint64_t>& loads) {
    // Counts statements attempted, so one that fails or finds nothing is counted too.
    ++loads;
    Loaded out;
    DataSet raw;
    if (db.ExeSQL(raw, sql) <= 0) return out;
    if (decrypt.empty()) {
        out.rows = std::move(raw);
    } else if (!TORVO_Encoder::DecryptDataSet(raw, decrypt, out.rows)) {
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

// Turns a load result into the caller's reply and the cached text. They are the same only for Ok;
// in the other cases the caller gets a message while the cache keeps kNotLoaded, which makes a
// later request read the database again.
ListText listText(const Loaded& l, const Entity& e, bool headerRows) {
    switch (l.status) {
        case Loaded::Ok: {
            std::string text = rowsReply(e.customerTree ? ArrangeKhLevelList(l.rows, headerRows) : l.rows);
            return {text, text, false};
        }
        case Loaded::DecryptFailed: return {ReplyText(1, "解密数据失败！"), kNotLoaded, true};
        case Loaded::NoRows: break;
    }
    return {noRowsReply(), kNotLoaded, false};
}

// Maps dm to the value column. Without a dm column the result is empty; without the value column
// each code maps to an empty name.
NameDicPtr dictionaryOf(const DataSet& rows, const std::string& valueColumn) {
    auto dic = std::make_shared<NameDic>();
    const int fKey = rows.fieldIndex("dm"), fValue = rows.fieldIndex(valueColumn);
    if (fKey < 0) return dic;
    // The first row of a repeated code wins.
    for (std::size_t r = 0; r < rows.recordCount(); ++r) dic->emplace(textAt(rows, r, fKey), textAt(rows, r, fValue));
    return dic;
}

// Marks an entity busy for the length of a rebuild (readers then wait).
struct BusyMark {
    explicit BusyMark(Entity& e) : e_(e) { e_.busy = true; }
    ~BusyMark() { e_.busy = false; }
    Entity& e_;
};

// ---- the rebuild groups; each runs under the entity's rebuild mutex ----

ListText rebuildActive(Entity& e, TORVO_BaseDataModule& db, std::atomic<std::uint64_t>& loads) {
    // An entity without an active list runs no statement here and leaves activeText as it is, so
    // rebuildEverything can call this for every entity.
    if (e.activeSql.empty()) return {noRowsReply(), kNotLoaded, false};
    const Loaded l = load(db, e.activeSql, e.decrypt, loads);
    ListText t = listText(l, e, false);
    // Taken only after the read and the formatting, so readers of the old text are not held up by
    // the database.
    std::lock_guard lock(e.stateMutex);
    e.activeText = t.stored;
    return t;
}

// What one run of the all statement gives. The levels part is filled only for the customer tree.
struct AllTexts {
    ListText all, levels;
    bool dicOk = false;
};

// The all statement: the all list (and the customers' levels list) and the
// dictionary, from the same rows.
AllTexts rebuildAll(Entity& e, TORVO_BaseDataModule& db, std::atomic<std::uint64_t>& loads) {
    const Loaded l = load(db, e.allSql, e.decrypt, loads);
    AllTexts out;
    out.all = listText(l, e, false);
    if (e.customerTree) out.levels = listText(l, e, true);
    // Finding no rows still counts as success; only failed decryption makes the getters raise the
    // flag again.
    out.dicOk = l.status != Loaded::DecryptFailed;
    NameDicPtr dic = l.status == Loaded::Ok ? dictionaryOf(l.rows, e.valueColumn) : emptyDic();
    // The texts and the dictionary are swapped under one lock, so no reader sees them half
    // replaced.
    std::lock_guard lock(e.stateMutex);
    e.allText = out.all.stored;
    if (e.customerTree) e.levelsText = out.levels.stored;
    e.dic = std::move(dic);
    return out;
}

// Returns no status because nothing is decrypted here: a failed read or an empty table simply
// leaves an empty dictionary.
void rebuildFullNames(Entity& e, TORVO_BaseDataModule& db, std::atomic<std::uint64_t>& loads) {
    const Loaded l = load(db, e.fullNameSql, {}, loads);
    NameDicPtr names = l.status == Loaded::Ok ? std::make_shared<NameDic>(BuildKjkmLevelNames(l.rows)) : emptyDic();
    std::lock_guard lock(e.stateMutex);
    e.fullNames = std::move(names);
}

struct FullRebuild {
    ListText active;
    AllTexts all;
    bool ok = false;  // nothing failed to decrypt
};

// The answer to a raised flag. The flag covers the whole entity, so every part must be renewed
// before it may stay cleared, even if the caller wants just one list.
FullRebuild rebuildEverything(Entity& e, TORVO_BaseDataModule& db, std::atomic<std::uint64_t>& loads) {
    FullRebuild out;
    out.active = rebuildActive(e, db, loads);
    out.all = rebuildAll(e, db, loads);
    if (!e.fullNameSql.empty()) rebuildFullNames(e, db, loads);
    // The full names take no part in this, as their load cannot end in DecryptFailed.
    out.ok = out.all.dicOk && !out.active.decryptFailed;
    return out;
}

std::unique_ptr<Entity> makeEntity(std::string name, std::atomic<bool>& flag, std::string activeSql,
                                   std::string allSql, std::vector<std::string> decrypt) {
    auto e = std::make_unique<Entity>();
    e->name = std::move(name);
    e->flag = &flag;
    e->activeSql = std::move(activeSql);
    e->allSql = std::move(allSql);
    e->decrypt = std::move(decrypt);
    return e;
}

}  // namespace

// Records the creating thread as owner, then describes each entity. The aliases are a contract:
// the dictionary looks for dm and valueColumn, and the tree arrangement also needs bh, parent and
// isLeaf. The active statements add zt=1 to what the all statements read.
TBaseInfoGet::TBaseInfoGet() : owner_(std::this_thread::get_id()) {
    ck_ = makeEntity("仓库", bCkChange,
                     "select ckdm AS dm,a2 AS newbh,a3 AS mc,a4 AS jp, '' AS jc from t01a09 WHERE zt=1 order by id",
                     "select ckdm AS dm,a2 AS newbh,a3 AS mc,a4 AS jp, '' AS jc from t01a09 order by id", comCkArray);
    // The short name (jc) is stored encrypted like the name, so it is
    // decrypted as well.
    const std::string spSelect =
        "SELECT a.spdm AS dm,a.a2 AS newbh,a.a3 AS mc,a.a4 AS jc,a.a6 AS jp,a.a8 AS a7,a.a9,a.a13,a.a14,a.a15,"
        "a.a23,a.dwdm,b.a2 AS a8 FROM t01a03 a LEFT JOIN t01a04 b ON a.dwdm = b.dwdm";
    // The decrypted columns are given by alias: a7 here is the table's a.a8, while the result's a8
    // comes from the joined table and is not decrypted.
    sp_ = makeEntity("商品", bSpChange, spSelect + " WHERE a.zt=1 ORDER BY a.id", spSelect + " ORDER BY a.id",
                     {"mc", "jp", "jc", "a9", "a7"});
    gys_ = makeEntity(
        "供应商", bGysChange,
        "select gysdm AS dm,a2 AS newbh,a3 AS mc,a5 AS jp, a4 AS jc from t01a01 WHERE zt=1 order by id",
        "select gysdm AS dm,a2 AS newbh,a3 AS mc,a5 AS jp, a4 AS jc from t01a01 order by id", comGysArray);
    zy_ = makeEntity(
        "职员", bZyChange,
        "select zydm AS dm,a2 AS newbh,a3 AS mc,a5 AS jp, '' AS jc,bmdm from t01a06 WHERE zt=1 order by id",
        "select zydm AS dm,a2 AS newbh,a3 AS mc,a5 AS jp, '' AS jc,bmdm from t01a06 order by id", comZyArray);
    kpdw_ = makeEntity("开票单位", bKpdwChange,
                       "select kpdwdm AS dm,a2 AS newbh,a3 AS mc,a4 AS jp,a5 AS jc,a10 AS dksl,a11 AS kpsl from "
                       "t01a07 WHERE zt=1 order by id",
                       "select kpdwdm AS dm,a2 AS newbh,a3 AS mc,a4 AS jp,a5 AS jc,a10 AS dksl,a11 AS kpsl from "
                       "t01a07 order by id",
                       comKpdwArray);
    // Departments have one list, over every row.
    bm_ = makeEntity("部门", bBmChange, "",
                     "select bmdm AS dm,bh AS bh,a1 AS newbh,a3 AS mc,a5 AS jp, '' AS jc from t01a05 order by id",
                     comBmArray);
    kh_ = makeEntity("客户", bKhChange,
                     "select khdm AS dm,bh AS bh,a3 AS mc,a7 AS jp,a6 AS jc, parent,isLeaf,a1 AS newbh from t01a02 "
                     "WHERE zt=1 order by bh",
                     "select khdm AS dm,bh AS bh,a3 AS mc,a7 AS jp,a6 AS jc, parent,isLeaf,a1 AS newbh from t01a02 "
                     "order by bh",
                     comKhArray);
    kh_->customerTree = true;
    // Money accounts: cash and the leaf accounts below the bank account.
    // Account names are stored plain.
    kjkm_ = makeEntity("会计科目", bKjkmChange,
                       "select kmdm AS dm,bh AS bh,a3 AS mc,a4 AS jp, '' AS jc,bh AS newbh from t01a08 WHERE zt=1 "
                       "AND ((parent LIKE '1002%' AND isLeaf=0) or bh='1001') order by id",
                       "select kmdm AS dm,bh AS bh,a3 AS mc,a4 AS jp, '' AS jc,bh AS newbh from t01a08 WHERE "
                       "((parent LIKE '1002%' AND isLeaf=0) or bh='1001') order by id",
                       {});
    // Reads every account, not just the money accounts above, because the walk in
    // BuildKjkmLevelNames needs each ancestor's row.
    kjkm_->fullNameSql =
        "select kmdm AS kmdm,bh AS bh,bh AS newbh,a3 AS kmmc,parent, level AS level,"
        "iif(isLeaf IS NULL OR isLeaf=0,'true','false') AS isLeaf from t01a08 order by id";
    czy_ = makeEntity("操作员", bCzyChange, "", "select czydm AS dm,a2 from t01a12 order by id", CzyArray);
    // This statement selects a2 without the alias mc, so the default value column would give empty
    // names.
    czy_->valueColumn = "a2";
}

// Defined here, where Entity is a complete type, as deleting the entities held by the smart
// pointers requires.
TBaseInfoGet::~TBaseInfoGet() = default;

// A connection passed in wins. Without one, only the thread that created the object falls back to
// FDBC; other threads get null and are served from the cache alone.
TORVO_BaseDataModule* TBaseInfoGet::connectionFor(TORVO_BaseDataModule* db) const {
    if (db) return db;
    return std::this_thread::get_id() == owner_ ? FDBC : nullptr;
}

// Returns one list in up to three steps: a full rebuild if the flag is raised, else the stored
// text, else a read of the missing group. Exceptions derived from std::exception are logged and
// become an error reply.
std::string TBaseInfoGet::listGetter(Entity& e, Item item, TORVO_BaseDataModule* db) {
    auto stored = [&]() -> std::string {
        std::lock_guard lock(e.stateMutex);
        switch (item) {
            case Item::Active: return e.activeText;
            case Item::All: return e.allText;
            case Item::Levels: return e.levelsText;
        }
        return kNotLoaded;
    };
    try {
        TORVO_BaseDataModule* conn = connectionFor(db);
        if (e.flag->load() || e.busy.load()) {
            std::lock_guard rebuild(e.rebuildMutex);  // waits for a rebuild under way
            // The connection is tested first, so a caller without one leaves the flag raised for a
            // caller that can rebuild. The exchange lets a single caller take each change; those
            // that waited behind it go on to the stored text.
            if (conn && e.flag->exchange(false)) {
                BusyMark mark(e);
                FullRebuild r;
                try {
                    r = rebuildEverything(e, *conn, loads_);
                } catch (...) {
                    *e.flag = true;
                    throw;
                }
                // Raising the flag again makes the next request with a connection retry the
                // decryption.
                if (!r.ok) *e.flag = true;
                // Replies come from the rebuild result, not from the cache, so that a decryption
                // message reaches the caller although only kNotLoaded was stored.
                switch (item) {
                    case Item::Active: return r.active.reply;
                    case Item::All: return r.all.all.reply;
                    case Item::Levels: return r.all.levels.reply;
                }
            } else if (!conn && e.flag->load()) {
                TLog::Warn(e.name + "缓存需要刷新，但调用线程没有提供数据库连接");
            }
        }
        std::string text = stored();
        if (text != kNotLoaded) return text;
        // Without a connection a missing list cannot be read, so the caller gets the same reply as
        // for an empty table.
        if (!conn) return noRowsReply();
        std::lock_guard rebuild(e.rebuildMutex);
        text = stored();  // another caller may have loaded it meanwhile
        if (text != kNotLoaded) return text;
        BusyMark mark(e);
        // No change is pending here, so only the missing group is read. All and Levels share a
        // statement, and loading either one fills both.
        if (item == Item::Active) return rebuildActive(e, *conn, loads_).reply;
        AllTexts all = rebuildAll(e, *conn, loads_);
        return item == Item::All ? all.all.reply : all.levels.reply;
    } catch (const std::exception& ex) {
        TLog::Error(ex.what());
        return ReplyText(1, "获取下拉列表项失败");
    }
}

// Follows the same steps as listGetter, but "not loaded" is an empty dictionary, and the result is
// a shared pointer that stays valid after later rebuilds.
NameDicPtr TBaseInfoGet::dicGetter(Entity& e, bool fullNames, TORVO_BaseDataModule* db) {
    auto current = [&]() {
        std::lock_guard lock(e.stateMutex);
        return fullNames ? e.fullNames : e.dic;
    };
    try {
        TORVO_BaseDataModule* conn = connectionFor(db);
        if (e.flag->load() || e.busy.load()) {
            std::lock_guard rebuild(e.rebuildMutex);
            if (conn && e.flag->exchange(false)) {
                BusyMark mark(e);
                FullRebuild r;
                try {
                    r = rebuildEverything(e, *conn, loads_);
                } catch (...) {
                    *e.flag = true;
                    throw;
                }
                if (!r.ok) *e.flag = true;
                // Unlike the lists, a dictionary has no place for an error text: after failed
                // decryption the caller just gets an empty one.
                return current();
            }
            if (!conn && e.flag->load()) TLog::Warn(e.name + "缓存需要刷新，但调用线程没有提供数据库连接");
        }
        NameDicPtr dic = current();
        // Without a connection the caller gets whatever is stored, even if it is empty.
        if (!dic->empty() || !conn) return dic;
        std::lock_guard rebuild(e.rebuildMutex);
        dic = current();
        if (!dic->empty()) return dic;
        BusyMark mark(e);
        // The full names have a statement of their own; the plain dictionary comes with the all
        // list, so loading it also fills that text.
        if (fullNames)
            rebuildFullNames(e, *conn, loads_);
        else
            rebuildAll(e, *conn, loads_);
        return current();
    } catch (const std::exception& ex) {
        TLog::Error(ex.what());
        // Unwinding has released the locks taken in the try block, so stateMutex can be taken
        // again here. The old dictionary is dropped, which makes the next request load it anew.
        std::lock_guard lock(e.stateMutex);
        (fullNames ? e.fullNames : e.dic) = emptyDic();
        return emptyDic();
    }
}

std::string TBaseInfoGet::GetCkInfoList(TORVO_BaseDataModule* db) { return listGetter(*ck_, Item::Active, db); }
std::string TBaseInfoGet::GetSpInfoList(TORVO_BaseDataModule* db) { return listGetter(*sp_, Item::Active, db); }
std::string TBaseInfoGet::GetGysInfoList(TORVO_BaseDataModule* db) { return listGetter(*gys_, Item::Active, db); }
std::string TBaseInfoGet::GetZyInfoList(TORVO_BaseDataModule* db) { return listGetter(*zy_, Item::Active, db); }
std::string TBaseInfoGet::GetKpdwInfoList(TORVO_BaseDataModule* db) { return listGetter(*kpdw_, Item::Active, db); }
// Departments have no active statement, so the plain list getter asks for the all list.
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

// Creates the cache on first use. The thread that makes this first call becomes the owner, the one
// that may call the getters without a connection.
TBaseInfoGet& EnsureBaseInfoGet() {
    if (!BaseInfoGet) BaseInfoGet = std::make_unique<TBaseInfoGet>();
    return *BaseInfoGet;
}

}  // namespace orvo
