// The cipher against known answers, a second implementation written here from the round and the
// message layout, its length and failure rules, and the deciphering of "ept" resource files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/TC_Tea.h"
#include "engine/FileUtils.h"
#include "engine/Random.h"

namespace {

// Writes two lower-case digits for a byte, high nibble first, so 0x4a becomes "4a". Comparing text
// this way keeps raw bytes, zeros included, readable when an expectation fails.
std::string hex(const std::vector<char>& v) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (char c : v) {
        s += d[(static_cast<unsigned char>(c) >> 4) & 15];
        s += d[static_cast<unsigned char>(c) & 15];
    }
    return s;
}

// ---- A second implementation: whole words and a materialised layout ------------------------------

struct RefTea {
    // The key as four big-endian words: bytes 0, 1, 2, 3 give k[0] = 0x00010203. Each byte is
    // widened to uint32_t before its shift, because a plain int shifted by 24 could run into the
    // sign bit.
    uint32_t k[4];
    // Reads key[0] to key[15] without a size check, so the caller must pass at least 16 bytes.
    explicit RefTea(const std::vector<uint8_t>& key) {
        for (int i = 0; i < 4; ++i)
            k[i] = uint32_t(key[4 * i]) << 24 | uint32_t(key[4 * i + 1]) << 16 |
                   uint32_t(key[4 * i + 2]) << 8 | uint32_t(key[4 * i + 3]);
    }
    // Takes the block as one 64-bit word, y in the high half and z in the low half. The sums rely
    // on uint32_t wrapping modulo 2^32.
    uint64_t block(uint64_t v) const {
        uint32_t y = uint32_t(v >> 32), z = uint32_t(v), sum = 0;
        for (int r = 0; r < 16; ++r) {
            sum += 0x9E3779B9u;
            y += (z << 4) + (z ^ k[0]) + k[1] + ((z >> 5) ^ sum);
            // Uses the y just updated on the line above. Swapping the two steps, or working from
            // the old y, would give another cipher.
            z += (y << 4) + (y ^ k[2]) + k[3] + ((y >> 5) ^ sum);
        }
        return uint64_t(y) << 32 | z;
    }
    // Head, fill, salt, body, seven zeros, drawing the random bytes as the engine's generator does.
    static std::vector<uint8_t> layout(const std::string& plain) {
        size_t n = plain.size();
        // Head, two salt bytes and seven zeros make 10 bytes, and the fill rounds n + 10 up to a
        // multiple of 8. For n = 20, 30 % 8 = 6 gives fill 2 and 32 bytes. The zero case is
        // separate because 8 - 0 would give 8, which does not fit the three bits the head has for
        // it.
        size_t fill = (n + 10) % 8 == 0 ? 0 : 8 - (n + 10) % 8;
        std::vector<uint8_t> l;
        // The low three bits carry the fill, 0 to 7, and the upper five are random. This draw has
        // to come before those for fill and salt: with equal seeds, both implementations must use
        // the generator in the same order and the same number of times.
        l.push_back(uint8_t((eng::Random::nextInt() & 0xF8) | fill));
        for (size_t i = 0; i < fill + 2; ++i) l.push_back(uint8_t(eng::Random::nextInt()));
        l.insert(l.end(), plain.begin(), plain.end());
        l.insert(l.end(), 7, 0);
        return l;
    }
    // Reads eight bytes big-endian from b[at] to b[at + 7]. Callers step by 8 through a layout
    // whose size is a multiple of 8, so the last read ends at the last byte.
    static uint64_t word(const std::vector<uint8_t>& b, size_t at) {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = v << 8 | b[at + i];
        return v;
    }
    static void put(std::vector<char>& out, uint64_t v) {
        for (int i = 7; i >= 0; --i) out.push_back(char(v >> (8 * i)));
    }
    // Chains by XORing each plain block with the previous cipher block before it is enciphered.
    // The first block is XORed with 0.
    std::vector<char> mode1(const std::string& plain) const {
        auto l = layout(plain);
        std::vector<char> out;
        uint64_t prev = 0;
        for (size_t i = 0; i < l.size(); i += 8) {
            prev = block(word(l, i) ^ prev);
            put(out, prev);
        }
        return out;
    }
    // Chains on both sides: the input is XORed with the previous cipher block, and the cipher
    // output with the previous block's input x. Both start at 0, so the first block equals that of
    // mode1, as the two known message answers show with their common first 16 digits.
    std::vector<char> mode2(const std::string& plain) const {
        auto l = layout(plain);
        std::vector<char> out;
        uint64_t prevC = 0, prevX = 0;
        for (size_t i = 0; i < l.size(); i += 8) {
            uint64_t x = word(l, i) ^ prevC;
            // Needs prevX from the block before, so prevX may be replaced only after this line.
            prevC = block(x) ^ prevX;
            prevX = x;
            put(out, prevC);
        }
        return out;
    }
};

const std::vector<uint8_t> kKeyBytes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// Built from a range because the first byte is zero, and a C string would end there. It follows
// kKeyBytes in the same source, which guarantees that the bytes are initialised first.
const std::string kKey(kKeyBytes.begin(), kKeyBytes.end());

class TeaTest : public ::testing::Test {
protected:
    // Gives each test the same random sequence whatever ran before it, so fill, salt and therefore
    // ciphertext repeat from run to run.
    void SetUp() override { eng::Random::seed(1); }
};

// ---- Known answers --------------------------------------------------------------------------------

// The block vectors follow the round as written: sum += delta; y += (z<<4) + (z^k0) + k1 + ((z>>5)^sum);
// z += (y<<4) + (y^k2) + k3 + ((y>>5)^sum). For the zero block under the zero key, the first round gives
// y = 0x9E3779B9 and z = 0xE3779B90 + 0x9E3779B9 + (0x04F1BBCD ^ 0x9E3779B9) = 0x1C75D7BD; sixteen
// rounds give the vector below. The message vectors chain the layout with the generator seeded with 1
// (srand48(1)); "hello, gateway" has 14 bytes, so fill 0 and three blocks.
TEST_F(TeaTest, BlockCipherMatchesKnownAnswers) {
    // The block inputs hold zero and non-text bytes, so their strings are built with explicit
    // lengths. Each key has 16 bytes and each input 8.
    struct Row {
        std::string key, in, out;
    } rows[] = {
        {std::string(16, '\0'), std::string(8, '\0'), "37bbe2e650de5682"},
        {kKey, std::string("\x01\x23\x45\x67\x89\xab\xcd\xef", 8), "4a0dc21490bc397d"},
        {std::string(16, '\xff'), std::string(8, '\xff'), "0f9da261bfff12e4"},
        {"0123456789abcdef", "gateway!", "e4b65206a337fa4c"},
    };
    for (const auto& r : rows) {
        // Raw blocks without a terminator, which is why the strings below are built from them with
        // a length of 8.
        char out[8], back[8];
        TC_Tea::TeaEncryptECB(r.in.data(), r.key.data(), out);
        EXPECT_EQ(hex(std::vector<char>(out, out + 8)), r.out);
        TC_Tea::TeaDecryptECB(out, r.key.data(), back);
        EXPECT_EQ(std::string(back, 8), r.in);
    }
}

TEST_F(TeaTest, MessagesMatchKnownAnswersInBothModes) {
    const std::string plain = "hello, gateway";
    eng::Random::seed(1);
    EXPECT_EQ(hex(TC_Tea::encrypt(kKey.data(), plain.data(), plain.size())),
              "b39de203e2faee2ce4cdfa19f9b6a43acb5f88baa1f346fc");
    // The first call has already drawn from the generator. Without seeding again, the second mode
    // would get another head and salt and miss its vector.
    eng::Random::seed(1);
    EXPECT_EQ(hex(TC_Tea::encrypt2(kKey.data(), plain.data(), plain.size())),
              "b39de203e2faee2c44389f719cdac85508eaa540aad458be");
}

TEST_F(TeaTest, AgreesWithSecondImplementationForEveryLengthUpTo40) {
    RefTea ref(kKeyBytes);
    // Lengths 0 to 40 take in each fill value from 0 to 7 at least five times, along with bodies
    // that end on either side of a block boundary.
    for (size_t n = 0; n <= 40; ++n) {
        std::string plain;
        // Gives neighbouring bytes different values and reaches the upper half of the byte range:
        // i = 4 gives 153, and i = 7 gives 264, which is cut to 8.
        for (size_t i = 0; i < n; ++i) plain += char(i * 37 + 5);
        eng::Random::seed(long(n) + 7);
        auto ours = TC_Tea::encrypt(kKey.data(), plain.data(), n);
        // Rewinds the generator so that the reference draws the same head, fill and salt as the
        // call above. The texts could not match otherwise, even with both ciphers correct.
        eng::Random::seed(long(n) + 7);
        EXPECT_EQ(hex(ours), hex(ref.mode1(plain))) << "length " << n;
        eng::Random::seed(long(n) + 9);
        auto ours2 = TC_Tea::encrypt2(kKey.data(), plain.data(), n);
        eng::Random::seed(long(n) + 9);
        EXPECT_EQ(hex(ours2), hex(ref.mode2(plain))) << "length " << n;

        auto back = TC_Tea::decrypt(kKey.data(), ours.data(), ours.size());
        EXPECT_EQ(std::string(back.begin(), back.end()), plain) << "length " << n;
        auto back2 = TC_Tea::decrypt2(kKey.data(), ours2.data(), ours2.size());
        EXPECT_EQ(std::string(back2.begin(), back2.end()), plain) << "length " << n;
    }
}

// ---- Lengths and failures ------------------------------------------------------------------------

TEST_F(TeaTest, EncipheredLengthFollowsFillRule) {
    // The length is n + 10 rounded up to a multiple of 8. The rows sit on both sides of a step: n
    // = 6 gives exactly 16, while n = 7 gives 17 and so 24. Likewise 32750 gives 32760, which is
    // 4095 blocks, and one byte more adds a block.
    struct Row {
        size_t n, len;
    } rows[] = {{0, 16}, {5, 16}, {6, 16}, {7, 24}, {14, 24}, {15, 32}, {32750, 32760}, {32751, 32768}};
    for (const auto& r : rows) {
        std::string plain(r.n, 'a');
        EXPECT_EQ(TC_Tea::encrypt(kKey.data(), plain.data(), r.n).size(), r.len) << "n=" << r.n;
        EXPECT_EQ(TC_Tea::encrypt2(kKey.data(), plain.data(), r.n).size(), r.len) << "n=" << r.n;
        EXPECT_EQ(TC_Tea::oi_symmetry_encrypt2_len(r.n), r.len) << "n=" << r.n;
    }
}

TEST_F(TeaTest, DecipheringRejectsShortOrUnalignedLengths) {
    std::string plain = "abcdefghijklmnopqrstuvwxyz";
    auto c = TC_Tea::encrypt(kKey.data(), plain.data(), plain.size());
    // The 26 letters encipher to 40 bytes, so the last entry is 39. Length 8 is aligned but still
    // too short, since even an empty text takes 16 bytes. The lengths 15, 17 and 39 are not
    // multiples of 8.
    for (size_t len : {size_t(0), size_t(8), size_t(15), size_t(17), c.size() - 1}) {
        EXPECT_TRUE(TC_Tea::decrypt(kKey.data(), c.data(), len).empty()) << len;
        EXPECT_TRUE(TC_Tea::decrypt2(kKey.data(), c.data(), len).empty()) << len;
    }
    char out[64];
    size_t room = sizeof out;
    EXPECT_EQ(TC_Tea::oi_symmetry_decrypt(c.data(), 8, kKey.data(), out, room), 0);
}

TEST_F(TeaTest, BodyLongerThanRoomFails) {
    std::string plain(20, 'x');
    auto c = TC_Tea::encrypt(kKey.data(), plain.data(), plain.size());
    char out[64];
    // One byte less than the body needs. The argument works both ways: it passes the capacity in
    // and, on success, brings the body length out, so it is set anew before the second call.
    size_t room = 19;
    EXPECT_EQ(TC_Tea::oi_symmetry_decrypt(c.data(), c.size(), kKey.data(), out, room), 0);
    room = 20;
    EXPECT_EQ(TC_Tea::oi_symmetry_decrypt(c.data(), c.size(), kKey.data(), out, room), 1);
    EXPECT_EQ(room, 20u);
    EXPECT_EQ(std::string(out, 20), plain);
}

// There is no seeding between the two calls, so the second continues the random sequence. For
// these 9 bytes the fill is 5, and head, fill and salt take up the whole first block. The chaining
// then carries that difference into the blocks after it.
TEST_F(TeaTest, EqualTextsEncipherDifferentlyAndBothDecipher) {
    std::string plain = "same text";
    auto a = TC_Tea::encrypt(kKey.data(), plain.data(), plain.size());
    auto b = TC_Tea::encrypt(kKey.data(), plain.data(), plain.size());
    EXPECT_NE(a, b);
    auto pa = TC_Tea::decrypt(kKey.data(), a.data(), a.size());
    auto pb = TC_Tea::decrypt(kKey.data(), b.data(), b.size());
    EXPECT_EQ(std::string(pa.begin(), pa.end()), plain);
    EXPECT_EQ(std::string(pb.begin(), pb.end()), plain);
}

TEST_F(TeaTest, WrongKeyFails) {
    std::string plain = "the body of a game packet";
    auto c = TC_Tea::encrypt(kKey.data(), plain.data(), plain.size());
    std::string other = kKey;
    // Changes the last key byte from 0x0f to 0x0e, the smallest possible difference between two
    // keys.
    other[15] ^= 1;
    EXPECT_TRUE(TC_Tea::decrypt(other.data(), c.data(), c.size()).empty());
}

// A flip in the fill or salt may leave the body intact; a flip reaching the body or the tail fails or
// changes the text. Never a crash, in either mode.
TEST_F(TeaTest, EveryFlippedBitFailsOrChangesTheBodyWhenItReachesIt) {
    std::string plain = "0123456789abcdefghij";  // n = 20, fill 2: body at 5..24, tail 25..31
    for (int mode = 0; mode < 2; ++mode) {
        auto c = mode == 0 ? TC_Tea::encrypt(kKey.data(), plain.data(), plain.size())
                           : TC_Tea::encrypt2(kKey.data(), plain.data(), plain.size());
        // The message has 32 bytes, so 256 flips are tried in each mode, each on a fresh copy. For
        // bits 0 to 63, in the first block, the test asks only that deciphering returns, as the
        // outcome depends on where the damage lands.
        for (size_t bit = 0; bit < c.size() * 8; ++bit) {
            auto t = c;
            t[bit / 8] ^= char(1 << (bit % 8));
            auto p = mode == 0 ? TC_Tea::decrypt(kKey.data(), t.data(), t.size())
                               : TC_Tea::decrypt2(kKey.data(), t.data(), t.size());
            std::string got(p.begin(), p.end());
            // A flip in block b garbles plain block b (and, chained, later ones); blocks 1 on hold body.
            if (bit / 64 >= 1) EXPECT_NE(got, plain) << "mode " << mode << " bit " << bit;
        }
    }
}

// ---- Resource files --------------------------------------------------------------------------------

TEST(TeaFileKeyTest, KeyComesFromTheBaseNameCutOrPadded) {
    // Read from the cipher instead of being written here as a constant, because it can be changed
    // at run time. "Config.csv" has 10 characters, so six fillers complete the 16-byte key.
    const char f = TC_Tea::getFileKeyFiller();
    EXPECT_EQ(TC_Tea::getFileDecryptKey("config/Config.csv"), std::string("Config.csv") + std::string(6, f));
    EXPECT_EQ(TC_Tea::getFileDecryptKey("Config.csv"), std::string("Config.csv") + std::string(6, f));
    EXPECT_EQ(TC_Tea::getFileDecryptKey("a/b/abcdefghijklmnopqrstuvwxyz.png"), "abcdefghijklmnop");
    // Names that share their first 16 characters share a key, because the cut drops whatever tells
    // them apart. The directory does not count either, as the next check shows.
    EXPECT_EQ(TC_Tea::getFileDecryptKey("abcdefghijklmnop_one.png"),
              TC_Tea::getFileDecryptKey("x/abcdefghijklmnop_two.png"));
    EXPECT_EQ(TC_Tea::getFileDecryptKey("one/same.csv"), TC_Tea::getFileDecryptKey("two/same.csv"));
    EXPECT_EQ(TC_Tea::getFileDecryptKey("dir/").size(), 16u);
}

TEST(TeaFileKeyTest, FillerIsASetting) {
    // The filler outlives this test, so it is saved here and put back at the end. Otherwise keys
    // derived in later tests would be padded with '#'.
    const char before = TC_Tea::getFileKeyFiller();
    TC_Tea::setFileKeyFiller('#');
    EXPECT_EQ(TC_Tea::getFileDecryptKey("a.csv"), "a.csv###########");
    TC_Tea::setFileKeyFiller(before);
}

// Gives each test its own directory under /tmp and installs the deciphering filter on the shared
// FileUtils. Both the filter and the writable root are global state, so TearDown has to undo them.
class TeaFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, since mkdtemp replaces the six X characters in place.
        char tmpl[] = "/tmp/hc_tea_XXXXXX";
        dir_ = std::string(mkdtemp(tmpl)) + "/";
        // Must be read before the next line replaces it, as TearDown restores this value.
        oldRoot_ = eng::FileUtils::getInstance().getWritablePath();
        eng::FileUtils::getInstance().setWritableRoot(dir_);
        TC_Tea::installFileDecipher();
    }
    void TearDown() override {
        eng::FileUtils::getInstance().setDataFilter(nullptr);
        eng::FileUtils::getInstance().setWritableRoot(oldRoot_);
        eng::FileUtils::getInstance().removeDirectory(dir_);
    }
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = dir_ + name;
        EXPECT_TRUE(eng::FileUtils::getInstance().writeDataToFile(bytes, path));
        return path;
    }
    // Builds a resource file as the loader expects it: the marker "ept", then the text enciphered
    // under the key derived from the name. The file must be saved under a name that yields the
    // same key, or it will not decipher.
    static std::string enciphered(const std::string& name, const std::string& plain) {
        std::string key = TC_Tea::getFileDecryptKey(name);
        auto c = TC_Tea::encrypt(key.data(), plain.data(), plain.size());
        return std::string("ept") + std::string(c.begin(), c.end());
    }
    std::string dir_, oldRoot_;
};

TEST_F(TeaFileTest, EncipheredFileIsReadAsItsPlainContent) {
    const std::string plain = "key,value\ncnt_retry_times,3\n";
    std::string path = write("Config.csv", enciphered("Config.csv", plain));
    EXPECT_EQ(eng::FileUtils::getInstance().getDataFromFile(path), plain);
    EXPECT_EQ(eng::FileUtils::getInstance().getStringFromFile(path), plain);
}

TEST_F(TeaFileTest, PlainAndShortFilesAreReadUnchanged) {
    // The rows stop at different points of the marker: nothing, "e", "ep", and "eps", which
    // differs in its third byte. None may be taken for an enciphered file.
    struct Row {
        std::string name, bytes;
    } rows[] = {
        {"plain.txt", "hello"}, {"two.txt", "ep"}, {"empty.txt", ""}, {"e.txt", "e"}, {"eps.txt", "epsilon"}};
    for (const auto& r : rows) {
        std::string path = write(r.name, r.bytes);
        EXPECT_EQ(eng::FileUtils::getInstance().getDataFromFile(path), r.bytes) << r.name;
    }
}

TEST_F(TeaFileTest, MarkedFileThatDoesNotDecipherLoadsEmpty) {
    // The first row has no ciphertext after the marker. The next two carry 16 bytes, an acceptable
    // length, so they have to fail on content. The last is well formed but was enciphered under
    // the key of another name.
    struct Row {
        std::string name, bytes;
    } rows[] = {
        {"bad1.csv", "ept"},
        {"bad2.csv", "ept0123456789abcdef"},
        {"bad3.csv", "ept" + std::string(16, 'z')},
        {"other.csv", enciphered("different.csv", "text under another key")},
    };
    for (const auto& r : rows) {
        std::string path = write(r.name, r.bytes);
        EXPECT_EQ(eng::FileUtils::getInstance().getDataFromFile(path), "") << r.name;
    }
}

}  // namespace
