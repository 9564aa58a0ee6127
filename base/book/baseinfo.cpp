#include "base/book/baseinfo.h"

#include <algorithm>
#include <optional>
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

}  // namespace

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
        if (parents[r] != "0") continue;
        const Row& top = source[r];
        if (!isNonZeroNumber(isLeaf[r])) {
            out.push_back(top);
            continue;
        }
        if (headerRows) {
            Row header = top;
            header.dm = "_" + top.dm;
            out.push_back(header);
            Row self = top;
            self.mc = kIndent + top.mc;
            out.push_back(self);
        } else {
            out.push_back(top);
        }
        auto it = children.find(top.bh);
        if (it == children.end()) continue;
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
    for (const char* name : {"dm", "bh", "newbh", "mc", "jp", "jc", "parent", "isLeaf"})
        result.addField(name, FieldType::String);
    for (auto& r : out)
        result.appendRow({std::move(r.dm), std::move(r.bh), std::move(r.newbh), std::move(r.mc), std::move(r.jp),
                          std::move(r.jc), std::string(), std::string()});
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
    NameDicPtr fullNames = std::make_shared<NameDic>();
    bool dicStale = false, fullNamesStale = false;  // kept for readers until rebuilt

    std::mutex rebuildMutex;  // one rebuild at a time
    std::atomic<bool> busy{false};
};

namespace {

using Entity = TBaseInfoGet::Entity;

constexpr char kNotLoaded[] = "{}";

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

// A change of the entity: every cached text is dropped and the dictionaries
// are marked stale. Each is read again when it is next asked for; until
// then a reader that cannot rebuild still gets the stale dictionary.
void invalidate(Entity& e) {
    std::lock_guard lock(e.stateMutex);
    e.activeText = e.allText = e.levelsText = kNotLoaded;
    e.dicStale = e.fullNamesStale = true;
}

enum class ListItem { Active, All, Levels };

// Reads one list from its own statement and stores its text. Runs under the
// entity's rebuild mutex.
ListText buildList(Entity& e, ListItem item, TORVO_BaseDataModule& db, std::atomic<std::uint64_t>& loads) {
    const std::string& sql = item == ListItem::Active ? e.activeSql : e.allSql;
    ListText t{noRowsReply(), kNotLoaded, false};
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
    const Loaded l = fullNames ? load(db, e.fullNameSql, {}, loads) : load(db, e.dicSql, e.dicDecrypt, loads);
    NameDicPtr built = emptyDic();
    if (l.status == Loaded::Ok)
        built = fullNames ? std::make_shared<NameDic>(BuildKjkmLevelNames(l.rows)) : dictionaryOf(l.rows, e.valueColumn);
    std::lock_guard lock(e.stateMutex);
    (fullNames ? e.fullNames : e.dic) = std::move(built);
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
    // The short name (jc) is stored encrypted like the name, so it is
    // decrypted as well.
    const std::string spSelect =
        "SELECT a.spdm AS dm,a.a2 AS newbh,a.a3 AS mc,a.a4 AS jc,a.a6 AS jp,a.a8 AS a7,a.a9,a.a13,a.a14,a.a15,"
        "a.a23,a.dwdm,b.a2 AS a8 FROM t01a03 a LEFT JOIN t01a04 b ON a.dwdm = b.dwdm";
    sp_ = makeEntity("商品", bSpChange, spSelect + " WHERE a.zt=1 ORDER BY a.id", spSelect + " ORDER BY a.id",
                     {"mc", "jp", "jc", "a9", "a7"}, "select spdm AS dm,a3 AS mc from t01a03 order by id", name);
    gys_ = makeEntity(
        "供应商", bGysChange,
        "select gysdm AS dm,a2 AS newbh,a3 AS mc,a5 AS jp, a4 AS jc from t01a01 WHERE zt=1 order by id",
        "select gysdm AS dm,a2 AS newbh,a3 AS mc,a5 AS jp, a4 AS jc from t01a01 order by id", comGysArray,
        "select gysdm AS dm,a3 AS mc from t01a01 order by id", name);
    zy_ = makeEntity(
        "职员", bZyChange,
        "select zydm AS dm,a2 AS newbh,a3 AS mc,a5 AS jp, '' AS jc,bmdm from t01a06 WHERE zt=1 order by id",
        "select zydm AS dm,a2 AS newbh,a3 AS mc,a5 AS jp, '' AS jc,bmdm from t01a06 order by id", comZyArray,
        "select zydm AS dm,a3 AS mc from t01a06 order by id", name);
    kpdw_ = makeEntity("开票单位", bKpdwChange,
                       "select kpdwdm AS dm,a2 AS newbh,a3 AS mc,a4 AS jp,a5 AS jc,a10 AS dksl,a11 AS kpsl from "
                       "t01a07 WHERE zt=1 order by id",
                       "select kpdwdm AS dm,a2 AS newbh,a3 AS mc,a4 AS jp,a5 AS jc,a10 AS dksl,a11 AS kpsl from "
                       "t01a07 order by id",
                       comKpdwArray, "select kpdwdm AS dm,a3 AS mc from t01a07 order by id", name);
    // Departments have one list, over every row.
    bm_ = makeEntity("部门", bBmChange, "",
                     "select bmdm AS dm,bh AS bh,a1 AS newbh,a3 AS mc,a5 AS jp, '' AS jc from t01a05 order by id",
                     comBmArray, "select bmdm AS dm,a3 AS mc from t01a05 order by id", name);
    kh_ = makeEntity("客户", bKhChange,
                     "select khdm AS dm,bh AS bh,a3 AS mc,a7 AS jp,a6 AS jc, parent,isLeaf,a1 AS newbh from t01a02 "
                     "WHERE zt=1 order by bh",
                     "select khdm AS dm,bh AS bh,a3 AS mc,a7 AS jp,a6 AS jc, parent,isLeaf,a1 AS newbh from t01a02 "
                     "order by bh",
                     comKhArray, "select khdm AS dm,a3 AS mc from t01a02 order by bh", name);
    kh_->customerTree = true;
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
            if (conn && e.flag->exchange(false)) {
                BusyMark mark(e);
                invalidate(e);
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
        return d;
    };
    bool due = false;
    try {
        TORVO_BaseDataModule* conn = connectionFor(db);
        if (e.flag->load() || e.busy.load()) {
            std::lock_guard rebuild(e.rebuildMutex);
            if (conn && e.flag->exchange(false)) {
                BusyMark mark(e);
                invalidate(e);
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
        (fullNames ? e.fullNames : e.dic) = emptyDic();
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

TBaseInfoGet& EnsureBaseInfoGet() {
    if (!BaseInfoGet) BaseInfoGet = std::make_unique<TBaseInfoGet>();
    return *BaseInfoGet;
}

}  // namespace orvo
