/*
 * Supplies what the document writers share while a book is filled: repeatable random draws,
 * batched inserts, document numbers, last prices, the list of days and stock quantities by day.
 * DocumentNumbers and LastPrices load their tables once, change them in memory and write the
 * changed rows back in flush, new ones through a BatchInsert. BookContext holds both, along with
 * the days from which the drawing functions pick indexes. ProductDays collects quantities through
 * add and can be asked for running totals only after finish, as StockMovements does with the
 * documents already stored.
 */
#include "bench/bookgen/context.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

#include "base/kit/basedata.h"
#include "base/program/setup.h"
#include "common/ascii_case.h"
#include "common/dataset.h"
#include "common/encoder.h"
#include "common/util.h"

namespace orvo::bookgen {

namespace {

// FNV-1a: a stream's name folded into its seed.
std::uint64_t hashName(std::string_view text) {
    // Both constants are part of what makes a seed repeatable: changing either one gives every
    // stream other draws and so another book.
    std::uint64_t h = 1469598103934665603ull;
    // Reading the bytes as unsigned keeps those above 127 from being sign-extended, so the result
    // is the same on every platform.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The check comes first because the fixed positions below rely on it: in 2024-03-15 the year
// starts at 0, the month at 5 and the day at 8.
std::chrono::year_month_day parseDay(const std::string& text) {
    if (!IsDateText(text)) throw std::invalid_argument("not a date 'yyyy-mm-dd': " + text);
    const int y = std::stoi(text.substr(0, 4));
    const unsigned m = static_cast<unsigned>(std::stoi(text.substr(5, 2)));
    const unsigned d = static_cast<unsigned>(std::stoi(text.substr(8, 2)));
    return std::chrono::year_month_day{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
}

// The zero padding makes text order equal date order, as in 2024-03-05 before 2024-03-15. DayIndex
// searches the list of days by text and depends on it.
std::string dayText(std::chrono::year_month_day day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(day.year()), unsigned(day.month()), unsigned(day.day()));
    return text;
}

}  // namespace

// ------------------------------------------------------------ Rng

Rng::Rng(std::uint64_t seed, std::string_view stream) {
    // Seed and stream name are mixed, so each stream has a sequence of its own and extra draws in
    // one do not shift another. seed_seq takes 32-bit words, hence the halves of both numbers.
    const std::uint64_t h = hashName(stream);
    std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                      static_cast<std::uint32_t>(h), static_cast<std::uint32_t>(h >> 32)};
    engine_.seed(seq);
}

std::int64_t Rng::between(std::int64_t lo, std::int64_t hi) {
    // Both ends can be drawn, and lo must not be above hi. The distribution is made anew for each
    // call, so the engine alone holds the state.
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(engine_);
}

double Rng::real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }

bool Rng::chance(double p) { return std::bernoulli_distribution(p)(engine_); }

// Made from the stream and not from the system, so the same seed repeats the identifiers as well.
std::string Rng::guid() {
    static const char digits[] = "0123456789ABCDEF";
    // The two draws are initialized from left to right, which fixes which of them fills the first
    // half.
    const std::uint64_t hi = engine_(), lo = engine_();
    unsigned char bytes[16];
    for (int i = 0; i < 8; ++i) {
        // Shifting instead of copying memory gives the same bytes on machines of either byte
        // order.
        bytes[i] = static_cast<unsigned char>(hi >> (8 * i));
        bytes[8 + i] = static_cast<unsigned char>(lo >> (8 * i));
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant 1
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the usual groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

// ------------------------------------------------------------ BatchInsert

BatchInsert::BatchInsert(TORVO_BaseDataModule& db, std::string head, int columns)
    : db_(db), head_(std::move(head)), columns_(columns) {
    // Well below SQLite's limit of bound values per statement.
    perStatement_ = std::max(1, std::min(500, 30000 / columns_));
    // The marks of one row, for 3 columns "(?,?,?)". The full statement repeats them perStatement_
    // times: 3 columns allow 30000 / 3 = 10000 rows, cut to 500, while 100 columns allow 300.
    std::string marks = "(?";
    for (int c = 1; c < columns_; ++c) marks += ",?";
    marks += ")";
    fullSql_ = head_ + " VALUES ";
    for (int r = 0; r < perStatement_; ++r) fullSql_ += (r ? "," : "") + marks;
    params_.reserve(static_cast<std::size_t>(perStatement_ * columns_));
}

// Rows are sent only when a batch is full, so the caller must call flush once after the last row.
void BatchInsert::add(SqlParams row) {
    // The values of all rows are bound as one flat list, where a single missing value would shift
    // every row after it.
    if (static_cast<int>(row.size()) != columns_)
        throw std::logic_error(head_ + ": " + std::to_string(row.size()) + " values for " +
                               std::to_string(columns_) + " columns");
    for (auto& v : row) params_.push_back(std::move(v));
    if (++pending_ == perStatement_) flush();
}

void BatchInsert::flush() {
    if (pending_ == 0) return;
    std::string partial;
    if (pending_ != perStatement_) {
        // The first rows' marks of the full statement.
        const std::size_t rowMarks = static_cast<std::size_t>(columns_) * 2 + 2;  // "(?,...,?)" and ","
        // The 8 is the length of " VALUES ". With 3 columns a row's marks and comma take 2 * 3 + 2
        // = 8 characters, so two rows need 8 * 2 - 1 = 15, the last comma left off.
        partial = fullSql_.substr(0, head_.size() + 8 + rowMarks * static_cast<std::size_t>(pending_) - 1);
    }
    if (!db_.ExeSQL(pending_ == perStatement_ ? fullSql_ : partial, params_))
        throw std::runtime_error("insert failed: " + head_);
    // Counted only after the statement succeeded, so rows() never includes a batch that failed.
    written_ += pending_;
    params_.clear();
    pending_ = 0;
}

// ------------------------------------------------------------ DocumentNumbers

DocumentNumbers::DocumentNumbers(TORVO_BaseDataModule& db) : db_(db) {
    // Prefixes and counters are read whole at the start, so that next needs no query for a
    // document.
    DataSet types;
    if (db_.ExeSQL(types, "SELECT djtypebh, djbhhead FROM t01a24") < 0)
        throw std::runtime_error("cannot read the document types");
    for (types.first(); !types.eof(); types.next())
        prefixes_[types.field("djtypebh").asString()] = types.field("djbhhead").asString();
    DataSet counters;
    if (db_.ExeSQL(counters, "SELECT id, djtypebh, bhdate, bhindex FROM t01a23") < 0)
        throw std::runtime_error("cannot read the document-number counters");
    for (counters.first(); !counters.eof(); counters.next()) {
        // The stored date may carry a time. Its first ten characters give the form that next is
        // called with, without which a stored counter would not be found.
        const std::string day = counters.field("bhdate").asString().substr(0, 10);
        counters_[{counters.field("djtypebh").asString(), day}] =
            Counter{counters.field("id").asInteger(), counters.field("bhindex").asString(), false};
    }
}

// The type is looked up first, so an unknown one throws without leaving a counter behind. The day
// must be 'yyyy-mm-dd', because it is half of the counter's key.
std::string DocumentNumbers::next(const std::string& type, const std::string& day) {
    auto prefix = prefixes_.find(type);
    if (prefix == prefixes_.end()) throw std::runtime_error("no document-number prefix for type " + type);
    Counter& c = counters_[{type, day}];
    // A counter created by the lookup above has no id and no index and starts at 001. A stored one
    // goes on from its index, so numbers already in the book are not given again. With prefix AB,
    // the first number of 2024-03-15 is AB-20240315-001.
    c.index = c.index.empty() && c.id == 0 ? std::string("001") : StrInc(c.index);
    c.changed = true;
    std::string d8 = day;
    d8.erase(std::remove(d8.begin(), d8.end(), '-'), d8.end());
    return prefix->second + "-" + d8 + "-" + c.index;
}

std::int64_t DocumentNumbers::flush() {
    BatchInsert inserts(db_, "INSERT INTO t01a23 (djtypebh, bhdate, bhindex)", 3);
    std::int64_t updated = 0;
    for (auto& [key, c] : counters_) {
        // Counters that were only loaded are left alone, so the answer counts the rows really
        // written.
        if (!c.changed) continue;
        // An id of 0 means that the table has no row for this type and day yet.
        if (c.id == 0) {
            inserts.add({key.first, key.second, c.index});
        } else {
            if (!db_.ExeSQL("UPDATE t01a23 SET bhindex = ? WHERE id = ?", SqlParams{c.index, c.id}))
                throw std::runtime_error("counter not stored");
            ++updated;
        }
        c.changed = false;
    }
    // Sends the last, partly filled batch. Without it those counters would be lost and rows()
    // would come out too low.
    inserts.flush();
    return inserts.rows() + updated;
}

// ------------------------------------------------------------ LastPrices

namespace {

// The separator keeps neighbouring codes apart: without it "a" with "bc" and "ab" with "c" would
// give the same key.
std::string priceKey(const std::string& type, const std::string& spdm, const std::string& wldwdm) {
    // Codes compare without regard to case, as the unique index does.
    return LowerAscii(type) + '\x1f' + LowerAscii(spdm) + '\x1f' + LowerAscii(wldwdm);
}

// Null stays distinct from a price of 0, so that an update can write it back as null.
std::optional<double> optionalNumber(const Field& f) {
    if (f.isNull()) return std::nullopt;
    return f.asFloat();
}

SqlValue optionalValue(const std::optional<double>& v) { return v ? SqlValue{*v} : SqlValue{}; }

}  // namespace

// Rows are read by rising id, so if two have the same key the index points to the later one, and
// the earlier is never changed.
LastPrices::LastPrices(TORVO_BaseDataModule& db) : db_(db) {
    DataSet stored;
    if (db_.ExeSQL(stored, "SELECT id, djtypebh, spdm, wldwdm, a1, kpdwdm, a2 FROM t01a31 ORDER BY id") < 0)
        throw std::runtime_error("cannot read the last prices");
    for (stored.first(); !stored.eof(); stored.next()) {
        Row row{stored.field("id").asInteger(),
                stored.field("djtypebh").asString(),
                stored.field("spdm").asString(),
                stored.field("wldwdm").asString(),
                optionalNumber(stored.field("a1")),
                stored.field("kpdwdm").asString(),
                optionalNumber(stored.field("a2")),
                false};
        // The size before the push is the position the row is about to take. Positions stay right
        // when the vector grows, where pointers would not.
        index_[priceKey(row.type, row.spdm, row.wldwdm)] = rows_.size();
        rows_.push_back(std::move(row));
    }
}

// The latest call wins, value by value, and what is not given keeps its earlier value. A price of
// 12.5 recorded alone and then an invoice price of 11 recorded alone leave a row with both.
void LastPrices::record(const std::string& type, const std::string& spdm, const std::string& wldwdm,
                        std::optional<double> price, const std::string& kpdwdm, std::optional<double> invoicePrice) {
    const std::string key = priceKey(type, spdm, wldwdm);
    auto it = index_.find(key);
    if (it == index_.end()) {
        it = index_.emplace(key, rows_.size()).first;
        rows_.push_back(Row{0, type, spdm, wldwdm, std::nullopt, {}, std::nullopt, true});
    }
    // Taken only after the push above, which may move the rows and would leave an earlier
    // reference dangling.
    Row& row = rows_[it->second];
    if (price) row.price = price;
    if (!kpdwdm.empty()) row.kpdwdm = kpdwdm;
    if (invoicePrice) row.invoicePrice = invoicePrice;
    row.changed = true;
}

std::int64_t LastPrices::flush() {
    // A new row holds only the values given; the others keep the column's
    // default, as the insert of UpdateSpdjAndKpdjInfo leaves them.
    BatchInsert inserts(db_, "INSERT INTO t01a31 (djtypebh, spdm, wldwdm, a1, kpdwdm, a2)", 6);
    std::int64_t updated = 0;
    for (Row& row : rows_) {
        if (!row.changed) continue;
        if (row.id == 0) {
            // All rows of a batch have the same six columns, so a missing price cannot be left out
            // and is written as 0, a missing kpdwdm as null.
            inserts.add({row.type, row.spdm, row.wldwdm, row.price ? SqlValue{*row.price} : SqlValue{0.0},
                         row.kpdwdm.empty() ? SqlValue{} : SqlValue{row.kpdwdm},
                         row.invoicePrice ? SqlValue{*row.invoicePrice} : SqlValue{0.0}});
        } else {
            // Unlike the insert, an update writes a missing price as null, because the stored row
            // held null there.
            if (!db_.ExeSQL("UPDATE t01a31 SET a1 = ?, kpdwdm = ?, a2 = ? WHERE id = ?",
                            SqlParams{optionalValue(row.price),
                                      row.kpdwdm.empty() ? SqlValue{} : SqlValue{row.kpdwdm},
                                      optionalValue(row.invoicePrice), row.id}))
                throw std::runtime_error("last price not stored");
            ++updated;
        }
        row.changed = false;
    }
    inserts.flush();
    return inserts.rows() + updated;
}

// ------------------------------------------------------------ BookContext

const std::string& BookContext::encrypt(const std::string& plain) {
    // Each different text is encrypted once and then taken from the map. The entries belong to the
    // key in force at the time, so the key must not change during a fill.
    auto it = encrypted_.find(plain);
    if (it == encrypted_.end()) it = encrypted_.emplace(plain, TORVO_Encoder::AesEncrypt(plain)).first;
    return it->second;
}

BookContext::BookContext(TORVO_BaseDataModule& db_, const BookSpec& spec_, std::string operatorCode_)
    : db(db_),
      spec(spec_),
      operatorCode(std::move(operatorCode_)),
      createdAt(LocalNowText()),
      numbers(db_),
      lastPrices(db_) {
    namespace chr = std::chrono;
    // The list runs from 1 January of the first year to the end date, both included. Counting in
    // sys_days takes care of month lengths and leap years: 2 years up to 2024-03-15 give 365 + 75
    // = 440 days.
    const chr::year_month_day end = parseDay(spec.endDate.empty() ? TodayText() : spec.endDate);
    const chr::year_month_day start{end.year() - chr::years{spec.years - 1}, chr::January, chr::day{1}};
    for (chr::sys_days d{start}; d <= chr::sys_days{end}; d += chr::days{1})
        days.push_back(dayText(chr::year_month_day{d}));
}

// Draws positions in book.days, not dates, and the same day may come up several times. Sorting
// lets a writer go through its documents in date order. The book must have at least one day.
std::vector<std::size_t> SortedDays(Rng& rng, const BookContext& book, std::size_t count) {
    std::vector<std::size_t> days(count);
    for (auto& d : days) d = static_cast<std::size_t>(rng.between(0, static_cast<std::int64_t>(book.days.size()) - 1));
    std::sort(days.begin(), days.end());
    return days;
}

std::vector<std::size_t> GrowingDays(Rng& rng, const BookContext& book, std::size_t count) {
    const auto dayCount = static_cast<double>(book.days.size());
    std::vector<std::size_t> days(count);
    // The square root makes later days likelier in step with their distance from the start. Of
    // 1000 days a draw of 0.25 gives index 500, so a quarter falls in the first half and three
    // quarters in the second. The minimum catches a product that rounds up to the day count.
    for (auto& d : days)
        d = std::min(book.days.size() - 1, static_cast<std::size_t>(std::sqrt(rng.real(0, 1)) * dayCount));
    std::sort(days.begin(), days.end());
    return days;
}

// Four draws in ten take a bank account. Without bank accounts the chance is not drawn at all, so
// the stream then stands at another position for whatever follows.
const std::string& DrawMoneyAccount(Rng& rng, const BookContext& book) {
    return !book.bankAccounts.empty() && rng.chance(0.4) ? rng.pick(book.bankAccounts) : book.cashAccount;
}

// A date before the book gives 0 and one after it gives days.size(), which is no valid index, so
// callers with such dates have to limit it.
std::size_t DayIndex(const BookContext& book, const std::string& day) {
    return static_cast<std::size_t>(std::lower_bound(book.days.begin(), book.days.end(), day.substr(0, 10)) -
                                    book.days.begin());
}

// Spreads the suppliers' windows evenly over the products: supplier 3 of 10 with 5000 products
// starts at 3 * 5000 / 10 = 1500. Multiplying first matters, since 3 / 10 is 0 in whole numbers.
// The remainder keeps the start inside the list.
std::int64_t SupplierWindowStart(std::int64_t supplier, std::int64_t suppliers, std::int64_t products) {
    if (products <= 0 || suppliers <= 0) return 0;
    return supplier * products / suppliers % products;
}

// One product in a hundred, but at least 20 and no more than there are: 5000 give 50, 300 give 20
// and 12 give 12.
std::int64_t SupplierWindowSize(std::int64_t products) {
    return std::min<std::int64_t>(products, std::max<std::int64_t>(20, products / 100));
}

// ------------------------------------------------------------ ProductDays

void ProductDays::add(std::size_t product, std::size_t day, std::int64_t quantity) {
    // Days may be added in any order and more than once; finish sorts and merges them.
    if (product >= days_.size()) days_.resize(product + 1);
    days_[product].emplace_back(static_cast<std::uint32_t>(day), quantity);
    empty_ = false;
}

// Turns the single quantities into running totals, one entry per day, so it runs once and after
// the last add. Day 5 with 10, day 2 with 4 and day 5 with -3 become day 2 with 4 and day 5 with
// 11.
void ProductDays::finish() {
    for (auto& days : days_) {
        std::stable_sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<std::uint32_t, std::int64_t>> summed;
        for (const auto& [day, quantity] : days) {
            // The last entry already includes the earlier days, so a further quantity of the same
            // day is simply added to it.
            if (!summed.empty() && summed.back().first == day) summed.back().second += quantity;
            else summed.emplace_back(day, (summed.empty() ? 0 : summed.back().second) + quantity);
        }
        days = std::move(summed);
    }
}

std::int64_t ProductDays::upTo(std::size_t product, std::size_t day) const {
    if (product >= days_.size()) return 0;
    const auto& days = days_[product];
    // Finds the first entry after the day, so the one before it includes the day itself. With
    // totals 4 on day 2 and 11 on day 5, day 1 gives 0, day 3 gives 4 and day 5 gives 11.
    const auto after = std::upper_bound(days.begin(), days.end(), day,
                                        [](std::size_t d, const auto& entry) { return d < entry.first; });
    return after == days.begin() ? 0 : std::prev(after)->second;
}

std::int64_t ProductDays::total(std::size_t product) const {
    return product < days_.size() && !days_[product].empty() ? days_[product].back().second : 0;
}

const std::vector<std::pair<std::uint32_t, std::int64_t>>& ProductDays::days(std::size_t product) const {
    // A product without a list gets this shared empty one, so the reference answered is valid for
    // any number.
    static const std::vector<std::pair<std::uint32_t, std::int64_t>> none;
    return product < days_.size() ? days_[product] : none;
}

ProductDays StockMovements(BookContext& book) {
    // Codes are folded to lower case on both sides, as the price keys are, so a difference in case
    // does not lose a movement.
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t p = 0; p < book.products.size(); ++p) index.emplace(LowerAscii(book.products[p].spdm), p);
    ProductDays movements(book.products.size());
    DataSet moves;
    // Warehouses only: a transfer between two of them changes no product's
    // stock, one into a customer's stock takes it out.
    if (book.db.ExeSQL(moves,
                       "SELECT djdate, spdm, total(sl) AS sl FROM IODepotDetails "
                       "WHERE ykyr = 0 AND djtypebh <> '601' GROUP BY djdate, spdm") < 0)
        throw std::runtime_error("cannot read the stock movements");
    for (moves.first(); !moves.eof(); moves.next()) {
        const auto product = index.find(LowerAscii(moves.field("spdm").asString()));
        // Movements of a product that is not in the book's list are left out.
        if (product == index.end()) continue;
        // A date after the last day counts on the last day and one before the book on the first,
        // so no quantity is dropped for its date. Sums are rounded to whole units.
        movements.add(product->second, std::min(book.days.size() - 1, DayIndex(book, moves.field("djdate").asString())),
                      std::llround(moves.field("sl").asFloat()));
    }
    movements.finish();
    return movements;
}

}  // namespace orvo::bookgen
