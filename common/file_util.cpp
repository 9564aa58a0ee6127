// Compressed backup files and the version stamp of our binaries.
#include "common/util.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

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

constexpr std::size_t kLengthBytes = 4;
constexpr std::uint64_t kMaxUncompressed = std::numeric_limits<std::int32_t>::max();

[[noreturn]] void Fail(const std::string& what, const fs::path& path, int err = 0) {
    std::string message = what + ": " + path.string();
    if (err != 0) message += ": " + std::generic_category().message(err);
    throw FileCompressionError(message);
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

std::string ReadWholeFile(const fs::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) Fail("cannot open the file", path, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) Fail("cannot read the file", path, errno);
    if (!S_ISREG(st.st_mode)) Fail("not a regular file", path);
    std::string data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("cannot read the file", path, errno);
        }
        if (n == 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    return data;
}

// Replaces target with data in one step: the bytes go to a fresh file in the
// same folder, reach the disk, and only then are renamed over the target. A
// failure removes the fresh file and leaves the target as it was.
void WriteFileAtomically(fs::path target, const std::string& data) {
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {  // replace the file the link names, not the link
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) Fail("the target is a folder", target);

    std::random_device random;
    fs::path temp;
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        const auto tag = (static_cast<std::uint64_t>(random()) << 32) | random();
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(tag));
        temp = target;
        temp += suffix;
        raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST) Fail("cannot write the file", target, errno);
    }
    if (raw < 0) Fail("cannot write the file", target, EEXIST);
    Fd fd(raw);
    auto failAndRemove = [&](const char* what, int err) {
        const int closeFd = fd.release();
        if (closeFd >= 0) ::close(closeFd);
        ::unlink(temp.c_str());
        Fail(what, target, err);
    };
    // An overwritten target keeps its permissions.
    if (exists && ::fchmod(fd.get(), existing.st_mode & 07777) != 0) failAndRemove("cannot write the file", errno);
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd.get(), data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            failAndRemove("cannot write the file", errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) failAndRemove("cannot write the file", errno);
    if (::close(fd.release()) != 0) failAndRemove("cannot write the file", errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) failAndRemove("cannot replace the file", errno);
    // Make the rename itself durable; a failure here loses nothing written.
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

struct InflateGuard {
    z_stream* stream;
    ~InflateGuard() { inflateEnd(stream); }
};

std::string Inflate(const std::string& file, std::uint64_t declared, const fs::path& source) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) Fail("cannot decompress the file", source, ENOMEM);
    InflateGuard guard{&zs};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data() + kLengthBytes));
    zs.avail_in = static_cast<uInt>(file.size() - kLengthBytes);

    // The declared length is only trusted as an upper bound: the buffer grows
    // with the output, one byte past the declared length to catch a stream
    // that is longer than declared.
    const std::uint64_t limit = declared + 1;
    std::string out;
    out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit, std::max<std::uint64_t>(1 << 16, file.size() * 4))));
    while (true) {
        if (zs.total_out == out.size()) {
            if (out.size() >= limit) Fail("damaged compressed file: longer than its declared length", source);
            out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit, out.size() * 2)));
        }
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + zs.total_out);
        zs.avail_out = static_cast<uInt>(std::min<std::uint64_t>(out.size() - zs.total_out, std::numeric_limits<uInt>::max()));
        const int ret = inflate(&zs, Z_NO_FLUSH);
        if (ret == Z_STREAM_END) break;
        if (ret == Z_OK) continue;
        // Called with room for output, so no progress means no more input.
        if (ret == Z_BUF_ERROR) Fail("damaged compressed file: the stream is cut short", source);
        Fail("damaged compressed file", source);
    }
    if (zs.total_out != declared) Fail("damaged compressed file: shorter than its declared length", source);
    if (zs.avail_in != 0) Fail("damaged compressed file: bytes after the stream", source);
    out.resize(static_cast<std::size_t>(declared));
    return out;
}

}  // namespace

bool CompressFile(const fs::path& source, const fs::path& target) {
    const std::string data = ReadWholeFile(source);
    if (data.size() > kMaxUncompressed) Fail("the file is too large to compress (2 GB or more)", source);

    uLongf streamLength = compressBound(static_cast<uLong>(data.size()));
    std::string out(kLengthBytes + streamLength, '\0');
    const auto length = static_cast<std::uint32_t>(data.size());
    for (std::size_t i = 0; i < kLengthBytes; ++i) out[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    const int ret = compress2(reinterpret_cast<Bytef*>(out.data() + kLengthBytes), &streamLength,
                              reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                              Z_BEST_COMPRESSION);
    if (ret != Z_OK) Fail("cannot compress the file", source, ret == Z_MEM_ERROR ? ENOMEM : 0);
    out.resize(kLengthBytes + streamLength);
    WriteFileAtomically(target, out);
    return true;
}

bool DecompressFile(const fs::path& source, const fs::path& target) {
    const std::string file = ReadWholeFile(source);
    if (file.size() < kLengthBytes) Fail("damaged compressed file: no length", source);
    if (file.size() - kLengthBytes > std::numeric_limits<uInt>::max()) Fail("damaged compressed file: too large", source);
    std::uint32_t raw = 0;
    for (std::size_t i = 0; i < kLengthBytes; ++i) raw |= static_cast<std::uint32_t>(static_cast<unsigned char>(file[i])) << (8 * i);
    const auto declared = static_cast<std::int32_t>(raw);
    if (declared < 0) Fail("damaged compressed file: negative length", source);
    const std::string data = Inflate(file, static_cast<std::uint64_t>(declared), source);
    WriteFileAtomically(target, data);
    return true;
}

// ---------------------------------------------------------------- versions

namespace {

constexpr char kVersionSection[] = ".orvo_version";
constexpr std::size_t kMaxSectionHeaders = 1 << 16;
constexpr std::uint64_t kMaxNameTable = 1 << 24;
constexpr std::size_t kMaxVersionBytes = 64;

bool ReadAt(int fd, std::uint64_t fileSize, std::uint64_t offset, void* buffer, std::size_t size) {
    if (offset > fileSize || size > fileSize - offset) return false;
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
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
    if (header.e_shoff == 0 || header.e_shentsize < sizeof(Shdr)) return {};

    Shdr first{};
    if (!ReadAt(fd, fileSize, header.e_shoff, &first, sizeof first)) return {};
    // Counts that do not fit the ELF header live in the first section header.
    std::uint64_t count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
    std::uint64_t namesIndex = header.e_shstrndx != SHN_XINDEX ? header.e_shstrndx : first.sh_link;
    if (count == 0 || count > kMaxSectionHeaders || namesIndex >= count) return {};
    if (count * header.e_shentsize > fileSize - std::min<std::uint64_t>(fileSize, header.e_shoff)) return {};

    std::vector<Shdr> sections(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!ReadAt(fd, fileSize, header.e_shoff + i * header.e_shentsize, &sections[i], sizeof(Shdr))) return {};
    }
    const Shdr& namesSection = sections[static_cast<std::size_t>(namesIndex)];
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
        if (nul == std::string::npos && section.sh_size > kMaxVersionBytes) return {};
        return NormaliseVersion(std::string_view(text).substr(0, nul));
    }
    return {};
}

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
