// Files written in one step and the version stamp of our binaries (the
// compressed backup files are in compress.cpp).
#include "common/util.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace orvo {
namespace fs = std::filesystem;

namespace {

// Replaces a file by filling a temporary one in the same folder and renaming it over the target,
// and reads a version text from a named section of an ELF file. A ReplacingFile is constructed,
// takes Write calls in order and ends with one Commit; destroyed before that, it removes the
// temporary and leaves the target as it was. Reading runs from GetFileVersion through
// VersionFromElf to NormaliseVersion, with ReadAt checking each range against the file size.
// Writing reports failure by throwing std::system_error, reading by returning "".
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

// ---------------------------------------------------------------- writing

void SyncFolder(const fs::path& folder) {
    // An empty folder comes from a target without a folder part, such as "a.txt", and means the
    // current one.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

ReplacingFile::ReplacingFile(fs::path target) : target_(std::move(target)) {
    std::error_code ec;
    if (fs::is_symlink(target_, ec)) {  // replace the file the link names, not the link
        const fs::path resolved = fs::weakly_canonical(target_, ec);
        // If the link cannot be resolved, target_ stays the link's own path and the rename
        // replaces the link.
        if (!ec) target_ = resolved;
    }
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) fail("the target is a folder", EISDIR);

    std::random_device random;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        const auto tag = (static_cast<std::uint64_t>(random()) << 32) | random();
        char suffix[32];
        // Sixteen hex digits, zero-padded: tag 255 turns "a.txt" into
        // "a.txt.00000000000000ff.tmp". Staying in the target's folder keeps the later rename
        // within one file system.
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(tag));
        temp_ = target_;
        temp_ += suffix;
        // O_EXCL makes an existing name fail with EEXIST instead of being overwritten; the loop
        // then draws another tag, up to 100 times.
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) fail("cannot write the file", errno);
    }
    if (fd_ < 0) fail("cannot write the file", EEXIST);
    // An overwritten target keeps its permissions.
    if (exists && ::fchmod(fd_, existing.st_mode & 07777) != 0) failAndRemove("cannot write the file", errno);
}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0) ::close(fd_);
    // After a commit temp_ names nothing of ours any more, and after failAndRemove it is empty.
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void ReplacingFile::fail(const char* what, int err) const {
    throw std::system_error(err, std::generic_category(), what + std::string(": ") + target_.string());
}

// Cleans up itself because the constructor calls it too, and a constructor that throws gets no
// destructor call. The error arrives by value, so close and unlink cannot overwrite it. Afterwards
// fd_ is -1, so a further Write or Commit throws EBADF.
void ReplacingFile::failAndRemove(const char* what, int err) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
    temp_.clear();
    fail(what, err);
}

void ReplacingFile::Write(std::string_view bytes) {
    if (fd_ < 0 || committed_) fail("cannot write the file", EBADF);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered: if 4 of 10 go out, the next turn offers the
        // remaining 6 from offset 4.
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            failAndRemove("cannot write the file", errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

void ReplacingFile::Commit() {
    if (fd_ < 0 || committed_) fail("cannot write the file", EBADF);
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (::fsync(fd_) != 0) failAndRemove("cannot write the file", errno);
    const int fd = fd_;
    // Cleared before the close so that neither failAndRemove nor the destructor closes the same
    // number twice.
    fd_ = -1;
    if (::close(fd) != 0) failAndRemove("cannot write the file", errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) failAndRemove("cannot replace the file", errno);
    committed_ = true;
    // Make the rename itself durable; a failure here loses nothing written.
    SyncFolder(target_.parent_path());
}

void WriteFileAtomically(fs::path target, std::string_view data) {
    ReplacingFile file(std::move(target));
    file.Write(data);
    file.Commit();
}

// ---------------------------------------------------------------- versions

namespace {

constexpr char kVersionSection[] = ".orvo_version";
// These limits bound what a damaged header can make the reader allocate.
constexpr std::size_t kMaxSectionHeaders = 1 << 16;
constexpr std::uint64_t kMaxNameTable = 1 << 24;
constexpr std::size_t kMaxVersionBytes = 64;

bool ReadAt(int fd, std::uint64_t fileSize, std::uint64_t offset, void* buffer, std::size_t size) {
    // Compared by subtraction, since offset + size could wrap. With a file of 100 bytes, offset 90
    // and size 20, 20 > 10 is refused.
    if (offset > fileSize || size > fileSize - offset) return false;
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended early, for instance because it shrank after its size was
        // taken.
        if (n <= 0) return false;
        p += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// "a.b.c.d" with the numbers written without leading zeros, or "".
std::string NormaliseVersion(std::string_view text) {
    if (!IsFileVersionText(text)) return {};
    std::string out;
    unsigned value = 0;
    for (const char c : text) {
        if (c == '.') {
            out += std::to_string(value) + '.';
            value = 0;
        } else {
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
    }
    return out + std::to_string(value);
}

template <class Ehdr, class Shdr>
std::string VersionFromElf(int fd, std::uint64_t fileSize) {
    Ehdr header{};
    if (!ReadAt(fd, fileSize, 0, &header, sizeof header)) return {};
    // Entries may be larger than Shdr: the table is stepped by e_shentsize, but only sizeof(Shdr)
    // bytes of each are read.
    if (header.e_shoff == 0 || header.e_shentsize < sizeof(Shdr)) return {};

    Shdr first{};
    if (!ReadAt(fd, fileSize, header.e_shoff, &first, sizeof first)) return {};
    // Counts that do not fit the ELF header live in the first section header.
    std::uint64_t count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
    std::uint64_t namesIndex = header.e_shstrndx != SHN_XINDEX ? header.e_shstrndx : first.sh_link;
    if (count == 0 || count > kMaxSectionHeaders || namesIndex >= count) return {};
    // The product cannot overflow, with count at most 65536 and a 16-bit entry size. Checking it
    // here keeps the vector below in proportion to the file.
    if (count * header.e_shentsize > fileSize - std::min<std::uint64_t>(fileSize, header.e_shoff)) return {};

    std::vector<Shdr> sections(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!ReadAt(fd, fileSize, header.e_shoff + i * header.e_shentsize, &sections[i], sizeof(Shdr))) return {};
    }
    const Shdr& namesSection = sections[static_cast<std::size_t>(namesIndex)];
    // A NOBITS section occupies no bytes in the file, so its offset and size describe nothing
    // readable.
    if (namesSection.sh_type == SHT_NOBITS || namesSection.sh_size > kMaxNameTable) return {};
    std::string names(static_cast<std::size_t>(namesSection.sh_size), '\0');
    if (!ReadAt(fd, fileSize, namesSection.sh_offset, names.data(), names.size())) return {};

    const std::string_view wanted(kVersionSection);
    for (const Shdr& section : sections) {
        if (section.sh_name >= names.size()) continue;
        const std::size_t end = names.find('\0', section.sh_name);
        if (end == std::string::npos) continue;
        if (std::string_view(names).substr(section.sh_name, end - section.sh_name) != wanted) continue;
        if (section.sh_type == SHT_NOBITS) return {};
        std::string text(static_cast<std::size_t>(std::min<std::uint64_t>(section.sh_size, kMaxVersionBytes)), '\0');
        if (!ReadAt(fd, fileSize, section.sh_offset, text.data(), text.size())) return {};
        const std::size_t nul = text.find('\0');
        // Without a NUL, a section of up to 64 bytes is taken whole; a longer one is refused
        // rather than cut.
        if (nul == std::string::npos && section.sh_size > kMaxVersionBytes) return {};
        return NormaliseVersion(std::string_view(text).substr(0, nul));
    }
    return {};
}

// Strips control characters as well as blanks; the unsigned casts keep UTF-8 bytes from counting
// as negative and being trimmed.
std::string TrimBlanks(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(begin, end - begin);
}

}  // namespace

std::string GetFileVersion(const std::string& path) {
    try {
        std::string file = TrimBlanks(path);
        // A blank path asks for the version of the running executable.
        if (file.empty()) file = "/proc/self/exe";
        Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0) return {};
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
        const auto fileSize = static_cast<std::uint64_t>(st.st_size);

        unsigned char ident[EI_NIDENT];
        if (!ReadAt(fd.get(), fileSize, 0, ident, sizeof ident)) return {};
        if (std::memcmp(ident, ELFMAG, SELFMAG) != 0) return {};
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // Header fields are read straight into structs without byte swapping, so the file must
        // have this machine's byte order.
        if (ident[EI_DATA] != ELFDATA2LSB) return {};
#else
        if (ident[EI_DATA] != ELFDATA2MSB) return {};
#endif
        if (ident[EI_CLASS] == ELFCLASS64) return VersionFromElf<Elf64_Ehdr, Elf64_Shdr>(fd.get(), fileSize);
        if (ident[EI_CLASS] == ELFCLASS32) return VersionFromElf<Elf32_Ehdr, Elf32_Shdr>(fd.get(), fileSize);
        return {};
    } catch (...) {
        return {};
    }
}

}  // namespace orvo
