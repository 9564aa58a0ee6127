// Files written in one step, compressed backup files and the version stamp
// of binaries.
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "common/util.h"
#include "test_files.h"

// Stamps the test program with a version, then checks three helpers that work on whole files:
// atomic writing, compression to a length prefix plus zlib stream and back, and reading a version
// out of an ELF binary. The expected bytes are built here by small helpers, so the file format is
// pinned independently of the round trip. Failing writes and decompressions must leave the old
// target and no work file, which the folder listings check. The version reader reports trouble as
// an empty string, while the others throw.
ORVO_DEFINE_FILE_VERSION("1.2.3.4");

namespace orvo {
namespace {
namespace fs = std::filesystem;

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// The fixed seed gives the same bytes on each run, and random bytes hardly compress, so the packed
// stream stays about as long as the data.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(gen() & 0xFF);
    return data;
}

// Lowest byte first: 258 is 0x102 and becomes 02 01 00 00.
std::string LengthPrefix(std::uint32_t length) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return out;
}

// compressBound gives the worst-case size for the buffer; compress2 then overwrites size with the
// length really used, and the final resize cuts the unused tail off.
std::string ZlibStream(const std::string& data, int level = Z_BEST_COMPRESSION) {
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(),
              level);
    out.resize(size);
    return out;
}

TEST(CompressFileTest, WritesLengthThenLevelNineStreamAndRoundTrips) {
    struct Case {
        const char* name;
        std::string data;
    };
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "行" + std::to_string(i) + ",";
    // No case is longer than 1 MiB, so the comparison with a single compress2 call is made for
    // inputs up to that size only.
    const Case cases[] = {
        {"one byte", "x"},
        {"length over 255", RandomBytes(258, 1)},  // exercises the byte order of the prefix
        {"random", RandomBytes(200000, 2)},
        {"text", text},
        {"all zero", std::string(1 << 20, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the listing at the end free of files from the case
        // before.
        TempDir dir;
        WriteFile(dir / "src", c.data);
        EXPECT_TRUE(CompressFile(dir / "src", dir / "packed"));
        const std::string packed = ReadFile(dir / "packed");
        // Comparing inside EXPECT_TRUE keeps a failure from printing the binary contents, which
        // EXPECT_EQ would do.
        EXPECT_TRUE(packed == LengthPrefix(static_cast<std::uint32_t>(c.data.size())) + ZlibStream(c.data))
            << "not the length prefix and the level-9 stream";
        EXPECT_TRUE(DecompressFile(dir / "packed", dir / "out"));
        EXPECT_TRUE(ReadFile(dir / "out") == c.data) << "the round trip changed the bytes";
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"out", "packed", "src"}));
    }
}

TEST(WriteFileAtomicallyTest, ReplacesTheFileOrThrowsItsCause) {
    TempDir dir;
    WriteFileAtomically(dir / "f", "first");
    WriteFileAtomically(dir / "f", "second");
    EXPECT_EQ(ReadFile(dir / "f"), "second");
    // A link stays a link; the file it names is replaced.
    fs::create_symlink("f", dir / "link");
    // The link holds the relative name "f", which counts from the link's own folder and not from
    // the working directory. Renaming a new file over the link itself would turn it into a plain
    // file and leave "second" in f.
    WriteFileAtomically(dir / "link", "third");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(ReadFile(dir / "f"), "third");

    struct Case {
        fs::path target;
        int error;
    };
    for (const auto& c : {Case{dir / "no-folder" / "f", ENOENT}, Case{dir.path(), EISDIR}}) {
        // A plain EXPECT_THROW could not look at the exception, and both its error code and the
        // target path in its message are part of what callers get.
        try {
            WriteFileAtomically(c.target, "x");
            ADD_FAILURE() << c.target << " written";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), c.error) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.target.string()), std::string::npos) << e.what();
        }
    }
    // The failed writes created neither the missing folder nor a leftover work file.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"f", "link"}));
    EXPECT_EQ(ReadFile(dir / "f"), "third");
}

TEST(CompressFileTest, EmptyFileIsZeroLengthAndEmptyStream) {
    TempDir dir;
    WriteFile(dir / "empty", "");
    ASSERT_TRUE(CompressFile(dir / "empty", dir / "packed"));
    // Four zero bytes of length, then the eight-byte zlib stream of no data. The explicit 12 is
    // needed because the literal starts with a NUL, where a plain C string would end.
    EXPECT_EQ(ReadFile(dir / "packed"), std::string("\0\0\0\0\x78\xda\x03\x00\x00\x00\x00\x01", 12));
    // With old content in place, a size of 0 shows that the target was really replaced, and not
    // just left alone because there was nothing to write.
    WriteFile(dir / "out", "old content");
    ASSERT_TRUE(DecompressFile(dir / "packed", dir / "out"));
    EXPECT_TRUE(fs::exists(dir / "out"));
    EXPECT_EQ(fs::file_size(dir / "out"), 0u);
}

// In both directions the source must stay readable until the result is complete, since replacing
// it earlier would destroy the input.
TEST(CompressFileTest, SourceMayBeTheTarget) {
    TempDir dir;
    const std::string data = RandomBytes(100000, 3) + std::string(100000, 'a');
    WriteFile(dir / "db", data);
    ASSERT_TRUE(CompressFile(dir / "db", dir / "db"));
    // Shows that the file now holds the packed form: 200000 is 0x30D40, so it starts with 40 0D 03
    // 00. The rest of the contents is covered by the round trip below.
    EXPECT_EQ(ReadFile(dir / "db").substr(0, 4), LengthPrefix(static_cast<std::uint32_t>(data.size())));
    ASSERT_TRUE(DecompressFile(dir / "db", dir / "db"));
    EXPECT_TRUE(ReadFile(dir / "db") == data) << "the round trip changed the bytes";
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"db"});
}

TEST(CompressFileTest, OverwrittenTargetKeepsItsPermissions) {
    TempDir dir;
    WriteFile(dir / "src", "data");
    WriteFile(dir / "target", "old");
    ASSERT_EQ(::chmod((dir / "target").c_str(), 0640), 0);
    ASSERT_TRUE(CompressFile(dir / "src", dir / "target"));
    // An exact comparison, so extra bits fail too. A file created anew takes its mode from the
    // umask, so the 0640 of the old target has to be carried over.
    EXPECT_EQ(fs::status(dir / "target").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(CompressFileTest, FailuresThrowAndLeaveTheTarget) {
    TempDir dir;
    WriteFile(dir / "src", "data");
    WriteFile(dir / "target", "keep me");
    EXPECT_THROW(CompressFile(dir / "missing", dir / "target"), FileCompressionError);
    EXPECT_THROW(CompressFile(dir.path(), dir / "target"), FileCompressionError);  // a folder is no source
    EXPECT_THROW(CompressFile(dir / "src", dir / "no-folder" / "target"), FileCompressionError);
    EXPECT_THROW(CompressFile(dir / "src", dir.path()), FileCompressionError);
    EXPECT_THROW(DecompressFile(dir / "missing", dir / "target"), FileCompressionError);
    // One check after all the calls is enough, because nothing in between rewrites the target;
    // three of the calls above name it.
    EXPECT_EQ(ReadFile(dir / "target"), "keep me");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"src", "target"}));
}

TEST(DecompressFileTest, DamagedFilesThrowAndLeaveTheTarget) {
    // 10000 bytes, half of them random, so the stream stays long enough to be cut or damaged in
    // the middle.
    const std::string data = RandomBytes(5000, 4) + std::string(5000, 'z');
    const std::string stream = ZlibStream(data);
    const auto length = static_cast<std::uint32_t>(data.size());
    std::string flipped = LengthPrefix(length) + stream;
    // The 4 skips the prefix, so the damage hits the middle of the stream; XOR with a nonzero
    // value is certain to change the byte.
    flipped[4 + stream.size() / 2] ^= 0x55;
    std::string badChecksum = LengthPrefix(length) + stream;
    // The last byte belongs to the checksum that ends a zlib stream. The data before it is intact,
    // so only comparing the checksum can reveal this case.
    badChecksum.back() ^= 0x01;

    struct Case {
        const char* name;
        std::string file;
    };
    // The prefix must match the output exactly: 9999 and 10001 both fail for 10000 bytes.
    // 0xFFFFFFFF is -1 as a signed 32-bit number, and 0x7FFFFFFF is the largest positive one, far
    // more than the small stream can fill. A prefix of 0 alone is no empty file either, because
    // the stream of no data must still follow.
    const Case cases[] = {
        {"empty file", ""},
        {"prefix cut short", std::string("\x10\x00\x00", 3)},
        {"no stream", LengthPrefix(0)},
        {"negative length", LengthPrefix(0xFFFFFFFFu) + stream},
        {"length too large", LengthPrefix(length + 1) + stream},
        {"length too small", LengthPrefix(length - 1) + stream},
        {"huge length, small stream", LengthPrefix(0x7FFFFFFFu) + stream},
        {"stream cut short", LengthPrefix(length) + stream.substr(0, stream.size() / 2)},
        {"stream without checksum", LengthPrefix(length) + stream.substr(0, stream.size() - 4)},
        {"damaged data", flipped},
        {"wrong checksum", badChecksum},
        {"bytes after the stream", LengthPrefix(length) + stream + "junk"},
        {"not a zlib stream", LengthPrefix(4) + "abcdefgh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir / "packed", c.file);
        WriteFile(dir / "target", "keep me");
        EXPECT_THROW(DecompressFile(dir / "packed", dir / "target"), FileCompressionError);
        EXPECT_EQ(ReadFile(dir / "target"), "keep me");
        // Decompressing in place fails the same way and keeps the source.
        EXPECT_THROW(DecompressFile(dir / "packed", dir / "packed"), FileCompressionError);
        // In place, the damaged file is also the target, so it must survive byte for byte.
        EXPECT_TRUE(ReadFile(dir / "packed") == c.file) << "the source was changed";
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"packed", "target"}));
    }
}

// ---------------------------------------------------------------- versions

// A minimal ELF file: header, a section-name table, a version section and
// the section headers; mutate tampers with it before it is written out.
template <class Ehdr, class Shdr, unsigned char kClass>
std::string MakeElf(const std::string& version, const std::function<void(Ehdr&, std::vector<Shdr>&)>& mutate = {},
                    const char* sectionName = ".orvo_version") {
    // The explicit 11 keeps the NULs inside the literal. Offset 0 is the empty name, 1 is
    // ".shstrtab" and 11 is the name passed in; the sh_name values below rely on these offsets.
    const std::string names = std::string("\0.shstrtab\0", 11) + sectionName + std::string(1, '\0');
    const std::size_t namesOffset = sizeof(Ehdr);
    const std::size_t versionOffset = namesOffset + names.size();
    const std::string versionBytes = version + std::string(1, '\0');
    const std::size_t headersOffset = versionOffset + versionBytes.size();

    // Entry 0 stays all zero, as ELF reserves the first section header; the name table and the
    // version section follow as 1 and 2.
    std::vector<Shdr> sections(3);
    std::memset(sections.data(), 0, sizeof(Shdr) * sections.size());
    sections[1].sh_name = 1;
    sections[1].sh_type = SHT_STRTAB;
    sections[1].sh_offset = namesOffset;
    sections[1].sh_size = names.size();
    sections[2].sh_name = 11;
    sections[2].sh_type = SHT_PROGBITS;
    sections[2].sh_offset = versionOffset;
    sections[2].sh_size = versionBytes.size();

    Ehdr header;
    std::memset(&header, 0, sizeof header);
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = kClass;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_EXEC;
    header.e_version = EV_CURRENT;
    header.e_ehsize = sizeof(Ehdr);
    header.e_shoff = headersOffset;
    header.e_shentsize = sizeof(Shdr);
    header.e_shnum = 3;
    header.e_shstrndx = 1;
    // Runs once the fields are filled in but before they are copied out, so a mutation changes
    // what the headers claim while the layout of the file stays the same.
    if (mutate) mutate(header, sections);

    std::string file(reinterpret_cast<const char*>(&header), sizeof header);
    // The pieces must be appended in the order in which the offsets above were computed.
    file += names + versionBytes;
    file.append(reinterpret_cast<const char*>(sections.data()), sizeof(Shdr) * sections.size());
    return file;
}

using Elf64Mutation = std::function<void(Elf64_Ehdr&, std::vector<Elf64_Shdr>&)>;
std::string MakeElf64(const std::string& version, const Elf64Mutation& mutate = {},
                      const char* sectionName = ".orvo_version") {
    return MakeElf<Elf64_Ehdr, Elf64_Shdr, ELFCLASS64>(version, mutate, sectionName);
}

TEST(GetFileVersionTest, RunningProgramCarriesItsStamp) {
    // An empty or blank path stands for the running program, whose stamp comes from the macro at
    // the top.
    EXPECT_EQ(GetFileVersion(""), "1.2.3.4");
    EXPECT_EQ(GetFileVersion(" \t "), "1.2.3.4");
    EXPECT_EQ(GetFileVersion(fs::read_symlink("/proc/self/exe").string()), "1.2.3.4");
    // A copy of the program under another name reads the same.
    TempDir dir;
    // copy_file follows the /proc link, so the copy is a regular file with the program's bytes.
    fs::copy_file("/proc/self/exe", dir / "copy");
    EXPECT_EQ(GetFileVersion((dir / "copy").string()), "1.2.3.4");
}

TEST(GetFileVersionTest, ReadsTheSectionOfElfFiles) {
    struct Case {
        const char* name;
        std::string file;
        std::string expected;
    };
    const Case cases[] = {
        {"64-bit", MakeElf64("7.8.9.10"), "7.8.9.10"},
        {"32-bit", MakeElf<Elf32_Ehdr, Elf32_Shdr, ELFCLASS32>("2.0.65535.1"), "2.0.65535.1"},
        {"leading zeros", MakeElf64("01.002.0.4"), "1.2.0.4"},
        {"section count in the first header",
         MakeElf64("5.6.7.8",
                   [](auto& h, auto& s) {
                       // A count of 0 tells an ELF reader to take the real number of sections from
                       // sh_size of the first header.
                       h.e_shnum = 0;
                       s[0].sh_size = 3;
                   }),
         "5.6.7.8"},
        {"other section names", MakeElf64("1.1.1.1", {}, ".orvo_versio"), ""},
        {"three parts", MakeElf64("1.2.3"), ""},
        {"five parts", MakeElf64("1.2.3.4.5"), ""},
        {"number too large", MakeElf64("1.2.3.65536"), ""},
        {"not numbers", MakeElf64("a.b.c.d"), ""},
        {"no bits", MakeElf64("1.2.3.4", [](auto&, auto& s) { s[2].sh_type = SHT_NOBITS; }), ""},
        {"section past the end", MakeElf64("1.2.3.4", [](auto&, auto& s) { s[2].sh_offset = 1u << 30; }), ""},
        {"offset wraps around",
         MakeElf64("1.2.3.4", [](auto&, auto& s) { s[2].sh_offset = ~std::uint64_t{0} - 2; }), ""},
        {"name past the table", MakeElf64("1.2.3.4", [](auto&, auto& s) { s[2].sh_name = 4000; }), ""},
        {"name table too short", MakeElf64("1.2.3.4", [](auto&, auto& s) { s[1].sh_size = 12; }), ""},
        {"name table index out of range", MakeElf64("1.2.3.4", [](auto& h, auto&) { h.e_shstrndx = 3; }), ""},
        {"headers past the end", MakeElf64("1.2.3.4", [](auto& h, auto&) { h.e_shoff = 1u << 20; }), ""},
        {"too many headers", MakeElf64("1.2.3.4", [](auto& h, auto&) { h.e_shnum = 200; }), ""},
        {"header entries too small", MakeElf64("1.2.3.4", [](auto& h, auto&) { h.e_shentsize = 8; }), ""},
        {"no section headers", MakeElf64("1.2.3.4", [](auto& h, auto&) { h.e_shoff = 0; }), ""},
        {"big-endian", MakeElf64("1.2.3.4", [](auto& h, auto&) { h.e_ident[EI_DATA] = ELFDATA2MSB; }), ""},
        {"header only", MakeElf64("1.2.3.4").substr(0, sizeof(Elf64_Ehdr)), ""},
        {"ident only", MakeElf64("1.2.3.4").substr(0, EI_NIDENT), ""},
        {"not ELF", "1.2.3.4 is just text", ""},
        {"empty file", "", ""},
    };
    // One folder serves all cases, since each overwrites the same file before it is read.
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "bin", c.file);
        EXPECT_EQ(GetFileVersion((dir / "bin").string()), c.expected);
    }
}

// A named file that cannot be read must not fall back to the stamp of the running program, as a
// blank path does.
TEST(GetFileVersionTest, MissingFilesAndFoldersGiveNothing) {
    TempDir dir;
    EXPECT_EQ(GetFileVersion((dir / "missing").string()), "");
    EXPECT_EQ(GetFileVersion(dir.path().string()), "");
}

// The stamp macro refuses malformed versions at compile time.
static_assert(IsFileVersionText("0.0.0.0"));
// 65535 is the largest value allowed in a part; the limit itself is accepted.
static_assert(IsFileVersionText("65535.65535.65535.65535"));
static_assert(!IsFileVersionText(""));
// This text and the next two have the right three dots but an empty part, so counting dots is not
// enough.
static_assert(!IsFileVersionText("1.2.3."));
static_assert(!IsFileVersionText(".1.2.3"));
static_assert(!IsFileVersionText("1..2.3"));
// The whole text must match, with no blank at the end and no sign in front.
static_assert(!IsFileVersionText("1.2.3.4 "));
static_assert(!IsFileVersionText("-1.2.3.4"));
static_assert(!IsFileVersionText("100000.1.1.1"));

}  // namespace
}  // namespace orvo
