// The base-data cache and the cost dictionary shared by the window thread
// and the cost thread. Also built with ThreadSanitizer (see
// base/CMakeLists.txt), so it keeps to the cache, the data module and the
// globals and sets up its own book.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <thread>

#include "base/book/baseinfo.h"
#include "base/book/costs.h"
#include "base/module/orvo_global.h"
#include "common/appdir.h"
#include "common/encoder.h"
#include "common/json.h"
#include "data/datamodule.h"

using namespace orvo;
namespace fs = std::filesystem;

namespace {

class CacheThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("orvo-threads-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir_ / "data");
        fs::copy_file(orvo::DeliveredBookFile(ORVO_PROGRAM_DIR), dir_ / "data" / "erpdb.mdb");
        SetProgramDir(dir_);
        SetMasterKey("thread-test-key");
        ORVO_BaseDB = std::make_unique<TORVO_BaseDataModule>();
        ORVO_BaseDB_Thread = std::make_unique<TORVO_BaseDataModule>();
        ASSERT_TRUE(ORVO_BaseDB->Connected());
        ASSERT_TRUE(ORVO_BaseDB_Thread->Connected());
    }
    void TearDown() override {
        FreeGlobals();
        SetMasterKey("");
        SetProgramDir({});
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static std::string name(int generation, int i) {
        return "品-" + std::to_string(generation) + "-" + std::to_string(i);
    }
    // Renames every product to the generation, in one transaction.
    void rename(int generation) {
        ORVO_BaseDB->BeginTrans();
        for (int i = 0; i < kProducts; ++i)
            ORVO_BaseDB->ExeSQL("UPDATE t01a03 SET a3 = ? WHERE spdm = ?",
                                SqlParams{TORVO_Encoder::AesEncrypt(name(generation, i)), "P" + std::to_string(i)});
        ASSERT_TRUE(ORVO_BaseDB->CommitTrans());
    }
    // The generation every name of the snapshot carries, -1 when they differ
    // or a product is missing.
    static int generationOf(const NameDic& dic) {
        if (dic.size() != static_cast<std::size_t>(kProducts)) return -1;
        int generation = -2;
        for (const auto& [code, n] : dic) {
            const auto a = n.find('-'), b = n.rfind('-');
            if (a == std::string::npos || b == a) return -1;
            const int g = std::stoi(n.substr(a + 1, b - a - 1));
            if (generation == -2) generation = g;
            else if (g != generation) return -1;
            if (n != name(g, std::stoi(code.substr(1)))) return -1;
        }
        return generation;
    }

    static constexpr int kProducts = 200;
    fs::path dir_;
};

TEST_F(CacheThreadsTest, ReadersNeverSeeAHalfBuiltDictionary) {
    ORVO_BaseDB->BeginTrans();
    for (int i = 0; i < kProducts; ++i)
        ORVO_BaseDB->ExeSQL("INSERT INTO t01a03 (spdm, a3, zt) VALUES (?, ?, 1)",
                            SqlParams{"P" + std::to_string(i), TORVO_Encoder::AesEncrypt(name(0, i))});
    ASSERT_TRUE(ORVO_BaseDB->CommitTrans());

    TBaseInfoGet& cache = EnsureBaseInfoGet();
    const NameDicPtr first = cache.GetSpInfoDic();
    ASSERT_EQ(generationOf(*first), 0);

    std::atomic<bool> stop{false};
    std::atomic<int> torn{0}, reads{0}, newest{0};
    // The cost thread walks the products as its list of all products, on
    // its own connection.
    std::thread costThread([&] {
        while (!stop) {
            const NameDicPtr snapshot = cache.GetSpInfoDic(ORVO_BaseDB_Thread.get());
            const int g = generationOf(*snapshot);
            if (g < 0) ++torn;
            else if (g > newest) newest = g;
            ++reads;
        }
    });

    constexpr int kGenerations = 12;
    for (int g = 1; g <= kGenerations; ++g) {
        rename(g);
        cache.bSpChange = true;
        // Whichever thread rebuilds, the window thread reads what it saved.
        EXPECT_EQ(generationOf(*cache.GetSpInfoDic()), g);
        const auto list = Json::parse(cache.GetAllSpInfoList());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->find("Records")->size(), static_cast<std::size_t>(kProducts));
    }
    while (reads < 5) std::this_thread::yield();
    stop = true;
    costThread.join();

    EXPECT_EQ(torn, 0);
    EXPECT_LE(newest, kGenerations);
    EXPECT_EQ(generationOf(*first), 0);  // the first snapshot is still whole and unchanged
    EXPECT_EQ(generationOf(*cache.GetSpInfoDic(ORVO_BaseDB_Thread.get())), kGenerations);
}

TEST_F(CacheThreadsTest, CostLookupsWhileTheCostThreadSwapsTheDictionary) {
    std::atomic<bool> stop{false};
    std::thread costThread([&] {
        for (int g = 1; !stop; ++g) {
            auto costs = std::make_shared<CostDictionary>();
            for (int p = 0; p < 50; ++p)
                (*costs)["P" + std::to_string(p)] = {{"190001", std::to_string(g)}, {"202401", std::to_string(g)}};
            SwapSpCbDic(std::move(costs));
        }
    });
    int inconsistent = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::string opening = GetMonthCBJJ("P7", "202312");
        const std::string january = GetMonthCBJJ("P7", "202401");
        // "0" before the first swap, then one generation's whole number.
        for (const auto& cost : {opening, january})
            if (cost.empty() || cost.find_first_not_of("0123456789") != std::string::npos) ++inconsistent;
    }
    stop = true;
    costThread.join();
    EXPECT_EQ(inconsistent, 0);
}

// Saves that note their rows: the window thread renames one product at a
// time, the cost thread reads the dictionary on its own connection all the
// while. Every snapshot holds every product under one of its names, and a
// snapshot once taken never changes.
TEST_F(CacheThreadsTest, NotedChangesWhileTheCostThreadReads) {
    ORVO_BaseDB->BeginTrans();
    for (int i = 0; i < kProducts; ++i)
        ORVO_BaseDB->ExeSQL("INSERT INTO t01a03 (spdm, a3, zt) VALUES (?, ?, 1)",
                            SqlParams{"P" + std::to_string(i), TORVO_Encoder::AesEncrypt(name(0, i))});
    ASSERT_TRUE(ORVO_BaseDB->CommitTrans());
    TBaseInfoGet& cache = EnsureBaseInfoGet();
    ASSERT_EQ(generationOf(*cache.GetSpInfoDic()), 0);
    ASSERT_FALSE(Json::parse(cache.GetAllSpInfoList())->find("Records")->items().empty());

    // A name of product i of any generation.
    auto valid = [](const NameDic& dic) {
        if (dic.size() != static_cast<std::size_t>(kProducts)) return false;
        for (const auto& [code, n] : dic) {
            const auto b = n.rfind('-');
            if (n.rfind("品-", 0) != 0 || b == std::string::npos || n.substr(b + 1) != code.substr(1)) return false;
        }
        return true;
    };
    std::atomic<bool> stop{false};
    std::atomic<int> broken{0}, reads{0};
    std::thread costThread([&] {
        while (!stop) {
            const NameDicPtr snapshot = cache.GetSpInfoDic(ORVO_BaseDB_Thread.get());
            const NameDic copy = *snapshot;
            if (!valid(copy)) ++broken;
            std::this_thread::yield();
            if (*snapshot != copy) ++broken;  // changed while held
            ++reads;
        }
    });
    for (int g = 1; g <= 3; ++g)
        for (int i = 0; i < kProducts; i += 7) {
            ASSERT_TRUE(ORVO_BaseDB->ExeSQL("UPDATE t01a03 SET a3 = ? WHERE spdm = ?",
                                            SqlParams{TORVO_Encoder::AesEncrypt(name(g, i)), "P" + std::to_string(i)}));
            cache.NoteRowsChanged(&TBaseInfoGet::bSpChange, {"P" + std::to_string(i)});
            EXPECT_EQ(cache.GetSpInfoDic()->at("P" + std::to_string(i)), name(g, i));
        }
    while (reads < 5) std::this_thread::yield();
    stop = true;
    costThread.join();
    EXPECT_EQ(broken, 0);
}

}  // namespace
