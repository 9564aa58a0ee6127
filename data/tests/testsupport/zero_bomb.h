// A restore file that declares 2^31-1 bytes and holds them as a stream of
// zeros of about 2 MB, and the peak memory of the process, for tests that a
// restore refuses it at once without taking the memory it declares.
#pragma once

#include <sys/resource.h>
#include <zlib.h>

#include <cstdint>
#include <string>

namespace orvo::testing {

// One deflated megabyte of zeros, repeated: each copy refers back only to
// zeros, so the copies join into one stream.
inline std::string ZeroBomb() {
    const std::uint32_t length = 0x7FFFFFFF;
    const std::string zeros(1 << 20, '\0');
    auto deflated = [&](std::size_t size, bool primed, int flush) {
        z_stream zs{};
        deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        if (primed) deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(zeros.data()), 32768);
        std::string out(deflateBound(&zs, static_cast<uLong>(size)) + 64, '\0');
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        zs.avail_in = static_cast<uInt>(size);
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = static_cast<uInt>(out.size());
        deflate(&zs, flush);
        out.resize(zs.total_out);
        deflateEnd(&zs);
        return out;
    };
    std::string file;
    for (int i = 0; i < 4; ++i) file += static_cast<char>((length >> (8 * i)) & 0xFF);
    file += "\x78\xda";
    file += deflated((1 << 20) - 1, false, Z_SYNC_FLUSH);
    const std::string megabyte = deflated(1 << 20, true, Z_SYNC_FLUSH);
    for (int i = 0; i < 2047; ++i) file += megabyte;
    file += deflated(0, true, Z_FINISH);
    const std::uint32_t adler = (length % 65521u) << 16 | 1u;  // n zeros: A = 1, B = n
    for (int shift = 24; shift >= 0; shift -= 8) file += static_cast<char>((adler >> shift) & 0xFF);
    return file;
}

// The most memory the process has held so far, in kilobytes.
inline long PeakMemoryKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace orvo::testing
