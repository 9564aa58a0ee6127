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
// input gives meaningless text, never an error. Cipher or hash kinds this
// build does not provide give the empty text and an error in the log.
#pragma once

#include <istream>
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

// Whether this build can use the kind (Rijndael, DES, TDES; MD5, RipeMD160,
// SHA1, SHA256, SHA384, SHA512).
bool IsCipherSupported(TEncodeType kind);
bool IsHashSupported(THashType kind);

// Encrypts the UTF-8 text under the key; Base64 result. The key derived from
// the digest must be a key size of the cipher (Rijndael: 128, 192 or 256
// bits; DES: 64; TDES: 192), otherwise the result is "" with a log line.
std::string EncryptText(TEncodeType cipher, THashType hash, std::string_view key,
                        std::string_view text);
// Reverses EncryptText. Undecodable UTF-16 becomes U+FFFD.
std::string DecryptText(TEncodeType cipher, THashType hash, std::string_view key,
                        std::string_view text);

// Fixed pairs: Rijndael and DES, each keyed by SHA-512.
std::string AesEncrypt(std::string_view key, std::string_view text);
std::string AesDecrypt(std::string_view key, std::string_view text);
std::string DesEncrypt(std::string_view key, std::string_view text);
std::string DesDecrypt(std::string_view key, std::string_view text);

// Upper-case hexadecimal digest of the UTF-16LE bytes of the text; "" for "".
std::string GetStringHash(std::string_view text, THashType hash);
std::string MD5str(std::string_view text);
// Upper-case hexadecimal digest of the stream from its current position to its
// end; "" for no stream or an unsupported kind.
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
    // No source: false.
    static bool DecryptDataSet(const DataSet* src, const std::vector<std::string>& names,
                               DataSet& dest);
};

}  // namespace orvo
