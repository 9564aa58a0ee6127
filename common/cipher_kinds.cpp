// The cipher and hash kinds behind the text cipher.
//
// Where the algorithms come from:
// - OpenSSL: Rijndael, DES, TDES; MD5, RipeMD160, SHA1, SHA256, SHA384,
//   SHA512 (unchanged since the first build of the encoder).
// - Crypto++: Tea, Blowfish, Cast128, Cast256, IDEA, MARS, RC2, RC4, RC5,
//   RC6, Serpent, Twofish; MD4, RipeMD128, Tiger.
// - Botan: Misty1 (no other library here offers it).
// - This code (common/ice.*, common/haval.*): Ice, ThinIce, IceT and Haval,
//   which no library here offers.
//
// Each kind takes keys as its published definition does. Where that
// definition pads a short key (Serpent: a one bit and zeros; Twofish: zeros
// up to the next key size) the padding is done here; RC5 runs its nominal 12
// rounds; RC2 takes every key bit as effective; RC6 takes keys up to 255
// bytes.

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1

#include <botan/block_cipher.h>
#include <crypto++/arc4.h>
#include <crypto++/argnames.h>
#include <crypto++/blowfish.h>
#include <crypto++/cast.h>
#include <crypto++/idea.h>
#include <crypto++/mars.h>
#include <crypto++/md4.h>
#include <crypto++/rc2.h>
#include <crypto++/rc5.h>
#include <crypto++/rc6.h>
#include <crypto++/ripemd.h>
#include <crypto++/serpent.h>
#include <crypto++/tea.h>
#include <crypto++/tiger.h>
#include <crypto++/twofish.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "common/encoder.h"
#include "common/haval.h"
#include "common/ice.h"

namespace orvo::crypt {
namespace {

// OPENSSL_cleanse is used because a plain overwrite just before the string is dropped may be
// optimised away. Only the current size() bytes are overwritten, so wiping has to come before any
// shortening.
void Wipe(std::string& s) {
    if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
    s.clear();
}

// ---------------------------------------------------------------- key sizes

struct KindInfo {
    // The upper bound only, in bytes; Accepts decides which lengths up to it are taken.
    std::size_t maxKeyBytes;
    std::size_t blockBytes;  // 0: stream cipher
};

// Gives nothing for a value outside the enumeration. CreateCipherObj turns that into a null
// pointer, which is why the size methods may read the result without testing it.
std::optional<KindInfo> InfoOf(TEncodeType kind) {
    switch (kind) {
        case TEncodeType::Tea: return KindInfo{16, 8};
        case TEncodeType::Blowfish: return KindInfo{56, 8};
        case TEncodeType::Cast128: return KindInfo{16, 8};
        case TEncodeType::Cast256: return KindInfo{32, 16};
        case TEncodeType::DES: return KindInfo{8, 8};
        case TEncodeType::TDES: return KindInfo{24, 8};
        case TEncodeType::Ice: return KindInfo{8, 8};
        case TEncodeType::ThinIce: return KindInfo{8, 8};
        case TEncodeType::IceT: return KindInfo{16, 8};
        case TEncodeType::IDEA: return KindInfo{16, 8};
        case TEncodeType::MARS: return KindInfo{56, 16};
        case TEncodeType::Misty1: return KindInfo{16, 8};
        case TEncodeType::RC2: return KindInfo{128, 8};
        case TEncodeType::RC4: return KindInfo{256, 0};
        case TEncodeType::RC5: return KindInfo{255, 8};
        case TEncodeType::RC6: return KindInfo{255, 16};
        case TEncodeType::Rijndael: return KindInfo{32, 16};
        case TEncodeType::Serpent: return KindInfo{32, 16};
        case TEncodeType::Twofish: return KindInfo{32, 16};
    }
    return std::nullopt;
}

// The gate in front of every DoInit. MakeEngine leans on it: the Ice key setter receives no
// length, the RC6 one skips the library's check, and the padding of Serpent and Twofish assumes at
// most 32 bytes. Cast256, for example, takes 16, 20, 24, 28 or 32 bytes, and MARS 16 to 56 in
// steps of 8.
bool Accepts(TEncodeType kind, std::size_t n) {
    const auto in = [n](std::size_t lo, std::size_t hi) { return n >= lo && n <= hi; };
    switch (kind) {
        case TEncodeType::Tea:
        case TEncodeType::IDEA:
        case TEncodeType::IceT:
        case TEncodeType::Misty1: return n == 16;
        case TEncodeType::DES:
        case TEncodeType::Ice:
        case TEncodeType::ThinIce: return n == 8;
        case TEncodeType::TDES: return n == 24;
        case TEncodeType::Blowfish: return in(4, 56);
        case TEncodeType::Cast128: return in(5, 16);
        case TEncodeType::Cast256: return in(16, 32) && n % 4 == 0;
        case TEncodeType::MARS: return in(16, 56) && n % 8 == 0;
        case TEncodeType::RC2: return in(1, 128);
        case TEncodeType::RC4: return in(1, 256);
        case TEncodeType::RC5:
        case TEncodeType::RC6: return in(1, 255);
        case TEncodeType::Rijndael: return n == 16 || n == 24 || n == 32;
        case TEncodeType::Serpent:
        case TEncodeType::Twofish: return in(1, 32);
    }
    return false;
}

const auto* Bytes(std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// ---------------------------------------------------------------- OpenSSL

struct CipherDeleter {
    void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
};
struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using EvpCipherPtr = std::unique_ptr<EVP_CIPHER, CipherDeleter>;
using EvpCipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// Runs an OpenSSL cipher over the input in one pass (no padding).
std::optional<std::string> RunEvp(const char* name, const std::string& key, const unsigned char* iv,
                                  bool encrypt, std::string_view in) {
    EvpCipherPtr cipher(EVP_CIPHER_fetch(nullptr, name, nullptr));
    EvpCipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!cipher || !ctx) return std::nullopt;
    // OpenSSL reads as many key bytes as the cipher's key length says, whatever the string holds,
    // so a shorter key would be read past its end.
    if (static_cast<std::size_t>(EVP_CIPHER_get_key_length(cipher.get())) != key.size())
        return std::nullopt;
    if (EVP_CipherInit_ex2(ctx.get(), cipher.get(), reinterpret_cast<const unsigned char*>(key.data()),
                           iv, encrypt ? 1 : 0, nullptr) != 1)
        return std::nullopt;
    // With padding on, a single full block would come out as two and fail the callers' length
    // checks. With it off, an ECB input that is not a whole number of blocks makes the final call
    // fail.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    std::string out(in.size() + EVP_MAX_BLOCK_LENGTH, '\0');
    std::size_t done = 0;
    std::size_t pos = 0;
    // The update call takes its length as an int; pieces of 1 MiB keep the cast below in range for
    // an input of any size.
    constexpr std::size_t kChunk = 1 << 20;
    while (pos < in.size()) {
        const std::size_t n = std::min(kChunk, in.size() - pos);
        int outl = 0;
        if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data() + done), &outl,
                             reinterpret_cast<const unsigned char*>(in.data() + pos),
                             static_cast<int>(n)) != 1)
            return std::nullopt;
        done += static_cast<std::size_t>(outl);
        pos += n;
    }
    int outl = 0;
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data() + done), &outl) != 1)
        return std::nullopt;
    done += static_cast<std::size_t>(outl);
    out.resize(done);
    return out;
}

// Rijndael, DES and TDES through OpenSSL's own 8-bit cipher feedback. Single
// DES runs as three-key DES with the key repeated three times (encrypt,
// decrypt, encrypt under one key is one DES encryption); single DES itself
// is only in OpenSSL's legacy provider.
class OpenSslCipher final : public CipherObject {
public:
    explicit OpenSslCipher(TEncodeType kind) : CipherObject(kind) {}
    // The base destructor can no longer reach this class's DoBurn, so each cipher class wipes its
    // own key material here.
    ~OpenSslCipher() override { DoBurn(); }

protected:
    bool DoInit(std::string_view key) override {
        // A context holds the schedule of the key it was made with, so none may survive a change
        // of key.
        dropContexts();
        const char*& ecb = ecb_;
        switch (Kind()) {
            case TEncodeType::Rijndael:
                // Accepts has let through only 16, 24 or 32 bytes, so the last branch means 32.
                ecb = key.size() == 16 ? "AES-128-ECB" : key.size() == 24 ? "AES-192-ECB" : "AES-256-ECB";
                cfb8_ = key.size() == 16   ? "AES-128-CFB8"
                        : key.size() == 24 ? "AES-192-CFB8"
                                           : "AES-256-CFB8";
                key_.assign(key);
                break;
            default:  // DES, TDES
                ecb = "DES-EDE3-ECB";
                cfb8_ = "DES-EDE3-CFB8";
                key_.assign(key);
                // An 8-byte key becomes the 24 bytes that the three-key cipher expects; a TDES key
                // already has that length.
                if (Kind() == TEncodeType::DES) key_ = key_ + key_ + key_;
                break;
        }
        const std::size_t block = Kind() == TEncodeType::Rijndael ? 16 : 8;
        // The start vector is the encryption of a block of zeros under the key, so both directions
        // derive it from the key alone and nothing is stored with the text. FeedbackCipher does
        // the same for its kinds.
        std::optional<std::string> iv = RunEvp(ecb, key_, nullptr, true, std::string(block, '\0'));
        // Init has already cleared the keyed state, so an exception here leaves the object
        // refusing to encrypt or decrypt.
        if (!iv || iv->size() != block) throw std::runtime_error(std::string("cipher ") + ecb + " failed");
        iv_ = std::move(*iv);
        return true;
    }

    // Each direction keeps one context keyed at its first use; a text
    // only sets the vector again. (Fetching the cipher and keying a context
    // for every text takes OpenSSL's global locks, which threads decrypting
    // a long list at once would queue on.)
    std::string Run(bool encrypt, std::string_view data) const override {
        if (data.empty()) return {};
        // Held to the end of the call, because a context carries the feedback state of the text in
        // progress. Threads sharing one object therefore take turns.
        std::lock_guard lock(contextMutex_);
        EvpCipherCtxPtr& ctx = contexts_[encrypt ? 1 : 0];
        // The new context moves into its slot only after every step has succeeded; a failed keying
        // leaves the slot empty and the next call tries again.
        if (!ctx) {
            EvpCipherPtr cipher(EVP_CIPHER_fetch(nullptr, cfb8_, nullptr));
            EvpCipherCtxPtr fresh(EVP_CIPHER_CTX_new());
            if (!cipher || !fresh ||
                static_cast<std::size_t>(EVP_CIPHER_get_key_length(cipher.get())) != key_.size() ||
                EVP_CipherInit_ex2(fresh.get(), cipher.get(), reinterpret_cast<const unsigned char*>(key_.data()),
                                   nullptr, encrypt ? 1 : 0, nullptr) != 1)
                throw std::runtime_error(std::string("cipher ") + cfb8_ + " failed");
            EVP_CIPHER_CTX_set_padding(fresh.get(), 0);
            ctx = std::move(fresh);
        }
        std::string out(data.size() + EVP_MAX_BLOCK_LENGTH, '\0');
        int n = 0, last = 0;
        // Null cipher and key keep the key schedule and set only the vector again. Without this a
        // second text would carry on from the feedback of the first and depend on the order of
        // calls. The size is checked before its cast to int.
        if (EVP_CipherInit_ex2(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(iv_.data()),
                               encrypt ? 1 : 0, nullptr) != 1 ||
            data.size() > static_cast<std::size_t>(INT32_MAX / 2) ||
            EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                             reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())) != 1 ||
            EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data() + n), &last) != 1)
            throw std::runtime_error(std::string("cipher ") + cfb8_ + " failed");
        out.resize(static_cast<std::size_t>(n + last));
        return out;
    }

    bool DoEncryptBlock(const unsigned char* in, unsigned char* out) const override {
        // The vector is exactly one block long, so its length serves as the block size: 16 for
        // Rijndael, 8 for DES and TDES. The caller must supply that many bytes in both buffers; on
        // failure the output is left untouched.
        const std::size_t block = iv_.size();
        std::optional<std::string> r =
            RunEvp(ecb_, key_, nullptr, true, std::string_view(reinterpret_cast<const char*>(in), block));
        if (!r || r->size() != block) return false;
        std::memcpy(out, r->data(), block);
        Wipe(*r);
        return true;
    }

    void DoBurn() override {
        dropContexts();
        Wipe(key_);
        Wipe(iv_);
    }

private:
    // Both names point at string literals chosen in DoInit, so they need no release and stay valid
    // after a burn.
    const char* ecb_ = nullptr;
    const char* cfb8_ = nullptr;
    // The key in the form OpenSSL takes, tripled for DES. It is kept after DoInit because the
    // contexts are keyed only at their first use and each ECB block keys a fresh one.
    std::string key_;
    std::string iv_;
    // Mutable, like the contexts, because Run is const and still creates and advances them.
    mutable std::mutex contextMutex_;
    mutable EvpCipherCtxPtr contexts_[2];  // decrypt, encrypt

    // A freed context cleanses its key schedule.
    void dropContexts() {
        std::lock_guard lock(contextMutex_);
        contexts_[0].reset();
        contexts_[1].reset();
    }
};

// ---------------------------------------------------------------- block engines

// One keyed block cipher: the encryption direction is all that cipher
// feedback needs.
class BlockEngine {
public:
    // Engines are owned and deleted through this base, so the destructor must be virtual for the
    // derived key schedules to be released.
    virtual ~BlockEngine() = default;
    virtual std::size_t BlockBytes() const = 0;
    // Needs an engine that has been keyed; both buffers hold BlockBytes() bytes.
    virtual void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const = 0;
};

// A Crypto++ block cipher; its key schedule lives in wiped memory.
template <class Cipher>
class CryptoppEngine final : public BlockEngine {
public:
    // Public so that MakeEngine can key it in the way each kind needs, beyond the plain SetKey.
    typename Cipher::Encryption cipher;
    std::size_t BlockBytes() const override { return cipher.BlockSize(); }
    void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const override {
        cipher.ProcessBlock(in, out);
    }
};

class IceEngine final : public BlockEngine {
public:
    // The level is fixed at construction, the key follows through key.Set; the block stays 8 bytes
    // at every level.
    explicit IceEngine(int level) : key(level) {}
    orvo::crypt::IceKey key;
    std::size_t BlockBytes() const override { return 8; }
    void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const override { key.Encrypt(in, out); }
};

class BotanEngine final : public BlockEngine {
public:
    // Null until MakeEngine fills it, and the methods below use it without a test.
    std::unique_ptr<Botan::BlockCipher> cipher;
    std::size_t BlockBytes() const override { return cipher->block_size(); }
    void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const override {
        cipher->encrypt_n(in, out, 1);
    }
};

template <class Cipher>
std::unique_ptr<BlockEngine> Cryptopp(std::string_view key) {
    auto e = std::make_unique<CryptoppEngine<Cipher>>();
    // Serves the kinds whose key needs nothing but its bytes and length. RC2, RC5 and RC6 are
    // keyed by hand in MakeEngine because they need a parameter or a different call.
    e->cipher.SetKey(Bytes(key), key.size());
    return e;
}

// Builds the keyed engine of a kind from a key it accepts.
std::unique_ptr<BlockEngine> MakeEngine(TEncodeType kind, std::string_view key) {
    switch (kind) {
        case TEncodeType::Tea: return Cryptopp<CryptoPP::TEA>(key);
        case TEncodeType::Blowfish: return Cryptopp<CryptoPP::Blowfish>(key);
        case TEncodeType::Cast128: return Cryptopp<CryptoPP::CAST128>(key);
        case TEncodeType::Cast256: return Cryptopp<CryptoPP::CAST256>(key);
        case TEncodeType::IDEA: return Cryptopp<CryptoPP::IDEA>(key);
        case TEncodeType::MARS: return Cryptopp<CryptoPP::MARS>(key);
        case TEncodeType::RC2: {
            // The effective length is given in bits: a 16-byte key passes 128. It affects the key
            // schedule, so another value would give different cipher text for the same key.
            auto e = std::make_unique<CryptoppEngine<CryptoPP::RC2>>();
            // Every key bit is effective.
            e->cipher.SetKey(Bytes(key), key.size(),
                             CryptoPP::MakeParameters(CryptoPP::Name::EffectiveKeyLength(),
                                                      static_cast<int>(key.size() * 8)));
            return e;
        }
        case TEncodeType::RC5: {
            auto e = std::make_unique<CryptoppEngine<CryptoPP::RC5>>();
            // The round count is part of the cipher: text made with 12 rounds cannot be read with
            // any other number.
            e->cipher.SetKeyWithRounds(Bytes(key), key.size(), 12);
            return e;
        }
        case TEncodeType::RC6: {
            // The library checks keys against the sizes of the AES contest;
            // the cipher itself takes any length up to 255 bytes.
            auto e = std::make_unique<CryptoppEngine<CryptoPP::RC6>>();
            // Nothing in this call limits the length; the range of 1 to 255 bytes comes from
            // Accepts.
            e->cipher.UncheckedSetKey(Bytes(key), static_cast<unsigned>(key.size()),
                                      CryptoPP::g_nullNameValuePairs);
            return e;
        }
        case TEncodeType::Serpent: {
            // A short key takes a one bit just after its last bit, then zeros.
            std::string full(key);
            // A 16-byte key gets the byte 01 at index 16 and fifteen zeros after it; a 32-byte key
            // goes in unchanged.
            if (full.size() < 32) {
                full += '\x01';
                full.resize(32, '\0');
            }
            auto e = Cryptopp<CryptoPP::Serpent>(full);
            // The engine has built its own schedule by now, so the padded copy of the key need not
            // remain in memory.
            Wipe(full);
            return e;
        }
        case TEncodeType::Twofish: {
            // A short key is padded with zeros to the next key size.
            std::string full(key);
            // A 5-byte key grows to 16 bytes, one of 20 to 24 and one of 25 to 32. The key is
            // never cut, because Accepts stops at 32.
            full.resize(full.size() <= 16 ? 16 : full.size() <= 24 ? 24 : 32, '\0');
            auto e = Cryptopp<CryptoPP::Twofish>(full);
            Wipe(full);
            return e;
        }
        case TEncodeType::Ice:
        case TEncodeType::ThinIce:
        case TEncodeType::IceT: {
            // ThinIce is level 0, Ice level 1 and IceT level 2; the first two take 8 key bytes,
            // the last 16.
            const int level = kind == TEncodeType::ThinIce ? 0 : kind == TEncodeType::Ice ? 1 : 2;
            auto e = std::make_unique<IceEngine>(level);
            // Only a pointer is passed, so the key must already have the length that belongs to
            // the level.
            e->key.Set(Bytes(key));
            return e;
        }
        case TEncodeType::Misty1: {
            auto e = std::make_unique<BotanEngine>();
            // Throws when the Botan library in use was built without this cipher, so the pointer
            // is not null afterwards.
            e->cipher = Botan::BlockCipher::create_or_throw("MISTY1");
            e->cipher->set_key(Bytes(key), key.size());
            return e;
        }
        // Rijndael, DES, TDES and RC4 end here; CreateCipherObj gives them classes of their own,
        // so arriving means the two switches disagree.
        default: throw std::logic_error("no block engine for this cipher kind");
    }
}

// A block cipher run in 8-bit cipher feedback: a register starts as the
// vector; for each byte the register is encrypted, the first byte of the
// result XORed with the input byte, and the register shifted left by one
// byte taking the cipher byte.
class FeedbackCipher final : public CipherObject {
public:
    explicit FeedbackCipher(TEncodeType kind) : CipherObject(kind) {}
    ~FeedbackCipher() override { DoBurn(); }

protected:
    bool DoInit(std::string_view key) override {
        // The engine must be keyed first: its block size sets the length of the vector, and the
        // vector is its encryption of zeros.
        engine_ = MakeEngine(Kind(), key);
        const std::string zero(engine_->BlockBytes(), '\0');
        iv_.assign(zero.size(), '\0');
        engine_->EncryptBlock(Bytes(zero), reinterpret_cast<std::uint8_t*>(iv_.data()));
        return true;
    }

    std::string Run(bool encrypt, std::string_view data) const override {
        const std::size_t n = iv_.size();
        // Works on a copy of the vector, so every call starts afresh and the object itself stays
        // unchanged.
        std::string reg = iv_;
        std::string block(n, '\0');
        std::string out(data.size(), '\0');
        auto* r = reinterpret_cast<std::uint8_t*>(reg.data());
        auto* b = reinterpret_cast<std::uint8_t*>(block.data());
        for (std::size_t i = 0; i < data.size(); ++i) {
            // Runs the cipher forwards when decrypting too: both directions need the same key
            // stream byte, and the XOR undoes itself. One whole block is encrypted for each byte
            // of data, so long texts cost accordingly.
            engine_->EncryptBlock(r, b);
            const auto in = static_cast<std::uint8_t>(data[i]);
            const auto result = static_cast<std::uint8_t>(in ^ b[0]);
            out[i] = static_cast<char>(result);
            // The ranges overlap, which memmove allows and memcpy does not. With an 8-byte block,
            // v0 to v7 becomes v1 to v7 followed by the cipher byte.
            std::memmove(r, r + 1, n - 1);
            // The register must take the cipher byte in both directions: the result when
            // encrypting, the input when decrypting. Feeding back the plain byte would spoil the
            // text from the second byte on.
            r[n - 1] = encrypt ? result : in;
        }
        Wipe(reg);
        Wipe(block);
        return out;
    }

    bool DoEncryptBlock(const unsigned char* in, unsigned char* out) const override {
        engine_->EncryptBlock(in, out);
        return true;
    }

    void DoBurn() override {
        // Dropping the engine releases the key schedule. Nothing may run after this until DoInit
        // has built a new one, which the keyed flag in the base class enforces.
        engine_.reset();
        Wipe(iv_);
    }

private:
    std::unique_ptr<BlockEngine> engine_;
    std::string iv_;
};

// RC4: the key stream XORed with the data, from the start at every call.
class Rc4Cipher final : public CipherObject {
public:
    Rc4Cipher() : CipherObject(TEncodeType::RC4) {}
    ~Rc4Cipher() override { DoBurn(); }

protected:
    bool DoInit(std::string_view key) override {
        // The key itself is kept, because Run builds a new generator from it for every text.
        key_.assign(key);
        return true;
    }
    // The direction is ignored: XOR with the same key stream both encrypts and decrypts.
    std::string Run(bool, std::string_view data) const override {
        CryptoPP::Weak::ARC4 rc4(Bytes(key_), key_.size());
        std::string out(data.size(), '\0');
        rc4.ProcessData(reinterpret_cast<std::uint8_t*>(out.data()), Bytes(data), data.size());
        return out;
    }
    // A stream cipher has no block to encrypt, so EncryptECB reports false for RC4 even when it is
    // keyed.
    bool DoEncryptBlock(const unsigned char*, unsigned char*) const override { return false; }
    void DoBurn() override { Wipe(key_); }

private:
    std::string key_;
};

// ---------------------------------------------------------------- hashes

constexpr HashAlgorithm kHashes[] = {
    {THashType::Haval, "Haval", 256},         {THashType::MD4, "MD4", 128},
    {THashType::MD5, "MD5", 128},             {THashType::RipeMD128, "RipeMD128", 128},
    {THashType::RipeMD160, "RipeMD160", 160}, {THashType::SHA1, "SHA1", 160},
    {THashType::SHA256, "SHA256", 256},       {THashType::SHA384, "SHA384", 384},
    {THashType::SHA512, "SHA512", 512},       {THashType::Tiger, "Tiger", 192},
};

struct MdDeleter {
    void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

class OpenSslHash final : public HashObject {
public:
    // Fetches the digest once and reuses it for each restart. The object is ready for Update as
    // soon as it is built; a digest the OpenSSL in use does not offer throws here.
    OpenSslHash(const HashAlgorithm& a, const char* name) : HashObject(a) {
        md_.reset(EVP_MD_fetch(nullptr, name, nullptr));
        ctx_.reset(EVP_MD_CTX_new());
        if (!md_ || !ctx_) throw std::runtime_error(std::string("digest ") + name + " is missing");
        Start();
    }
    void Update(const void* data, std::size_t size) override {
        // An empty piece is skipped, so a null pointer with size 0 does not reach OpenSSL.
        if (size > 0 && EVP_DigestUpdate(ctx_.get(), data, size) != 1)
            throw std::runtime_error("the digest failed");
    }
    std::string Final() override {
        std::string out(static_cast<std::size_t>(EVP_MAX_MD_SIZE), '\0');
        unsigned int len = 0;
        if (EVP_DigestFinal_ex(ctx_.get(), reinterpret_cast<unsigned char*>(out.data()), &len) != 1)
            throw std::runtime_error("the digest failed");
        // The buffer has room for the largest digest and is cut to the real length, 16 bytes for
        // MD5, for example.
        out.resize(len);
        // A finished context takes no more data; starting again lets the same object hash the next
        // message.
        Start();
        return out;
    }

private:
    void Start() {
        if (EVP_DigestInit_ex2(ctx_.get(), md_.get(), nullptr) != 1)
            throw std::runtime_error("the digest failed");
    }
    std::unique_ptr<EVP_MD, MdDeleter> md_;
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx_;
};

template <class Hash>
class CryptoppHash final : public HashObject {
public:
    explicit CryptoppHash(const HashAlgorithm& a) : HashObject(a) {}
    void Update(const void* data, std::size_t size) override {
        hash_.Update(static_cast<const CryptoPP::byte*>(data), size);
    }
    std::string Final() override {
        std::string out(hash_.DigestSize(), '\0');
        // Crypto++ restarts the hash itself when it delivers the digest, so no explicit restart is
        // needed as in OpenSslHash.
        hash_.Final(reinterpret_cast<CryptoPP::byte*>(out.data()));
        return out;
    }

private:
    Hash hash_;
};

class HavalHash final : public HashObject {
public:
    explicit HavalHash(const HashAlgorithm& a) : HashObject(a) {}
    void Update(const void* data, std::size_t size) override { hash_.Update(data, size); }
    std::string Final() override {
        const auto d = hash_.Final();
        // The digest is returned as raw bytes, not as hexadecimal text, as in the other hash
        // classes.
        return std::string(reinterpret_cast<const char*>(d.data()), d.size());
    }

private:
    Haval256 hash_;
};

}  // namespace

// ---------------------------------------------------------------- public

std::size_t CipherObject::MaxKeySize() const { return InfoOf(kind_)->maxKeyBytes * 8; }

// In bits, like MaxKeySize: 8 bytes give 64. RC4 gives 0.
std::size_t CipherObject::BlockSize() const { return InfoOf(kind_)->blockBytes * 8; }

bool CipherObject::AcceptsKeyBytes(std::size_t bytes) const { return Accepts(kind_, bytes); }

bool CipherObject::Init(std::string_view key) {
    // The old key goes before the new one is checked, so a refused key leaves the object unkeyed
    // instead of still working with the previous key.
    Burn();
    if (!Accepts(kind_, key.size())) return false;
    // Set only once DoInit has returned, so neither a failure nor an exception can leave a
    // half-built key marked as usable.
    keyed_ = DoInit(key);
    if (!keyed_) DoBurn();
    return keyed_;
}

std::string CipherObject::Encrypt(std::string_view plain) const {
    // An empty result stands for a missing key as well as for an empty text; a caller who must
    // tell them apart has to look at the result of Init. Decrypt behaves alike.
    if (!keyed_ || plain.empty()) return {};
    return Run(true, plain);
}

std::string CipherObject::Decrypt(std::string_view cipher) const {
    if (!keyed_ || cipher.empty()) return {};
    return Run(false, cipher);
}

bool CipherObject::EncryptECB(const unsigned char* in, unsigned char* out) const {
    // The flag is tested first because DoEncryptBlock would otherwise use an engine or key that
    // does not exist yet.
    return keyed_ && DoEncryptBlock(in, out);
}

void CipherObject::Burn() {
    DoBurn();
    keyed_ = false;
}

std::unique_ptr<CipherObject> CreateCipherObj(TEncodeType kind) {
    // Needed before the switch, whose default would otherwise build a FeedbackCipher for a value
    // that is no cipher kind. The object returned has no key yet: Init must succeed before it
    // gives any output.
    if (!InfoOf(kind)) return nullptr;
    switch (kind) {
        case TEncodeType::Rijndael:
        case TEncodeType::DES:
        case TEncodeType::TDES: return std::make_unique<OpenSslCipher>(kind);
        case TEncodeType::RC4: return std::make_unique<Rc4Cipher>();
        default: return std::make_unique<FeedbackCipher>(kind);
    }
}

const HashAlgorithm* GetHashClass(THashType kind) {
    // The result points into the constant table, so it stays valid for the whole run and the
    // caller must not free it.
    for (const HashAlgorithm& a : kHashes)
        if (a.kind == kind) return &a;
    return nullptr;
}

std::unique_ptr<HashObject> CreateHashObj(THashType kind) {
    // A new hash kind needs both a row in the table and a case below; with either missing the
    // caller gets a null pointer.
    const HashAlgorithm* a = GetHashClass(kind);
    if (!a) return nullptr;
    switch (kind) {
        case THashType::Haval: return std::make_unique<HavalHash>(*a);
        case THashType::MD4: return std::make_unique<CryptoppHash<CryptoPP::Weak::MD4>>(*a);
        case THashType::RipeMD128: return std::make_unique<CryptoppHash<CryptoPP::RIPEMD128>>(*a);
        case THashType::Tiger: return std::make_unique<CryptoppHash<CryptoPP::Tiger>>(*a);
        case THashType::MD5: return std::make_unique<OpenSslHash>(*a, "MD5");
        case THashType::RipeMD160: return std::make_unique<OpenSslHash>(*a, "RIPEMD160");
        case THashType::SHA1: return std::make_unique<OpenSslHash>(*a, "SHA1");
        case THashType::SHA256: return std::make_unique<OpenSslHash>(*a, "SHA256");
        case THashType::SHA384: return std::make_unique<OpenSslHash>(*a, "SHA384");
        case THashType::SHA512: return std::make_unique<OpenSslHash>(*a, "SHA512");
    }
    return nullptr;
}

}  // namespace orvo::crypt
