// backup_bench <program folder>
//
// The backup of a large book (make one with orvo-bookgen) beside its parts:
// SQLite's own online backup of the book into a file, the compression of
// that copy on one core, the compression on every core, the whole BackUPDB,
// and the restore of what it wrote. Each is run three times; the best time
// is printed, with the peak memory of the process after the backups and
// whether the restored book holds exactly the bytes of the copy.
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include "common/appdir.h"
#include "common/util.h"
#include "data/datamodule.h"
#include "data/headershim.h"
#include "data/sqlite_start.h"

namespace fs = std::filesystem;
using namespace orvo;

namespace {

double bestOf3(const std::function<void()>& run) {
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

long peakMemoryMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// SQLite's online backup of the book into `target`, through our file layer.
void sqliteBackup(TORVO_BaseDataModule& db, const fs::path& target) {
    fs::remove(target);
    sqlite3* out = nullptr;
    OpenShimDatabase(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &out);
    sqlite3_backup* b = sqlite3_backup_init(out, "main", db.Connection(), "main");
    while (sqlite3_backup_step(b, -1) == SQLITE_OK) {
    }
    sqlite3_backup_finish(b);
    sqlite3_close(out);
}

}  // namespace

int main(int argc, char** argv) {
    orvo::StartSqlite();
    if (argc != 2) {
        std::cerr << "usage: backup_bench <program folder holding data/erpdb.mdb>\n";
        return 2;
    }
    const fs::path root = argv[1];
    SetProgramDir(root);
    TORVO_BaseDataModule db;
    if (!db.Connected()) return 1;
    const fs::path work = root / "bench-work";
    fs::create_directories(work);
    const fs::path copy = work / "copy.mdb";
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());

    const double tSqlite = bestOf3([&] { sqliteBackup(db, copy); });
    const auto bookBytes = fs::file_size(copy);
    const double tOneCore = bestOf3([&] { CompressFile(copy, work / "one.bak", 1); });
    const double tAllCores = bestOf3([&] { CompressFile(copy, work / "all.bak", 0); });
    std::string backup;
    const double tBackup = bestOf3([&] {
        if (!backup.empty()) fs::remove(backup);
        backup = db.BackUPDB();
    });
    const long memory = peakMemoryMb();
    const bool sameFile = slurp(work / "one.bak") == slurp(work / "all.bak");

    // The backup restored into a copy of the folder: the same bytes as
    // SQLite's own copy of the book.
    const double tRestore = bestOf3([&] { DecompressFile(backup, work / "restored.mdb"); });
    const bool restoredExactly = slurp(work / "restored.mdb") == slurp(copy);

    const double budget = 3 * (tSqlite + tOneCore / cores);
    std::printf("book                       %10.1f MB\n", bookBytes / 1048576.0);
    std::printf("backup file                %10.1f MB\n", fs::file_size(backup) / 1048576.0);
    std::printf("cores                      %10u\n", cores);
    std::printf("SQLite online backup       %10.3f s\n", tSqlite);
    std::printf("compression, one core      %10.3f s\n", tOneCore);
    std::printf("compression, every core    %10.3f s\n", tAllCores);
    std::printf("BackUPDB                   %10.3f s   (aim: within %.3f s = 3 x (SQLite + one core / cores))\n",
                tBackup, budget);
    std::printf("decompression of the backup%10.3f s\n", tRestore);
    std::printf("peak memory of the process %10ld MB\n", memory);
    std::printf("one core and every core give the same file: %s\n", sameFile ? "yes" : "NO");
    std::printf("the backup restores to SQLite's copy byte for byte: %s\n", restoredExactly ? "yes" : "NO");
    fs::remove_all(work);
    fs::remove(backup);
    return tBackup <= budget && sameFile && restoredExactly ? 0 : 1;
}
