// The enciphered form post against the loopback test server: what goes out, what comes back, and
// every failure as one "error" entry on the render thread.
#include "net/CHttpHelper.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

#include "DownloadFixture.h"
#include "core/GameText.h"
#include "core/TC_Tea.h"
#include "engine/JsonRead.h"

namespace {

using Form = CHttpHelper::Form;

struct Outcome {
    bool ok = false;
    // On success the members of the answer, on failure a single entry under "error".
    Form map;
    std::thread::id thread;
};

class CHttpHelperTest : public nettest::DownloadFixture {
protected:
    // Posts and steps frames until the callback has run. The result is empty if that never
    // happened, so callers check it before looking inside.
    std::optional<Outcome> post(const std::string& url, const Form& form, bool parse = true) {
        // Shared with the callback, so that an answer arriving after pump() has given up still
        // writes to live memory and not to a local of a finished call.
        auto got = std::make_shared<std::optional<Outcome>>();
        CHttpHelper::GetInstance()->Post(
            url, form,
            [got](bool ok, Form map) {
                *got = Outcome{ok, std::move(map), std::this_thread::get_id()};
            },
            parse);
        pump([&] { return got->has_value(); });
        return *got;
    }
    static std::string b64(const std::string& bytes) {
        return CHttpHelper::Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    }
};

TEST_F(CHttpHelperTest, FormPostRoundTripsThroughTheServiceOnTheRenderThread) {
    server_.setFormAnswers(
        "/dir", {peers::FormAnswer::json(R"({"svr_addr":"10.1.2.3","svr_port":"8000","ret_code":"0"})")});
    Form form{{"os_type", "android"}, {"device_id", "abc"}, {"client_version", "1.2.3"}};
    auto got = post(server_.url("/dir"), form);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->ok);
    // The answer is handed over while frames are stepped, so the callback has to run on this very
    // thread.
    EXPECT_EQ(got->thread, std::this_thread::get_id());
    EXPECT_EQ(got->map, (Form{{"svr_addr", "10.1.2.3"}, {"svr_port", "8000"}, {"ret_code", "0"}}));

    auto forms = server_.forms("/dir");
    ASSERT_EQ(forms.size(), 1u);
    ASSERT_TRUE(forms[0].deciphered);
    EXPECT_EQ(forms[0].fields, form);
    // Members in the map's key order, every value a string.
    EXPECT_EQ(forms[0].plain, R"({"client_version":"1.2.3","device_id":"abc","os_type":"android"})");
    // The body is the cipher text followed by the 16 key characters, each between 32 and 127.
    std::vector<char> raw = CHttpHelper::Base64Decode(forms[0].body, false);
    // Also protects the loop below: with fewer than 16 bytes the subtraction in its start index
    // would wrap around.
    ASSERT_EQ(raw.size(), TC_Tea::oi_symmetry_encrypt2_len(forms[0].plain.size()) + 16);
    for (size_t i = raw.size() - 16; i < raw.size(); ++i) {
        EXPECT_GE(static_cast<unsigned char>(raw[i]), 32);
        EXPECT_LE(static_cast<unsigned char>(raw[i]), 127);
    }
}

TEST_F(CHttpHelperTest, TwoPostsOfTheSameFormDifferAndBothAreAccepted) {
    server_.setFormAnswers("/acc", {peers::FormAnswer::json(R"({"ret_code":"0"})")});
    Form form{{"cmd", "reqsmscode"}, {"mobile", "13800000000"}};
    auto first = post(server_.url("/acc"), form);
    auto second = post(server_.url("/acc"), form);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->ok);
    EXPECT_TRUE(second->ok);
    auto forms = server_.forms("/acc");
    ASSERT_EQ(forms.size(), 2u);
    // The same fields give a different body each time, so a body can be checked only by
    // deciphering it, not against a fixed text.
    EXPECT_NE(forms[0].body, forms[1].body);
    EXPECT_EQ(forms[0].fields, form);
    EXPECT_EQ(forms[1].fields, form);
}

TEST_F(CHttpHelperTest, ParseModeLeavesOutMembersThatAreNotStrings) {
    server_.setFormAnswers(
        "/dir", {peers::FormAnswer::json(
                    R"({"ret_code":0,"ret_desc":"ok","func_ctl":{"a":"1"},"list":["x"],"flag":true})")});
    auto got = post(server_.url("/dir"), {{"k", "v"}});
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ok);
    // The number, object, array and boolean are dropped without failing the post. A caller that
    // needs ret_code must allow for its absence when the server sends it as a number.
    EXPECT_EQ(got->map, (Form{{"ret_desc", "ok"}}));
}

TEST_F(CHttpHelperTest, ParseModeOffHandsBackTheWholeAnswerText) {
    const std::string answer = R"({"ret_code":0,"ret_desc":"ok"})";
    server_.setFormAnswers("/dir", {peers::FormAnswer::json(answer)});
    auto got = post(server_.url("/dir"), {{"k", "v"}}, false);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ok);
    // The text comes back unchanged under the key "json", number included, so a caller can parse
    // what the string map would lose.
    EXPECT_EQ(got->map, (Form{{"json", answer}}));
}

TEST_F(CHttpHelperTest, AnAnswerOfExactlySixteenDecodedBytesIsAnError) {
    // Sixteen bytes are just a key with no cipher text behind it. In Base64 they make six groups
    // of four characters, 24 in all.
    const std::string body = b64(std::string(16, 'k'));
    ASSERT_EQ(body.size(), 24u);
    server_.setFormAnswers("/dir", {peers::FormAnswer::raw(body)});
    auto got = post(server_.url("/dir"), {{"k", "v"}});
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ok);
    // The number in the message is the length of the Base64 text, 24, not that of the 16 decoded
    // bytes.
    EXPECT_EQ(got->map, (Form{{"error", "decode decodeData:24"}}));
}

TEST_F(CHttpHelperTest, AnswersThatDoNotDecodeDecipherOrParseAreFailures) {
    const std::string key = "0123456789abcdef";
    // In an answer the key stands in front of the cipher text, while a request carries it at the
    // end. Enciphering under one key and sending another is how the mismatch case is built.
    auto enciphered = [&](const std::string& plain, const std::string& underKey) {
        std::vector<char> c = TC_Tea::encrypt(underKey.data(), plain.data(), plain.size());
        return b64(key + std::string(c.begin(), c.end()));
    };
    struct Case {
        const char* what;
        std::string body;
        bool parse;
        std::string error;  // "" = accepted
    };
    const std::string wrongKey = enciphered(R"({"a":"1"})", "fedcba9876543210");
    const std::string garbage = b64(key + std::string(16, '\x5a'));
    const std::string notJson = enciphered("not json", key);
    const std::string arrayRoot = enciphered(R"(["a"])", key);
    const std::string empty = enciphered("", key);
    // The first word of each error names the step that failed: decode, decrypt or parse. With five
    // stray bytes the answer has 16 + 5 = 21 bytes, which is 28 characters. Damaged cipher text
    // fails even with parse mode off, as deciphering comes first.
    const Case cases[] = {
        {"not base64", "@@@@not base64@@@@", true, "decode decodeData:18"},
        {"empty body", "", true, "decode decodeData:0"},
        {"enciphered under another key", wrongKey, true,
         "decrypt decodeData:" + std::to_string(wrongKey.size())},
        {"damaged cipher text", garbage, false, "decrypt decodeData:" + std::to_string(garbage.size())},
        {"cipher text not a whole block", b64(key + "12345"), true, "decrypt decodeData:28"},
        {"text that is not JSON", notJson, true, "parse decodeData:" + std::to_string(notJson.size())},
        {"JSON whose root is not an object", arrayRoot, true,
         "parse decodeData:" + std::to_string(arrayRoot.size())},
        {"an empty answer in parse mode", empty, true, "parse decodeData:" + std::to_string(empty.size())},
        {"text that is not JSON, parse mode off", notJson, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Form result;
        // Called directly, without the server, so each body reaches the decoder exactly as
        // written.
        bool ok = CHttpHelper::DecodeAnswer(c.body, c.parse, result);
        if (c.error.empty()) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(result, (Form{{"json", "not json"}}));
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(result, (Form{{"error", c.error}}));
        }
    }
}

// The server decides the answer's size and depth: an answer nested 300,000 levels (600 KB) or larger
// than the answer bound is refused like one that does not parse, in place of exhausting the stack.
TEST_F(CHttpHelperTest, AnswersPastTheSizeOrNestingBoundAreFailures) {
    auto enciphered = [](const std::string& plain) {
        const std::string key = "0123456789abcdef";
        std::vector<char> c = TC_Tea::encrypt(key.data(), plain.data(), plain.size());
        return b64(key + std::string(c.begin(), c.end()));
    };
    auto nested = [](size_t levels) {
        // The surrounding object is a level too, so n brackets make a text n + 1 levels deep. That
        // is why the bound is reached with maxDepth - 1.
        return R"({"ret_code":"0","list":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
    };
    const size_t limit = eng::json::kAnswerBounds.maxBytes;
    // The 25 bytes are the text around the filler: 23 up to and including the opening quote of
    // msg, and 2 for the closing quote and brace.
    const std::string atLimit = R"({"ret_code":"0","msg":")" + std::string(limit - 25, 'm') + "\"}";
    ASSERT_EQ(atLimit.size(), limit);
    struct Case {
        const char* what;
        std::string plain;
        bool accepted;
    };
    // The last case drops the two closing bytes and adds three, which gives limit + 1 and is still
    // valid JSON, so only the size can refuse it.
    const Case cases[] = {
        {"nested 300,000 levels", nested(300000), false},
        {"nested one level past the bound", nested(eng::json::kAnswerBounds.maxDepth), false},
        {"nested at the bound", nested(eng::json::kAnswerBounds.maxDepth - 1), true},
        {"at the size bound", atLimit, true},
        {"one byte past the size bound", atLimit.substr(0, limit - 2) + "m\"}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string body = enciphered(c.plain);
        Form result;
        EXPECT_EQ(CHttpHelper::DecodeAnswer(body, true, result), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(result["ret_code"], "0");
        } else {
            // Reported as a parse failure like any other, so callers need no separate case for an
            // oversized or too deep answer.
            EXPECT_EQ(result, (Form{{"error", "parse decodeData:" + std::to_string(body.size())}}));
        }
    }
    // The same answer to a login post reaches the caller as a failure.
    const std::string deep = enciphered(nested(300000));
    // Goes through the whole post and not just the decoder, to show that the refusal comes back as
    // an ordinary callback.
    server_.setFormAnswers("/acclogin", {peers::FormAnswer::raw(deep)});
    auto got = post(server_.url("/acclogin"), {{"cmd", "acclogin"}});
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ok);
    EXPECT_EQ(got->map, (Form{{"error", "parse decodeData:" + std::to_string(deep.size())}}));
}

TEST_F(CHttpHelperTest, AnUndecipherableAnswerFromTheServiceReachesTheCallerAsAFailure) {
    // The 24 bytes behind the key are a whole number of 8-byte TEA blocks, so it is their content
    // and not their length that gets them refused.
    const std::string body = b64("0123456789abcdef" + std::string(24, '\x11'));
    server_.setFormAnswers("/dir", {peers::FormAnswer::raw(body)});
    auto got = post(server_.url("/dir"), {{"k", "v"}});
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ok);
    EXPECT_EQ(got->map, (Form{{"error", "decrypt decodeData:" + std::to_string(body.size())}}));
}

TEST_F(CHttpHelperTest, AFailedTransferReportsTheTextWithTheClientCodeAndTheHttpStatus) {
    const std::string text = GameText::getInstance()->getText(CHttpHelper::kFailTextKey);
    // With an empty text the messages below would still match, though a user would see only the
    // numbers.
    ASSERT_FALSE(text.empty());
    // No table for the path: the server answers 404.
    auto notFound = post(server_.url("/nowhere"), {{"k", "v"}});
    ASSERT_TRUE(notFound);
    EXPECT_FALSE(notFound->ok);
    // The first number is 0 because the transfer itself went through; the second is the status the
    // server gave.
    EXPECT_EQ(notFound->map, (Form{{"error", text + " [0, 404]"}}));

    // Nothing listens on the port any more: the transfer fails without an answer (libcurl code 7).
    const std::string closed = server_.url("/dir");
    // The URL was taken before the stop, so it names a port that did listen a moment ago.
    server_.stop();
    auto refused = post(closed, {{"k", "v"}});
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok);
    // No answer arrived, so there is no HTTP status and it stays 0.
    EXPECT_EQ(refused->map, (Form{{"error", text + " [7, 0]"}}));
}

TEST_F(CHttpHelperTest, AnEmptyUrlOrFormIsAParamErrorAtOnce) {
    // Each pair has one half missing: an empty URL with a good form, then a good URL with an empty
    // form.
    for (auto [url, form] : {std::pair<std::string, Form>{"", {{"k", "v"}}}, {server_.url("/dir"), {}}}) {
        std::optional<Outcome> got;
        // No frame is stepped here, so the callback must run before Post returns. That is also
        // what makes it sound to capture a local by reference.
        CHttpHelper::GetInstance()->Post(url, form, [&](bool ok, Form map) { got = Outcome{ok, map, {}}; });
        ASSERT_TRUE(got.has_value());
        EXPECT_FALSE(got->ok);
        EXPECT_EQ(got->map, (Form{{"error", "param error!"}}));
    }
    CHttpHelper::GetInstance()->Post("", {}, nullptr);  // no callback: nothing happens
    // The refused posts never became requests, not even the one with a valid URL.
    EXPECT_EQ(server_.hits("/dir"), 0);
}

TEST_F(CHttpHelperTest, Base64FollowsTheStandardAlphabetWithPadding) {
    struct Case {
        std::string plain;
        std::string text;
    };
    // One, two and three bytes cover the two kinds of padding and none. The last case has its
    // length given because of the zero byte, and its bits split into 62, 63, 60 and 0, which
    // reaches the last two characters of the alphabet.
    const Case cases[] = {{"f", "Zg=="},
                          {"fo", "Zm8="},
                          {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="},
                          {std::string("\xfb\xff\x00", 3), "+/8A"}};
    for (const auto& c : cases) {
        EXPECT_EQ(b64(c.plain), c.text);
        std::vector<char> back = CHttpHelper::Base64Decode(c.text, false);
        EXPECT_EQ(std::string(back.begin(), back.end()), c.plain);
        // The flag adds one zero byte, so the text can be used as a C string; the data is then one
        // shorter than the vector.
        std::vector<char> terminated = CHttpHelper::Base64Decode(c.text, true);
        ASSERT_EQ(terminated.size(), c.plain.size() + 1);
        EXPECT_EQ(terminated.back(), '\0');
    }
    // One character outside the alphabet discards everything, even the valid group before it.
    EXPECT_TRUE(CHttpHelper::Base64Decode("Zm9v*", false).empty());
    // On failure the zero byte is missing too, so the result must be checked for empty before it
    // is used as a C string.
    EXPECT_TRUE(CHttpHelper::Base64Decode("Zm9v*", true).empty());
    EXPECT_EQ(CHttpHelper::Base64Encode(nullptr, 0), "");
}

}  // namespace
