// ICE after Matthew Kwan's definition: a Feistel cipher whose round function
// expands the right half to 40 bits, swaps bits where the round's third
// subkey word says, mixes in the other two subkey words and runs four
// 10-bit S-boxes (a value raised to the seventh power in GF(2^8) under one
// of four moduli, then a bit permutation).

#include "common/ice.h"

#include <openssl/crypto.h>

#include <array>

namespace orvo::crypt {
namespace {

// Moduli and XOR values of the S-boxes, one row per S-box, one column per
// row selector.
constexpr int kSmod[4][4] = {
    {333, 313, 505, 369}, {379, 375, 319, 391}, {361, 445, 451, 397}, {397, 425, 395, 505}};
constexpr int kSxor[4][4] = {
    {0x83, 0x85, 0x9b, 0xcd}, {0xcc, 0xa7, 0xad, 0x41}, {0x4b, 0x2e, 0xd4, 0x33}, {0xea, 0xcb, 0x2e, 0x04}};

// The 32-bit permutation applied after the S-boxes.
constexpr std::uint32_t kPbox[32] = {
    0x00000001, 0x00000080, 0x00000400, 0x00002000, 0x00080000, 0x00200000, 0x01000000, 0x40000000,
    0x00000008, 0x00000020, 0x00000100, 0x00004000, 0x00010000, 0x00800000, 0x04000000, 0x20000000,
    0x00000004, 0x00000010, 0x00000200, 0x00008000, 0x00020000, 0x00400000, 0x08000000, 0x10000000,
    0x00000002, 0x00000040, 0x00000800, 0x00001000, 0x00040000, 0x00100000, 0x02000000, 0x80000000};

// Key rotation schedule: the first eight for the first half of the rounds,
// the last eight for the mirrored second half.
constexpr int kKeyRot[16] = {0, 1, 2, 3, 2, 1, 3, 0, 1, 3, 2, 0, 3, 1, 0, 2};

// Multiplication in GF(2^8) modulo m.
unsigned GfMult(unsigned a, unsigned b, unsigned m) {
    unsigned res = 0;
    while (b) {
        if (b & 1) res ^= a;
        a <<= 1;
        b >>= 1;
        if (a >= 256) a ^= m;
    }
    return res;
}

// b to the seventh power in GF(2^8) modulo m.
unsigned GfExp7(unsigned b, unsigned m) {
    if (b == 0) return 0;
    unsigned x = GfMult(b, b, m);
    x = GfMult(b, x, m);
    x = GfMult(x, x, m);
    return GfMult(b, x, m);
}

std::uint32_t Perm32(std::uint32_t x) {
    std::uint32_t res = 0;
    const std::uint32_t* p = kPbox;
    while (x) {
        if (x & 1) res |= *p;
        ++p;
        x >>= 1;
    }
    return res;
}

using SBoxes = std::array<std::array<std::uint32_t, 1024>, 4>;

const SBoxes& Sboxes() {
    static const SBoxes boxes = [] {
        SBoxes s{};
        for (unsigned i = 0; i < 1024; ++i) {
            const unsigned col = (i >> 1) & 0xff;
            const unsigned row = (i & 0x1) | ((i & 0x200) >> 8);
            for (int k = 0; k < 4; ++k) {
                const std::uint32_t x = GfExp7(col ^ kSxor[k][row], kSmod[k][row]);
                s[k][i] = Perm32(x << (24 - 8 * k));
            }
        }
        return s;
    }();
    return boxes;
}

std::uint32_t RoundF(std::uint32_t p, const std::uint32_t* sk) {
    const SBoxes& s = Sboxes();
    // Expand the 32 bits to two 20-bit halves.
    const std::uint32_t tl = ((p >> 16) & 0x3ff) | (((p >> 14) | (p << 18)) & 0xffc00);
    const std::uint32_t tr = (p & 0x3ff) | ((p << 2) & 0xffc00);
    // Key-dependent bit swap, then the key.
    std::uint32_t al = sk[2] & (tl ^ tr);
    std::uint32_t ar = al ^ tr;
    al ^= tl;
    al ^= sk[0];
    ar ^= sk[1];
    return s[0][al >> 10] | s[1][al & 0x3ff] | s[2][ar >> 10] | s[3][ar & 0x3ff];
}

}  // namespace

IceKey::IceKey(int level) {
    if (level < 1) {
        size_ = 1;
        rounds_ = 8;
    } else {
        size_ = level;
        rounds_ = level * 16;
    }
    schedule_.assign(static_cast<std::size_t>(rounds_) * 3, 0);
}

IceKey::~IceKey() {
    if (!schedule_.empty()) OPENSSL_cleanse(schedule_.data(), schedule_.size() * sizeof(std::uint32_t));
}

void IceKey::BuildSchedule(std::uint16_t kb[4], int n, const int* rotations) {
    for (int i = 0; i < 8; ++i) {
        const int kr = rotations[i];
        std::uint32_t* isk = &schedule_[static_cast<std::size_t>(n + i) * 3];
        isk[0] = isk[1] = isk[2] = 0;
        for (int j = 0; j < 15; ++j) {
            std::uint32_t& current = isk[j % 3];
            for (int k = 0; k < 4; ++k) {
                std::uint16_t& word = kb[(kr + k) & 3];
                const unsigned bit = word & 1;
                current = (current << 1) | bit;
                word = static_cast<std::uint16_t>((word >> 1) | ((bit ^ 1) << 15));
            }
        }
    }
}

void IceKey::Set(const std::uint8_t* key) {
    std::uint16_t kb[4];
    if (rounds_ == 8) {
        for (int i = 0; i < 4; ++i)
            kb[3 - i] = static_cast<std::uint16_t>((key[i * 2] << 8) | key[i * 2 + 1]);
        BuildSchedule(kb, 0, kKeyRot);
    } else {
        for (int i = 0; i < size_; ++i) {
            for (int j = 0; j < 4; ++j)
                kb[3 - j] = static_cast<std::uint16_t>((key[i * 8 + j * 2] << 8) | key[i * 8 + j * 2 + 1]);
            BuildSchedule(kb, i * 8, kKeyRot);
            BuildSchedule(kb, rounds_ - 8 - i * 8, &kKeyRot[8]);
        }
    }
    OPENSSL_cleanse(kb, sizeof kb);
}

namespace {

std::uint32_t Load32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

void Store(std::uint32_t l, std::uint32_t r, std::uint8_t out[8]) {
    for (int i = 0; i < 4; ++i) {
        out[3 - i] = static_cast<std::uint8_t>(r & 0xff);
        out[7 - i] = static_cast<std::uint8_t>(l & 0xff);
        r >>= 8;
        l >>= 8;
    }
}

}  // namespace

void IceKey::Encrypt(const std::uint8_t in[8], std::uint8_t out[8]) const {
    std::uint32_t l = Load32(in);
    std::uint32_t r = Load32(in + 4);
    for (int i = 0; i < rounds_; i += 2) {
        l ^= RoundF(r, &schedule_[static_cast<std::size_t>(i) * 3]);
        r ^= RoundF(l, &schedule_[static_cast<std::size_t>(i + 1) * 3]);
    }
    Store(l, r, out);  // the halves swap on the way out
}

}  // namespace orvo::crypt
