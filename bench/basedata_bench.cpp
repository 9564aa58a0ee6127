// Timings of base data on a large generated book (20,000 customers and
// 20,000 products unless a book is given), each through the dispatch and
// beside the bare SQLite work that does the same on the same file:
//   - Add and Edit (a new name) of a customer (Tkhxx) and of a product
//     (Tspxx), against the row, the parent's child count (customers) and the
//     sort index entry placed between its neighbours, written in one
//     transaction with prepared statements;
//   - the product list (Tspxx GetList, every row) against reading its rows
//     and decrypting their encrypted columns on one thread with one keyed
//     cipher ("read+decrypt"), and against reading them alone;
//   - a page of 20 customers ordered by name (Tkhxx GetList) at the first,
//     middle and last page, against the count and the page read along the
//     sort index from the nearer end;
//   - the next product number (Tspxx MakeBH) against the indexed maximum;
//   - the product dictionary and the selection lists right after one
//     product or customer Edit, against reading the changed row.
// A summary of both times and their ratio follows the benchmarks' output.
//
//   build/bench/basedata_bench [<book file>] [--benchmark_filter=...]
//   ORVO_BENCH_BOOK=<book file> build/bench/basedata_bench
//
// The book is a file made by orvo-bookgen (administrator admin / admin); it
// is copied, so the saves do not change it. Without one, a book of 20,000
// customers and 20,000 products (the generator's defaults otherwise) is
// made in a temporary folder first. The run is skipped when the packages
// Plug_Khxx and Plug_Spxx are not built.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <map>

#include "base/book/baseinfo.h"
#include "base/kit/basedata.h"
#include "base/module/orvo_const.h"
#include "base/module/dispatch.h"
#include "base/module/orvo_global.h"
#include "bench/benchkit.h"
#include "common/appdir.h"
#include "common/dataset.h"
#include "common/encoder.h"
#include "common/json.h"
#include "common/util.h"
#include "data/datamodule.h"

using namespace orvo;
using benchkit::Statement;
using benchkit::call;
using benchkit::exec;

namespace {

constexpr int kPageRows = 20;

// ------------------------------------------------------------ helpers

bool succeeded(const std::string& reply) {
    auto parsed = Json::parse(reply);
    return parsed && (!parsed->has("ReturnCode") || parsed->I("ReturnCode") == 0);
}

std::vector<std::string> firstColumn(const std::string& sql) {
    DataSet q;
    if (ORVO_BaseDB->ExeSQL(q, sql) <= 0) throw std::runtime_error("the book has nothing for: " + sql);
    std::vector<std::string> out;
    for (q.first(); !q.eof(); q.next()) out.push_back(q.field(0).asString());
    return out;
}

// Names spread over the whole pinyin order, the same for every run.
class Names {
public:
    std::string next() {
        static const char* const kChars[] = {"阿", "北", "草", "大", "恩", "福", "光", "华", "金", "康",
                                             "利", "明", "南", "欧", "平", "青", "仁", "生", "天", "万",
                                             "新", "杨", "中", "安", "百", "长", "东", "方", "国", "和"};
        std::string name;
        for (int i = 0; i < 4; ++i) name += kChars[rng_() % std::size(kChars)];
        return name + std::to_string(counter_++);
    }

private:
    std::mt19937 rng_{20240611};
    int counter_ = 0;
};

// The values a bare save writes, made before the timing: the encrypted
// name, its initials and its collation key.
struct SaveValues {
    std::string code, name, encrypted, initials, key;
};
std::vector<SaveValues> prepareSaves(Names& names, std::size_t count);

// The values of the i-th new row, made (untimed) when the prepared ones are
// used up: every new row has a code of its own.
const SaveValues& newRow(benchmark::State& state, std::vector<SaveValues>& values, std::size_t i, Names& names) {
    if (i >= values.size()) {
        state.PauseTiming();
        auto more = prepareSaves(names, 2000);
        values.insert(values.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        state.ResumeTiming();
    }
    return values[i];
}

std::vector<SaveValues> prepareSaves(Names& names, std::size_t count) {
    std::vector<SaveValues> out;
    for (std::size_t i = 0; i < count; ++i) {
        SaveValues v;
        v.code = TORVO_DbAccess_Custom::MakeGuid();
        v.name = names.next();
        v.encrypted = TORVO_Encoder::AesEncrypt(v.name);
        v.initials = TORVO_Encoder::AesEncrypt(GetJP(v.name));
        v.key = pinyinSortKey(v.name);
        out.push_back(std::move(v));
    }
    return out;
}

// The sort index entry of a new or renamed row placed between its
// neighbours, found by two look-ups on the index.
class EntryPlace {
public:
    EntryPlace(sqlite3* db, const char* table)
        : next_(db, std::string("SELECT sortindex FROM t01a22 WHERE tname = '") + table +
                        "' AND cname = 'a3' AND sortkey > ? ORDER BY sortkey LIMIT 1"),
          prev_(db, std::string("SELECT sortindex FROM t01a22 WHERE tname = '") + table +
                        "' AND cname = 'a3' AND sortindex < ? ORDER BY sortindex DESC LIMIT 1") {}
    double value(const std::string& key) {
        double next = 1e9;
        if (next_.text(1, key).step()) next = sqlite3_column_double(next_.get(), 0);
        next_.reset();
        double prev = next - 1;
        if (prev_.real(1, next).step()) prev = sqlite3_column_double(prev_.get(), 0);
        prev_.reset();
        return (prev + next) / 2;
    }

private:
    Statement next_, prev_;
};

// ------------------------------------------------------------ what the book holds

struct Fixture {
    std::string groupBh;                   // a customer group to add below
    std::vector<std::string> customers;    // codes
    std::vector<std::string> products;     // codes
    std::int64_t customerRows = 0;
} fx;

void readFixture() {
    fx.groupBh = firstColumn("SELECT bh FROM t01a02 WHERE parent = '0' AND isLeaf > 0 ORDER BY bh LIMIT 1")[0];
    fx.customers = firstColumn("SELECT khdm FROM t01a02 WHERE level = 1 ORDER BY id");
    fx.products = firstColumn("SELECT spdm FROM t01a03 ORDER BY id");
    fx.customerRows = std::stoll(firstColumn("SELECT count(*) FROM t01a02")[0]);
}

// ------------------------------------------------------------ saves

Names names;

void BM_AddCustomer_Dispatch(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        Json request = Json::object();
        request["parent"] = fx.groupBh;
        request["bh"] = fx.groupBh + "9" + std::to_string(100000 + n++);
        request["level"] = 1;
        request["a3"] = names.next();
        const std::string reply = call("Tkhxx", "Add", request.dump());
        if (!succeeded(reply)) {
            state.SkipWithError(("Add answered: " + reply.substr(0, 300)).c_str());
            break;
        }
    }
}

void BM_AddCustomer_Bare(benchmark::State& state) {
    sqlite3* db = ORVO_BaseDB->Connection();
    auto values = prepareSaves(names, 2000);
    Statement row(db,
                  "INSERT INTO t01a02 (khdm, parent, bh, level, a3, a7, zt, cjrdm, a19, a22, isLeaf) "
                  "VALUES (?, ?, ?, 1, ?, ?, 1, ?, ?, 0, 0)");
    Statement parent(db, "UPDATE t01a02 SET isLeaf = isLeaf + 1 WHERE bh = ?");
    Statement entry(db, "INSERT INTO t01a22 (tname, cname, dm, sortindex, sortkey) VALUES ('t01a02', 'a3', ?, ?, ?)");
    EntryPlace place(db, "t01a02");
    std::size_t i = 0;
    for (auto _ : state) try {
        const SaveValues& v = newRow(state, values, i++, names);
        exec(db, "BEGIN IMMEDIATE");
        row.text(1, v.code).text(2, fx.groupBh).text(3, fx.groupBh + "8" + std::to_string(100000 + i));
        row.text(4, v.encrypted).text(5, v.initials).text(6, USERINFO.Code).text(7, LocalNowText()).run();
        parent.text(1, fx.groupBh).run();
        entry.text(1, v.code).real(2, place.value(v.key)).text(3, v.key).run();
        exec(db, "COMMIT");
    } catch (const std::exception& e) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        state.SkipWithError(e.what());
        break;
    }
}

void BM_EditCustomer_Dispatch(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        Json request = Json::object();
        request["khdm"] = fx.customers[(i++ * 7919) % fx.customers.size()];
        request["a3"] = names.next();
        const std::string reply = call("Tkhxx", "Edit", request.dump());
        if (!succeeded(reply)) {
            state.SkipWithError(("Edit answered: " + reply.substr(0, 300)).c_str());
            break;
        }
    }
}

void BM_EditCustomer_Bare(benchmark::State& state) {
    sqlite3* db = ORVO_BaseDB->Connection();
    const auto values = prepareSaves(names, 2000);
    Statement row(db, "UPDATE t01a02 SET a3 = ?, a7 = ?, xgrdm = ?, a21 = ? WHERE khdm = ?");
    Statement entry(db,
                    "UPDATE t01a22 SET sortindex = ?, sortkey = ? "
                    "WHERE dm = ? AND +tname = 't01a02' AND +cname = 'a3'");
    EntryPlace place(db, "t01a02");
    std::size_t i = 0;
    for (auto _ : state) try {
        const SaveValues& v = values[i % values.size()];
        const std::string& code = fx.customers[(i++ * 7919 + 13) % fx.customers.size()];
        exec(db, "BEGIN IMMEDIATE");
        row.text(1, v.encrypted).text(2, v.initials).text(3, USERINFO.Code).text(4, LocalNowText());
        row.text(5, code).run();
        entry.real(1, place.value(v.key)).text(2, v.key).text(3, code).run();
        exec(db, "COMMIT");
    } catch (const std::exception& e) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        state.SkipWithError(e.what());
        break;
    }
}

void BM_AddProduct_Dispatch(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        Json request = Json::object();
        request["a2"] = "B" + std::to_string(n++);
        request["a3"] = names.next();
        const std::string reply = call("Tspxx", "Add", request.dump());
        if (!succeeded(reply)) {
            state.SkipWithError(("Add answered: " + reply.substr(0, 300)).c_str());
            break;
        }
    }
}

void BM_AddProduct_Bare(benchmark::State& state) {
    sqlite3* db = ORVO_BaseDB->Connection();
    auto values = prepareSaves(names, 2000);
    Statement row(db,
                  "INSERT INTO t01a03 (spdm, a2, a3, a6, zt, cjrdm, a18, a22) VALUES (?, ?, ?, ?, 1, ?, ?, 0)");
    Statement entry(db, "INSERT INTO t01a22 (tname, cname, dm, sortindex, sortkey) VALUES ('t01a03', 'a3', ?, ?, ?)");
    EntryPlace place(db, "t01a03");
    std::size_t i = 0;
    for (auto _ : state) try {
        const SaveValues& v = newRow(state, values, i++, names);
        exec(db, "BEGIN IMMEDIATE");
        row.text(1, v.code).text(2, "C" + std::to_string(i)).text(3, v.encrypted).text(4, v.initials);
        row.text(5, USERINFO.Code).text(6, LocalNowText()).run();
        entry.text(1, v.code).real(2, place.value(v.key)).text(3, v.key).run();
        exec(db, "COMMIT");
    } catch (const std::exception& e) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        state.SkipWithError(e.what());
        break;
    }
}

void BM_EditProduct_Dispatch(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        Json request = Json::object();
        request["spdm"] = fx.products[(i++ * 7919) % fx.products.size()];
        request["a3"] = names.next();
        const std::string reply = call("Tspxx", "Edit", request.dump());
        if (!succeeded(reply)) {
            state.SkipWithError(("Edit answered: " + reply.substr(0, 300)).c_str());
            break;
        }
    }
}

void BM_EditProduct_Bare(benchmark::State& state) {
    sqlite3* db = ORVO_BaseDB->Connection();
    const auto values = prepareSaves(names, 2000);
    Statement row(db, "UPDATE t01a03 SET a3 = ?, a6 = ? WHERE spdm = ?");
    Statement entry(db,
                    "UPDATE t01a22 SET sortindex = ?, sortkey = ? "
                    "WHERE dm = ? AND +tname = 't01a03' AND +cname = 'a3'");
    EntryPlace place(db, "t01a03");
    std::size_t i = 0;
    for (auto _ : state) try {
        const SaveValues& v = values[i % values.size()];
        const std::string& code = fx.products[(i++ * 7919 + 13) % fx.products.size()];
        exec(db, "BEGIN IMMEDIATE");
        row.text(1, v.encrypted).text(2, v.initials).text(3, code).run();
        entry.real(1, place.value(v.key)).text(2, v.key).text(3, code).run();
        exec(db, "COMMIT");
    } catch (const std::exception& e) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        state.SkipWithError(e.what());
        break;
    }
}

// ------------------------------------------------------------ the product list

void BM_ProductList_Dispatch(benchmark::State& state) {
    // One call untimed first: a call can outlast the minimum time, and the
    // timing would then be of the first call alone, which grows the heap to
    // the reply's size and reads the table into the page cache (the bare
    // reads run after it and find both done).
    call("Tspxx", "GetList", "{}");
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string reply = call("Tspxx", "GetList", "{}");
        bytes = reply.size();
        if (bytes < 1000) {
            state.SkipWithError(("GetList answered: " + reply).c_str());
            break;
        }
    }
    state.SetLabel(std::to_string(bytes / 1024) + " KiB of reply text");
}

// The list's statement stepped to the end, every value read as text; with
// `decrypt`, the encrypted columns decrypted as the list shows them, on one
// thread with one cipher keyed once.
void BM_ProductList_Read(benchmark::State& state, bool decrypt) {
    sqlite3* db = ORVO_BaseDB->Connection();
    Statement list(db,
                   "SELECT a.*, b.a3 AS lbmc, c.a2 AS dwmc FROM t01a03 a LEFT JOIN t01a21 b ON a.lxdm = b.lxdm "
                   "LEFT JOIN t01a04 c ON a.dwdm = c.dwdm ORDER BY a.a2, a.id");
    std::vector<bool> encrypted;
    for (int c = 0; c < sqlite3_column_count(list.get()); ++c) {
        const std::string name = sqlite3_column_name(list.get(), c);
        encrypted.push_back(std::find(SpArray.begin(), SpArray.end(), name) != SpArray.end());
    }
    auto cipher = crypt::CreateCipherObj(crypt::TEncodeType::Rijndael);
    auto hash = crypt::CreateHashObj(crypt::THashType::SHA512);
    const std::string keyText = crypt::Utf8ToUtf16LE(GetMasterKey());
    hash->Update(keyText.data(), keyText.size());
    const std::string digest = hash->Final();
    if (!cipher || !cipher->Init(std::string_view(digest.data(), 32))) {
        state.SkipWithError("no cipher");
        return;
    }
    std::size_t rows = 0, bytes = 0;
    for (auto _ : state) {
        rows = bytes = 0;
        std::vector<std::vector<std::string>> out;
        while (list.step()) {
            std::vector<std::string> values;
            for (int c = 0; c < sqlite3_column_count(list.get()); ++c) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(list.get(), c));
                std::string v = p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(list.get(), c)))
                                   : std::string();
                if (decrypt && encrypted[static_cast<std::size_t>(c)] && !v.empty())
                    v = crypt::Utf16LEToUtf8(cipher->Decrypt(crypt::Base64ToStrA(v)));
                bytes += v.size();
                values.push_back(std::move(v));
            }
            out.push_back(std::move(values));
            ++rows;
        }
        list.reset();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(std::to_string(rows) + " rows, " + std::to_string(bytes / 1024) + " KiB of values");
}

// ------------------------------------------------------------ name-ordered pages

std::int64_t pageOf(std::int64_t which) {
    const std::int64_t pages = (fx.customerRows + kPageRows - 1) / kPageRows;
    return which == 0 ? 1 : which == 1 ? (pages + 1) / 2 : pages;
}

void BM_NamePage_Dispatch(benchmark::State& state, std::int64_t which) {
    const std::string request = R"({"page":)" + std::to_string(pageOf(which)) + R"(,"Rows":)" +
                                std::to_string(kPageRows) + R"(,"sortfield":"a3","orderby":"asc"})";
    const std::string reply = benchkit::TimeCalls(state, "Tkhxx", "GetList", request);
    state.SetLabel("page " + std::to_string(pageOf(which)) + ", " + std::to_string(reply.size()) + " bytes");
}

// The count, the page's keys along the sort index from the nearer end, and
// the page's rows.
void BM_NamePage_Bare(benchmark::State& state, std::int64_t which) {
    sqlite3* db = ORVO_BaseDB->Connection();
    const std::string columns =
        "a.parent, a.level, a.id, a.khdm, a.bh, a.a1, a.a3, a.lxdm, a.a8, a.a6, a.a7, a.a9, a.a10, a.a11, a.a12, "
        "a.a16, a.a14, a.a15, a.zt, a.a13, b.a3 AS lbmc";
    Statement count(db, "SELECT count(*) FROM t01a02 a LEFT JOIN t01a21 b ON a.lxdm = b.lxdm");
    const std::int64_t offset = (pageOf(which) - 1) * kPageRows;
    const std::int64_t fromEnd = std::max<std::int64_t>(0, fx.customerRows - offset - kPageRows);
    const bool backward = fromEnd < offset;
    Statement keys(db, std::string("SELECT a.id FROM t01a22 px CROSS JOIN t01a02 a ON a.khdm = px.dm "
                                   "WHERE px.tname = 't01a02' AND px.cname = 'a3' ORDER BY px.sortindex ") +
                           (backward ? "DESC" : "ASC") + " LIMIT ? OFFSET ?");
    std::string in = "?";
    for (int i = 1; i < kPageRows; ++i) in += ",?";
    Statement rows(db, "SELECT iif(ifnull(a.isLeaf, 0) <> 0, 'false', 'true') AS isLeaf, " + columns +
                           " FROM t01a02 a LEFT JOIN t01a21 b ON a.lxdm = b.lxdm WHERE a.id IN (" + in + ")");
    std::size_t bytes = 0;
    for (auto _ : state) try {
        bytes = 0;
        count.step();
        benchmark::DoNotOptimize(sqlite3_column_int64(count.get(), 0));
        count.reset();
        keys.integer(1, kPageRows).integer(2, backward ? fromEnd : offset);
        int k = 0;
        while (keys.step()) rows.integer(++k, sqlite3_column_int64(keys.get(), 0));
        keys.reset();
        while (rows.step())
            for (int c = 0; c < sqlite3_column_count(rows.get()); ++c) {
                sqlite3_column_text(rows.get(), c);
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), c));
            }
        rows.reset();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
    }
    state.SetLabel("page " + std::to_string(pageOf(which)) + ", " + std::to_string(bytes) + " bytes of values");
}

// ------------------------------------------------------------ the next number

void BM_NextNumber_Dispatch(benchmark::State& state) {
    std::string reply;
    for (auto _ : state) reply = call("Tspxx", "MakeBH", "{}");
    state.SetLabel(reply);
}

void BM_NextNumber_Bare(benchmark::State& state) {
    sqlite3* db = ORVO_BaseDB->Connection();
    Statement largest(db, "SELECT a2 FROM t01a03 ORDER BY CAST(a2 AS REAL) COLLATE BINARY DESC LIMIT 1");
    for (auto _ : state) {
        largest.step();
        benchmark::DoNotOptimize(sqlite3_column_text(largest.get(), 0));
        largest.reset();
    }
}

// ------------------------------------------------------------ after one change

// A product renamed through the dispatch (not timed), then what a page asks
// of the cache next (timed).
void BM_AfterProductEdit(benchmark::State& state, int what) {
    // The cache as the pages keep it: the saves before (some not noted,
    // the bare ones) are read in once, untimed.
    BaseInfoGet->GetSpInfoDic();
    call("Tspxx", "GetComboBoxData", R"({"comtype":"1"})");
    call("Tspxx", "GetComboBoxData", R"({"comtype":"4"})");
    std::size_t i = 0, bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Json request = Json::object();
        request["spdm"] = fx.products[(i++ * 104729) % fx.products.size()];
        request["a3"] = names.next();
        if (!succeeded(call("Tspxx", "Edit", request.dump()))) {
            state.SkipWithError("Edit failed");
            break;
        }
        state.ResumeTiming();
        if (what == 0) {
            bytes = BaseInfoGet->GetSpInfoDic()->size();
        } else {
            bytes = call("Tspxx", "GetComboBoxData", R"({"comtype":"1"})").size() +
                    call("Tspxx", "GetComboBoxData", R"({"comtype":"4"})").size();
        }
    }
    state.SetLabel(what == 0 ? std::to_string(bytes) + " names" : std::to_string(bytes / 1024) + " KiB of lists");
}

// The same after a customer's Edit: the three selection lists.
void BM_AfterCustomerEdit(benchmark::State& state) {
    for (const char* comtype : {"1", "2", "4"})  // read in once, untimed, as above
        call("Tkhxx", "GetComboBoxData", std::string(R"({"comtype":")") + comtype + "\"}");
    std::size_t i = 0, bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Json request = Json::object();
        request["khdm"] = fx.customers[(i++ * 104729) % fx.customers.size()];
        request["a3"] = names.next();
        if (!succeeded(call("Tkhxx", "Edit", request.dump()))) {
            state.SkipWithError("Edit failed");
            break;
        }
        state.ResumeTiming();
        bytes = 0;
        for (const char* comtype : {"1", "2", "4"})
            bytes += call("Tkhxx", "GetComboBoxData", std::string(R"({"comtype":")") + comtype + "\"}").size();
    }
    state.SetLabel(std::to_string(bytes / 1024) + " KiB of lists");
}

// The bare work of a change: the changed row read again.
void BM_AfterEdit_Bare(benchmark::State& state) {
    sqlite3* db = ORVO_BaseDB->Connection();
    Statement row(db, "SELECT spdm, a3 FROM t01a03 WHERE spdm = ?");
    std::size_t i = 0;
    for (auto _ : state) {
        row.text(1, fx.products[(i++ * 104729) % fx.products.size()]);
        while (row.step()) benchmark::DoNotOptimize(sqlite3_column_text(row.get(), 1));
        row.reset();
    }
}

// ------------------------------------------------------------ the summary

}  // namespace

int main(int argc, char** argv) {
    benchkit::Bench bench;
    bench.name = "basedata_bench";
    bench.packages = {"Plug_Khxx", "Plug_Spxx"};
    bench.generating = "20,000 customers and 20,000 products";
    bench.sizeBook = [](bookgen::GenerateOptions& options) {
        options.spec.customers = 20000;
        options.spec.products = 20000;
    };
    bench.prepare = [] {
        EnsureBaseInfoGet();

        readFixture();
        using benchmark::RegisterBenchmark;
        const auto ms = benchmark::kMillisecond;
        // Reads first, on the book as generated; the saves then add to it.
        RegisterBenchmark("ProductList/dispatch", BM_ProductList_Dispatch)->Unit(ms);
        RegisterBenchmark("ProductList/read+decrypt", [](benchmark::State& s) { BM_ProductList_Read(s, true); })
            ->Unit(ms);
        RegisterBenchmark("ProductList/read", [](benchmark::State& s) { BM_ProductList_Read(s, false); })->Unit(ms);
        for (std::int64_t which : {0, 1, 2}) {
            const std::string page = which == 0 ? "first" : which == 1 ? "middle" : "last";
            RegisterBenchmark(("NamePage/" + page + "/dispatch").c_str(),
                              [which](benchmark::State& s) { BM_NamePage_Dispatch(s, which); })
                ->Unit(ms);
            RegisterBenchmark(("NamePage/" + page + "/bare").c_str(),
                              [which](benchmark::State& s) { BM_NamePage_Bare(s, which); })
                ->Unit(ms);
        }
        RegisterBenchmark("NextNumber/dispatch", BM_NextNumber_Dispatch)->Unit(ms);
        RegisterBenchmark("NextNumber/bare", BM_NextNumber_Bare)->Unit(ms);
        RegisterBenchmark("AddCustomer/dispatch", BM_AddCustomer_Dispatch)->Unit(ms);
        RegisterBenchmark("AddCustomer/bare", BM_AddCustomer_Bare)->Unit(ms);
        RegisterBenchmark("EditCustomer/dispatch", BM_EditCustomer_Dispatch)->Unit(ms);
        RegisterBenchmark("EditCustomer/bare", BM_EditCustomer_Bare)->Unit(ms);
        RegisterBenchmark("AddProduct/dispatch", BM_AddProduct_Dispatch)->Unit(ms);
        RegisterBenchmark("AddProduct/bare", BM_AddProduct_Bare)->Unit(ms);
        RegisterBenchmark("EditProduct/dispatch", BM_EditProduct_Dispatch)->Unit(ms);
        RegisterBenchmark("EditProduct/bare", BM_EditProduct_Bare)->Unit(ms);
        RegisterBenchmark("AfterProductEdit/dictionary", [](benchmark::State& s) { BM_AfterProductEdit(s, 0); })
            ->Unit(ms);
        RegisterBenchmark("AfterProductEdit/two lists", [](benchmark::State& s) { BM_AfterProductEdit(s, 1); })
            ->Unit(ms);
        RegisterBenchmark("AfterCustomerEdit/three lists", BM_AfterCustomerEdit)->Unit(ms);
        RegisterBenchmark("AfterEdit/bare", BM_AfterEdit_Bare)->Unit(ms);
    };
    // Each dispatch time beside the bare work, or beside the product list
    // read with and without decryption; the times after an edit alone.
    bench.summary = [](const benchkit::SummaryReporter& reporter) {
        const auto& times = reporter.times();
        std::printf("\n%-34s %14s %14s %8s\n", "", "dispatch", "bare SQLite", "ratio");
        for (const auto& [name, seconds] : times) {
            const auto slash = name.rfind("/dispatch");
            if (slash == std::string::npos) continue;
            const std::string what = name.substr(0, slash);
            for (const char* bareName : {"/bare", "/read+decrypt", "/read"}) {
                auto bare = times.find(what + bareName);
                if (bare == times.end()) continue;
                std::printf("%-34s %11.3f ms %11.3f ms %8.2f\n", (what + " vs " + (bareName + 1)).c_str(),
                            seconds * 1e3, bare->second * 1e3, bare->second > 0 ? seconds / bare->second : 0.0);
            }
        }
        for (const auto& [name, seconds] : times)
            if (name.rfind("After", 0) == 0 && name.find("/dispatch") == std::string::npos &&
                name.find("/bare") == std::string::npos)
                std::printf("%-34s %11.3f ms\n", name.c_str(), seconds * 1e3);
    };
    return benchkit::RunBench(argc, argv, bench);
}
