#include "common/encoder.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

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

const char* DigestName(THashType kind) {
    switch (kind) {
        case THashType::MD5: return "MD5";
        case THashType::RipeMD160: return "RIPEMD160";
        case THashType::SHA1: return "SHA1";
        case THashType::SHA256: return "SHA256";
        case THashType::SHA384: return "SHA384";
        case THashType::SHA512: return "SHA512";
        // Haval, Tiger and RipeMD-128 are not in OpenSSL; MD4 needs its
        // legacy provider.
        default: return nullptr;
    }
}

struct MdDeleter {
    void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct CipherDeleter {
    void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
};
struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using MdPtr = std::unique_ptr<EVP_MD, MdDeleter>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxDeleter>;
using CipherPtr = std::unique_ptr<EVP_CIPHER, CipherDeleter>;
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

MdPtr FetchDigest(THashType kind) {
    const char* name = DigestName(kind);
    if (!name) return nullptr;
    return MdPtr(EVP_MD_fetch(nullptr, name, nullptr));
}

// Runs a digest over data fed by `feed`, which calls the given update function
// as often as it likes. Empty optional when the digest cannot be run.
template <class Feed>
std::optional<std::string> RunDigest(THashType kind, Feed&& feed) {
    MdPtr md = FetchDigest(kind);
    if (!md) return std::nullopt;
    MdCtxPtr ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex2(ctx.get(), md.get(), nullptr) != 1) return std::nullopt;
    bool ok = true;
    feed([&](const void* p, std::size_t n) {
        if (ok && n > 0) ok = EVP_DigestUpdate(ctx.get(), p, n) == 1;
    });
    if (!ok) return std::nullopt;
    std::string out(static_cast<std::size_t>(EVP_MAX_MD_SIZE), '\0');
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len) != 1)
        return std::nullopt;
    out.resize(len);
    return out;
}

std::optional<std::string> DigestBytes(THashType kind, std::string_view bytes) {
    return RunDigest(kind, [&](auto&& update) { update(bytes.data(), bytes.size()); });
}

// ---------------------------------------------------------------- ciphers

// What a cipher kind needs: its largest key, its block, and the OpenSSL
// ciphers for a derived key of a given length.
struct CipherFamily {
    std::size_t maxKeyBytes;
    std::size_t blockBytes;
};

std::optional<CipherFamily> FamilyOf(TEncodeType kind) {
    switch (kind) {
        case TEncodeType::Rijndael: return CipherFamily{32, 16};
        case TEncodeType::DES: return CipherFamily{8, 8};
        case TEncodeType::TDES: return CipherFamily{24, 8};
        // The others are absent from OpenSSL or live only in its legacy
        // provider, which is not loaded.
        default: return std::nullopt;
    }
}

struct CipherNames {
    const char* ecb;
    const char* cfb8;
};

// The OpenSSL ciphers for a derived key of keyBytes, or none when that length
// is no key size of the kind. Single DES runs as three-key DES with the key
// repeated three times (encrypt, decrypt, encrypt under one key is one DES
// encryption); single DES itself is only in the legacy provider.
std::optional<CipherNames> NamesFor(TEncodeType kind, std::size_t keyBytes) {
    switch (kind) {
        case TEncodeType::Rijndael:
            if (keyBytes == 16) return CipherNames{"AES-128-ECB", "AES-128-CFB8"};
            if (keyBytes == 24) return CipherNames{"AES-192-ECB", "AES-192-CFB8"};
            if (keyBytes == 32) return CipherNames{"AES-256-ECB", "AES-256-CFB8"};
            return std::nullopt;
        case TEncodeType::DES:
            if (keyBytes == 8) return CipherNames{"DES-EDE3-ECB", "DES-EDE3-CFB8"};
            return std::nullopt;
        case TEncodeType::TDES:
            if (keyBytes == 24) return CipherNames{"DES-EDE3-ECB", "DES-EDE3-CFB8"};
            return std::nullopt;
        default: return std::nullopt;
    }
}

// Runs an OpenSSL cipher over the input in one pass (no padding).
std::optional<std::string> RunCipher(const char* name, const std::string& key,
                                     const unsigned char* iv, bool encrypt,
                                     std::string_view in) {
    CipherPtr cipher(EVP_CIPHER_fetch(nullptr, name, nullptr));
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!cipher || !ctx) return std::nullopt;
    if (static_cast<std::size_t>(EVP_CIPHER_get_key_length(cipher.get())) != key.size())
        return std::nullopt;
    if (EVP_CipherInit_ex2(ctx.get(), cipher.get(),
                           reinterpret_cast<const unsigned char*>(key.data()), iv,
                           encrypt ? 1 : 0, nullptr) != 1)
        return std::nullopt;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    std::string out(in.size() + EVP_MAX_BLOCK_LENGTH, '\0');
    std::size_t done = 0;
    std::size_t pos = 0;
    constexpr std::size_t kChunk = 1 << 20;
    while (pos < in.size()) {
        const std::size_t n = std::min(kChunk, in.size() - pos);
        int outl = 0;
        if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data() + done),
                             &outl, reinterpret_cast<const unsigned char*>(in.data() + pos),
                             static_cast<int>(n)) != 1)
            return std::nullopt;
        done += static_cast<std::size_t>(outl);
        pos += n;
    }
    int outl = 0;
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data() + done),
                           &outl) != 1)
        return std::nullopt;
    done += static_cast<std::size_t>(outl);
    out.resize(done);
    return out;
}

// A cipher keyed from a key text, with its initialisation vector; the key
// material is wiped when it goes out of scope.
class TextCipher {
public:
    TextCipher() = default;
    TextCipher(const TextCipher&) = delete;
    TextCipher& operator=(const TextCipher&) = delete;
    ~TextCipher() {
        Wipe(key_);
        Wipe(iv_);
    }

    // Keys the cipher; logs and answers false when the kinds cannot be used.
    bool Init(TEncodeType cipher, THashType hash, std::string_view keyText, const char* caller) {
        const auto family = FamilyOf(cipher);
        if (!family) {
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
        const std::size_t keyLen = std::min(family->maxKeyBytes, digest->size());
        const auto names = NamesFor(cipher, keyLen);
        if (!names) {
            TLog::Error(std::string(caller) + ": a " + std::to_string(keyLen * 8) +
                        "-bit key from hash kind " + std::to_string(KindNumber(hash)) +
                        " does not fit cipher kind " + std::to_string(KindNumber(cipher)));
            Wipe(*digest);
            return false;
        }
        key_.assign(digest->data(), keyLen);
        Wipe(*digest);
        if (cipher == TEncodeType::DES) key_ = key_ + key_ + key_;
        names_ = *names;

        // The vector is one all-zero block encrypted under the key.
        const std::string zero(family->blockBytes, '\0');
        std::optional<std::string> iv = RunCipher(names_.ecb, key_, nullptr, true, zero);
        if (!iv || iv->size() != family->blockBytes) {
            TLog::Error(std::string(caller) + ": cipher " + names_.ecb + " failed");
            return false;
        }
        iv_ = std::move(*iv);
        return true;
    }

    // 8-bit cipher feedback over the bytes; the output has the input's length.
    std::optional<std::string> Run(bool encrypt, std::string_view bytes) const {
        if (bytes.empty()) return std::string();
        return RunCipher(names_.cfb8, key_, reinterpret_cast<const unsigned char*>(iv_.data()),
                         encrypt, bytes);
    }

private:
    std::string key_;
    std::string iv_;
    CipherNames names_{};
};

std::string EncryptWith(const TextCipher& c, std::string_view text) {
    std::string plain = Utf8ToUtf16LE(text);
    std::optional<std::string> out = c.Run(true, plain);
    Wipe(plain);
    if (!out) {
        TLog::Error("EncryptText: the cipher failed");
        return {};
    }
    return StrToBase64A(*out);
}

std::string DecryptWith(const TextCipher& c, std::string_view text) {
    const std::string data = Base64ToStrA(text);
    std::optional<std::string> plain = c.Run(false, data);
    if (!plain) {
        TLog::Error("DecryptText: the cipher failed");
        return {};
    }
    std::string result = Utf16LEToUtf8(*plain);
    Wipe(*plain);
    return result;
}

}  // namespace

// ---------------------------------------------------------------- public

bool IsCipherSupported(TEncodeType kind) { return FamilyOf(kind).has_value(); }

bool IsHashSupported(THashType kind) { return FetchDigest(kind) != nullptr; }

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
std::string DesEncrypt(std::string_view key, std::string_view text) {
    return EncryptText(TEncodeType::DES, THashType::SHA512, key, text);
}
std::string DesDecrypt(std::string_view key, std::string_view text) {
    return DecryptText(TEncodeType::DES, THashType::SHA512, key, text);
}

std::string GetStringHash(std::string_view text, THashType hash) {
    if (text.empty()) return {};
    const std::optional<std::string> d = DigestBytes(hash, Utf8ToUtf16LE(text));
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
    const std::optional<std::string> d = RunDigest(hash, [&](auto&& update) {
        char buf[64 * 1024];
        while (stream) {
            stream.read(buf, sizeof buf);
            update(buf, static_cast<std::size_t>(stream.gcount()));
        }
        readFailed = stream.bad();
    });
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

struct KeyStore {
    std::mutex mutex;
    std::string value;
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
    KeyStore& s = Store();
    std::lock_guard lock(s.mutex);
    if (!s.value.empty()) OPENSSL_cleanse(s.value.data(), s.value.size());
    s.value.clear();
}

}  // namespace

const TMasterKey MasterKey{};

std::string GetMasterKey() {
    KeyStore& s = Store();
    std::lock_guard lock(s.mutex);
    return s.value;
}

void SetMasterKey(std::string_view key) {
    KeyStore& s = Store();
    std::string fresh(key);
    std::lock_guard lock(s.mutex);
    if (!s.value.empty()) OPENSSL_cleanse(s.value.data(), s.value.size());
    s.value.swap(fresh);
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

bool TORVO_Encoder::DecryptDataSet(const DataSet* src, const std::vector<std::string>& names,
                                   DataSet& dest) {
    if (!src) return false;
    return DecryptDataSet(*src, names, dest);
}

bool TORVO_Encoder::DecryptDataSet(const DataSet& src, const std::vector<std::string>& names,
                                   DataSet& dest) {
    try {
        const std::vector<FieldDef> defs = src.fieldDefs();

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

        // One keyed cipher for the whole copy: the key is read once, so every
        // row is decrypted under the same key.
        WipedString key{GetMasterKey()};
        std::optional<crypt::TextCipher> cipher;
        if (std::any_of(columns.begin(), columns.end(), [](const Column& c) { return c.decrypt; }) &&
            !crypt::IsBlankKey(key.s)) {
            cipher.emplace();
            if (!cipher->Init(crypt::TEncodeType::Rijndael, crypt::THashType::SHA512, key.s,
                              "DecryptDataSet"))
                throw std::runtime_error("the cipher could not be keyed");
        }

        const std::vector<FieldDef>& destDefs = dest.fieldDefs();
        for (std::size_t r = 0; r < src.recordCount(); ++r) {
            std::vector<Cell> row;
            row.reserve(columns.size());
            for (std::size_t j = 0; j < columns.size(); ++j) {
                const Column& col = columns[j];
                const std::string text =
                    DataSet::textForm(src.cell(static_cast<int>(r), col.source), defs[col.source].type);
                const FieldType type = destDefs[j].type;
                if (col.decrypt && text.empty()) {
                    row.emplace_back();  // null
                    continue;
                }
                // A blank key decrypts everything to the empty text.
                const std::string value =
                    !col.decrypt ? text : cipher ? crypt::DecryptWith(*cipher, text) : "";
                // A value the destination column cannot hold (a text id that
                // is no number) fails the copy instead of becoming null. A
                // decrypted value is not repeated in the message.
                Cell cell;
                if (!DataSet::tryFromText(value, type, cell))
                    throw DataSetError((col.decrypt ? std::string("the decrypted value")
                                                    : "'" + value + "'") +
                                       " is not a valid value for field '" + destDefs[j].name +
                                       "'");
                row.push_back(std::move(cell));
            }
            dest.appendRow(std::move(row));
        }
        dest.first();
        return true;
    } catch (const std::exception& e) {
        TLog::Error(std::string("Decrypt DataSet Error:") + e.what());
        return false;
    }
}

}  // namespace orvo
