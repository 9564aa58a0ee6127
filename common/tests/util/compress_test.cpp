// Compressed backup files made on several threads, and decompression that
// checks the head of the output before it writes anything.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/util.h"
#include "test_files.h"

namespace orvo {
namespace {
namespace fs = std::filesystem;

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Several megabytes of what a book holds: repeated texts, numbers, random
// bytes and runs of zeros, so blocks refer back into the blocks before them.
std::string BookLikeBytes(std::size_t size) {
    std::mt19937 gen(7);
    std::string data;
    data.reserve(size);
    for (int row = 0; data.size() < size; ++row) {
        switch (gen() % 4) {
        case 0:
            data += "客户" + std::to_string(row % 977) + ",北京医药有限公司," + std::to_string(gen() % 100000) + ";";
            break;
        case 1:
            for (int i = 0; i < 64; ++i) data += static_cast<char>(gen() & 0xFF);
            break;
        case 2:
            data.append(gen() % 3000, '\0');
            break;
        default:
            data += "2024-0" + std::to_string(1 + gen() % 9) + "-1" + std::to_string(gen() % 10) + "|";
        }
    }
    data.resize(size);
    return data;
}

TEST(CompressFileThreads, OneZlibStreamWhateverTheThreadCountAndRoundTripsByteForByte) {
    TempDir dir;
    // Five and a half blocks.
    const std::string data = BookLikeBytes((std::size_t{11} << 20) / 2 + 12345);
    WriteFile(dir / "src", data);

    ASSERT_TRUE(CompressFile(dir / "src", dir / "one", 1));
    const std::string one = ReadFile(dir / "one");
    for (unsigned threads : {2u, 3u, 8u, 0u}) {
        SCOPED_TRACE(threads);
        // The progress hears each block as it is written, in file order.
        std::vector<std::uint64_t> done;
        ASSERT_TRUE(CompressFile(dir / "src", dir / "many", threads, [&](std::uint64_t bytes, std::uint64_t total) {
            EXPECT_EQ(total, data.size());
            done.push_back(bytes);
        }));
        const std::vector<std::uint64_t> blocks = {1u << 20, 2u << 20, 3u << 20, 4u << 20, 5u << 20, data.size()};
        EXPECT_EQ(done, blocks);
        const std::string many = ReadFile(dir / "many");
        EXPECT_TRUE(many == one) << "the thread count changed the file";

        // The length prefix, then one level-9 zlib stream that plain zlib
        // reads to its end.
        ASSERT_GT(many.size(), 6u);
        const auto declared = static_cast<std::uint32_t>(static_cast<unsigned char>(many[0]) |
                                                         static_cast<unsigned char>(many[1]) << 8 |
                                                         static_cast<unsigned char>(many[2]) << 16 |
                                                         static_cast<unsigned char>(many[3]) << 24);
        EXPECT_EQ(declared, data.size());
        EXPECT_EQ(many.substr(4, 2), std::string("\x78\xda", 2));
        uLongf length = static_cast<uLongf>(data.size());
        std::string plain(data.size(), '\0');
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &length,
                             reinterpret_cast<const Bytef*>(many.data() + 4), static_cast<uLong>(many.size() - 4)),
                  Z_OK);
        EXPECT_EQ(length, data.size());
        EXPECT_TRUE(plain == data) << "zlib read other bytes";

        ASSERT_TRUE(DecompressFile(dir / "many", dir / "out"));
        EXPECT_TRUE(ReadFile(dir / "out") == data) << "the round trip changed the bytes";
    }
    // Compressing in place on several threads.
    ASSERT_TRUE(CompressFile(dir / "src", dir / "src", 4));
    EXPECT_TRUE(ReadFile(dir / "src") == one);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"many", "one", "out", "src"}));
}

TEST(DecompressFileChecks, TheHeadIsCheckedBeforeAnythingIsWritten) {
    TempDir dir;
    const std::string data = "HEAD" + BookLikeBytes(3 << 20);
    WriteFile(dir / "src", data);
    ASSERT_TRUE(CompressFile(dir / "src", dir / "packed"));

    std::string seen;
    std::uint64_t declared = 0;
    DecompressChecks accept{4, [&](std::string_view head, std::uint64_t length) {
                                seen = head;
                                declared = length;
                            }};
    ASSERT_TRUE(DecompressFile(dir / "packed", dir / "out", accept));
    EXPECT_EQ(seen, "HEAD");
    EXPECT_EQ(declared, data.size());
    EXPECT_TRUE(ReadFile(dir / "out") == data);

    // A refusal leaves the target as it was and no work file behind.
    WriteFile(dir / "out", "keep me");
    DecompressChecks refuse{4, [](std::string_view, std::uint64_t) { throw FileCompressionError("not ours"); }};
    EXPECT_THROW(DecompressFile(dir / "packed", dir / "out", refuse), FileCompressionError);
    EXPECT_EQ(ReadFile(dir / "out"), "keep me");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"out", "packed", "src"}));

    // An output shorter than the head is still shown to the check.
    WriteFile(dir / "short", "ab");
    ASSERT_TRUE(CompressFile(dir / "short", dir / "short.z"));
    ASSERT_TRUE(DecompressFile(dir / "short.z", dir / "short.out", accept));
    EXPECT_EQ(seen, "ab");
}

}  // namespace
}  // namespace orvo
