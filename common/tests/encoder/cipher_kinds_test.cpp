// The cipher and hash kinds: each algorithm against its published vectors,
// then each kind through the text form.
#include <gtest/gtest.h>

#include <crypto++/blowfish.h>
#include <crypto++/modes.h>
#include <crypto++/serpent.h>
#include <openssl/evp.h>

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/appdir.h"
#include "common/encoder.h"

namespace fs = std::filesystem;
using orvo::TORVO_Encoder;
using namespace orvo::crypt;

namespace {

// Turns two hex digits into one byte, so "0ACE" gives the two bytes 0x0A and 0xCE. The bound i + 1
// < size keeps each pair whole: a lone last digit is dropped, and empty text gives an empty
// string.
std::string Unhex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

// Writes two upper-case digits per byte. Results are compared as text, so the expected values in
// the tables have to be upper case as well.
std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned char because a plain char may be signed, and a byte such as
    // 0x8F would then shift to a negative index into digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The pointer is borrowed from the string, so it holds only while that string lives and is not
// resized.
const auto* U8(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Encrypts exactly one raw block, without feedback or padding, so the block passed in must be as
// long as the cipher's own block. A refused key or block gives a text in brackets, which can never
// equal a hex vector and shows in the failure message which step refused.
std::string EncryptBlock(TEncodeType kind, const std::string& key, const std::string& block) {
    auto c = CreateCipherObj(kind);
    if (!c || !c->Init(key)) return "(no key)";
    std::string out(block.size(), '\0');
    if (!c->EncryptECB(U8(block), reinterpret_cast<unsigned char*>(out.data()))) return "(no block)";
    return Hex(out);
}

// Hashes the bytes as they are, in a single Update, with no conversion to UTF-16. The object is
// used without a null check, so the kind must be one that CreateHashObj knows.
std::string Digest(THashType kind, std::string_view data) {
    auto h = CreateHashObj(kind);
    h->Update(data.data(), data.size());
    return Hex(h->Final());
}

// The loops over every cipher run on this list, so a new kind is tested only once it is added
// here. The 19 entries stand in the order of their enum values as far as the log texts show them:
// MARS, the eleventh, is logged as kind 10.
const TEncodeType kAllCiphers[] = {
    TEncodeType::Tea,     TEncodeType::Blowfish, TEncodeType::Cast128, TEncodeType::Cast256,
    TEncodeType::DES,     TEncodeType::TDES,     TEncodeType::Ice,     TEncodeType::ThinIce,
    TEncodeType::IceT,    TEncodeType::IDEA,     TEncodeType::MARS,    TEncodeType::Misty1,
    TEncodeType::RC2,     TEncodeType::RC4,      TEncodeType::RC5,     TEncodeType::RC6,
    TEncodeType::Rijndael, TEncodeType::Serpent, TEncodeType::Twofish,
};
// Ten entries, used like the cipher list. SHA1 is the sixth and is logged as hash kind 5.
const THashType kAllHashes[] = {THashType::Haval,     THashType::MD4,    THashType::MD5,
                                THashType::RipeMD128, THashType::RipeMD160, THashType::SHA1,
                                THashType::SHA256,    THashType::SHA384, THashType::SHA512,
                                THashType::Tiger};

// RC6-32/20/b written out from Rivest, Robshaw, Sidney and Yin's definition,
// to check keys longer than the AES contest's sizes, which the library takes
// only through its unchecked key set-up.
std::string ReferenceRc6(const std::string& key, const std::string& block) {
    // The count is taken modulo 32, as the cipher's data-dependent rotations need. A count of 0 is
    // answered apart, because x >> 32 is undefined for a 32-bit value; a count of 32 masks to 0
    // and returns x unchanged.
    auto rotl = [](std::uint32_t x, std::uint32_t n) {
        n &= 31;
        return n ? (x << n) | (x >> (32 - n)) : x;
    };
    constexpr int r = 20;
    // Key length in 32-bit words, rounded up: 5 bytes give (5 + 3) / 4 = 2 words. At least one
    // word is kept, so that an empty key leaves L[0] to mix and the modulo by c below never
    // divides by zero.
    const std::size_t c = std::max<std::size_t>(1, (key.size() + 3) / 4);
    std::vector<std::uint32_t> L(c, 0);
    // Bytes fill each word from its low end, whatever the byte order of the machine: key byte 5
    // lands in L[1], shifted left by 8. A last word that is not full keeps zeros in its high
    // bytes.
    for (std::size_t i = 0; i < key.size(); ++i)
        L[i / 4] |= static_cast<std::uint32_t>(static_cast<unsigned char>(key[i])) << (8 * (i % 4));
    // 44 words: two added before the rounds, two for each of the 20 rounds, and two added after
    // them.
    std::vector<std::uint32_t> S(2 * r + 4);
    S[0] = 0xB7E15163;
    for (std::size_t i = 1; i < S.size(); ++i) S[i] = S[i - 1] + 0x9E3779B9;
    std::uint32_t A = 0, B = 0;
    std::size_t i = 0, j = 0;
    // The longer of the two arrays is passed over three times. Keys of up to 176 bytes (44 words)
    // give 132 steps; a 255-byte key has 64 words and gives 192.
    for (std::size_t s = 0; s < 3 * std::max(c, S.size()); ++s) {
        // The order matters: the next line uses the A just computed here, both in its sum and in
        // its rotation count.
        A = S[i] = rotl(S[i] + A + B, 3);
        B = L[j] = rotl(L[j] + A + B, A + B);
        i = (i + 1) % S.size();
        j = (j + 1) % c;
    }
    std::uint32_t w[4];
    // Loads the block as four little-endian words, byte by byte, so the result does not depend on
    // the machine's byte order.
    for (int k = 0; k < 4; ++k) {
        w[k] = 0;
        for (int b = 0; b < 4; ++b)
            w[k] |= static_cast<std::uint32_t>(static_cast<unsigned char>(block[4 * k + b])) << (8 * b);
    }
    // Only the second and fourth words take a round key before the rounds; the other two get
    // theirs after the loop.
    std::uint32_t a = w[0], b = w[1] + S[0], cc = w[2], d = w[3] + S[1];
    for (int round = 1; round <= r; ++round) {
        // The product is meant to wrap modulo 2^32, which unsigned arithmetic guarantees. Both t
        // and u are taken before a and cc change, since each serves as the mask of one word and
        // the rotation count of the other.
        const std::uint32_t t = rotl(b * (2 * b + 1), 5);
        const std::uint32_t u = rotl(d * (2 * d + 1), 5);
        // Round 1 uses S[2] and S[3], round 20 uses S[40] and S[41], which leaves S[42] and S[43]
        // for the step after the loop.
        a = rotl(a ^ t, u) + S[2 * round];
        cc = rotl(cc ^ u, t) + S[2 * round + 1];
        // The four words move one place to the left and the first becomes the last. Its value is
        // held in tmp because a is overwritten first.
        const std::uint32_t tmp = a;
        a = b;
        b = cc;
        cc = d;
        d = tmp;
    }
    a += S[2 * r + 2];
    cc += S[2 * r + 3];
    std::string out;
    // Words go out low byte first, mirroring how the block was loaded.
    for (std::uint32_t v : {a, b, cc, d})
        for (int k = 0; k < 4; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
    return Hex(out);
}

// Gives each test its own program directory, so that the log lines a test looks for, or expects
// not to find, can only come from that test.
class CipherKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter separates tests within one process and the process id separates test
        // processes running at the same time, so no two share a directory.
        static std::atomic<int> counter{0};
        dir_ = fs::temp_directory_path() / ("orvo_cipher_kinds_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(counter++));
        // A process id can come round again, and logs left by an earlier run would then be read as
        // this test's own.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        orvo::SetProgramDir(dir_);
    }
    void TearDown() override {
        // The program directory is reset before the folder is deleted, so it does not go on naming
        // a path that is gone.
        orvo::SetProgramDir({});
        fs::remove_all(dir_);
    }
    // Joins the contents of all log files in whatever order the directory lists them, so callers
    // should search for a phrase or compare with empty text, not rely on the sequence of files.
    std::string ReadLogs() const {
        std::string all;
        // Without a log line there may be no Logs folder, and directory_iterator would throw on a
        // missing one. Empty text therefore means that nothing was logged.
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

// ---------------------------------------------------------------- algorithms

TEST_F(CipherKindsTest, BlockCiphersMatchTheirPublishedVectors) {
    // Key, plain and cipher are hex text; source only labels a failure.
    struct Vector {
        TEncodeType kind;
        const char* key;
        const char* plain;
        const char* cipher;
        const char* source;
    };
    // The length of the key selects the variant: the three Cast256 rows have 32, 48 and 64 digits,
    // for 128, 192 and 256 bits. In the RC2 rows the effective bits equal the key's full length.
    // DES, TDES and Rijndael have no row here, and RC4 has its own test since it has no block.
    const Vector vectors[] = {
        {TEncodeType::Tea, "00000000000000000000000000000000", "0000000000000000", "41EA3A0A94BAA940",
         "Wheeler and Needham's reference code, all-zero key and block"},
        {TEncodeType::Blowfish, "0000000000000000", "0000000000000000", "4EF997456198DD78",
         "Schneier's test data"},
        {TEncodeType::Blowfish, "FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D",
         "Schneier's test data"},
        {TEncodeType::Cast128, "0123456712345678234567893456789A", "0123456789ABCDEF",
         "238B4FE5847E44B2", "RFC 2144 B.1, 128-bit key"},
        {TEncodeType::Cast256, "2342BB9EFA38542C0AF75647F29F615D", "00000000000000000000000000000000",
         "C842A08972B43D20836C91D1B7530F6B", "RFC 2612 appendix, 128-bit key"},
        {TEncodeType::Cast256, "2342BB9EFA38542CBED0AC83940AC298BAC77A7717942863",
         "00000000000000000000000000000000", "1B386C0210DCADCBDD0E41AA08A7A7E8",
         "RFC 2612 appendix, 192-bit key"},
        {TEncodeType::Cast256, "2342BB9EFA38542CBED0AC83940AC2988D7C47CE264908461CC1B5137AE6B604",
         "00000000000000000000000000000000", "4F6A2038286897B9C9870136553317FA",
         "RFC 2612 appendix, 256-bit key"},
        {TEncodeType::ThinIce, "DEADBEEF01234567", "FEDCBA9876543210", "DE240D83A00A9CC0",
         "Kwan's ICE validation data, Thin-ICE"},
        {TEncodeType::Ice, "DEADBEEF01234567", "FEDCBA9876543210", "7D6EF1EF30D47A96",
         "Kwan's ICE validation data, level 1"},
        {TEncodeType::IceT, "00112233445566778899AABBCCDDEEFF", "FEDCBA9876543210", "F94840D86972F21C",
         "Kwan's ICE validation data, ICE-2"},
        {TEncodeType::IDEA, "00010002000300040005000600070008", "0000000100020003", "11FBED2B01986DE5",
         "Lai and Massey's example"},
        {TEncodeType::Misty1, "00112233445566778899AABBCCDDEEFF", "0123456789ABCDEF", "8B1DA5F56AB3D07C",
         "RFC 2994 section 5"},
        {TEncodeType::Misty1, "00112233445566778899AABBCCDDEEFF", "FEDCBA9876543210", "04B68240B13BE95D",
         "RFC 2994 section 5"},
        {TEncodeType::RC2, "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "278B27E42E2F0D49",
         "RFC 2268 section 5, 64 effective bits"},
        {TEncodeType::RC2, "3000000000000000", "1000000000000001", "30649EDF9BE7D2C2",
         "RFC 2268 section 5, 64 effective bits"},
        {TEncodeType::RC2, "88BCA90E90875A7F0F79C384627BAFB2", "0000000000000000", "2269552AB0F85CA6",
         "RFC 2268 section 5, 128 effective bits"},
        {TEncodeType::RC5, "00000000000000000000000000000000", "0000000000000000", "21A5DBEE154B8F6D",
         "Rivest, RC5-32/12/16 examples"},
        {TEncodeType::RC5, "915F4619BE41B2516355A50110A9CE91", "21A5DBEE154B8F6D", "F7C013AC5B2B8952",
         "Rivest, RC5-32/12/16 examples"},
        {TEncodeType::RC5, "783348E75AEB0F2FD7B169BB8DC16787", "F7C013AC5B2B8952", "2F42B3B70369FC92",
         "Rivest, RC5-32/12/16 examples"},
        {TEncodeType::RC6, "00000000000000000000000000000000", "00000000000000000000000000000000",
         "8FC3A53656B1F778C129DF4E9848A41E", "RC6 paper, 128-bit key"},
        {TEncodeType::RC6, "0123456789ABCDEF0112233445566778", "02132435465768798A9BACBDCEDFE0F1",
         "524E192F4715C6231F51F6367EA43F18", "RC6 paper, 128-bit key"},
        {TEncodeType::RC6, "0123456789ABCDEF0112233445566778899AABBCCDDEEFF01032547698BADCFE",
         "02132435465768798A9BACBDCEDFE0F1", "C8241816F0D7E48920AD16A1674E5D48",
         "RC6 paper, 256-bit key"},
        {TEncodeType::Twofish, "00000000000000000000000000000000", "00000000000000000000000000000000",
         "9F589F5CF6122C32B6BFEC2F2AE8C35A", "Twofish paper, 128-bit key"},
        {TEncodeType::Twofish, "0123456789ABCDEFFEDCBA98765432100011223344556677",
         "00000000000000000000000000000000", "CFD1D2E5A9BE9CDF501F13B892BD2248",
         "Twofish paper, 192-bit key"},
        {TEncodeType::Twofish, "0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF",
         "00000000000000000000000000000000", "37527BE0052334B89F0CFCCAE87CFA20",
         "Twofish paper, 256-bit key"},
        {TEncodeType::Serpent, "80000000000000000000000000000000", "00000000000000000000000000000000",
         "264E5481EFF42A4606ABDA06C0BFDA3D", "NESSIE, Serpent 128-bit set 1 vector 0"},
        {TEncodeType::MARS, "00000000000000000000000000000000", "00000000000000000000000000000000",
         "DCC07B8DFB0738D6E30A22DFCF27E886", "MARS submission, 128-bit zero key and block"},
    };
    for (const Vector& v : vectors) {
        // The key is part of the trace because several rows share one source text.
        SCOPED_TRACE(std::string(v.source) + " / " + v.key);
        EXPECT_EQ(EncryptBlock(v.kind, Unhex(v.key), Unhex(v.plain)), v.cipher);
    }
}

TEST_F(CipherKindsTest, Rc4MatchesItsPublishedVectors) {
    // Key stream XORed from the start of each text.
    struct Vector {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Vector vectors[] = {
        {"Key", "Plaintext", "BBF316E8D940AF0AD3"},
        {"Wiki", "pedia", "1021BF0420"},
        {"Secret", "Attack at dawn", "459448701A190F4FA514250A38D4"},
    };
    // One object serves all three keys, so the loop also checks that a new Init fully replaces the
    // key before it.
    auto rc4 = CreateCipherObj(TEncodeType::RC4);
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.key);
        // These keys are plain text and go in as they stand, unlike the hex keys of the block
        // cipher table.
        ASSERT_TRUE(rc4->Init(v.key));
        EXPECT_EQ(Hex(rc4->Encrypt(v.plain)), v.cipher);
        EXPECT_EQ(Hex(rc4->Encrypt(v.plain)), v.cipher) << "every text starts the stream afresh";
        EXPECT_EQ(rc4->Decrypt(Unhex(v.cipher)), v.plain);
    }
    unsigned char block[8] = {};
    EXPECT_FALSE(rc4->EncryptECB(block, block)) << "a stream cipher has no block";
    EXPECT_EQ(rc4->BlockSize(), 0u);
}

TEST_F(CipherKindsTest, Rc6TakesKeysBeyondTheContestSizes) {
    const std::string block = Unhex("02132435465768798A9BACBDCEDFE0F1");
    // The written-out reference agrees with the paper first.
    EXPECT_EQ(ReferenceRc6(Unhex("0123456789ABCDEF0112233445566778"), block),
              "524E192F4715C6231F51F6367EA43F18");
    // Lengths 1 and 5 leave a partly filled last word. Lengths 200 and 255 make 50 and 64 key
    // words, more than the 44 round-key words, so there the key's length sets the number of mixing
    // steps.
    for (std::size_t len : {1u, 5u, 20u, 48u, 64u, 200u, 255u}) {
        SCOPED_TRACE(len);
        std::string key;
        // Since 37 is odd, the byte values do not repeat within 256 positions, so a key byte
        // dropped or put in the wrong place changes the key. The cast wraps: i = 7 gives 270,
        // stored as 14.
        for (std::size_t i = 0; i < len; ++i) key += static_cast<char>(i * 37 + 11);
        EXPECT_EQ(EncryptBlock(TEncodeType::RC6, key, block), ReferenceRc6(key, block));
    }
}

TEST_F(CipherKindsTest, ShortKeysArePaddedAsTheCiphersDefine) {
    // 16 bytes is one block for both Twofish and Serpent.
    const std::string block(16, '\x5A');
    const std::string key20 = Unhex("000102030405060708090A0B0C0D0E0F10111213");
    // Twofish: zeros up to the next key size.
    EXPECT_EQ(EncryptBlock(TEncodeType::Twofish, key20, block),
              EncryptBlock(TEncodeType::Twofish, key20 + std::string(4, '\0'), block));
    // Serpent: a one bit right after the key, then zeros, up to 256 bits.
    std::string padded = key20 + '\x01';
    // 20 key bytes and the marker make 21, and resize adds the 11 zeros that complete 32.
    padded.resize(32, '\0');
    EXPECT_EQ(EncryptBlock(TEncodeType::Serpent, key20, block),
              EncryptBlock(TEncodeType::Serpent, padded, block));
    // Filling up with twelve zeros alone is a different key, which shows that the marker byte
    // takes part.
    EXPECT_NE(EncryptBlock(TEncodeType::Serpent, key20, block),
              EncryptBlock(TEncodeType::Serpent, key20 + std::string(12, '\0'), block));
}

TEST_F(CipherKindsTest, HashesMatchTheirPublishedVectors) {
    struct Vector {
        THashType kind;
        std::string message;
        const char* digest;
    };
    const std::string alnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const Vector vectors[] = {
        // RFC 1320 appendix A.5.
        {THashType::MD4, "", "31D6CFE0D16AE931B73C59D7E0C089C0"},
        {THashType::MD4, "a", "BDE52CB31DE33E46245E05FBDBD6FB24"},
        {THashType::MD4, "abc", "A448017AAF21D8525FC10AE87AA6729D"},
        {THashType::MD4, "message digest", "D9130A8164549FE818874806E1C7014B"},
        {THashType::MD4, "abcdefghijklmnopqrstuvwxyz", "D79E1C308AA5BBCDEEA8ED63DF412DA9"},
        // Dobbertin, Bosselaers and Preneel's RIPEMD-128 examples.
        {THashType::RipeMD128, "", "CDF26213A150DC3ECB610F18F6B38B46"},
        {THashType::RipeMD128, "a", "86BE7AFA339D0FC7CFC785E72F578D33"},
        {THashType::RipeMD128, "abc", "C14A12199C66E4BA84636B0F69144C77"},
        {THashType::RipeMD128, "message digest", "9E327B3D6E523062AFC1132D7DF9D1B8"},
        // Anderson and Biham's Tiger examples (192 bits, NESSIE byte order).
        {THashType::Tiger, "", "3293AC630C13F0245F92BBB1766E16167A4E58492DDE73F3"},
        {THashType::Tiger, "abc", "2AAB1484E8C158F2BFB8C5FF41B57A525129131C957B5F93"},
        {THashType::Tiger, "Tiger", "DD00230799F5009FEC6DEBC838BB6A27DF2B9D6F110C7937"},
        // The HAVAL authors' certification data, five passes, 256 bits.
        {THashType::Haval, "", "BE417BB4DD5CFB76C7126F4F8EEB1553A449039307B1A3CD451DBFDC0FBBE330"},
        {THashType::Haval, "a", "DE8FD5EE72A5E4265AF0A756F4E1A1F65C9B2B2F47CF17ECF0D1B88679A3E22F"},
        {THashType::Haval, "abcdefghijklmnopqrstuvwxyz",
         "C9C7D8AFA159FD9E965CB83FF5EE6F58AEDA352C0EFF005548153A61551C38EE"},
        {THashType::Haval, alnum, "B45CB6E62F2B1320E4F8F1B0B273D45ADD47C321FD23999DCF403AC37636D963"},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.message);
        EXPECT_EQ(Digest(v.kind, v.message), v.digest);
        // Each hex digit stands for 4 bits, so Tiger's 48 digits must agree with a declared size
        // of 192 bits.
        EXPECT_EQ(GetHashClass(v.kind)->digestBits, std::string(v.digest).size() * 4);
    }
}

TEST_F(CipherKindsTest, DigestsTakeTheirInputInAnyPiecesAndStartOverAfterFinal) {
    // Long inputs cross several blocks of every hash (Haval's is 128 bytes).
    std::string data;
    // The cast keeps the low byte of i * 7, which runs through all 256 values before it repeats.
    for (int i = 0; i < 1000; ++i) data += static_cast<char>(i * 7);
    for (THashType kind : kAllHashes) {
        SCOPED_TRACE(GetHashClass(kind)->name);
        // The digest of a single Update is the reference for the pieces below.
        const std::string whole = Digest(kind, data);
        auto h = CreateHashObj(kind);
        // Piece sizes run 1, 4, 13, 40, 121, 102 and on, always from 1 to 131, so pieces end
        // inside blocks as well as across them; the + 1 keeps a step from becoming 0 and the loop
        // from standing still. pos advances by the piece just fed before step changes, and min
        // cuts the last piece to what is left.
        for (std::size_t pos = 0, step = 1; pos < data.size(); pos += step, step = step * 3 % 131 + 1)
            h->Update(data.data() + pos, std::min(step, data.size() - pos));
        EXPECT_EQ(Hex(h->Final()), whole);
        // Nothing resets the object between the two digests, so Final itself has to leave it ready
        // for a new message.
        h->Update("abc", 3);
        EXPECT_EQ(Hex(h->Final()), Digest(kind, "abc"));
    }
}

// ---------------------------------------------------------------- text form

TEST_F(CipherKindsTest, EveryKindRoundTripsThroughTheTextForm) {
    // One short character, multi-byte Chinese, an emoji that takes two UTF-16 units, and 301
    // letters, whose 602 bytes are no multiple of an 8 or 16 byte block.
    const std::string texts[] = {"a", "客户名称 Customer 1", "😀 emoji and 'quotes'",
                                 std::string(301, 'z')};
    for (TEncodeType cipher : kAllCiphers) {
        SCOPED_TRACE(static_cast<int>(cipher));
        for (const std::string& text : texts) {
            const std::string enc = EncryptText(cipher, THashType::SHA512, "key", text);
            // Empty text is how EncryptText reports failure, so the checks after it would mean
            // nothing.
            ASSERT_FALSE(enc.empty());
            // As long as the plain text: 4 * ceil(2n / 3) Base64 characters.
            const std::size_t units = Utf8ToUtf16LE(text).size();
            // Integer form of the rounding up: "a" has 2 bytes, (2 + 2) / 3 * 4 = 4 characters;
            // the 602 bytes of the long text give 201 * 4 = 804.
            EXPECT_EQ(enc.size(), (units + 2) / 3 * 4);
            EXPECT_EQ(enc, EncryptText(cipher, THashType::SHA512, "key", text)) << "deterministic";
            // A trailing space counts as part of the key, so keys must not be trimmed on the way
            // in.
            EXPECT_NE(enc, EncryptText(cipher, THashType::SHA512, "key ", text));
            EXPECT_EQ(DecryptText(cipher, THashType::SHA512, "key", enc), text);
        }
    }
    // Each hash kind keys the text cipher too.
    for (THashType hash : kAllHashes) {
        SCOPED_TRACE(GetHashClass(hash)->name);
        // Blowfish is the partner here because it accepts every digest length in the list, from
        // 128 to 512 bits. A cipher with fixed key sizes would refuse some, as MARS does with SHA1
        // further down.
        const std::string enc = EncryptText(TEncodeType::Blowfish, hash, "key", "客户名称");
        ASSERT_FALSE(enc.empty());
        EXPECT_EQ(DecryptText(TEncodeType::Blowfish, hash, "key", enc), "客户名称");
    }
    // No pair above may have logged a failure, not even one that still returned text.
    EXPECT_EQ(ReadLogs(), "");
}

TEST_F(CipherKindsTest, FeedbackMatchesTheLibraryCfbModeUnderTheDerivedKey) {
    // Independent of the feedback loop here: Crypto++'s own CFB mode with
    // 8-bit feedback, keyed with the leading bytes of the SHA-512 digest of the
    // UTF-16LE key text, the vector being the all-zero block encrypted.
    const std::string keyText = "密钥 key";
    const std::string plain = "客户甲 Customer A, 1000.00";
    const std::string keyUtf16 = Utf8ToUtf16LE(keyText);
    std::string digest(64, '\0');
    unsigned int len = 0;
    // The digest comes straight from OpenSSL, not through CreateHashObj, so the key derivation is
    // checked independently too. EVP_Digest returns 1 on success.
    ASSERT_EQ(EVP_Digest(keyUtf16.data(), keyUtf16.size(), reinterpret_cast<unsigned char*>(digest.data()),
                         &len, EVP_sha512(), nullptr),
              1);
    const std::string bytes = Utf8ToUtf16LE(plain);

    // cipherTag is passed only for its type; keyBytes says how much of the 64-byte digest becomes
    // the key. The lambda returns Base64 so that its result compares directly with EncryptText.
    auto cfb8 = [&](auto cipherTag, std::size_t keyBytes) {
        using Cipher = decltype(cipherTag);
        const auto* key = reinterpret_cast<const CryptoPP::byte*>(digest.data());
        typename Cipher::Encryption ecb(key, keyBytes);
        std::string iv(Cipher::BLOCKSIZE, '\0');
        // Encrypts the zero block in place, which leaves the starting vector in iv.
        ecb.ProcessBlock(reinterpret_cast<CryptoPP::byte*>(iv.data()));
        // The last argument is the feedback size in bytes. Left out, Crypto++ would feed back a
        // whole block and the output would differ after the first byte.
        typename CryptoPP::CFB_Mode<Cipher>::Encryption cfb(key, keyBytes,
                                                            reinterpret_cast<const CryptoPP::byte*>(iv.data()), 1);
        // Feedback mode needs no padding, so the output is exactly as long as the input.
        std::string out(bytes.size(), '\0');
        cfb.ProcessData(reinterpret_cast<CryptoPP::byte*>(out.data()),
                        reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
        return StrToBase64A(out);
    };
    // Blowfish takes 448 bits of the digest, Serpent 256.
    EXPECT_EQ(EncryptText(TEncodeType::Blowfish, THashType::SHA512, keyText, plain),
              cfb8(CryptoPP::Blowfish{}, 56));
    EXPECT_EQ(EncryptText(TEncodeType::Serpent, THashType::SHA512, keyText, plain),
              cfb8(CryptoPP::Serpent{}, 32));
}

TEST_F(CipherKindsTest, TeaWrappersUseTeaUnderSha512) {
    const std::string enc = TeaEncrypt("key", "客户甲");
    EXPECT_EQ(enc, EncryptText(TEncodeType::Tea, THashType::SHA512, "key", "客户甲"));
    // Guards against the wrappers falling back to another cipher under the same hash and key.
    EXPECT_NE(enc, EncryptText(TEncodeType::Rijndael, THashType::SHA512, "key", "客户甲"));
    EXPECT_EQ(TeaDecrypt("key", enc), "客户甲");
    // The static members must give the same text as the free functions, so that what one writes
    // the other can read.
    EXPECT_EQ(TORVO_Encoder::TeaEncrypt("key", "客户甲"), enc);
    EXPECT_EQ(TORVO_Encoder::TeaDecrypt("key", enc), "客户甲");
    EXPECT_EQ(TORVO_Encoder::TeaEncrypt("  ", "客户甲"), "") << "a blank key";
}

TEST_F(CipherKindsTest, StringHashesOfNewKindsAreOverUtf16) {
    // printf 'a\0b\0c\0' | openssl dgst -md4 -provider legacy -provider default
    EXPECT_EQ(GetStringHash("abc", THashType::MD4), "E0FBA38268D0EC66EF1CB452D5885E53");
    for (THashType kind : {THashType::Haval, THashType::RipeMD128, THashType::Tiger}) {
        SCOPED_TRACE(GetHashClass(kind)->name);
        EXPECT_EQ(GetStringHash("客户", kind), Digest(kind, Utf8ToUtf16LE("客户")));
        // Empty text gives an empty result, not the digest of an empty message, which for Tiger
        // would be the 48 digits listed above.
        EXPECT_EQ(GetStringHash("", kind), "");
    }
    std::istringstream stream("abc");
    // A stream is hashed over its raw bytes: the result is the published Tiger digest of "abc",
    // without the UTF-16 step that GetStringHash takes.
    EXPECT_EQ(AdvGetStreamHash(stream, THashType::Tiger),
              "2AAB1484E8C158F2BFB8C5FF41B57A525129131C957B5F93");
}

TEST_F(CipherKindsTest, KeysTheCipherDoesNotTakeAndUnknownKindsGiveEmptyText) {
    // MARS takes keys of 16 to 56 bytes in steps of 8: a 160-bit digest does
    // not fit, as it does not for Rijndael.
    EXPECT_EQ(EncryptText(TEncodeType::MARS, THashType::SHA1, "key", "abc"), "");
    // The digest is 20 bytes, between the 16 and 24 that MARS takes. The log names both kinds by
    // their enum numbers, so renumbering the enums changes this text.
    EXPECT_NE(ReadLogs().find("a 160-bit key from hash kind 5 does not fit cipher kind 10"),
              std::string::npos);

    // Both numbers lie just past the last known kind, 18 for ciphers and 9 for hashes. Adding a
    // kind means raising them here, otherwise they name a real one.
    const auto noCipher = static_cast<TEncodeType>(19);
    const auto noHash = static_cast<THashType>(10);
    EXPECT_FALSE(IsCipherSupported(noCipher));
    EXPECT_FALSE(IsHashSupported(noHash));
    EXPECT_EQ(CreateCipherObj(noCipher), nullptr);
    EXPECT_EQ(CreateHashObj(noHash), nullptr);
    EXPECT_EQ(GetHashClass(noHash), nullptr);
    EXPECT_EQ(EncryptText(noCipher, THashType::SHA512, "key", "abc"), "");
    EXPECT_NE(ReadLogs().find("cipher kind 19 is not available"), std::string::npos);
    EXPECT_EQ(GetStringHash("abc", noHash), "");
    EXPECT_NE(ReadLogs().find("hash kind 10 is not available"), std::string::npos);

    // An object refuses a key of a length its cipher does not take and stays
    // unkeyed; Burn drops a key.
    auto idea = CreateCipherObj(TEncodeType::IDEA);
    // One byte short of the 16 that IDEA takes.
    EXPECT_FALSE(idea->Init(std::string(15, 'k')));
    EXPECT_FALSE(idea->IsKeyed());
    EXPECT_EQ(idea->Encrypt("abc"), "");
    ASSERT_TRUE(idea->Init(std::string(16, 'k')));
    // Encrypt works on any length: 3 bytes in give 3 bytes out, although IDEA's block is 8.
    EXPECT_EQ(idea->Encrypt("abc").size(), 3u);
    idea->Burn();
    EXPECT_FALSE(idea->IsKeyed());
    // After Burn the object behaves as one never keyed: it answers with empty text until Init
    // succeeds again.
    EXPECT_EQ(idea->Encrypt("abc"), "");
}

TEST_F(CipherKindsTest, EveryKindIsAvailable) {
    for (TEncodeType cipher : kAllCiphers) {
        EXPECT_TRUE(IsCipherSupported(cipher)) << static_cast<int>(cipher);
        auto c = CreateCipherObj(cipher);
        // An assertion that stops the test, because c is dereferenced right after it.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Kind(), cipher);
        EXPECT_GT(c->MaxKeySize(), 0u);
    }
    for (THashType hash : kAllHashes) {
        EXPECT_TRUE(IsHashSupported(hash)) << static_cast<int>(hash);
        ASSERT_NE(CreateHashObj(hash), nullptr);
    }
}

}  // namespace
