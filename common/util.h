// Small shared routines: the code counter, pinyin initials, text helpers,
// files written in one step, compressed backup files, file versions,
// starting and ending programs, and amounts in Chinese capital numerals.
//
// Texts are UTF-8. The routines keep no state. The text helpers never fail on
// any input; the file routines throw on failure; the process routines report
// failure by their result and never go through a shell.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

// ---------------------------------------------------------------- texts

// Counts a code up by one from the right: "9" rolls over to "0" and carries,
// any other character becomes its digit value plus one (a non-digit counts as
// 0, so it becomes "1") and stops the carry. When every character then reads
// as 0, "1" goes in front: "009" -> "010", "999" -> "1000", "A9" -> "10",
// "" -> "1". Characters are code points, so a trailing Chinese character is
// replaced whole.
std::string StrInc(std::string_view text);

// Upper-case pinyin initials of the Chinese characters of GB2312 level one,
// found from their zone-and-position code; ASCII characters are kept as they
// stand (case kept); every other character (symbols, level-two and rarer
// characters, emoji) adds nothing. "阿莫西林" -> "AMXL", "ab1阿林" -> "ab1AL".
std::string GetJP(std::string_view text);

// True when text equals an element of items with ASCII letters compared
// without regard to case; false for an empty list.
bool StrInArray(std::string_view text, const std::vector<std::string>& items);

// Every occurrence of oldText replaced by newText, scanning left to right;
// inserted text is never searched again. caseSensitive false compares with
// ASCII letters folded. An empty oldText leaves text unchanged.
std::string StrReplace(std::string_view text, std::string_view oldText,
                       std::string_view newText, bool caseSensitive);

// count characters (Unicode code points) from the 1-based index; fewer at
// the end of the text, "" for a non-positive count or an index past the end.
// An index below 1 starts at the first character. A byte that is not valid
// UTF-8 counts as one character and is copied as it is.
std::string SubStr(std::string_view text, int index, int count);

// The amount in Chinese capital numerals: 1005.30 -> "壹仟零伍元叁角整",
// 0.05 -> "伍分", 100000000 -> "壹亿元整". The amount is rounded to cents
// half away from zero. Throws std::invalid_argument for a negative or
// non-finite amount and for one of 10^13 or more (no unit beyond 万亿).
std::string ToBigRMB(double amount);

// ---------------------------------------------------------------- files

// Replaces target with data in one step: the bytes go to a fresh file in the
// same folder, reach the disk, and only then are renamed over the target; the
// folder is then synced so the rename lasts too. An overwritten target keeps
// its permissions; a symbolic link is followed and the file it names is
// replaced. Throws std::system_error naming the file on failure, which
// leaves the target as it was.
void WriteFileAtomically(std::filesystem::path target, std::string_view data);

// The same for bytes written piece by piece: they go to a fresh file in the
// target's folder (TempPath), and Commit makes them reach the disk and
// renames the file over the target. An object dropped without Commit removes
// its fresh file and leaves the target as it was. Failures throw
// std::system_error naming the target (and remove the fresh file).
class ReplacingFile {
public:
    explicit ReplacingFile(std::filesystem::path target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void Write(std::string_view bytes);
    void Commit();
    const std::filesystem::path& Target() const { return target_; }
    const std::filesystem::path& TempPath() const { return temp_; }

private:
    [[noreturn]] void fail(const char* what, int err) const;
    [[noreturn]] void failAndRemove(const char* what, int err);
    std::filesystem::path target_, temp_;
    int fd_ = -1;
    bool committed_ = false;
};

// Makes the entries of a folder (files created, renamed or removed in it)
// reach the disk. A failure is ignored: it loses nothing already written.
void SyncFolder(const std::filesystem::path& folder);

// Failure of CompressFile or DecompressFile: missing or unreadable source,
// unwritable target, a source too large, or a damaged compressed file.
class FileCompressionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest file the backup format's length field holds.
inline constexpr std::uint64_t kLargestCompressedFile = 0x7fffffff;

// Backup file layout: the uncompressed length as a 32-bit signed
// little-endian integer, then one zlib stream (level 9) of the bytes; files
// larger than kLargestCompressedFile (2 GB less a byte) are refused. Both routines stream: memory does not grow
// with the file. The result goes to a fresh file beside the target that
// replaces it when complete (ReplacingFile), so source and target may be the
// same file and a failure never leaves a half-written target. Both return
// true on completion and throw FileCompressionError otherwise.
//
// CompressFile deflates blocks of the file on `threads` threads at once (0:
// one per core), each block primed with the end of the one before, and joins
// them into the one stream; a file of one block gives the same bytes as a
// single zlib compression.
//
// `progress`, when given, is called on the calling thread as the compressed
// blocks are written, with the bytes of the file compressed so far and the
// file's size.
using CompressProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;
bool CompressFile(const std::filesystem::path& source, const std::filesystem::path& target);
bool CompressFile(const std::filesystem::path& source, const std::filesystem::path& target, unsigned threads,
                  const CompressProgress& progress = {});

// What a decompression checks before it writes anything: the first
// `headBytes` bytes of the output (fewer when the output is shorter) and the
// declared length go to `checkHead`, which throws FileCompressionError to
// refuse the file.
struct DecompressChecks {
    std::size_t headBytes = 0;
    std::function<void(std::string_view head, std::uint64_t declaredLength)> checkHead{};
};

// Refuses (throws) a file shorter than 4 bytes, a negative declared length,
// a declared length the target's disk cannot hold (with some room left
// over), a stream that is damaged, inflates to another length than declared
// (it stops as soon as the output passes the declared length), or is
// followed by further bytes. `progress`, when given, hears the bytes
// written so far of the declared length as the output grows.
bool DecompressFile(const std::filesystem::path& source, const std::filesystem::path& target);
bool DecompressFile(const std::filesystem::path& source, const std::filesystem::path& target,
                    const DecompressChecks& checks, const CompressProgress& progress = {});

// Version of one of our binaries: "a.b.c.d" from its ".orvo_version" ELF
// section (see ORVO_DEFINE_FILE_VERSION). A path blank after trimming means
// the running executable. A missing file, a file that is not ELF or has no
// such section, or a malformed one gives "". Never throws.
std::string GetFileVersion(const std::string& path);

// True when text is four decimal numbers of 0..65535 joined by full stops.
constexpr bool IsFileVersionText(std::string_view text) {
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        std::size_t digits = 0;
        unsigned long value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + static_cast<unsigned long>(text[i] - '0');
            if (++digits > 5 || value > 65535) return false;
            ++i;
        }
        if (digits == 0) return false;
        ++parts;
        if (i == text.size()) return parts == 4;
        if (text[i] != '.' || parts == 4) return false;
        ++i;
    }
}

#if defined(__has_attribute)
#if __has_attribute(retain)
#define ORVO_SECTION_RETAIN_ retain,
#endif
#endif
#ifndef ORVO_SECTION_RETAIN_
#define ORVO_SECTION_RETAIN_
#endif

// Stamps the binary being linked with its version: use once, at namespace
// scope, in one source file of an executable or shared library.
//   ORVO_DEFINE_FILE_VERSION("1.0.0.0");
#define ORVO_DEFINE_FILE_VERSION(text)                                                  \
    static_assert(::orvo::IsFileVersionText(text),                                      \
                  "a file version reads a.b.c.d with numbers of 0..65535");              \
    __attribute__((section(".orvo_version"), ORVO_SECTION_RETAIN_ used)) static const char \
        orvo_file_version_text_[] = text

// ---------------------------------------------------------------- processes

// Starts a file: an executable regular file is started directly with
// arguments as its argv (never through a shell); anything else is handed to
// xdg-open, which takes no arguments (they are ignored, with a warning in the
// log). The started process runs detached in its own session, inherits no
// descriptors beyond standard input, output and error, and is reaped in the
// background. True when the process was started.
bool RunFile(const std::filesystem::path& file, const std::vector<std::string>& arguments = {});

// Restarts the program: calls releaseInstanceLock (so the new instance can
// take the single-instance lock), starts the executable again without
// arguments, then calls requestQuit so the application ends itself. executable
// defaults to the running program's file (as it is on disk now, so a program
// replaced by an update starts in its new version). Returns whether the new
// instance was started; the quit is requested either way, as the lock is gone.
bool RestartApp(const std::function<void()>& releaseInstanceLock,
                const std::function<void()>& requestQuit,
                const std::filesystem::path& executable = {});

// The program ends only its own process: when name equals the running
// program's file name or full path (ASCII letters without regard to case)
// the process ends at once with exit code 0 (standard streams flushed, no
// other clean-up). Any other name ends nothing: a warning is logged and the
// result is false.
bool killProcess(const std::string& name);

// Runs argv[0] (searched in PATH when it has no slash) with argv as its
// arguments, no shell, and waits for it without limit. The exit code, 128 +
// the signal number when a signal ended it, or -1 when it could not be
// started (or argv is empty).
int ExecAndWait(const std::vector<std::string>& argv);

// Returns freed heap memory to the system (malloc_trim).
void ClearMemory();

}  // namespace orvo
