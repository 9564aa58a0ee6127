/*
 * Turns codes into display names taken from the base-data cache's dictionaries. A NameFiller holds
 * a list of rules, edited through its chaining methods; fill matches them to the columns a dataset
 * really has, gathers the dictionaries those rules need, then walks the rows, working out a row's
 * values before writing them back. The free functions offer the same lookups to callers without a
 * dataset. Which cache is used, and whether one may be created, depends on the connection passed
 * in.
 */
#include "base/kit/names.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/module/orvo_global.h"
#include "common/encoder.h"

namespace orvo {

namespace {

NameDicPtr dictionaryOf(TBaseInfoGet& cache, NameSource source, TORVO_BaseDataModule* db) {
    switch (source) {
        case NameSource::Customers: return cache.GetKhInfoDic(db);
        case NameSource::Products: return cache.GetSpInfoDic(db);
        case NameSource::Staff: return cache.GetZyInfoDic(db);
        case NameSource::Warehouses: return cache.GetCkInfoDic(db);
        case NameSource::Suppliers: return cache.GetGysInfoDic(db);
        case NameSource::InvoicingUnits: return cache.GetKpdwInfoDic(db);
        case NameSource::MoneyAccounts: return cache.GetKjkmInfoDic(db);
        case NameSource::AccountFullNames: return cache.GetKjkmLevelsInfoDic(db);
        case NameSource::Operators: return cache.GetCzyInfoDic(db);
        case NameSource::Departments: return cache.GetBmInfoDic(db);
    }
    // Reached only by a value outside the enumerators; an empty dictionary lets callers
    // dereference the result without a check.
    return std::make_shared<NameDic>();
}

// Only the cache of this process; another thread never creates it.
TBaseInfoGet* cacheFor(TORVO_BaseDataModule* db) {
    // An existing cache serves both kinds of caller. Without one, a null db creates it, while a
    // caller with its own connection gets nullptr and has to make do with empty names.
    return BaseInfoGet ? BaseInfoGet.get() : (db ? nullptr : &EnsureBaseInfoGet());
}

}  // namespace

std::string NameOf(const NameDic& dic, const std::string& code) {
    auto it = dic.find(code);
    return it == dic.end() ? std::string() : it->second;
}

NameDicPtr NameDictionary(NameSource source, TORVO_BaseDataModule* db) {
    TBaseInfoGet* cache = cacheFor(db);
    return cache ? dictionaryOf(*cache, source, db) : std::make_shared<NameDic>();
}

std::string NamesOfCodeList(const std::string& codes, const NameDic& dic) {
    std::string out;
    bool any = false;
    std::set<std::string> taken;
    std::size_t start = 0;
    while (start <= codes.size()) {
        // The last code has no separator after it, so npos is cut to the length; start then
        // becomes length + 1 and ends the loop. With K1\K2\K1 (8 characters) start goes 0, 3, 6,
        // 9, and the second K1 is dropped as taken.
        const std::size_t end = std::min(codes.find('\\', start), codes.size());
        std::string code = codes.substr(start, end - start);
        start = end + 1;
        if (code.empty() || !taken.insert(code).second) continue;
        auto it = dic.find(code);
        if (it == dic.end()) continue;
        // Tracked apart from out.empty() because a found name may itself be empty: an empty name
        // followed by B gives \B.
        if (any) out += '\\';
        out += it->second;
        any = true;
    }
    return out;
}

NameFiller::NameFiller() {
    rules_ = {
        {"khmc", "khdm", {NameSource::Customers}},       {"spmc", "spdm", {NameSource::Products}},
        {"zymc", "zydm", {NameSource::Staff}},           {"xsy", "xsydm", {NameSource::Staff}},
        {"ckmc", "ckdm", {NameSource::Warehouses}},      {"gysmc", "gysdm", {NameSource::Suppliers}},
        {"kpdwmc", "kpdwdm", {NameSource::InvoicingUnits}}, {"kmmc", "kmdm", {NameSource::MoneyAccounts}},
        {"czymc", "czydm", {NameSource::Operators}},     {"bmmc", "bmdm", {NameSource::Departments}},
    };
}

NameFiller& NameFiller::column(std::string nameColumn, std::string codeColumn, std::vector<NameSource> sources) {
    // Removing the old rule first keeps two rules from writing the same name column.
    skip(nameColumn);
    rules_.push_back({std::move(nameColumn), std::move(codeColumn), std::move(sources)});
    return *this;
}

NameFiller& NameFiller::codeList(std::string nameColumn, NameSource source) {
    skip(nameColumn);
    // The empty code column is what fill recognises a code list by.
    rules_.push_back({std::move(nameColumn), std::string(), {source}});
    return *this;
}

NameFiller& NameFiller::decrypted(std::string column) {
    decrypted_.push_back(std::move(column));
    return *this;
}

NameFiller& NameFiller::skip(const std::string& nameColumn) {
    rules_.erase(std::remove_if(rules_.begin(), rules_.end(),
                                [&](const Rule& r) { return sameFieldName(r.name, nameColumn); }),
                 rules_.end());
    return *this;
}

void NameFiller::fill(DataSet& rows, TORVO_BaseDataModule* db) const {
    struct Active {
        int name;
        int code;  // equal to name for a code list
        bool list;
        std::vector<NameDicPtr> dics;
    };
    TBaseInfoGet* cache = cacheFor(db);
    std::map<NameSource, NameDicPtr> read;
    // Rules sharing a source, such as zymc and xsy, get the same snapshot, so one page cannot mix
    // two states of a dictionary.
    auto dictionary = [&](NameSource s) {
        auto it = read.find(s);
        if (it != read.end()) return it->second;
        NameDicPtr d = cache ? dictionaryOf(*cache, s, db) : std::make_shared<NameDic>();
        read.emplace(s, d);
        return d;
    };

    std::vector<Active> active;
    for (const auto& rule : rules_) {
        const int name = rows.fieldIndex(rule.name);
        if (name < 0) continue;
        const bool list = rule.code.empty();
        const int code = list ? name : rows.fieldIndex(rule.code);
        if (code < 0) continue;
        Active a{name, code, list, {}};
        for (NameSource s : rule.sources) a.dics.push_back(dictionary(s));
        active.push_back(std::move(a));
    }
    std::vector<int> secret;
    for (const auto& c : decrypted_)
        if (const int i = rows.fieldIndex(c); i >= 0) secret.push_back(i);
    if (active.empty() && secret.empty()) return;

    const auto& defs = rows.fieldDefs();
    for (std::size_t r = 0; r < rows.recordCount(); ++r) {
        const int row = static_cast<int>(r);
        // Values are gathered first and written after, so a rule reads its code as the query
        // delivered it even when another rule writes that column.
        std::vector<std::pair<int, std::string>> values;
        for (const auto& a : active) {
            const std::string code = DataSet::textForm(rows.cell(row, a.code), defs[a.code].type);
            std::string name;
            for (const auto& dic : a.dics) {
                // A code list uses its first dictionary alone; other columns take the first
                // dictionary that holds the code, even if the name there is empty.
                if (a.list) {
                    name = NamesOfCodeList(code, *dic);
                    break;
                }
                auto it = dic->find(code);
                if (it != dic->end()) {
                    name = it->second;
                    break;
                }
            }
            // A code found nowhere writes an empty name over whatever the cell held.
            values.emplace_back(a.name, std::move(name));
        }
        for (int c : secret) {
            const std::string stored = DataSet::textForm(rows.cell(row, c), defs[c].type);
            values.emplace_back(c, stored.empty() ? std::string() : TORVO_Encoder::AesDecrypt(stored));
        }
        rows.moveTo(r);
        rows.edit();
        for (auto& [column, value] : values) rows.field(column).setString(value);
        rows.post();
    }
    rows.first();
}

void FillNames(DataSet& rows, TORVO_BaseDataModule* db) { NameFiller().fill(rows, db); }

}  // namespace orvo
