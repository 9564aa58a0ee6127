// Ids of texts, and of pairs of such ids, in the order they first come,
// found by their bytes without copying them. The profit analyses look up
// the codes of every one of up to a million stored rows: open addressing
// over a power-of-two table kept at most half full takes a fraction of the
// time a node-based map spends on the same lookups.
//
// Header-only, like exact_sum.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

// What find answers for a text or pair that has no id.
inline constexpr std::uint32_t kNoId = UINT32_MAX;

namespace text_ids_detail {

// Spreads every bit of h over the low bits a table index takes: codes that
// differ in a character or two (products P0001, P0002, ...) hash apart
// rather than into one long run of probes.
inline std::size_t Mixed(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    return static_cast<std::size_t>(h ^ (h >> 33));
}

// The slots of a table of `count` entries grown to twice its size, each
// entry placed by its hash (`hashOf(id)`).
template <typename HashOfId>
void Regrow(std::vector<std::uint32_t>& slots, std::size_t& mask, std::size_t count, HashOfId hashOf) {
    slots.assign(slots.empty() ? 64 : 2 * slots.size(), kNoId);
    mask = slots.size() - 1;
    for (std::uint32_t id = 0; id < count; ++id) {
        std::size_t i = hashOf(id) & mask;
        while (slots[i] != kNoId) i = (i + 1) & mask;
        slots[i] = id;
    }
}

}  // namespace text_ids_detail

class TextIds {
public:
    // The text's id, or kNoId.
    std::uint32_t find(std::string_view text) const {
        if (slots_.empty()) return kNoId;
        for (std::size_t i = HashOf(text) & mask_;; i = (i + 1) & mask_) {
            const std::uint32_t id = slots_[i];
            if (id == kNoId || texts_[id] == text) return id;
        }
    }
    // The text's id, the next one when it is new.
    std::uint32_t idOf(std::string_view text) {
        if (2 * (texts_.size() + 1) > slots_.size())
            text_ids_detail::Regrow(slots_, mask_, texts_.size(), [&](std::uint32_t id) { return HashOf(texts_[id]); });
        std::size_t i = HashOf(text) & mask_;
        for (; slots_[i] != kNoId; i = (i + 1) & mask_)
            if (texts_[slots_[i]] == text) return slots_[i];
        slots_[i] = static_cast<std::uint32_t>(texts_.size());
        texts_.emplace_back(text);
        return slots_[i];
    }
    const std::string& text(std::uint32_t id) const { return texts_[id]; }
    std::size_t size() const { return texts_.size(); }

private:
    static std::size_t HashOf(std::string_view text) {
        std::uint64_t h = 14695981039346656037ULL;  // FNV-1a
        for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        return text_ids_detail::Mixed(h);
    }
    std::vector<std::string> texts_;
    std::vector<std::uint32_t> slots_;
    std::size_t mask_ = 0;
};

// Ids of ordered pairs of ids (a distributor's and a product's, say).
class PairIds {
public:
    std::uint32_t find(std::uint32_t first, std::uint32_t second) const {
        if (slots_.empty()) return kNoId;
        const std::uint64_t key = KeyOf(first, second);
        for (std::size_t i = text_ids_detail::Mixed(key) & mask_;; i = (i + 1) & mask_) {
            const std::uint32_t id = slots_[i];
            if (id == kNoId || keys_[id] == key) return id;
        }
    }
    std::uint32_t idOf(std::uint32_t first, std::uint32_t second) {
        if (2 * (keys_.size() + 1) > slots_.size())
            text_ids_detail::Regrow(slots_, mask_, keys_.size(),
                                    [&](std::uint32_t id) { return text_ids_detail::Mixed(keys_[id]); });
        const std::uint64_t key = KeyOf(first, second);
        std::size_t i = text_ids_detail::Mixed(key) & mask_;
        for (; slots_[i] != kNoId; i = (i + 1) & mask_)
            if (keys_[slots_[i]] == key) return slots_[i];
        slots_[i] = static_cast<std::uint32_t>(keys_.size());
        keys_.push_back(key);
        return slots_[i];
    }
    std::size_t size() const { return keys_.size(); }

private:
    static std::uint64_t KeyOf(std::uint32_t first, std::uint32_t second) {
        return (static_cast<std::uint64_t>(first) << 32) | second;
    }
    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> slots_;
    std::size_t mask_ = 0;
};

}  // namespace orvo
