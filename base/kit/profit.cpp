#include "base/kit/profit.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "base/book/month_totals.h"
#include "base/book/rule_engine.h"
#include "base/book/stored_reads.h"
#include "base/kit/action.h"
#include "base/kit/analysis.h"
#include "base/kit/document.h"
#include "common/ascii_case.h"
#include "common/exact_sum.h"
#include "common/text_ids.h"
#include "data/row_values.h"

namespace orvo::profit {

namespace {

using analysis::Query;

std::string BoundOrZero(const Json& request, const char* key) {
    const std::string text = request.S(key);
    if (text == "0") return text;
    const auto date = DocumentDate(text);
    if (!date) throw MalformedRequest(std::string(key) + " is neither a date nor 0: " + text);
    return *date;
}

// The request's filters over a row source's khdm, spdm and zydm. A category
// ("_" + a customer's code) selects that customer and every customer below
// it in the tree; an unknown code selects none. "-1" selects the amounts
// without a salesman, whether the code is NULL or empty.
Filters RequestFilters(const Json& request) {
    Filters f;
    const std::string khdm = request.S("khdm");
    if (khdm.find('_') != std::string::npos) {
        f.add(
            "khdm IN (SELECT c.khdm FROM t01a02 c JOIN t01a02 p ON p.khdm = ? "
            "WHERE c.khdm = p.khdm OR (p.bh <> '' AND substr(c.bh, 1, length(p.bh)) = p.bh))",
            {khdm.substr(1)});
    } else {
        f.equals("khdm", khdm);
    }
    f.equals("spdm", request.S("spdm")).salesman("zydm", request.S("zydm"));
    return f;
}

struct Statement {
    std::string sql;
    SqlParams params;
    std::string key;  // the column it fills; empty: the row's bh names it
    bool low = false;  // the rows carry je_low beside je
    // Instead of je: one amount and its low part per column key, <key> and
    // <key>_low.
    std::vector<std::string> keys;
    // Set: sql gives untaxed rows (code, pskhdm, spdm, je, je_low), taxed
    // by TaxedSums at the latest of the keys (khdm, spdm, k, taxed, sl) of
    // the stored months (pairsRates for the rows' own distributors, or for
    // a product's rate their own pairs, bound as a JSON array after
    // rateParams; rates for the pairs the bare timings read) and of dayRates
    // (the days of the last month). With days beside the months each code's rows
    // are added in key order (see TaxedSums), otherwise in the order the
    // stored rows are read.
    std::string rates, pairsRates, dayRates;
    SqlParams rateParams, dayRateParams;
    const RateKind* rate = nullptr;
    bool inKeyOrder = false;
    // With rates and stored months: sql reads the stored rows, their codes
    // by key (profit_codes), with the params (entity, kind, first month,
    // last month); TaxedSums reads them one month of `months` at a time.
    // `days` gives the rows of the days at either end, codes as text.
    std::vector<std::string> months;
    std::string days;
    SqlParams dayParams;
};

// The rates (khdm, spdm, sl) from the latest keys `keys`.
std::string RatesOf(const RateKind& rate, const std::string& keys) {
    if (&rate == &kDistributionRate)
        return "(SELECT khdm, spdm, CAST(substr(k, 12) AS REAL) AS sl FROM (" + keys + "))";
    return "(SELECT khdm, spdm, CAST(substr(k, 13) AS REAL) AS sl FROM (" + keys + ") WHERE substr(k, 12, 1) = '1')";
}

// Every pair's latest stored key of the months before `before` for the
// rate kind `kind` (two placeholders), by the texts of its distributor and
// product. The keys are grouped by their keys in profit_codes along the
// keys' index, and each pair's texts looked up once.
std::string StoredRateKeys(const char* kind, const char* before) {
    return std::string("SELECT d.code AS khdm, c.code AS spdm, r.k FROM (SELECT khdm, spdm, max(k) AS k FROM "
                       "profit_rate_months WHERE kind = ") +
           kind + " AND months < " + before +
           " GROUP BY khdm, spdm) r LEFT JOIN profit_codes d ON d.id = r.khdm LEFT JOIN profit_codes c ON c.id = r.spdm";
}

// Where the rates of a period come from: the documents up to its end, or
// (stored) the stored keys of the months before its last month and the days
// of that month up to the end.
struct RateSource {
    bool stored = false;
    std::string last;  // "" with every date
};

std::string Rates(const RateKind& rate, const RateSource& from, SqlParams& params) {
    if (!from.stored)
        return RatesOf(rate, rate.keys(from.last.empty() ? DateRange{} : DateRange{DateRange::Kind::UpTo, "", from.last},
                                       params));
    params.push_back(rate.kind);
    params.emplace_back(std::in_place_type<std::string>, from.last, 0, 7);
    std::string keys = "SELECT khdm, spdm, max(k) AS k FROM (" + StoredRateKeys("?", "?") + " UNION ALL " +
                       rate.keys(DateRange::Between(from.last.substr(0, 7) + "-01", from.last), params) +
                       ") GROUP BY khdm, spdm";
    return RatesOf(rate, keys);
}

std::string EntityCondition(const Form& form, bool entityRequired) {
    return form.codeMustBeSet && entityRequired ? " AND " + form.code + " <> ''" : "";
}

// A row source grouped by entity (and account) with the request's filters.
Statement Grouped(const Form& form, const RowSource& s, bool byAccount, const Filters& f) {
    Statement out;
    out.sql = "SELECT " + form.code + " AS code" + (byAccount ? ", bh" : "") + ", total(je) AS je FROM (" + s.rows +
              ") WHERE 1 = 1" + EntityCondition(form, s.entityRequired) + f.andClause() + " GROUP BY " + form.code +
              (byAccount ? ", bh" : "");
    out.params = s.params;
    out.params.insert(out.params.end(), f.params().begin(), f.params().end());
    out.key = s.key;
    return out;
}

// A taxed source grouped by entity, taxed at the rates of `rates`.
Statement GroupedTax(const Form& form, const TaxSource& s, const RateSource& rates, const Filters& f) {
    RowSource taxed;
    taxed.params = s.params;
    const std::string rateTable = Rates(*s.rate, rates, taxed.params);
    taxed.rows = "SELECT a.khdm, a.spdm, a.zydm, a.je * r.sl AS je FROM (" + s.rows + ") a JOIN " + rateTable +
                 " r ON " + s.rate->join;
    taxed.key = "yysj";
    taxed.entityRequired = false;
    return Grouped(form, taxed, false, f);
}

// Every source as one grouped statement over `dates`, the taxes at the
// rates of `rates`: the taxes of flow lines and of sales, the accounts'
// views, other income and expense vouchers.
std::vector<Statement> Sources(const Form& form, const DateRange& dates, const RateSource& rates, const Filters& f) {
    std::vector<Statement> out;
    for (const auto& s : TaxSources(dates)) out.push_back(GroupedTax(form, s, rates, f));
    for (const auto& s : FixedSources(form, dates)) out.push_back(Grouped(form, s, false, f));
    for (const auto& s : AccountSources(form, dates)) out.push_back(Grouped(form, s, true, f));
    return out;
}

// The stored months [firstMonth, lastMonth] of an entity: the fixed
// columns and the accounts, each with what its sums leave out.
std::vector<Statement> StoredMonths(const Form& form, const std::string& firstMonth, const std::string& lastMonth) {
    std::vector<Statement> out;
    const SqlParams months{std::string(form.entity), firstMonth, lastMonth};
    Statement fixed;
    fixed.sql = "SELECT (SELECT c.code FROM profit_codes c WHERE c.id = t.code) AS code";
    for (const auto& [view, key] : FixedViews(form)) {
        (void)view;
        fixed.sql += ", total(" + key + ") AS " + key + ", total(" + key + "_low) AS " + key + "_low";
        fixed.keys.push_back(key);
    }
    // Read per code along the primary key led by the entity and code (the
    // months bound the rows but lead no index), so the grouping needs no
    // sort; each code's text is looked up by its key once per code.
    fixed.sql += " FROM profit_month_totals t WHERE t.entity = ? AND +t.months BETWEEN ? AND ? GROUP BY t.code";
    fixed.params = months;
    out.push_back(std::move(fixed));
    Statement accounts;
    accounts.sql = std::string("SELECT code, bh, total(je) AS je, total(je_low) AS je_low FROM "
                               "profit_account_month_totals WHERE entity = ? AND months BETWEEN ? AND ? "
                               "GROUP BY code, bh");
    accounts.params = months;
    accounts.low = true;
    out.push_back(std::move(accounts));
    return out;
}

// The taxes of a period at the rates of its end, one statement per rate:
// the stored untaxed sums of the whole months [firstMonth, lastMonth] (none
// when firstMonth > lastMonth) and the rows of the days at either end, each
// taxed at its product's (and distributor's) rate.
std::vector<Statement> StoredTaxes(const Form& form, const MonthSplit& split, const RateSource& rates) {
    std::vector<Statement> out;
    const std::string code = "ifnull(" + form.code + ", '')";
    for (const RateKind* rate : {&kDistributionRate, &kPurchaseRate}) {
        Statement s;
        std::string days;
        SqlParams dayParams;
        for (const auto& [from, to] :
             {std::pair{split.headFirst, split.headLast}, std::pair{split.tailFirst, split.tailLast}}) {
            if (from > to) continue;
            for (const auto& t : TaxSources(DateRange::Between(from, to))) {
                if (t.rate != rate) continue;
                if (!days.empty()) days += " UNION ALL ";
                days += "SELECT " + code + " AS code, pskhdm, spdm, je, 0.0 AS je_low FROM (" + t.rows + ")";
                dayParams.insert(dayParams.end(), t.params.begin(), t.params.end());
            }
        }
        s.key = "yysj";
        s.low = true;
        if (split.firstMonth <= split.lastMonth) {
            // The rows and the latest keys are read once each, the keys
            // along their index, and taxed by TaxedSums: grouped by a join
            // the rows would be sorted and indexed as a whole.
            s.sql = "SELECT code, pskhdm, spdm, je, je_low FROM profit_tax_month_totals "
                    "WHERE entity = ? AND kind = ? AND months BETWEEN ? AND ?";
            s.params = {std::string(form.entity), std::string(rate->kind), split.firstMonth, split.lastMonth};
            for (std::string m = split.firstMonth; m <= split.lastMonth; m = NextMonth(m)) s.months.push_back(m);
            s.days = std::move(days);
            s.dayParams = std::move(dayParams);
            s.inKeyOrder = split.headFirst <= split.headLast || split.tailFirst <= split.tailLast;
            const std::string last = rates.last.substr(0, 7);
            // A purchase key's flag 1 marks the invoiced lines whose rate
            // taxes; a distributor's key always taxes.
            const std::string rateOf = rate == &kDistributionRate
                                           ? "1 AS taxed, CAST(substr(k, 12) AS REAL) AS sl"
                                           : "substr(k, 12, 1) = '1' AS taxed, CAST(substr(k, 13) AS REAL) AS sl";
            // A distributor's rate: the rows' distributors (a few hundred)
            // are read with every pair of theirs along the keys' index, in
            // the index's order, so the grouping sorts nothing; seeking each
            // of the rows' pairs instead (tens of thousands, few of them
            // with a key) took twice as long. A pair's latest key is its
            // greatest, as a key leads with its date, which lies in its
            // month; a pair whose keys are all NULL is answered with a NULL
            // key, and one without keys not at all. The keys name their
            // codes by key; the codes are named once per pair read.
            auto distributorsFrom = [&](const std::string& distributors) {
                return "SELECT d.code AS khdm, c.code AS spdm, g.k AS k, " + rateOf +
                       " FROM (SELECT r.khdm, r.spdm, max(r.k) AS k FROM profit_rate_months r WHERE r.kind = ?1 "
                       "AND r.khdm IN (SELECT id FROM profit_codes WHERE code IN (" + distributors +
                       ")) AND r.months < ?2 GROUP BY r.khdm, r.spdm) g LEFT JOIN profit_codes d ON d.id = g.khdm "
                       "LEFT JOIN profit_codes c ON c.id = g.spdm";
            };
            if (rate == &kDistributionRate) {
                s.pairsRates = distributorsFrom("SELECT value FROM json_each(?3)");
                // The bare timings read the pairs of every flow's
                // distributor, which hold the rows' ones.
                s.rates = distributorsFrom("SELECT khdm FROM t03a08");
            } else {
                // Every product's latest key among the months (the bare work
                // the timings set beside the report's).
                s.rates = "SELECT khdm, spdm, k, " + rateOf + " FROM (" + StoredRateKeys("?1", "?2") + ")";
                // The rows' products are sought one by one along the keys'
                // index, each product's latest key being the last one of
                // its last month that has a key (the date leads the key),
                // read backwards without sorting the product's months. Each
                // key is sought once into a materialized list: read through
                // the outer select, the seek would run again for each use
                // of k.
                s.pairsRates = "WITH latest AS MATERIALIZED (SELECT json_extract(j.value, '$[1]') AS spdm, (SELECT "
                               "r.k FROM profit_rate_months r WHERE r.kind = ?1 AND r.khdm = (SELECT id FROM "
                               "profit_codes WHERE code = '') AND r.spdm = c.id AND r.months < ?2 "
                               "AND r.k IS NOT NULL ORDER BY r.months DESC LIMIT 1) AS k FROM json_each(?3) j "
                               "JOIN profit_codes c ON c.code = json_extract(j.value, '$[1]')) "
                               "SELECT '' AS khdm, spdm, k, " + rateOf + " FROM latest WHERE k IS NOT NULL";
            }
            s.rateParams = {std::string(rate->kind), last};
            s.dayRates = "SELECT khdm, spdm, k, " + rateOf + " FROM (" +
                         rate->keys(DateRange::Between(last + "-01", rates.last), s.dayRateParams) + ")";
            s.rate = rate;
            out.push_back(std::move(s));
            continue;
        }
        s.params = std::move(dayParams);
        const std::string rateTable = Rates(*rate, rates, s.params);
        s.sql = "SELECT a.code AS code, total(a.je * r.sl) AS je, total(a.je_low * r.sl) AS je_low FROM (" + days +
                ") a JOIN " + rateTable + " r ON " + rate->join + " GROUP BY a.code";
        out.push_back(std::move(s));
    }
    return out;
}

// What a period reads: every source over the period when it is unbounded
// or filtered; otherwise the stored whole months, every source but the
// taxes over the days at either end, and the taxes of StoredTaxes.
std::vector<Statement> PeriodStatements(const Form& form, const std::string& first, const std::string& last,
                                        const Filters& f, bool filtered) {
    if (first == "0" || last == "0") return Sources(form, {}, {}, f);
    if (filtered) return Sources(form, DateRange::Between(first, last), {false, last}, f);
    const RateSource rates{true, last};
    const MonthSplit split = SplitByMonths(first, last);
    std::vector<Statement> out = StoredTaxes(form, split, rates);
    if (split.firstMonth <= split.lastMonth) {
        for (auto& s : StoredMonths(form, split.firstMonth, split.lastMonth)) out.push_back(std::move(s));
    }
    for (const auto& [from, to] :
         {std::pair{split.headFirst, split.headLast}, std::pair{split.tailFirst, split.tailLast}}) {
        if (from > to) continue;
        const DateRange days = DateRange::Between(from, to);
        for (const auto& s : FixedSources(form, days)) out.push_back(Grouped(form, s, false, f));
        for (const auto& s : AccountSources(form, days)) out.push_back(Grouped(form, s, true, f));
    }
    return out;
}

// Fields of the reply rows that an account key must not shadow.
const std::set<std::string> kReplyFields = {"khdm", "level", "bh",   "parent", "isleaf", "xh",   "khmc", "sortindex",
                                            "spdm", "spmc",  "zydm", "zymc",   "srje",   "zcje", "lrje", "szbl"};
const char* const kFixedKeys[] = {"xssr", "flsr", "qtsr", "xscb", "jyfy", "ytfy", "yysj"};

// The account columns, checked: a chart that breaks them answers ReturnCode
// 2 naming the account rather than a report that drops or mixes amounts.
std::vector<Account> ReadAccounts(TORVO_BaseDataModule& db) {
    DataSet rows;
    Query(db, rows, "SELECT bh, parent, a4 FROM t01a08 WHERE parent IN ('3', '4') ORDER BY bh", {});
    std::vector<Account> accounts;
    std::set<std::string> keys;
    for (rows.first(); !rows.eof(); rows.next()) {
        Account a{rows.field("bh").asString(), LowerAscii(rows.field("a4").asString())};
        const std::string parent = rows.field("parent").asString();
        const char* fault = nullptr;
        if (a.bh.size() != 4 || a.bh.substr(0, 1) != parent)
            fault = "科目编号不是四位";
        else if (a.key.empty())
            fault = "列名为空";
        else if (!keys.insert(a.key).second)
            fault = "列名重复";
        else if (kReplyFields.count(a.key))
            fault = "列名与报表字段相同";
        if (fault) throw Refusal(2, std::string(kChartBroken) + a.bh + " " + fault);
        accounts.push_back(std::move(a));
    }
    if (accounts.empty()) return accounts;
    for (const char* key : kFixedKeys)
        if (!keys.count(key)) throw Refusal(2, std::string(kChartBroken) + "缺少列 " + key);
    return accounts;
}

double Rounded15(double v) { return std::stod(formatNumber15(v)); }

// Steps a statement on the book's connection, handing each row to onRow
// as it comes (the taxes read far more rows than a data set should hold).
void EachRow(TORVO_BaseDataModule& db, const std::string& sql, const SqlParams& params,
             const std::function<void(sqlite3_stmt*)>& onRow) {
    if (!db.ExeSQLRows(sql, params, onRow)) throw analysis::StatementFailed();
}

// The taxed sums (je, je_low) per code of a statement with rates: each row
// whose distributor (for the distributor's rate) and product have a rate is
// taxed at it. Within a code the rows are added by month, distributor and
// product (the stored months alone) or, inKeyOrder, by distributor, product,
// amount and low part, so that a sum over the months and the days does not
// depend on the order they are read in. A code with no taxed row has no
// sums; a NULL rate taxes nothing but still places its rows' codes.
std::map<std::string, std::pair<double, double>> TaxedSums(TORVO_BaseDataModule& db, const Statement& s) {
    const bool byDistributor = s.rate == &kDistributionRate;
    // The texts the rows hold (codes, distributors, products) get ids as
    // they come, looked up without copying the text: a call reads up to a
    // million rows, each looked up once or twice.
    TextIds codeIds, distributorIds, productIds;
    // A pair: the ids of its distributor (0, none, for a product's rate)
    // and product.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    PairIds pairOfIds;
    // Pairs in the order of their texts, distributor first: a distributor
    // sorts before the longer codes it begins.
    const auto pairLess = [&](std::uint32_t a, std::uint32_t b) {
        const auto [distributorA, productA] = pairs[a];
        const auto [distributorB, productB] = pairs[b];
        if (byDistributor && distributorA != distributorB)
            return distributorIds.text(distributorA) < distributorIds.text(distributorB);
        return productIds.text(productA) < productIds.text(productB);
    };
    // A pair's latest key and what it taxes at.
    struct Rate {
        std::uint32_t pair;
        std::optional<std::string> k;
        bool taxed = false;
        std::optional<double> sl;
    };
    // The rows first, each under its code and pair, so that only the
    // pairs they hold have their keys read. A whole book's taxes are a
    // million rows: the list is kept for the thread's next call, as taking
    // that much fresh memory each time (and faulting in every page of it)
    // cost more than the reads.
    struct Taxed {
        std::uint32_t code, pair;
        std::uint32_t read;   // its place in the order the rows were read
        std::uint32_t month;  // its stored month's place among the months read
        bool nullAmount;
        double je, low;
    };
    thread_local std::vector<Taxed> rows;
    rows.clear();
    // A row under its code, distributor and product ids, of the month
    // months[month] (0 for the days).
    auto add = [&](std::uint32_t code, std::uint32_t distributor, std::uint32_t product, std::uint32_t month,
                   sqlite3_stmt* st) {
        const std::uint32_t pair = pairOfIds.idOf(distributor, product);
        if (pair == pairs.size()) pairs.emplace_back(distributor, product);
        rows.push_back({code, pair, static_cast<std::uint32_t>(rows.size()), month,
                        sqlite3_column_type(st, 3) == SQLITE_NULL, sqlite3_column_double(st, 3),
                        sqlite3_column_double(st, 4)});
    };
    // The stored rows name their codes by key, profit_codes' row ids, which
    // it hands out one after another: each key's text and its id among the
    // texts of a column are kept in tables indexed by the key, each id
    // found once. A key profit_codes lacks names no code, and its rows none.
    std::vector<std::optional<std::string>> codeOfKey;
    EachRow(db, "SELECT id, code FROM profit_codes WHERE id >= 0", {}, [&](sqlite3_stmt* st) {
        const auto key = static_cast<std::size_t>(sqlite3_column_int64(st, 0));
        if (key >= codeOfKey.size()) codeOfKey.resize(key + 1);
        codeOfKey[key] = std::string(ColumnText(st, 1));
    });
    // kNoId: no such code; kUnseen: not met yet.
    constexpr std::uint32_t kUnseen = kNoId - 1;
    std::vector<std::uint32_t> codeOfStored(codeOfKey.size(), kUnseen), distributorOfStored(codeOfKey.size(), kUnseen),
        productOfStored(codeOfKey.size(), kUnseen);
    auto idOfKey = [&](std::vector<std::uint32_t>& ids, TextIds& texts, sqlite3_stmt* st, int column) {
        const std::int64_t key = sqlite3_column_int64(st, column);
        if (key < 0 || static_cast<std::uint64_t>(key) >= ids.size()) return kNoId;
        std::uint32_t& id = ids[static_cast<std::size_t>(key)];
        if (id == kUnseen) {
            const auto& text = codeOfKey[static_cast<std::size_t>(key)];
            id = text ? texts.idOf(*text) : kNoId;
        }
        return id;
    };
    // The stored months are read one at a time, each row's month known by
    // its read, and come by code: most rows have the code of the row
    // before, whose id is kept at hand.
    for (std::uint32_t month = 0; month < s.months.size(); ++month) {
        const SqlParams params{s.params.at(0), s.params.at(1), s.months[month], s.months[month]};
        std::int64_t lastKey = 0;
        std::uint32_t lastCodeId = kNoId;
        EachRow(db, s.sql, params, [&](sqlite3_stmt* st) {
            const std::int64_t key = sqlite3_column_int64(st, 0);
            if (lastCodeId == kNoId || key != lastKey) {
                lastKey = key;
                lastCodeId = idOfKey(codeOfStored, codeIds, st, 0);
            }
            const std::uint32_t distributor =
                byDistributor ? idOfKey(distributorOfStored, distributorIds, st, 1) : 0;
            const std::uint32_t product = idOfKey(productOfStored, productIds, st, 2);
            if (lastCodeId == kNoId || distributor == kNoId || product == kNoId) return;
            add(lastCodeId, distributor, product, month, st);
        });
    }
    // The days' rows, by their codes' texts. NULL codes match no row.
    if (!s.days.empty())
        EachRow(db, s.days, s.dayParams, [&](sqlite3_stmt* st) {
            if (sqlite3_column_type(st, 2) == SQLITE_NULL ||
                (byDistributor && sqlite3_column_type(st, 1) == SQLITE_NULL))
                return;
            add(codeIds.idOf(ColumnText(st, 0)), byDistributor ? distributorIds.idOf(ColumnText(st, 1)) : 0,
                productIds.idOf(ColumnText(st, 2)), 0, st);
        });

    // The latest key of each of those pairs among the stored months and
    // the days.
    std::vector<std::optional<Rate>> latest(pairs.size());
    auto readKeys = [&](const std::string& sql, const SqlParams& params) {
        EachRow(db, sql, params, [&](sqlite3_stmt* st) {
            if (sqlite3_column_type(st, 1) == SQLITE_NULL ||
                (byDistributor && sqlite3_column_type(st, 0) == SQLITE_NULL))
                return;
            std::uint32_t distributor = 0;
            if (byDistributor) {
                distributor = distributorIds.find(ColumnText(st, 0));
                if (distributor == kNoId) return;
            }
            const std::uint32_t product = productIds.find(ColumnText(st, 1));
            if (product == kNoId) return;
            const std::uint32_t pair = pairOfIds.find(distributor, product);
            if (pair == kNoId) return;
            std::optional<std::string> k;
            if (sqlite3_column_type(st, 2) != SQLITE_NULL) k = std::string(ColumnText(st, 2));
            std::optional<Rate>& slot = latest[pair];
            if (slot && (!k || (slot->k && *k <= *slot->k))) return;
            slot = Rate{pair, std::move(k),
                        sqlite3_column_type(st, 3) != SQLITE_NULL && sqlite3_column_int(st, 3) != 0,
                        sqlite3_column_type(st, 4) == SQLITE_NULL ? std::nullopt
                                                                   : std::optional<double>(sqlite3_column_double(st, 4))};
        });
    };
    if (!pairs.empty()) {
        // Sought in key order, so that each seek finds the index pages the
        // one before read: a distributor's rate by the rows' distributors,
        // a product's by the rows' pairs.
        Json list = Json::array();
        if (byDistributor) {
            std::vector<std::string_view> distributors;
            for (std::uint32_t i = 0; i < distributorIds.size(); ++i) distributors.push_back(distributorIds.text(i));
            std::sort(distributors.begin(), distributors.end());
            for (const std::string_view d : distributors) list.push_back(Json(std::string(d)));
        } else {
            std::vector<std::uint32_t> byKey(pairs.size());
            for (std::uint32_t i = 0; i < byKey.size(); ++i) byKey[i] = i;
            std::sort(byKey.begin(), byKey.end(), pairLess);
            for (const std::uint32_t id : byKey) {
                Json item = Json::array();
                item.push_back(Json(std::string()));
                item.push_back(Json(productIds.text(pairs[id].second)));
                list.push_back(std::move(item));
            }
        }
        SqlParams params = s.rateParams;
        params.emplace_back(std::in_place_type<std::string>, list.dump());
        readKeys(s.pairsRates, params);
        readKeys(s.dayRates, s.dayRateParams);
    }
    // A purchase key taxes only with its flag; a distributor's key always
    // places its rows (one without a rate adds nothing). A row whose pair
    // has no such key is left out, code and all.
    std::vector<const Rate*> ranked;
    for (const auto& r : latest)
        if (r && (byDistributor || r->taxed)) ranked.push_back(&*r);
    // Ranked by distributor, then product.
    std::sort(ranked.begin(), ranked.end(), [&](const Rate* a, const Rate* b) { return pairLess(a->pair, b->pair); });
    std::vector<std::uint32_t> rankOfPair(pairs.size(), kNoId);
    for (std::size_t i = 0; i < ranked.size(); ++i) rankOfPair[ranked[i]->pair] = static_cast<std::uint32_t>(i);
    // The taxed rows are grouped by code (each code's rows in the order they
    // were read, under their pair's rank), then each code's few rows sorted,
    // which costs less than sorting the whole list. The order the rows were
    // read settles what the keys leave equal, so each code's order is the
    // one the keys give, however the rows were moved. Kept for the thread's
    // next call, as the rows are.
    thread_local std::vector<Taxed> grouped;
    std::vector<std::uint32_t> codeStart(codeIds.size() + 1, 0);
    for (const Taxed& t : rows)
        if (rankOfPair[t.pair] != kNoId) ++codeStart[t.code + 1];
    for (std::size_t c = 0; c < codeIds.size(); ++c) codeStart[c + 1] += codeStart[c];
    grouped.resize(codeStart.back());
    {
        std::vector<std::uint32_t> next(codeStart.begin(), codeStart.end() - 1);
        for (const Taxed& t : rows) {
            const std::uint32_t rank = rankOfPair[t.pair];
            if (rank == kNoId) continue;
            Taxed& g = grouped[next[t.code]++];
            g = t;
            g.pair = rank;
        }
    }
    const auto inOrder = [&s](const Taxed& a, const Taxed& b) {
        if (s.inKeyOrder) {
            if (a.pair != b.pair) return a.pair < b.pair;
            if (a.nullAmount != b.nullAmount) return a.nullAmount;
            if (a.je != b.je) return a.je < b.je;
            if (a.low != b.low) return a.low < b.low;
        } else {
            // The stored months alone: by month, then distributor and
            // product as the texts order them (a month holds one row of
            // each), whatever the order of their keys.
            if (a.month != b.month) return a.month < b.month;
            if (a.pair != b.pair) return a.pair < b.pair;
        }
        return a.read < b.read;
    };
    for (std::size_t c = 0; c < codeIds.size(); ++c)
        std::sort(grouped.begin() + codeStart[c], grouped.begin() + codeStart[c + 1], inOrder);
    std::map<std::string, std::pair<double, double>> out;
    for (std::size_t c = 0; c < codeIds.size(); ++c) {
        if (codeStart[c] == codeStart[c + 1]) continue;
        ExactSum je, low;
        for (std::uint32_t i = codeStart[c]; i < codeStart[c + 1]; ++i) {
            const Taxed& t = grouped[i];
            const std::optional<double>& sl = ranked[t.pair]->sl;
            if (!sl) continue;
            if (!t.nullAmount) je.add(t.je * *sl);
            low.add(t.low * *sl);
        }
        out.emplace(codeIds.text(static_cast<std::uint32_t>(c)), std::pair{je.value(), low.value()});
    }
    return out;
}

}  // namespace

std::string RunProfit(const TORVO_DbAccess_Custom& owner, const std::string& json, Entity entity,
                      const std::function<Json(const ProfitTable& table, const Json& request)>& shape) {
    const ActionFrame frame{.badInput = Reply(2, msg::kBadInput), .failure = Reply(2, analysis::kSqlFailed)};
    return RunAction(json, frame, [&](const Json& request) -> Json {
        if (request.S("sdate").empty() || request.S("edate").empty()) return EmptyListReply();
        const std::string first = BoundOrZero(request, "sdate"), last = BoundOrZero(request, "edate");
        TORVO_BaseDataModule& db = owner.db();
        // The generated accrual and commission documents are brought up to
        // date before any amount is read, those dated after the period left
        // to the background; their answers do not matter here.
        ExeAllYTGZBothKindsUpTo(db, last == "0" ? std::string() : last);

        const Filters filters = RequestFilters(request);
        const bool filtered = !request.S("khdm").empty() || !request.S("spdm").empty() || !request.S("zydm").empty();
        const std::vector<Statement> statements = PeriodStatements(FormOf(entity), first, last, filters, filtered);

        ProfitTable table;
        table.accounts = ReadAccounts(db);
        if (table.accounts.empty()) return EmptyListReply();
        std::map<std::string, std::size_t> columnOfKey, columnOfBh;
        for (std::size_t i = 0; i < table.accounts.size(); ++i) {
            columnOfKey[table.accounts[i].key] = i;
            columnOfBh[table.accounts[i].bh] = i;
        }

        std::map<std::string, std::vector<ExactSum>> amounts;  // by entity code
        // The stored totals are brought up to date once the rules have run:
        // the period's whole months, and the rate keys of every month up to
        // its last whole month, which the taxes read besides its own months.
        std::vector<TotalsRead> reads;
        if (!filtered && first != "0" && last != "0") {
            const MonthSplit split = SplitByMonths(first, last);
            reads.push_back(ProfitPeriodTotals(split.firstMonth, split.lastMonth));
        }
        ReadStoredTotals<analysis::StatementFailed>(db, reads, [&] {
            for (const Statement& s : statements) {
                if (s.rate) {
                    const std::size_t column = columnOfKey.at(s.key);
                    for (const auto& [code, sums] : TaxedSums(db, s)) {
                        auto& row = amounts[code];
                        if (row.empty()) row.resize(table.accounts.size());
                        row[column].add(sums.first);
                        row[column].add(sums.second);
                    }
                    continue;
                }
                DataSet rows;
                if (Query(db, rows, s.sql, s.params) == 0) continue;
                const bool byAccount = s.key.empty() && s.keys.empty();
                for (rows.first(); !rows.eof(); rows.next()) {
                    if (!s.keys.empty()) {
                        auto& row = amounts[rows.field("code").asString()];
                        if (row.empty()) row.resize(table.accounts.size());
                        for (const auto& key : s.keys) {
                            auto& sum = row[columnOfKey.at(key)];
                            sum.add(rows.field(key).asFloat());
                            sum.add(rows.field(key + "_low").asFloat());
                        }
                        continue;
                    }
                    std::size_t column;
                    if (byAccount) {
                        const std::string bh = rows.field("bh").asString();
                        const auto it = columnOfBh.find(bh);
                        if (it == columnOfBh.end())
                            throw Refusal(2, std::string(kChartBroken) + bh + " 不是二级科目");
                        column = it->second;
                    } else {
                        column = columnOfKey.at(s.key);
                    }
                    auto& row = amounts[rows.field("code").asString()];
                    if (row.empty()) row.resize(table.accounts.size());
                    row[column].add(rows.field("je").asFloat());
                    if (s.low) row[column].add(rows.field("je_low").asFloat());
                }
            }
        });

        ExactSum total;
        for (auto& [code, sums] : amounts) {
            EntityRow r;
            r.code = code;
            ExactSum income, expense;
            for (std::size_t i = 0; i < sums.size(); ++i) {
                r.amounts.push_back(sums[i].value());
                (table.accounts[i].income() ? income : expense).add(r.amounts.back());
            }
            r.income = income.value();
            r.expense = expense.value();
            r.profit = r.income - r.expense;
            total.add(r.profit);
            table.rows.push_back(std::move(r));
        }
        table.total = total.value();
        // A total profit of 0 gives every share 0 rather than failing.
        for (auto& r : table.rows) r.share = table.total == 0 ? 0 : Rounded15(r.profit / table.total);
        return shape(table, request);
    });
}

// The taxes' stored keys are read here for every product and for the pairs
// of every flow's distributor: the report reads only those of the products
// and distributors of the rows it has read.
std::vector<SourceStatement> SourceStatements(Entity entity, const std::string& first, const std::string& last) {
    std::vector<SourceStatement> out;
    for (auto& s : PeriodStatements(FormOf(entity), first, last, Filters{}, false)) {
        if (s.rate) {
            out.push_back({std::move(s.rates), std::move(s.rateParams)});
            out.push_back({std::move(s.dayRates), std::move(s.dayRateParams)});
            if (!s.days.empty()) out.push_back({std::move(s.days), std::move(s.dayParams)});
        }
        out.push_back({std::move(s.sql), std::move(s.params)});
    }
    return out;
}

std::string AccountGridConfig(TORVO_BaseDataModule& db, const std::vector<GridColumn>& leading) {
    DataSet rows;
    if (db.ExeSQL(rows,
                  "SELECT bh, a3 AS lm, a4 AS kmmc FROM t01a08 WHERE parent = '4' OR parent = '3' "
                  "ORDER BY parent DESC, bh") < 0)
        return ReplyText(2, analysis::kSqlFailed);
    Json names = Json::array(), models = Json::array();
    auto add = [&](const GridColumn& c) {
        names.push_back(c.caption);
        Json m = Json::object();
        m["name"] = c.name;
        m["index"] = c.name;
        m["width"] = c.width;
        m["edittype"] = "text";
        m["editable"] = false;
        m["align"] = c.align;
        m["sortable"] = c.sortable;
        m["sorttype"] = c.sorttype;
        m["hidden"] = c.hidden;
        if (c.key) m["key"] = true;
        m["Formatter"] = Json::object();
        models.push_back(std::move(m));
    };
    if (!rows.isEmpty()) {
        for (const auto& c : leading) add(c);
        for (rows.first(); !rows.eof(); rows.next())
            add({.caption = rows.field("lm").asString(),
                 .name = LowerAscii(rows.field("kmmc").asString()),
                 .align = "right",
                 .sorttype = "float"});
        add({.caption = "利润", .name = "lrje", .align = "right", .sorttype = "float"});
        add({.caption = "比例", .name = "szbl", .align = "right", .sorttype = "float"});
    }
    Json config = Json::object();
    config["colNames"] = std::move(names);
    config["colModel"] = std::move(models);
    config["pageHeader"] = Json::array();
    config["pageFooter"] = Json::array();
    return config.dump();
}

}  // namespace orvo::profit
