/*
 * Checks the chain that signs payment strings, from its parts up to the finished text. Base64 and
 * the three-key DES cipher are tested first against known answers, padding edges and round trips.
 * DevPrivateHelper then joins them: it encrypts a short text of the order's fields under a key,
 * encodes the result and appends it, or a few hex characters of it, as the signature. The key
 * prefix comes from GameConfig, which is shared, so that fixture writes its own Config.csv and
 * reloads the settings before use and after the test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CoreFixture.h"
#include "core/CBase64.h"
#include "core/CPEncrypt.h"
#include "core/DevPrivateHelper.h"
#include "core/GameConfig.h"
#include "engine/Random.h"

namespace {

// Built byte by byte from ints, so zero bytes are kept, which a plain C string would end at, and
// values above 127 need no cast in the braces.
std::string bytesOf(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// Keeps the low eight bits of each number. The bytes repeat from run to run only if the caller
// seeds eng::Random first.
std::string randomBytes(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(eng::Random::nextInt() & 0xff));
    return s;
}

TEST(CBase64Test, EncodesTheLastOneOrTwoBytesWithPadding) {
    struct Case {
        const char* in;
        // "a" is 01100001: its first six bits give 24, Y, and the last two filled up with zeros
        // give 16, Q. Two signs then complete the group of four.
        const char* out;
    } cases[] = {{"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="}};
    for (const auto& c : cases) EXPECT_EQ(CBase64::encode(c.in, false), c.out) << c.in;
}

TEST(CBase64Test, MultiLineBreaksAfterEveryNineteenFullGroupsButNeverAfterThePaddedGroup) {
    // 57 bytes are 19 groups of three, hence 19 * 4 = 76 characters in a line.
    std::string line = CBase64::encode(std::string(57, 'x'), false);
    ASSERT_EQ(line.size(), 76u);
    EXPECT_EQ(CBase64::encode(std::string(57, 'x'), true), line + "\r\n");
    std::string tail = CBase64::encode(std::string(58, 'x'), true);
    // 76 characters, 2 for the break and 4 for the padded group of the 58th byte.
    EXPECT_EQ(tail.size(), 82u);
    EXPECT_EQ(tail.substr(0, 78), line + "\r\n");
    EXPECT_EQ(tail.substr(78), "eA==");
    EXPECT_EQ(CBase64::encode(std::string(114, 'x'), true), line + "\r\n" + line + "\r\n");
    // 56 bytes also give 76 characters, but the nineteenth group is a padded one, so no break
    // follows it.
    EXPECT_EQ(CBase64::encode(std::string(56, 'x'), true).find('\r'), std::string::npos);
}

TEST(CBase64Test, EncodeIntoABufferCountsCharactersAndEndsWithNul) {
    std::string in(58, 'x');
    // The extra place is for the closing NUL, which neither encodedLength nor the returned count
    // includes. Filling with '#' makes sure that the NUL found at 82 was really written.
    std::vector<char> out(CBase64::encodedLength(in.size(), true) + 1, '#');
    int n = CBase64::encode(reinterpret_cast<const unsigned char*>(in.data()), in.size(), out.data(), true);
    EXPECT_EQ(n, 82);
    EXPECT_EQ(out[82], '\0');
}

TEST(CBase64Test, DecodeSkipsLineBreaksAndStopsAtAGroupCutShort) {
    // The first break falls inside a group, so breaks must be skipped character by character and
    // not only between groups.
    EXPECT_EQ(CBase64::decode("YW\r\nJj\nYWI="), "abcab");
    // "YWJj" is a full group; the two characters left over yield nothing.
    EXPECT_EQ(CBase64::decode("YWJjYW"), "abc");
    // Padding ends its own group and not the input: "YQ==" gives a, and decoding goes on with abc.
    EXPECT_EQ(CBase64::decode("YQ==YWJj"), "aabc");
    EXPECT_EQ(CBase64::decode(""), "");
    // A character outside the alphabet counts as 0.
    EXPECT_EQ(CBase64::decode("*A=="), std::string(1, '\0'));
}

TEST(CBase64Test, RoundTripsEveryLengthInBothModes) {
    // The fixed seed makes a failure repeatable. Lengths up to 199 take in all three padding cases
    // and, at 57 bytes a line, several line breaks.
    eng::Random::seed(7);
    for (size_t n = 0; n < 200; ++n) {
        std::string bytes = randomBytes(n);
        EXPECT_EQ(CBase64::decode(CBase64::encode(bytes, false)), bytes) << n;
        EXPECT_EQ(CBase64::decode(CBase64::encode(bytes, true)), bytes) << n;
    }
}

TEST(CPEncryptTest, KnownAnswerOfThePublishedDesVectorWithThreeEqualKeys) {
    // With K1 = K2 = K3 the three-key cipher is single DES; the classic DES example
    // (key 0123456789abcdef, "Now is t") gives 3fa40e8a984d4815.
    std::string k = bytesOf({0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef});
    std::string cipher = CPEncrypt::encrypt3(k + k + k, "Now is t");
    // The eight plain bytes are followed by a full block of padding, so only the first half can be
    // compared with the published vector.
    ASSERT_EQ(cipher.size(), 16u);
    EXPECT_EQ(DevPrivateHelper::bin2str(cipher.substr(0, 8)), "3fa40e8a984d4815");
}

TEST(CPEncryptTest, EightBytesGiveAFullPaddingBlockAndDecryptBack) {
    std::string key = "0123456789abcdefghijklmn";
    std::string c8 = CPEncrypt::encrypt3(key, "12345678");
    EXPECT_EQ(c8.size(), 16u);
    EXPECT_EQ(CPEncrypt::decrypt3(key, c8), "12345678");
    for (size_t n : {0u, 1u, 7u, 9u, 15u, 16u, 100u}) {
        std::string plain(n, 'p');
        std::string c = CPEncrypt::encrypt3(key, plain);
        // Padding adds one to eight bytes: 7 gives 8, 9 gives 16, 16 gives 24 and 100 gives 104.
        EXPECT_EQ(c.size(), (n / 8 + 1) * 8) << n;
        EXPECT_EQ(CPEncrypt::decrypt3(key, c), plain) << n;
    }
}

TEST(CPEncryptTest, KeyIsCutAtTwentyFourBytesAndZeroPaddedWhenShorter) {
    std::string key24 = "ABCDEFGHIJKLMNOPQRSTUVWX";
    EXPECT_EQ(CPEncrypt::encrypt3(key24 + "tail", "data"), CPEncrypt::encrypt3(key24, "data"));
    // (The low bit of each key byte is DES parity, so the last byte changes in a higher bit.)
    EXPECT_NE(CPEncrypt::encrypt3(key24.substr(0, 23) + "Z", "data"), CPEncrypt::encrypt3(key24, "data"));

    // A short key matches the block-by-block schedule of its zero-padded form.
    unsigned char padded[24] = {'s', 'h', 'o', 'r', 't'};
    CPEncrypt::Key3Schedule ks = CPEncrypt::deal3key(padded, true);
    // "data" leaves four bytes free, and each of them holds the count 4, which is how encrypt3
    // pads.
    unsigned char block[8] = {'d', 'a', 't', 'a', 4, 4, 4, 4};
    uint32_t words[2];
    CPEncrypt::scrunch(block, words);
    CPEncrypt::deal3(words, ks);
    unsigned char out[8];
    CPEncrypt::unscrun(words, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), CPEncrypt::encrypt3("short", "data"));

    // words still holds the cipher block, because unscrun wrote to out. The same deal3 undoes it
    // when the schedule is built with false.
    CPEncrypt::deal3(words, CPEncrypt::deal3key(padded, false));
    CPEncrypt::unscrun(words, out);
    EXPECT_EQ(0, std::memcmp(out, block, 8));
}

TEST(CPEncryptTest, ScrunchPacksBigEndianWords) {
    unsigned char bytes[8] = {0x01, 0x02, 0x03, 0x04, 0xa0, 0xb0, 0xc0, 0xd0};
    uint32_t words[2];
    CPEncrypt::scrunch(bytes, words);
    EXPECT_EQ(words[0], 0x01020304u);
    EXPECT_EQ(words[1], 0xa0b0c0d0u);
}

TEST(CPEncryptTest, DecryptDropsAPartialBlockAndAnOversizedPadCount) {
    std::string key = "k";
    std::string c = CPEncrypt::encrypt3(key, "hello");
    // The three added bytes make no full block and are dropped before the padding is read.
    EXPECT_EQ(CPEncrypt::decrypt3(key, c + "xyz"), "hello");
    EXPECT_EQ(CPEncrypt::decrypt3(key, "abc"), "");
    // A last byte above the length removes everything, never more.
    std::string bogus = CPEncrypt::encrypt3(key, std::string(7, 'a') + char(200));
    // Seven letters and the byte 200 fill one block. Cutting the cipher to eight bytes removes the
    // true padding block, so 200 is read as the pad count of an eight-byte text.
    EXPECT_EQ(CPEncrypt::decrypt3(key, bogus.substr(0, 8)), "");
}

class DevPrivateHelperTest : public CoreFixture {
protected:
    // GameConfig keeps what it has read, so writing the file has no effect without the reload. An
    // empty text leaves the default key prefix in force.
    void useConfig(const std::string& text) {
        write("res/config/Config.csv", text);
        GameConfig::getInstance()->reloadCfg();
    }
    // The reload comes last. Done before the base tears down, it would read this test's Config.csv
    // again and leave its settings in the shared GameConfig.
    void TearDown() override {
        CoreFixture::TearDown();
        GameConfig::getInstance()->reloadCfg();
    }
};

TEST_F(DevPrivateHelperTest, PrivateStringCarriesTheFieldsAndASignatureOverAccountAndRoute) {
    useConfig("");
    // The user id is passed second but written last before the signature.
    std::string text = DevPrivateHelper::makeDevPrivateStr("alice", -42, "7", "3", "1001");
    const std::string head = "gs_acc:alice;gs_routeid:7;gs_cltpayview:3;gs_cltchan:1001;gs_uid:-42;gs_sig:";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    std::string sig = text.substr(head.size());
    // Worked out with the openssl command line (DES-EDE3, ECB, the key zero-padded to 24 bytes).
    EXPECT_EQ(sig, "/EMlUdWkfDmxh5udx7l2PTfVxlpZDrdK2MOkXAM9OW4=");
    std::string key = std::string(DevPrivateHelper::kDefaultKeyPrefix) + "alice";
    // The signed text joins its fields with = and &, unlike the visible one. Its 25 bytes are
    // padded to 32, which makes the 44 Base64 characters above.
    EXPECT_EQ(CPEncrypt::decrypt3(key, CBase64::decode(sig)), "gs_acc=alice&gs_routeid=7");
    EXPECT_EQ(sig.find('\n'), std::string::npos);
}

TEST_F(DevPrivateHelperTest, SigningKeyComesFromTheSettingAndIsCutToTwentyFour) {
    useConfig("");
    // Only 13 of the account's 19 characters fit after the prefix, as the key is cut at 24.
    EXPECT_EQ(DevPrivateHelper::signingKey("1234567890123456789"),
              std::string(DevPrivateHelper::kDefaultKeyPrefix) + "1234567890123");
    std::string before = DevPrivateHelper::makeDevPrivateStr("bob", 1, "2", "3", "4");
    useConfig("pay_sign_key_prefix,Zz9Yy8Xx7Ww\n");
    EXPECT_EQ(DevPrivateHelper::signingKey("bob"), "Zz9Yy8Xx7Wwbob");
    EXPECT_NE(DevPrivateHelper::makeDevPrivateStr("bob", 1, "2", "3", "4"), before);
    // The key prefix must not show up under any tag, so all host lines are searched.
    for (const auto& line : platform::JavaHost::getInstance().logLines())
        EXPECT_EQ(line.text.find("Zz9Yy8Xx7Ww"), std::string::npos);
}

TEST_F(DevPrivateHelperTest, MobileMarketSignatureIsAlwaysThreeHexCharacters) {
    useConfig("");
    // Hex of the first Base64 characters of the cipher, worked out with the openssl command line:
    // for id 8 the cipher of "aY8XrY55" is "z23qx1xehW/kMgtwwWnFAw==", and "z2" is 7a 32.
    struct {
        long long id;
        const char* sig;
    } known[] = {{8, "7a3"}, {0, "422"}, {-1, "704"}, {123456789, "6f5"}};
    // "7a32" is cut to three characters, "7a3". Id -1 shows that a negative id is signed too.
    for (const auto& k : known) EXPECT_EQ(DevPrivateHelper::genPrivateSigOfMM(k.id, "55"), k.sig) << k.id;
    for (long long id : {1LL, 9223372036854775807LL}) {
        std::string sig = DevPrivateHelper::genPrivateSigOfMM(id, "55");
        ASSERT_EQ(sig.size(), 3u) << id;
        EXPECT_EQ(sig.find_first_not_of("0123456789abcdef"), std::string::npos) << sig;
    }
    EXPECT_EQ(DevPrivateHelper::makeMMDevPrivateStr(8, "9", "v1", "o2"),
              "V2aY8XrY9XvcYv1XocYo2XsY" + DevPrivateHelper::genPrivateSigOfMM(8, "9"));
}

TEST_F(DevPrivateHelperTest, OldVersionTextsAreHexOfTheQueryForm) {
    useConfig("");
    std::string sig = DevPrivateHelper::oldVerGenPrivateSigOfMM(8, "9");
    EXPECT_EQ(sig.size(), 5u);
    std::string text = DevPrivateHelper::oldVerMakeMMDevPrivateStr(8, "9", "v", "o");
    // Once the hex is undone, the text ends in the three-character signature of genPrivateSigOfMM,
    // not in the five-character one checked above.
    EXPECT_EQ(DevPrivateHelper::str2bin(text),
              "a=8&r=9&vc=v&oc=o&s=" + DevPrivateHelper::genPrivateSigOfMM(8, "9"));
}

TEST(HexTest, HexHelpersRoundTripAndTolerateOddAndShortInput) {
    EXPECT_EQ(DevPrivateHelper::bin2str(""), "");
    EXPECT_EQ(DevPrivateHelper::bin2str(bytesOf({0x00, 0x0f, 0xff, 0x80})), "000fff80");
    EXPECT_EQ(DevPrivateHelper::str2bin("000FfF80"), bytesOf({0x00, 0x0f, 0xff, 0x80}));
    // The single digit left at the end is too short for x2c, which answers 0, so the last byte is
    // 0x00 and not 0x04.
    EXPECT_EQ(DevPrivateHelper::str2bin("4a4"), bytesOf({0x4a, 0x00}));
    EXPECT_EQ(DevPrivateHelper::x2c("A"), 0);
    EXPECT_EQ(DevPrivateHelper::x2c("aB"), 0xab);
    EXPECT_EQ(DevPrivateHelper::x2c(""), 0);
}

}  // namespace
