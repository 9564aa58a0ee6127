#include "common/encoder.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>

#include "common/ascii_case.h"
#include "common/log.h"
#include "common/unicode.h"
#include "common/util.h"

namespace orvo {
namespace crypt {
namespace {

// ---------------------------------------------------------------- helpers

// Overwrites a buffer that held key material before it is released.
void Wipe(std::string& s) {
    if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
    s.clear();
}

// A key is blank when nothing is left after removing leading and trailing
// blanks and control characters. In UTF-8 every such character is a single
// byte at or below U+0020, and no byte of a longer sequence is, so a blank
// key is one made only of such bytes.
bool IsBlankKey(std::string_view key) {
    return std::all_of(key.begin(), key.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

std::string ToHexUpper(const unsigned char* p, std::size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 0x0F];
    }
    return out;
}

int KindNumber(TEncodeType k) { return static_cast<int>(k); }
int KindNumber(THashType k) { return static_cast<int>(k); }

// ---------------------------------------------------------------- UTF

void AppendUnit(std::string& out, std::uint32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>((u >> 8) & 0xFF);
}

// ---------------------------------------------------------------- Base64

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0;  // outside the alphabet: zero bits, the group keeps its shape
}

// ---------------------------------------------------------------- hashes

// Runs a digest over data fed by `feed`, which calls the given update function
// as often as it likes. Empty optional for a value outside the hash kinds.
template <class Feed>
std::optional<std::string> RunDigest(THashType kind, Feed&& feed) {
    std::unique_ptr<HashObject> hash = CreateHashObj(kind);
    if (!hash) return std::nullopt;
    feed([&](const void* p, std::size_t n) { hash->Update(p, n); });
    return hash->Final();
}

std::optional<std::string> DigestBytes(THashType kind, std::string_view bytes) {
    return RunDigest(kind, [&](auto&& update) { update(bytes.data(), bytes.size()); });
}

// ---------------------------------------------------------------- text cipher

// A cipher keyed from a key text; the key material is wiped when it goes out
// of scope.
class TextCipher {
public:
    // Keys the cipher; logs and answers false when the kinds cannot be used.
    bool Init(TEncodeType cipher, THashType hash, std::string_view keyText, const char* caller) {
        cipher_ = CreateCipherObj(cipher);
        if (!cipher_) {
            TLog::Error(std::string(caller) + ": cipher kind " +
                        std::to_string(KindNumber(cipher)) + " is not available");
            return false;
        }
        std::string keyBytes = Utf8ToUtf16LE(keyText);
        std::optional<std::string> digest = DigestBytes(hash, keyBytes);
        Wipe(keyBytes);
        if (!digest) {
            TLog::Error(std::string(caller) + ": hash kind " + std::to_string(KindNumber(hash)) +
                        " is not available");
            return false;
        }
        // The key is the leading part of the digest, as long as the cipher's
        // largest key or the whole digest, whichever is shorter.
        const std::size_t keyLen = std::min(cipher_->MaxKeySize() / 8, digest->size());
        const bool keyed = cipher_->Init(std::string_view(digest->data(), keyLen));
        Wipe(*digest);
        if (!keyed) {
            TLog::Error(std::string(caller) + ": a " + std::to_string(keyLen * 8) +
                        "-bit key from hash kind " + std::to_string(KindNumber(hash)) +
                        " does not fit cipher kind " + std::to_string(KindNumber(cipher)));
            return false;
        }
        return true;
    }

    // The cipher over the bytes; the output has the input's length.
    std::string Run(bool encrypt, std::string_view bytes) const {
        return encrypt ? cipher_->Encrypt(bytes) : cipher_->Decrypt(bytes);
    }

private:
    std::unique_ptr<CipherObject> cipher_;
};

std::string EncryptWith(const TextCipher& c, std::string_view text) {
    std::string plain = Utf8ToUtf16LE(text);
    const std::string out = c.Run(true, plain);
    Wipe(plain);
    return StrToBase64A(out);
}

std::string DecryptWith(const TextCipher& c, std::string_view text) {
    const std::string data = Base64ToStrA(text);
    std::string plain = c.Run(false, data);
    std::string result = Utf16LEToUtf8(plain);
    Wipe(plain);
    return result;
}

}  // namespace

// ---------------------------------------------------------------- public

bool IsCipherSupported(TEncodeType kind) { return CreateCipherObj(kind) != nullptr; }

bool IsHashSupported(THashType kind) { return GetHashClass(kind) != nullptr; }

std::string Utf8ToUtf16LE(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (const char16_t unit : Utf8ToUtf16(s)) AppendUnit(out, unit);
    return out;
}

std::string Utf16LEToUtf8(std::string_view b) {
    std::u16string units(b.size() / 2, u'\0');  // an odd last byte is dropped
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(b[2 * i]) |
                                         (static_cast<unsigned char>(b[2 * i + 1]) << 8));
    return Utf16ToUtf8(units);
}

std::string StrToBase64A(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    const auto at = [&](std::size_t k) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
    };
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const std::uint32_t v = at(i) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t v = (at(i) << 16) | (at(i + 1) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string Base64ToStrA(std::string_view b64) {
    std::string out;
    out.reserve(b64.size() / 4 * 3);
    for (std::size_t i = 0; i + 4 <= b64.size(); i += 4) {
        const std::string_view group = b64.substr(i, 4);
        std::size_t sig = group.find('=');
        if (sig == std::string_view::npos) sig = 4;
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k)
            v = (v << 6) | static_cast<std::uint32_t>(k < sig ? Base64Value(group[k]) : 0);
        // Two characters carry one byte, three carry two, four carry three.
        if (sig >= 2) out += static_cast<char>((v >> 16) & 0xFF);
        if (sig >= 3) out += static_cast<char>((v >> 8) & 0xFF);
        if (sig >= 4) out += static_cast<char>(v & 0xFF);
    }
    return out;
}

std::string StrToBase64(std::string_view text) { return StrToBase64A(Utf8ToUtf16LE(text)); }

std::string Base64ToStr(std::string_view b64) { return Utf16LEToUtf8(Base64ToStrA(b64)); }

std::string EncryptText(TEncodeType cipher, THashType hash, std::string_view key,
                        std::string_view text) {
    if (IsBlankKey(key)) return {};
    try {
        TextCipher c;
        if (!c.Init(cipher, hash, key, "EncryptText")) return {};
        return EncryptWith(c, text);
    } catch (const std::exception& e) {
        TLog::Error(std::string("EncryptText: ") + e.what());
        return {};
    }
}

std::string DecryptText(TEncodeType cipher, THashType hash, std::string_view key,
                        std::string_view text) {
    if (IsBlankKey(key)) return {};
    try {
        TextCipher c;
        if (!c.Init(cipher, hash, key, "DecryptText")) return {};
        return DecryptWith(c, text);
    } catch (const std::exception& e) {
        TLog::Error(std::string("DecryptText: ") + e.what());
        return {};
    }
}

std::string AesEncrypt(std::string_view key, std::string_view text) {
    return EncryptText(TEncodeType::Rijndael, THashType::SHA512, key, text);
}
std::string AesDecrypt(std::string_view key, std::string_view text) {
    return DecryptText(TEncodeType::Rijndael, THashType::SHA512, key, text);
}
std::string TeaEncrypt(std::string_view key, std::string_view text) {
    return EncryptText(TEncodeType::Tea, THashType::SHA512, key, text);
}
std::string TeaDecrypt(std::string_view key, std::string_view text) {
    return DecryptText(TEncodeType::Tea, THashType::SHA512, key, text);
}
std::string DesEncrypt(std::string_view key, std::string_view text) {
    return EncryptText(TEncodeType::DES, THashType::SHA512, key, text);
}
std::string DesDecrypt(std::string_view key, std::string_view text) {
    return DecryptText(TEncodeType::DES, THashType::SHA512, key, text);
}

std::string GetStringHash(std::string_view text, THashType hash) {
    if (text.empty()) return {};
    std::optional<std::string> d;
    try {
        d = DigestBytes(hash, Utf8ToUtf16LE(text));
    } catch (const std::exception& e) {
        TLog::Error(std::string("GetStringHash: ") + e.what());
        return {};
    }
    if (!d) {
        TLog::Error("GetStringHash: hash kind " + std::to_string(KindNumber(hash)) +
                    " is not available");
        return {};
    }
    return ToHexUpper(reinterpret_cast<const unsigned char*>(d->data()), d->size());
}

std::string MD5str(std::string_view text) { return GetStringHash(text, THashType::MD5); }

std::string AdvGetStreamHash(std::istream* stream, THashType hash) {
    if (!stream) return {};
    return AdvGetStreamHash(*stream, hash);
}

std::string AdvGetStreamHash(std::istream& stream, THashType hash) {
    bool readFailed = false;
    std::optional<std::string> d;
    try {
        d = RunDigest(hash, [&](auto&& update) {
            char buf[64 * 1024];
            while (stream) {
                stream.read(buf, sizeof buf);
                update(buf, static_cast<std::size_t>(stream.gcount()));
            }
            readFailed = stream.bad();
        });
    } catch (const std::exception& e) {
        TLog::Error(std::string("AdvGetStreamHash: ") + e.what());
        return {};
    }
    if (!d) {
        TLog::Error("AdvGetStreamHash: hash kind " + std::to_string(KindNumber(hash)) +
                    " is not available");
        return {};
    }
    if (readFailed) {
        TLog::Error("AdvGetStreamHash: the stream could not be read");
        return {};
    }
    return ToHexUpper(reinterpret_cast<const unsigned char*>(d->data()), d->size());
}

}  // namespace crypt

// ---------------------------------------------------------------- MasterKey

namespace {

// Plain texts of stored texts decrypted under the current key, kept for the
// whole process: the lists read the same names, units and makers on every
// call, and a stored text always decrypts to the same plain text under one
// key. Each entry belongs to the key setting it was decrypted under; a new
// key empties the memo. It holds at most kMemoBytes of text, and is emptied
// when a list would take it over that.
class DecryptedTexts {
public:
    static constexpr std::size_t kMemoBytes = std::size_t{16} << 20;

    // The plain text of every stored text the memo knows under that key
    // setting, written to plain[i]; answers the places of those it lacks.
    std::vector<std::size_t> Find(std::uint64_t generation, const std::vector<std::string_view>& stored,
                                  std::vector<std::string>& plain) {
        std::vector<std::size_t> missing;
        std::lock_guard lock(mutex_);
        if (generation != generation_) forget(generation);
        for (std::size_t i = 0; i < stored.size(); ++i) {
            const auto it = plain_.find(stored[i]);
            if (it == plain_.end())
                missing.push_back(i);
            else
                plain[i] = it->second;
        }
        return missing;
    }

    // Keeps the texts just decrypted under that key setting, unless the key
    // has changed since.
    void Keep(std::uint64_t generation, const std::vector<std::string_view>& stored,
              const std::vector<std::string>& plain, const std::vector<std::size_t>& places) {
        std::lock_guard lock(mutex_);
        if (generation != generation_) return;
        for (const std::size_t i : places) {
            const std::size_t size = stored[i].size() + plain[i].size();
            if (bytes_ + size > kMemoBytes) forget(generation_);
            if (size > kMemoBytes) continue;
            if (plain_.emplace(std::string(stored[i]), plain[i]).second) bytes_ += size;
        }
    }

    // Drops every entry, wiping the plain texts; what comes next is read
    // under `generation`.
    void Forget(std::uint64_t generation) {
        std::lock_guard lock(mutex_);
        forget(generation);
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    void forget(std::uint64_t generation) {
        for (auto& [stored, text] : plain_)
            if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
        plain_.clear();
        bytes_ = 0;
        generation_ = generation;
    }

    std::mutex mutex_;
    std::uint64_t generation_ = 0;
    std::size_t bytes_ = 0;
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> plain_;
};

// Never destroyed, as the key store.
DecryptedTexts& Memo() {
    static auto* memo = new DecryptedTexts;
    return *memo;
}

// Called with the key store unlocked: a list being decrypted holds the memo
// and asks for the key only before.
void ForgetDecryptedTexts() { Memo().Forget(~std::uint64_t{0}); }

struct KeyStore {
    std::mutex mutex;
    std::string value;
    std::uint64_t generation = 0;  // counts the keys set, so that what was
                                   // derived from one key is known as such
};

void WipeAtExit();

// Never destroyed, so code running during shut-down still finds a valid
// (by then empty) key; the value itself is wiped when the process ends.
KeyStore& Store() {
    static KeyStore* store = [] {
        auto* s = new KeyStore;
        std::atexit(WipeAtExit);
        return s;
    }();
    return *store;
}

void WipeAtExit() {
    {
        KeyStore& s = Store();
        std::lock_guard lock(s.mutex);
        if (!s.value.empty()) OPENSSL_cleanse(s.value.data(), s.value.size());
        s.value.clear();
    }
    ForgetDecryptedTexts();
}

}  // namespace

const TMasterKey MasterKey{};

std::string GetMasterKey() {
    KeyStore& s = Store();
    std::lock_guard lock(s.mutex);
    return s.value;
}

namespace {

// The key with the number of the setting that made it current.
std::string MasterKeyOfGeneration(std::uint64_t& generation) {
    KeyStore& s = Store();
    std::lock_guard lock(s.mutex);
    generation = s.generation;
    return s.value;
}

}  // namespace

void SetMasterKey(std::string_view key) {
    {
        KeyStore& s = Store();
        std::string fresh(key);
        std::lock_guard lock(s.mutex);
        if (!s.value.empty()) OPENSSL_cleanse(s.value.data(), s.value.size());
        s.value.swap(fresh);
        ++s.generation;
    }
    ForgetDecryptedTexts();  // no plain text outlives the key it was read with
}

// ---------------------------------------------------------------- encoder

namespace {

struct WipedString {
    std::string s;
    ~WipedString() {
        if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
    }
};

}  // namespace

std::string TORVO_Encoder::AesEncrypt(std::string_view value) {
    WipedString key{GetMasterKey()};
    return crypt::AesEncrypt(key.s, value);
}

std::string TORVO_Encoder::AesDecrypt(std::string_view value) {
    WipedString key{GetMasterKey()};
    return crypt::AesDecrypt(key.s, value);
}

std::string TORVO_Encoder::AesEncryptEX(std::string_view key, std::string_view value) {
    return crypt::AesEncrypt(key, value);
}

std::string TORVO_Encoder::AesDecryptEX(std::string_view key, std::string_view value) {
    return crypt::AesDecrypt(key, value);
}

std::string TORVO_Encoder::SQLEncrypt(std::string_view value) { return AesEncrypt(value); }

std::string TORVO_Encoder::SQLDecrypt(std::string_view value) { return AesDecrypt(value); }

std::string TORVO_Encoder::TeaEncrypt(std::string_view key, std::string_view value) {
    return crypt::TeaEncrypt(key, value);
}

std::string TORVO_Encoder::TeaDecrypt(std::string_view key, std::string_view value) {
    return crypt::TeaDecrypt(key, value);
}

std::string TORVO_Encoder::DesEncrypt(std::string_view key, std::string_view value) {
    return crypt::DesEncrypt(key, value);
}

std::string TORVO_Encoder::DesDecrypt(std::string_view key, std::string_view value) {
    return crypt::DesDecrypt(key, value);
}

std::string TORVO_Encoder::MD5(std::string_view value) { return crypt::MD5str(value); }

std::string TORVO_Encoder::StrToBase64(std::string_view value) {
    return crypt::StrToBase64(value);
}
std::string TORVO_Encoder::Base64ToStr(std::string_view value) {
    return crypt::Base64ToStr(value);
}
std::string TORVO_Encoder::StrToBase64A(std::string_view value) {
    return crypt::StrToBase64A(value);
}
std::string TORVO_Encoder::Base64ToStrA(std::string_view value) {
    return crypt::Base64ToStrA(value);
}

namespace {

// What DecryptRows works in, kept by each thread from one call to the
// next: a list read in sets of rows decrypts set after set, and would
// otherwise allocate its tables and texts again for every set.
struct DecryptWork {
    static constexpr std::uint32_t kNone = ~std::uint32_t{0};
    // The distinct stored texts in the order they are met, and where each
    // is found by its hash (open addressing, a power of two of places).
    std::vector<std::string_view> texts;
    std::vector<std::uint32_t> places;
    // Each decrypted cell's text number, row by row (kNone for an empty one).
    std::vector<std::uint32_t> slots;
    std::vector<std::string> plain;
    std::vector<std::exception_ptr> failures;

    void start(std::size_t cells) {
        texts.clear();
        slots.clear();
        slots.reserve(cells);
        std::size_t size = 16;
        while (size < 2 * cells) size *= 2;
        places.assign(size, kNone);
    }
    // The number of a stored text, numbering it when it is new.
    std::uint32_t number(std::string_view text) {
        const std::size_t mask = places.size() - 1;
        for (std::size_t at = std::hash<std::string_view>{}(text) & mask;; at = (at + 1) & mask) {
            if (places[at] == kNone) {
                places[at] = static_cast<std::uint32_t>(texts.size());
                texts.push_back(text);
                return places[at];
            }
            if (texts[places[at]] == text) return places[at];
        }
    }
};

// DecryptDataSet over rows moved out of a set whose fields are `defs`: each
// row is turned into its copy where it stands and handed on to dest.
bool DecryptRows(const std::vector<FieldDef>& defs, std::vector<std::vector<Cell>>& rows,
                 const std::vector<std::string>& names, DataSet& dest) {
    thread_local DecryptWork work;
    try {
        // Destination columns: the source's, with id moved to the end as an
        // integer. Decrypted columns get no size limit: their plain text in
        // UTF-8 can be longer than the stored Base64 (three bytes per Chinese
        // character against about 2.7 characters of Base64).
        struct Column {
            int source;
            bool decrypt;
        };
        std::vector<Column> columns;
        dest.clear();
        int idColumn = -1;
        for (int i = 0; i < static_cast<int>(defs.size()); ++i) {
            if (idColumn < 0 && SameText(defs[i].name, "id")) {
                idColumn = i;
                continue;
            }
            const bool decrypt = StrInArray(defs[i].name, names);
            dest.addField(defs[i].name, defs[i].type, decrypt ? 0 : defs[i].size);
            columns.push_back({i, decrypt});
        }
        if (idColumn >= 0) {
            dest.addField(defs[idColumn].name, FieldType::Integer);
            columns.push_back({idColumn, StrInArray(defs[idColumn].name, names)});
        }
        const std::vector<FieldDef>& destDefs = dest.fieldDefs();
        std::vector<std::size_t> decrypted;  // the columns decrypted, by their place in `columns`
        for (std::size_t j = 0; j < columns.size(); ++j)
            if (columns[j].decrypt) decrypted.push_back(j);

        // The text form of a value: a stored text of any field but a date
        // is its own. A decrypted value's cell is given its text form in
        // place, as it is replaced by the plain text later.
        const auto textOf = [&](Cell& cell, FieldType storedType) -> const std::string& {
            if (storedType != FieldType::DateTime)
                if (const auto* text = std::get_if<std::string>(&cell)) return *text;
            cell = DataSet::textForm(cell, storedType);
            return std::get<std::string>(cell);
        };

        // The cipher text of a value depends on the value and the key alone,
        // and lists repeat names, units and makers row after row: each
        // distinct stored text is decrypted once. `texts` numbers them in
        // the order they are met; `slots` gives each decrypted cell, row by
        // row, its text's number (kNone for an empty one).
        constexpr std::uint32_t kNone = DecryptWork::kNone;
        const std::vector<std::string_view>& texts = work.texts;
        std::vector<std::uint32_t>& slots = work.slots;
        work.start(decrypted.empty() ? 0 : rows.size() * decrypted.size());
        for (auto& row : rows) {
            for (const std::size_t j : decrypted) {
                const auto source = static_cast<std::size_t>(columns[j].source);
                const std::string& text = textOf(row[source], defs[source].type);
                slots.push_back(text.empty() ? kNone : work.number(text));
            }
        }

        // The distinct texts decrypted under the key, read once; many of
        // them on every core, in blocks, each worker with a cipher of its
        // own (a cipher object serves one thread at a time). A blank key
        // decrypts everything to the empty text. A text that cannot be
        // decrypted fails the copy at the first row that holds it.
        std::vector<std::string>& plain = work.plain;
        std::vector<std::exception_ptr>& failures = work.failures;
        if (plain.size() < texts.size()) plain.resize(texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) plain[i].clear();  // a blank key leaves them empty
        failures.assign(texts.size(), nullptr);
        // The plain texts do not outlive the call in the kept room (the
        // memo wipes its own when the key changes).
        struct Wipe {
            std::vector<std::string>& plain;
            std::size_t used;
            ~Wipe() {
                for (std::size_t i = 0; i < used; ++i) {
                    if (!plain[i].empty()) OPENSSL_cleanse(plain[i].data(), plain[i].size());
                    plain[i].clear();
                }
            }
        } wipe{plain, texts.size()};
        std::uint64_t generation = 0;
        WipedString key{MasterKeyOfGeneration(generation)};
        if (!texts.empty() && !crypt::IsBlankKey(key.s)) {
            // Texts met before under this key come from the memo; the others
            // are decrypted and kept there.
            const std::vector<std::size_t> missing = Memo().Find(generation, texts, plain);
            auto decryptTexts = [&](std::size_t first, std::size_t last) {
                try {
                    crypt::TextCipher cipher;
                    if (!cipher.Init(crypt::TEncodeType::Rijndael, crypt::THashType::SHA512, key.s, "DecryptDataSet"))
                        throw std::runtime_error("the cipher could not be keyed");
                    for (std::size_t m = first; m < last; ++m) {
                        const std::size_t t = missing[m];
                        try {
                            plain[t] = crypt::DecryptWith(cipher, texts[t]);
                        } catch (...) {
                            failures[t] = std::current_exception();
                        }
                    }
                } catch (...) {
                    for (std::size_t m = first; m < last; ++m) failures[missing[m]] = std::current_exception();
                }
            };
            const std::size_t count = missing.size();
            constexpr std::size_t kTextsPerWorker = 500;
            std::size_t workers = 1;
            if (count >= 2 * kTextsPerWorker) {
                const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
                workers = std::min({cores, count / kTextsPerWorker, std::size_t{16}});
            }
            std::vector<std::thread> threads;
            for (std::size_t w = 1; w < workers; ++w)
                threads.emplace_back(decryptTexts, count * w / workers, count * (w + 1) / workers);
            if (count > 0) decryptTexts(0, count / workers);
            for (auto& t : threads) t.join();
            std::vector<std::size_t> decrypted;
            for (const std::size_t t : missing)
                if (!failures[t]) decrypted.push_back(t);
            Memo().Keep(generation, texts, plain, decrypted);
        }

        // Row by row, as a copy row by row would: the rows before the first
        // failing one stay copied.
        std::size_t slot = 0;
        for (auto& row : rows) {
            for (std::size_t j = 0; j < columns.size(); ++j) {
                const Column& col = columns[j];
                const auto source = static_cast<std::size_t>(col.source);
                Cell& cell = row[source];
                const FieldType type = destDefs[j].type;
                const FieldType storedType = defs[source].type;
                if (col.decrypt) {
                    const std::uint32_t number = slots[slot++];
                    if (number == kNone) {
                        cell = Cell{};  // null
                        continue;
                    }
                    if (failures[number]) std::rethrow_exception(failures[number]);
                    // A decrypted value is not repeated in a message.
                    if (!DataSet::tryFromText(plain[number], type, cell))
                        throw DataSetError("the decrypted value is not a valid value for field '" + destDefs[j].name +
                                           "'");
                    continue;
                }
                // A text, whole number, Yes/No or date of a field of the same
                // type is already what its text would convert back to (a
                // date field holds its dates in the form they are written
                // in).
                if (type == storedType &&
                    (((type == FieldType::String || type == FieldType::DateTime) &&
                      std::holds_alternative<std::string>(cell)) ||
                     (type == FieldType::Integer && std::holds_alternative<std::int64_t>(cell)) ||
                     (type == FieldType::Boolean && std::holds_alternative<bool>(cell))))
                    continue;
                // A value the destination column cannot hold (a text id that
                // is no number) fails the copy instead of becoming null.
                const std::string text = textOf(cell, storedType);
                if (!DataSet::tryFromText(text, type, cell))
                    throw DataSetError("'" + text + "' is not a valid value for field '" + destDefs[j].name + "'");
            }
            if (idColumn >= 0) std::rotate(row.begin() + idColumn, row.begin() + idColumn + 1, row.end());
            dest.appendRow(std::move(row));
        }
        dest.first();
        return true;
    } catch (const std::exception& e) {
        TLog::Error(std::string("Decrypt DataSet Error:") + e.what());
        return false;
    }
}

}  // namespace

bool TORVO_Encoder::DecryptDataSet(const DataSet* src, const std::vector<std::string>& names,
                                   DataSet& dest) {
    if (!src) return false;
    return DecryptDataSet(*src, names, dest);
}

bool TORVO_Encoder::DecryptDataSet(const DataSet& src, const std::vector<std::string>& names,
                                   DataSet& dest) {
    DataSet copy = src;
    return DecryptDataSet(std::move(copy), names, dest);
}

bool TORVO_Encoder::DecryptDataSet(DataSet&& src, const std::vector<std::string>& names, DataSet& dest) {
    src.cancel();  // the posted rows alone, as a set only read gives them
    std::vector<std::vector<Cell>> rows = src.takeRows();
    return DecryptRows(src.fieldDefs(), rows, names, dest);
}

bool TORVO_Encoder::DecryptDataSetInPlace(DataSet& set, const std::vector<std::string>& names) {
    set.cancel();
    std::vector<std::vector<Cell>> rows = set.takeRows();
    const std::vector<FieldDef> fields = set.fieldDefs();  // the set's own are replaced
    return DecryptRows(fields, rows, names, set);
}

}  // namespace orvo
