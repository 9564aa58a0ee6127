#include "common/encoder.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/appdir.h"

namespace fs = std::filesystem;
using orvo::TORVO_Encoder;
using namespace orvo::crypt;

namespace {

// Known answers. Every cipher text below was computed with the openssl
// command line, independently of this code:
//   K=$(printf '%s' "$key" | iconv -f utf-8 -t utf-16le |
//       openssl dgst -sha512 -binary | head -c 32 | xxd -p -c 200)
//   IV=$(head -c 16 /dev/zero | openssl enc -aes-256-ecb -nopad -K $K | xxd -p)
//   printf '%s' "$text" | iconv -f utf-8 -t utf-16le |
//       openssl enc -aes-256-cfb8 -K $K -iv $IV | openssl base64 -A
// Other kinds change the digest (-md5, -sha256), the key length (head -c 16
// for AES-128, 8 for DES, 24 for TDES) and the ciphers (-aes-128-ecb /
// -aes-128-cfb8; -des-ede3-ecb / -des-ede3-cfb8 with the 8-byte DES key
// written three times for DES, and checked against -des-ecb / -des-cfb8 of the
// legacy provider). Hashes: printf abc | iconv -f utf-8 -t utf-16le |
// openssl dgst -<kind>.
struct KnownAnswer {
    const char* key;
    const char* plain;
    const char* cipher;
};

const KnownAnswer kAesAnswers[] = {
    {"key", "a", "FlI="},
    {"key", "ab", "FlImCg=="},
    {"key", "abc", "FlImCucD"},
    {"key", "Hello, World!", "P+j5uBpX6BTqGDRfeG93JnufmNDDW0nmrqc="},
    {"key", "中文测试", "WkuSg+RzpyE="},
    {"key", "😀", "Sowd2g=="},
    // A leading blank is part of the key.
    {" key", "abc", "GMX0h839"},
    {"密码", "主密钥", "s1DCWiV8"},
};

class EncoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        dir_ = fs::temp_directory_path() /
               ("orvo_encoder_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        orvo::SetProgramDir(dir_);  // keeps the log lines of failures here
        orvo::SetMasterKey("");
    }
    void TearDown() override {
        orvo::SetMasterKey("");
        orvo::SetProgramDir({});
        fs::remove_all(dir_);
    }

    std::string ReadLogs() const {
        std::string all;
        if (!fs::exists(dir_ / "Logs")) return all;
        for (const auto& e : fs::directory_iterator(dir_ / "Logs")) {
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream ss;
            ss << in.rdbuf();
            all += ss.str();
        }
        return all;
    }

    fs::path dir_;
};

// ---------------------------------------------------------------- reference

std::string Utf16Bytes(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

std::string OpenSslBase64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// AES-256 with 8-bit cipher feedback written out byte by byte over single
// block encryptions, with the key and vector derived as the stored format
// defines them. Returns Base64.
std::string ReferenceEncrypt(const std::u16string& key, const std::string& plainBytes) {
    const std::string keyBytes = Utf16Bytes(key);
    unsigned char digest[64];
    unsigned int len = 0;
    EVP_Digest(keyBytes.data(), keyBytes.size(), digest, &len, EVP_sha512(), nullptr);

    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, digest, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    const auto block = [&](const unsigned char* in, unsigned char* out) {
        int outl = 0;
        EVP_EncryptUpdate(ctx, out, &outl, in, 16);
    };
    unsigned char zero[16] = {};
    unsigned char reg[16];
    block(zero, reg);  // the vector: one encrypted all-zero block

    std::string out;
    for (char p : plainBytes) {
        unsigned char o[16];
        block(reg, o);
        const auto c = static_cast<unsigned char>(o[0] ^ static_cast<unsigned char>(p));
        std::copy(reg + 1, reg + 16, reg);
        reg[15] = c;
        out += static_cast<char>(c);
    }
    EVP_CIPHER_CTX_free(ctx);
    return OpenSslBase64(out);
}

// ---------------------------------------------------------------- ciphers

TEST_F(EncoderTest, AesMatchesKnownAnswersBothWays) {
    for (const auto& a : kAesAnswers) {
        SCOPED_TRACE(std::string(a.key) + " / " + a.plain);
        EXPECT_EQ(TORVO_Encoder::AesEncryptEX(a.key, a.plain), a.cipher);
        EXPECT_EQ(TORVO_Encoder::AesDecryptEX(a.key, a.cipher), a.plain);
    }
}

TEST_F(EncoderTest, MasterKeyDrivesAesAndSqlForms) {
    orvo::SetMasterKey("key");
    EXPECT_EQ(TORVO_Encoder::AesEncrypt("abc"), "FlImCucD");
    EXPECT_EQ(TORVO_Encoder::SQLEncrypt("abc"), "FlImCucD");
    EXPECT_EQ(TORVO_Encoder::AesDecrypt("WkuSg+RzpyE="), "中文测试");
    EXPECT_EQ(TORVO_Encoder::SQLDecrypt("WkuSg+RzpyE="), "中文测试");

    orvo::MasterKey = " key";
    EXPECT_EQ(std::string(orvo::MasterKey), " key");
    EXPECT_EQ(TORVO_Encoder::AesEncrypt("abc"), "GMX0h839");

    orvo::MasterKey.clear();
    EXPECT_EQ(orvo::GetMasterKey(), "");
}

TEST_F(EncoderTest, CipherKindsMatchKnownAnswers) {
    struct Case {
        TEncodeType cipher;
        THashType hash;
        const char* expected;  // of "abc" under "key"
    };
    const Case cases[] = {
        {TEncodeType::Rijndael, THashType::SHA512, "FlImCucD"},
        {TEncodeType::Rijndael, THashType::SHA384, "XjpG0xRF"},
        {TEncodeType::Rijndael, THashType::SHA256, "pUQpyllS"},
        {TEncodeType::Rijndael, THashType::MD5, "U5Opn1Dx"},  // AES-128
        {TEncodeType::DES, THashType::SHA512, "kiROOWE7"},
        {TEncodeType::DES, THashType::SHA256, "SFkCg41O"},
        {TEncodeType::TDES, THashType::SHA512, "65us/qc4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(EncryptText(c.cipher, c.hash, "key", "abc"), c.expected);
        EXPECT_EQ(DecryptText(c.cipher, c.hash, "key", c.expected), "abc");
    }
    EXPECT_EQ(DesEncrypt("key", "abc"), "kiROOWE7");
    EXPECT_EQ(TORVO_Encoder::DesDecrypt("key", "kiROOWE7"), "abc");
}

TEST_F(EncoderTest, OpenSslCfb8MatchesByteWiseFeedbackLoop) {
    struct Pair {
        std::u16string key;
        std::string keyUtf8;
    };
    const Pair keys[] = {{u"key", "key"}, {u"  spaced key ", "  spaced key "}, {u"密钥", "密钥"}};
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> ch(32, 126);
    for (const auto& k : keys) {
        for (std::size_t len = 0; len <= 70; ++len) {
            std::string text;
            for (std::size_t i = 0; i < len; ++i) text += static_cast<char>(ch(rng));
            const std::u16string wide(text.begin(), text.end());
            const std::string expected = ReferenceEncrypt(k.key, Utf16Bytes(wide));
            ASSERT_EQ(AesEncrypt(k.keyUtf8, text), expected) << "length " << len;
        }
        const std::string zh = ReferenceEncrypt(k.key, Utf16Bytes(u"账套主密钥，客户名称"));
        EXPECT_EQ(AesEncrypt(k.keyUtf8, "账套主密钥，客户名称"), zh);
    }
}

TEST_F(EncoderTest, CipherTextLengthFollowsPlainLength) {
    // n code units give 2n bytes and 4 * ceil(2n / 3) characters.
    struct Case {
        const char* plain;
        std::size_t length;
        const char* padding;
    };
    const Case cases[] = {
        {"", 0, ""},     {"x", 4, "="},      {"xy", 8, "=="},        {"xyz", 8, ""},
        {"中", 4, "="},  {"中文", 8, "=="},  {"中文字", 8, ""},      {"wxyz", 12, "="},
        {"😀", 8, "=="},  // one character, two code units
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        const std::string out = TORVO_Encoder::AesEncryptEX("key", c.plain);
        EXPECT_EQ(out.size(), c.length);
        const std::size_t pad = out.size() - out.find_last_not_of('=') - 1;
        EXPECT_EQ(out.empty() ? 0 : pad, std::string(c.padding).size()) << out;
    }
}

TEST_F(EncoderTest, BlankKeyGivesEmptyTextWithoutError) {
    const char* blanks[] = {"", " ", "   ", "\t", " \r\n\t "};
    for (const char* key : blanks) {
        SCOPED_TRACE(testing::PrintToString(std::string(key)));
        EXPECT_EQ(TORVO_Encoder::AesEncryptEX(key, "abc"), "");
        EXPECT_EQ(TORVO_Encoder::AesDecryptEX(key, "FlImCucD"), "");
        orvo::SetMasterKey(key);
        EXPECT_EQ(TORVO_Encoder::AesEncrypt("abc"), "");
        EXPECT_EQ(TORVO_Encoder::AesDecrypt("FlImCucD"), "");
        EXPECT_EQ(TORVO_Encoder::SQLEncrypt("abc"), "");
        EXPECT_EQ(TORVO_Encoder::SQLDecrypt("FlImCucD"), "");
    }
    EXPECT_EQ(ReadLogs(), "") << "a blank key is not an error";
}

TEST_F(EncoderTest, BlanksAroundAKeyStillKeyDifferently) {
    const std::string plain = "客户甲";
    const std::string base = TORVO_Encoder::AesEncryptEX("key", plain);
    for (const char* variant : {" key", "key ", "\tkey", "KEY"}) {
        SCOPED_TRACE(variant);
        const std::string other = TORVO_Encoder::AesEncryptEX(variant, plain);
        EXPECT_NE(other, base);
        EXPECT_EQ(TORVO_Encoder::AesDecryptEX(variant, other), plain);
    }
}

TEST_F(EncoderTest, EmptyTextStaysEmptyUnderAnyKey) {
    EXPECT_EQ(TORVO_Encoder::AesEncryptEX("key", ""), "");
    EXPECT_EQ(TORVO_Encoder::AesDecryptEX("key", ""), "");
}

TEST_F(EncoderTest, DecryptInvertsEncryptForAnyText) {
    const std::vector<std::string> palette = {
        "a", "Z", "0", " ", "\t", "\r\n", "'", "%", "é", "中", "文", "，", "😀", "𠀀",
        std::string("\0", 1),  // an embedded NUL survives too
    };
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> pick(0, palette.size() - 1);
    std::uniform_int_distribution<int> len(0, 40);
    const char* keys[] = {"key", "一个很长的密钥 with blanks ", "x"};
    for (int round = 0; round < 200; ++round) {
        std::string text;
        for (int i = len(rng); i > 0; --i) text += palette[pick(rng)];
        for (const char* key : keys) {
            const std::string enc = TORVO_Encoder::AesEncryptEX(key, text);
            ASSERT_EQ(TORVO_Encoder::AesDecryptEX(key, enc), text);
            ASSERT_EQ(DecryptText(TEncodeType::TDES, THashType::SHA512, key,
                                  EncryptText(TEncodeType::TDES, THashType::SHA512, key, text)),
                      text);
        }
    }
    const std::string big(100000, 'q');
    EXPECT_EQ(TORVO_Encoder::AesDecryptEX("key", TORVO_Encoder::AesEncryptEX("key", big)), big);
}

TEST_F(EncoderTest, WrongKeyOrDamagedTextGivesTextNotFailure) {
    const std::string enc = TORVO_Encoder::AesEncryptEX("right", "机密的客户名称 secret");
    const std::string wrong = TORVO_Encoder::AesDecryptEX("wrong", enc);
    EXPECT_NE(wrong, "机密的客户名称 secret");
    // Whatever comes out is well-formed UTF-8 (it survives a round trip).
    EXPECT_EQ(Utf16LEToUtf8(Utf8ToUtf16LE(wrong)), wrong);

    std::mt19937 rng(99);
    for (const char* damaged : {"!!!!", "abc", "=", "====", "A", "ÿÿÿÿ", "FlImCucD=", "Fl=ImCucD"}) {
        SCOPED_TRACE(damaged);
        const std::string out = TORVO_Encoder::AesDecryptEX("key", damaged);
        EXPECT_EQ(Utf16LEToUtf8(Utf8ToUtf16LE(out)), out);
    }
    for (int i = 0; i < 200; ++i) {
        const std::string key = "k" + std::to_string(rng());
        const std::string out = TORVO_Encoder::AesDecryptEX(key, enc);
        ASSERT_EQ(Utf16LEToUtf8(Utf8ToUtf16LE(out)), out);
    }
    EXPECT_EQ(ReadLogs(), "") << "a wrong key is not an error";
}

TEST_F(EncoderTest, DecryptedLoneSurrogatesAndOddBytesAreMended) {
    struct Case {
        std::string plainBytes;  // what the cipher text decrypts to
        std::string expected;
    };
    const Case cases[] = {
        {Utf16Bytes(u"A\xD800" u"B"), "A\xEF\xBF\xBD" "B"},   // lone high surrogate
        {Utf16Bytes(u"\xDC00" u"A"), "\xEF\xBF\xBD" "A"},     // lone low surrogate
        {Utf16Bytes(u"\xDE00\xD83D"), "\xEF\xBF\xBD\xEF\xBF\xBD"},  // pair reversed
        {Utf16Bytes(u"\xD83D"), "\xEF\xBF\xBD"},              // high surrogate at the end
        {Utf16Bytes(u"\xD83D\xDE00"), "😀"},                  // a proper pair
        {std::string("A\0B", 3), "A"},                          // odd last byte dropped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::string enc = ReferenceEncrypt(u"key", c.plainBytes);
        EXPECT_EQ(TORVO_Encoder::AesDecryptEX("key", enc), c.expected);
    }
}

TEST_F(EncoderTest, DigestsThatFitNoKeySizeGiveEmptyTextAndALogLine) {
    // Digests whose length is no key size of the cipher.
    struct Unfit {
        TEncodeType cipher;
        THashType hash;
    };
    for (const Unfit& u : {Unfit{TEncodeType::Rijndael, THashType::SHA1},
                           Unfit{TEncodeType::Rijndael, THashType::RipeMD160},
                           Unfit{TEncodeType::TDES, THashType::MD5}}) {
        EXPECT_EQ(EncryptText(u.cipher, u.hash, "key", "abc"), "");
        EXPECT_NE(ReadLogs().find("does not fit cipher kind " +
                                  std::to_string(static_cast<int>(u.cipher))),
                  std::string::npos);
    }
}

TEST_F(EncoderTest, MasterKeyIsSafeToShareBetweenThreads) {
    orvo::SetMasterKey("key");
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) orvo::SetMasterKey(i % 2 ? "key" : " key");
    });
    std::vector<std::thread> readers;
    std::atomic<int> bad{0};
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                const std::string out = TORVO_Encoder::AesEncrypt("abc");
                if (out != "FlImCucD" && out != "GMX0h839") ++bad;
            }
        });
    for (auto& r : readers) r.join();
    stop = true;
    writer.join();
    EXPECT_EQ(bad, 0);
}

// ---------------------------------------------------------------- hashes

TEST_F(EncoderTest, StringHashesAreUpperHexOverUtf16) {
    struct Case {
        THashType kind;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {THashType::MD5, "abc", "CE1473CF80C6B3FDA8E3DFC006ADC315"},
        {THashType::MD5, "中文", "73C6C8CD2F94355EF015E5265D5E65B1"},
        {THashType::SHA1, "abc", "9F04F41A848514162050E3D68C1A7ABB441DC2B5"},
        {THashType::SHA256, "abc",
         "13E228567E8249FCE53337F25D7970DE3BD68AB2653424C7B8F9FD05E33CAEDF"},
        {THashType::SHA384, "abc",
         "9B7CE7C7AF46E400A37C8099CB4BBB5D0408061DD74CDB5DAC7661BED1E53724BD07F299E265F400802A4"
         "8D2E0B2092C"},
        {THashType::SHA512, "abc",
         "ADD8B8154DF7A734D2947A981F4E61C5366710D610040E5B54894D1006E89283CBA082287ED5DD4C25CDAA"
         "5AF56D24AB9FBEDC56897130B0B5F3E50C7F9EE6DF"},
        {THashType::RipeMD160, "abc", "44BFC4965CB140DC9BEA1F842A9DEABDAE0BE453"},
        {THashType::SHA512, "", ""},  // the empty text hashes to the empty text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(GetStringHash(c.text, c.kind), c.expected);
    }
    EXPECT_EQ(TORVO_Encoder::MD5("abc"), "CE1473CF80C6B3FDA8E3DFC006ADC315");
    EXPECT_EQ(MD5str("abc"), "CE1473CF80C6B3FDA8E3DFC006ADC315");
    EXPECT_EQ(TORVO_Encoder::MD5(""), "");
}

TEST_F(EncoderTest, StreamHashCoversTheRestOfTheStream) {
    // Raw bytes, not UTF-16: printf abc | openssl md5, and 100000 times "a".
    std::istringstream abc("skip:abc");
    abc.seekg(5);
    EXPECT_EQ(AdvGetStreamHash(abc, THashType::MD5), "900150983CD24FB0D6963F7D28E17F72");

    std::istringstream empty("");
    EXPECT_EQ(AdvGetStreamHash(&empty, THashType::MD5), "D41D8CD98F00B204E9800998ECF8427E");

    std::istringstream big(std::string(100000, 'a'));
    EXPECT_EQ(AdvGetStreamHash(big, THashType::MD5), "1AF6D6F2F682F76F80E606AEAAEE1680");
    std::istringstream big2(std::string(100000, 'a'));
    EXPECT_EQ(AdvGetStreamHash(big2, THashType::SHA512),
              "C7664FF18BBEFA5868D1EBA38637087AD70E6380013F52F4CE3DD4A98BEBD49353CE40BE1DFDDAD225"
              "9BACDC7BD10E98D44A6A68D5D1091BCD55B47EFB5CD50E");

    EXPECT_EQ(AdvGetStreamHash(nullptr, THashType::MD5), "");
}

// ---------------------------------------------------------------- Base64

TEST_F(EncoderTest, Base64OfBytesUsesStandardAlphabetWithPadding) {
    struct Case {
        std::string bytes;
        const char* b64;
    };
    const Case cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFB\xFF", "+/8="},  // the two last letters of the alphabet
        // 60 bytes, 80 characters on one line: no line breaks
        {std::string(60, 'x'), "eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4"
                               "eHh4eHh4eHh4eHh4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b64);
        EXPECT_EQ(TORVO_Encoder::StrToBase64A(c.bytes), c.b64);
        EXPECT_EQ(TORVO_Encoder::Base64ToStrA(c.b64), c.bytes);
    }
}

TEST_F(EncoderTest, Base64DecodingReadsWholeGroupsOnly) {
    struct Case {
        const char* b64;
        std::string bytes;
    };
    const Case cases[] = {
        {"QUJDRA", "ABC"},        // a trailing group of two characters is ignored
        {"QUJDRA=", "ABC"},       // ... and of three
        {"QUJDR", "ABC"},         // ... and of one
        {"Q", ""},
        {"QQ==QUJD", "AABC"},     // "=" ends its own group only
        {"QUI=QQ==", "ABA"},
        {"QQ=x", "A"},            // whatever follows "=" in the group is skipped
        {"Q===", ""},             // one character carries no whole byte
        {"====", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b64);
        EXPECT_EQ(TORVO_Encoder::Base64ToStrA(c.b64), c.bytes);
    }
}

TEST_F(EncoderTest, TextBase64GoesThroughUtf16) {
    // printf '中文' | iconv -f utf-8 -t utf-16le | openssl base64
    EXPECT_EQ(TORVO_Encoder::StrToBase64("中文"), "LU6HZQ==");
    EXPECT_EQ(TORVO_Encoder::Base64ToStr("LU6HZQ=="), "中文");
    // Five bytes: the odd last byte is dropped.
    EXPECT_EQ(TORVO_Encoder::Base64ToStr(TORVO_Encoder::StrToBase64A("-N\x87" "eA")), "中文");
    EXPECT_EQ(StrToBase64("abc"), "YQBiAGMA");
}

// ---------------------------------------------------------------- UTF

TEST_F(EncoderTest, Utf8ToUtf16ReplacesMalformedSequences) {
    const std::string fffd = Utf16Bytes(u"\xFFFD");
    struct Case {
        std::string utf8;
        std::string utf16;
    };
    const Case cases[] = {
        {"aé中😀", Utf16Bytes(u"aé中😀")},
        {"\xFF", fffd},                                  // never a lead byte
        {"\xE4\xB8", fffd},                              // cut short at the end
        {"\xE4\xB8" "A", fffd + Utf16Bytes(u"A")},       // cut short before ASCII
        {"\xC0\x80", fffd + fffd},                       // overlong NUL
        {"\xED\xA0\x80", fffd + fffd + fffd},            // an encoded surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // beyond U+10FFFF
        {"\x80" "b", fffd + Utf16Bytes(u"b")},           // stray continuation byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.utf8));
        EXPECT_EQ(Utf8ToUtf16LE(c.utf8), c.utf16);
    }
    EXPECT_EQ(Utf16LEToUtf8(Utf16Bytes(u"aé中😀")), "aé中😀");
}

}  // namespace
