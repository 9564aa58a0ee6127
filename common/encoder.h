// Text encryption, hashing and the process-wide key.
//
// Protected database columns hold the Base64 text of a cipher-feedback
// encryption (8-bit feedback) of the UTF-16LE bytes of the plain text; the
// cipher key is the leading part of a digest of the UTF-16LE key text and the
// initialisation vector is the keyed cipher applied to an all-zero block, so
// the same key and text always give the same stored text (modules look rows
// up by comparing encrypted values). Passwords are kept as upper-case
// hexadecimal MD5 of the UTF-16LE text.
//
// Texts are UTF-8 in memory. A blank key (empty or only blanks and control
// characters) gives the empty text. Decrypting with a wrong key or damaged
// input gives meaningless text, never an error. A key derived from a digest
// whose length is no key length of the cipher gives the empty text and an
// error in the log.
#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/dataset.h"

namespace orvo {

namespace crypt {

// Cipher kinds, in their stored order.
enum class TEncodeType {
    Tea,
    Blowfish,
    Cast128,
    Cast256,
    DES,
    TDES,
    Ice,
    ThinIce,
    IceT,
    IDEA,
    MARS,
    Misty1,
    RC2,
    RC4,
    RC5,
    RC6,
    Rijndael,
    Serpent,
    Twofish,
};

// Hash kinds, in their stored order.
enum class THashType {
    Haval,
    MD4,
    MD5,
    RipeMD128,
    RipeMD160,
    SHA1,
    SHA256,
    SHA384,
    SHA512,
    Tiger,
};

// Whether the value names a kind of this build (every listed kind does).
bool IsCipherSupported(TEncodeType kind);
bool IsHashSupported(THashType kind);

// One cipher kind, keyed once and then used for whole texts. Every Encrypt
// and Decrypt starts afresh from the initialisation vector: block ciphers run
// 8-bit cipher feedback from the keyed cipher's encryption of an all-zero
// block; RC4, a stream cipher with no block, runs its key stream from the
// start. The output has the input's length.
class CipherObject {
public:
    virtual ~CipherObject() = default;
    CipherObject(const CipherObject&) = delete;
    CipherObject& operator=(const CipherObject&) = delete;

    TEncodeType Kind() const { return kind_; }
    // The largest key the cipher takes, in bits: Tea, Cast128, IceT, IDEA,
    // Misty1 128; Blowfish, MARS 448; Cast256, Rijndael, Serpent, Twofish
    // 256; DES, Ice, ThinIce 64; TDES 192; RC2 1024; RC4 2048; RC5, RC6 2040.
    std::size_t MaxKeySize() const;
    // The block in bits; 0 for RC4.
    std::size_t BlockSize() const;
    // Whether a key of that many bytes keys the cipher.
    bool AcceptsKeyBytes(std::size_t bytes) const;

    // Keys the cipher and makes the vector. False, leaving it unkeyed, when
    // the key's length is not accepted.
    bool Init(std::string_view key);
    bool IsKeyed() const { return keyed_; }
    // Raw bytes in and out; nothing while unkeyed.
    std::string Encrypt(std::string_view plain) const;
    std::string Decrypt(std::string_view cipher) const;
    // Encrypts one block on its own (no vector, no feedback). False while
    // unkeyed and for RC4, which has no block.
    bool EncryptECB(const unsigned char* in, unsigned char* out) const;
    // Wipes and drops the key material; Init keys it again.
    void Burn();

protected:
    explicit CipherObject(TEncodeType kind) : kind_(kind) {}
    virtual bool DoInit(std::string_view key) = 0;
    virtual std::string Run(bool encrypt, std::string_view data) const = 0;
    virtual bool DoEncryptBlock(const unsigned char* in, unsigned char* out) const = 0;
    virtual void DoBurn() = 0;

private:
    TEncodeType kind_;
    bool keyed_ = false;
};

// A new, unkeyed cipher of the kind; none for a value outside the kinds.
std::unique_ptr<CipherObject> CreateCipherObj(TEncodeType kind);

// What a hash kind is: its name and digest size.
struct HashAlgorithm {
    THashType kind;
    const char* name;
    std::size_t digestBits;
};
// None for a value outside the kinds.
const HashAlgorithm* GetHashClass(THashType kind);

// A running digest of one hash kind.
class HashObject {
public:
    virtual ~HashObject() = default;
    const HashAlgorithm& Algorithm() const { return algorithm_; }
    virtual void Update(const void* data, std::size_t size) = 0;
    // The raw digest; the object starts over after it.
    virtual std::string Final() = 0;

protected:
    explicit HashObject(const HashAlgorithm& algorithm) : algorithm_(algorithm) {}

private:
    const HashAlgorithm& algorithm_;
};

// A new digest of the kind; none for a value outside the kinds.
std::unique_ptr<HashObject> CreateHashObj(THashType kind);

// Encrypts the UTF-8 text under the key; Base64 result. The cipher key is the
// first m bytes of the digest of the UTF-16LE key, m the smaller of the
// cipher's largest key and the digest; when the cipher does not take a key of
// m bytes (Rijndael: 16, 24 or 32; DES: 8; TDES: 24; MARS: 16 to 56 in steps
// of 8) the result is "" with a log line.
std::string EncryptText(TEncodeType cipher, THashType hash, std::string_view key,
                        std::string_view text);
// Reverses EncryptText. Undecodable UTF-16 becomes U+FFFD.
std::string DecryptText(TEncodeType cipher, THashType hash, std::string_view key,
                        std::string_view text);

// Fixed pairs: Rijndael, Tea and DES, each keyed by SHA-512.
std::string AesEncrypt(std::string_view key, std::string_view text);
std::string AesDecrypt(std::string_view key, std::string_view text);
std::string TeaEncrypt(std::string_view key, std::string_view text);
std::string TeaDecrypt(std::string_view key, std::string_view text);
std::string DesEncrypt(std::string_view key, std::string_view text);
std::string DesDecrypt(std::string_view key, std::string_view text);

// Upper-case hexadecimal digest of the UTF-16LE bytes of the text; "" for "".
std::string GetStringHash(std::string_view text, THashType hash);
std::string MD5str(std::string_view text);
// Upper-case hexadecimal digest of the stream from its current position to its
// end; "" for no stream or a value outside the kinds.
std::string AdvGetStreamHash(std::istream* stream, THashType hash);
std::string AdvGetStreamHash(std::istream& stream, THashType hash);

// Base64 (standard alphabet, "=" padding, no line breaks) of the UTF-16LE
// bytes of a text, and back (an odd last byte is dropped).
std::string StrToBase64(std::string_view text);
std::string Base64ToStr(std::string_view b64);
// Base64 of raw bytes, and back. Decoding reads groups of four characters,
// "=" ending a group early; a trailing group of fewer than four characters is
// ignored; characters outside the alphabet count as zero bits.
std::string StrToBase64A(std::string_view bytes);
std::string Base64ToStrA(std::string_view b64);

// UTF-8 <-> UTF-16LE bytes. Malformed input (invalid UTF-8, unpaired
// surrogates) becomes U+FFFD; an odd last byte is dropped.
std::string Utf8ToUtf16LE(std::string_view utf8);
std::string Utf16LEToUtf8(std::string_view utf16le);

}  // namespace crypt

// The process-wide key of the protected columns: empty until the login
// unwraps it. Reads and writes are guarded, so any thread may use it; a value
// that is replaced is wiped from memory.
std::string GetMasterKey();
void SetMasterKey(std::string_view key);

// Handle on the process-wide key, for code that names it directly:
//   MasterKey = unwrapped;  std::string k = MasterKey;
// It holds no state of its own; every access goes through the guarded store.
class TMasterKey {
public:
    std::string get() const { return GetMasterKey(); }
    void set(std::string_view key) const { SetMasterKey(key); }
    void clear() const { SetMasterKey({}); }
    operator std::string() const { return get(); }
    const TMasterKey& operator=(std::string_view key) const {
        set(key);
        return *this;
    }
};
extern const TMasterKey MasterKey;

class TORVO_Encoder {
public:
    TORVO_Encoder() = delete;

    // Rijndael/SHA-512 under MasterKey; "" while MasterKey is blank.
    static std::string AesEncrypt(std::string_view value);
    static std::string AesDecrypt(std::string_view value);
    // The same with an explicit key (wrapping MasterKey with a password).
    static std::string AesEncryptEX(std::string_view key, std::string_view value);
    static std::string AesDecryptEX(std::string_view key, std::string_view value);
    static std::string SQLEncrypt(std::string_view value);
    static std::string SQLDecrypt(std::string_view value);
    // Tea/SHA-512 with an explicit key.
    static std::string TeaEncrypt(std::string_view key, std::string_view value);
    static std::string TeaDecrypt(std::string_view key, std::string_view value);
    // DES/SHA-512 with an explicit key.
    static std::string DesEncrypt(std::string_view key, std::string_view value);
    static std::string DesDecrypt(std::string_view key, std::string_view value);
    // Password digest: 32 upper-case hex digits over UTF-16LE; "" for "".
    static std::string MD5(std::string_view value);

    static std::string StrToBase64(std::string_view value);
    static std::string Base64ToStr(std::string_view value);
    static std::string StrToBase64A(std::string_view value);
    static std::string Base64ToStrA(std::string_view value);

    // Replaces dest with a readable copy of src: the same columns, except that
    // a column named id moves to the end as an integer; the columns named in
    // `names` (without regard to case) hold AesDecrypt of the source text
    // (null where the source text is empty), the others the source value
    // through its text form. Rows keep the source order, every row is posted
    // and dest is left on its first row; src is only read. A value the
    // destination column cannot take (an id that is no whole number) is a
    // failure, not a null. On failure "Decrypt DataSet Error:" and the reason
    // are logged, dest keeps the rows copied so far and the result is false.
    static bool DecryptDataSet(const DataSet& src, const std::vector<std::string>& names,
                               DataSet& dest);
    // The same from a set that is not needed any more: its values are moved
    // rather than copied, and it is left with its fields and no rows.
    static bool DecryptDataSet(DataSet&& src, const std::vector<std::string>& names, DataSet& dest);
    // No source: false.
    static bool DecryptDataSet(const DataSet* src, const std::vector<std::string>& names,
                               DataSet& dest);
    // The same with the set as source and destination: it becomes its
    // readable copy, each value converted where it stands (rows filled
    // again and again, a query read in sets, keep their texts' room).
    static bool DecryptDataSetInPlace(DataSet& set, const std::vector<std::string>& names);
};

}  // namespace orvo
