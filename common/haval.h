// HAVAL, the hash of Zheng, Pieprzyk and Seberry (1992), in the form the
// Haval hash kind uses: five passes and a 256-bit result (HAVAL-256/5).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvo::crypt {

class Haval256 {
public:
    static constexpr std::size_t kDigestBytes = 32;

    Haval256();
    ~Haval256();
    Haval256(const Haval256&) = delete;
    Haval256& operator=(const Haval256&) = delete;

    void Update(const void* data, std::size_t size);
    // Pads, finishes and returns the digest; the object starts over after it.
    std::array<std::uint8_t, kDigestBytes> Final();

private:
    void Reset();
    void Compress(const std::uint8_t* block);

    std::uint32_t state_[8];
    std::uint8_t buffer_[128];
    std::size_t buffered_ = 0;
    std::uint64_t totalBytes_ = 0;
};

}  // namespace orvo::crypt
