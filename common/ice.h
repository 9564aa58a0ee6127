// ICE, the block cipher of Matthew Kwan ("The Design of the ICE Encryption
// Algorithm", 1997): 64-bit blocks, a key of 8 bytes per level. Level 0 is
// Thin-ICE (8 rounds, 8-byte key), level 1 is ICE (16 rounds, 8-byte key),
// level n above 1 has 16n rounds and an 8n-byte key (level 2: ICE-2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvo::crypt {

class IceKey {
public:
    explicit IceKey(int level);
    ~IceKey();
    IceKey(const IceKey&) = delete;
    IceKey& operator=(const IceKey&) = delete;

    // Key length in bytes: 8 for levels 0 and 1, 8 * level above.
    std::size_t KeyBytes() const { return static_cast<std::size_t>(size_) * 8; }
    // Sets the key; `key` holds KeyBytes() bytes.
    void Set(const std::uint8_t* key);
    void Encrypt(const std::uint8_t in[8], std::uint8_t out[8]) const;

private:
    void BuildSchedule(std::uint16_t kb[4], int n, const int* rotations);

    int size_;
    int rounds_;
    std::vector<std::uint32_t> schedule_;  // three words per round
};

}  // namespace orvo::crypt
