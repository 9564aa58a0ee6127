// Compressed backup files: a 4-byte little-endian length, then one zlib
// stream. Both directions stream through fixed buffers; compression runs on
// several threads.
//
// Compression on several threads: the file is cut into blocks, each block is
// deflated on its own (raw deflate, level 9) with the last 32 KiB of the
// block before it as its dictionary, so back references may reach into the
// previous block as they would in one pass. Every block but the last ends
// with a sync flush (which leaves the bit stream on a byte boundary and the
// final-block bit clear) and the last with the final block, so the blocks
// laid end to end are one deflate stream. The zlib header and the Adler-32
// of the whole file (combined from the blocks' own) go around it.
#include <sys/statvfs.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "common/util.h"

namespace orvo {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kLengthBytes = 4;
constexpr std::uint64_t kMaxUncompressed = kLargestCompressedFile;
// Compression blocks: large enough that a typical book splits into a few
// dozen of them and that a file of up to one block compresses exactly as one
// pass of zlib does.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
constexpr std::size_t kWindowBytes = 32768;
constexpr std::size_t kIoBytes = std::size_t{1} << 18;
// Room a decompression leaves free on the target's disk.
constexpr std::uint64_t kDiskReserve = std::uint64_t{64} << 20;

[[noreturn]] void Fail(const std::string& what, const fs::path& path, int err = 0) {
    std::string message = what + ": " + path.string();
    if (err != 0) message += ": " + std::generic_category().message(err);
    throw FileCompressionError(message);
}

class Source {
public:
    explicit Source(const fs::path& path) : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0) Fail("cannot open the file", path, errno);
        struct stat st {};
        if (::fstat(fd_, &st) != 0) Fail("cannot read the file", path, errno);
        if (!S_ISREG(st.st_mode)) Fail("not a regular file", path);
        size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~Source() { ::close(fd_); }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    std::uint64_t size() const { return size_; }
    // Up to n bytes; fewer only at the end of the file.
    std::size_t read(char* p, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            const ssize_t got = ::read(fd_, p + done, n - done);
            if (got < 0) {
                if (errno == EINTR) continue;
                Fail("cannot read the file", path_, errno);
            }
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

private:
    fs::path path_;
    int fd_;
    std::uint64_t size_ = 0;
};

// The target written through a ReplacingFile, its failures reported as the
// compression routines' own.
class Target {
public:
    explicit Target(const fs::path& path) {
        try {
            file_ = std::make_unique<ReplacingFile>(path);
        } catch (const std::system_error& e) {
            throw FileCompressionError(e.what());
        }
    }
    void write(std::string_view bytes) {
        try {
            file_->Write(bytes);
        } catch (const std::system_error& e) {
            throw FileCompressionError(e.what());
        }
    }
    void commit() {
        try {
            file_->Commit();
        } catch (const std::system_error& e) {
            throw FileCompressionError(e.what());
        }
    }
    fs::path folder() const { return file_->Target().parent_path(); }

private:
    std::unique_ptr<ReplacingFile> file_;
};

std::string LengthPrefix(std::uint32_t length) {
    std::string out(kLengthBytes, '\0');
    for (std::size_t i = 0; i < kLengthBytes; ++i) out[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return out;
}

// ---------------------------------------------------------------- deflate

struct Block {
    std::string in;
    std::uint64_t length = 0;  // of the input
    std::string dictionary;  // the end of the block before; empty for the first
    bool last = false;
    std::string out;
    uLong adler = 1;
    bool done = false;
    std::string error;
};

struct DeflateGuard {
    z_stream* stream;
    ~DeflateGuard() { deflateEnd(stream); }
};

void DeflateBlock(Block& b) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        b.error = "cannot compress the file (out of memory)";
        return;
    }
    DeflateGuard guard{&zs};
    if (!b.dictionary.empty() &&
        deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(b.dictionary.data()),
                             static_cast<uInt>(b.dictionary.size())) != Z_OK) {
        b.error = "cannot compress the file";
        return;
    }
    b.out.resize(deflateBound(&zs, static_cast<uLong>(b.in.size())) + 16);
    zs.next_in = reinterpret_cast<Bytef*>(b.in.data());
    zs.avail_in = static_cast<uInt>(b.in.size());
    const int flush = b.last ? Z_FINISH : Z_SYNC_FLUSH;
    while (true) {
        zs.next_out = reinterpret_cast<Bytef*>(b.out.data() + zs.total_out);
        zs.avail_out = static_cast<uInt>(b.out.size() - zs.total_out);
        const int ret = deflate(&zs, flush);
        if (ret == Z_STREAM_END) break;
        if (ret != Z_OK && ret != Z_BUF_ERROR) {
            b.error = "cannot compress the file";
            return;
        }
        if (!b.last && zs.avail_in == 0 && zs.avail_out != 0) break;  // flushed in full
        b.out.resize(b.out.size() * 2);
    }
    b.out.resize(zs.total_out);
    b.adler = adler32(1, reinterpret_cast<const Bytef*>(b.in.data()), static_cast<uInt>(b.in.size()));
    b.in.clear();
    b.in.shrink_to_fit();
}

// Deflates blocks handed to it on its own threads; results are taken in the
// order the blocks were given.
class DeflatePool {
public:
    explicit DeflatePool(unsigned threads) {
        for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
    }
    ~DeflatePool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        wake_.notify_all();
        for (auto& w : workers_) w.join();
    }
    DeflatePool(const DeflatePool&) = delete;
    DeflatePool& operator=(const DeflatePool&) = delete;

    void submit(std::shared_ptr<Block> b) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(b);
        }
        wake_.notify_one();
    }
    void await(const Block& b) {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return b.done; });
    }

private:
    void work() {
        while (true) {
            std::shared_ptr<Block> b;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                if (queue_.empty()) return;
                b = std::move(queue_.front());
                queue_.pop_front();
            }
            DeflateBlock(*b);
            {
                std::lock_guard lock(mutex_);
                b->done = true;
            }
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::shared_ptr<Block>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// ---------------------------------------------------------------- inflate

struct InflateGuard {
    z_stream* stream;
    ~InflateGuard() { inflateEnd(stream); }
};

// Bytes the target's disk can take while leaving some room; the largest
// value when the disk cannot be asked.
std::uint64_t RoomOnDisk(const fs::path& folder) {
    struct statvfs st {};
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &st) != 0) return std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t free = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    return free > kDiskReserve ? free - kDiskReserve : 0;
}

}  // namespace

bool CompressFile(const fs::path& source, const fs::path& target) { return CompressFile(source, target, 0); }

bool CompressFile(const fs::path& source, const fs::path& target, unsigned threads, const CompressProgress& progress) {
    Source in(source);
    const std::uint64_t size = in.size();
    if (size > kMaxUncompressed) Fail("the file is too large to compress (2 GB or more)", source);
    Target out(target);
    out.write(LengthPrefix(static_cast<std::uint32_t>(size)));
    out.write(std::string_view("\x78\xda", 2));  // zlib header: deflate, 32 KiB window, best compression

    const std::uint64_t blocks = std::max<std::uint64_t>(1, (size + kBlockBytes - 1) / kBlockBytes);
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::uint64_t>(threads, blocks));

    uLong adler = 1;
    std::uint64_t read = 0, written = 0;
    std::string dictionary;
    // Reads the next block, primed with the end of the one before.
    auto nextBlock = [&](std::uint64_t index) {
        auto b = std::make_shared<Block>();
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, size - std::min(size, read)));
        b->in.resize(want);
        if (in.read(b->in.data(), want) != want) Fail("the file changed while it was compressed", source);
        read += want;
        b->length = want;
        b->last = index + 1 == blocks;
        b->dictionary = dictionary;
        dictionary = b->in.substr(b->in.size() - std::min(b->in.size(), kWindowBytes));
        return b;
    };
    auto write = [&](const Block& b) {
        if (!b.error.empty()) Fail(b.error, source);
        out.write(b.out);
        adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(b.length));
        written += b.length;
        if (progress) progress(written, size);
    };
    if (threads <= 1) {
        for (std::uint64_t i = 0; i < blocks; ++i) {
            auto b = nextBlock(i);
            DeflateBlock(*b);
            write(*b);
        }
    } else {
        // Blocks in flight, in file order; at most two per thread, so memory
        // stays the same whatever the size of the file.
        DeflatePool pool(threads);
        std::deque<std::shared_ptr<Block>> pending;
        for (std::uint64_t i = 0; i < blocks; ++i) {
            auto b = nextBlock(i);
            pending.push_back(b);
            pool.submit(b);
            while (pending.size() >= 2 * static_cast<std::size_t>(threads) || (i + 1 == blocks && !pending.empty())) {
                pool.await(*pending.front());
                write(*pending.front());
                pending.pop_front();
            }
        }
    }
    char extra = 0;
    if (in.read(&extra, 1) != 0 || read != size) Fail("the file changed while it was compressed", source);
    const unsigned char trailer[4] = {static_cast<unsigned char>(adler >> 24), static_cast<unsigned char>(adler >> 16),
                                      static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
    out.write(std::string_view(reinterpret_cast<const char*>(trailer), 4));
    out.commit();
    return true;
}

bool DecompressFile(const fs::path& source, const fs::path& target) { return DecompressFile(source, target, {}); }

bool DecompressFile(const fs::path& source, const fs::path& target, const DecompressChecks& checks,
                    const CompressProgress& progress) {
    Source in(source);
    char prefix[kLengthBytes];
    if (in.read(prefix, kLengthBytes) != kLengthBytes) Fail("damaged compressed file: no length", source);
    std::uint32_t raw = 0;
    for (std::size_t i = 0; i < kLengthBytes; ++i) raw |= static_cast<std::uint32_t>(static_cast<unsigned char>(prefix[i])) << (8 * i);
    if (static_cast<std::int32_t>(raw) < 0) Fail("damaged compressed file: negative length", source);
    const std::uint64_t declared = raw;

    Target out(target);
    // The declared length is a promise to be checked, not a size to trust:
    // it must fit the disk, and the output may never pass it.
    if (declared > RoomOnDisk(out.folder())) Fail("not enough disk space for the decompressed file", target, ENOSPC);

    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) Fail("cannot decompress the file", source, ENOMEM);
    InflateGuard guard{&zs};
    std::string input(kIoBytes, '\0'), output(kIoBytes, '\0');
    std::string head;           // the output held back until it is checked
    bool headChecked = !checks.checkHead;
    auto emit = [&](std::string_view bytes) {
        if (!headChecked) {
            const std::size_t take = std::min(bytes.size(), checks.headBytes - head.size());
            head.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if (head.size() < checks.headBytes) return;
            checks.checkHead(head, declared);
            headChecked = true;
            out.write(head);
        }
        if (!bytes.empty()) out.write(bytes);
    };
    std::uint64_t produced = 0;
    bool ended = false;
    while (!ended) {
        const std::size_t got = in.read(input.data(), input.size());
        if (got == 0) Fail("damaged compressed file: the stream is cut short", source);
        zs.next_in = reinterpret_cast<Bytef*>(input.data());
        zs.avail_in = static_cast<uInt>(got);
        while (zs.avail_in > 0 && !ended) {
            zs.next_out = reinterpret_cast<Bytef*>(output.data());
            zs.avail_out = static_cast<uInt>(output.size());
            const int ret = inflate(&zs, Z_NO_FLUSH);
            const std::size_t n = output.size() - zs.avail_out;
            if (ret == Z_STREAM_END) ended = true;
            else if (ret != Z_OK && !(ret == Z_BUF_ERROR && n > 0)) Fail("damaged compressed file", source);
            produced += n;
            if (produced > declared) Fail("damaged compressed file: longer than its declared length", source);
            emit(std::string_view(output.data(), n));
        }
        if (progress) progress(produced, declared);
    }
    if (produced != declared) Fail("damaged compressed file: shorter than its declared length", source);
    char extra = 0;
    if (zs.avail_in != 0 || in.read(&extra, 1) != 0) Fail("damaged compressed file: bytes after the stream", source);
    if (!headChecked) {  // an output shorter than the head
        checks.checkHead(head, declared);
        out.write(head);
    }
    out.commit();
    return true;
}

}  // namespace orvo
