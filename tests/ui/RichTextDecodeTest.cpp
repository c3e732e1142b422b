// The mark-up decoder against the recursive decoder it replaced, kept here as the oracle: the same
// elements (kind, tag, colour, text, picture, link) for hand-picked texts, generated texts of
// mark-up pieces and random bytes of the mark-up's alphabet, and a text of tens of thousands of
// pairs decoded whole, each pair once.
#include <regex.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "ui/RichText.h"

namespace {

// Elements written as one line each, so that two decodings compare as lists of strings.
std::string colourOf(const eng::Color3B& c) {
    // to_string turns the byte channels into numbers, so the parts read "255,0,0" and are not raw
    // characters.
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Turns the view's elements into the same lines the Oracle writes, for example "5 1,2,3 text 18
// [plain]". The two formats have to match to the letter: a change to one needs the same change in
// the other, or every comparison fails.
std::vector<std::string> describe(RichTextUI* view) {
    std::vector<std::string> out;
    for (RichItem* e : view->getElements()) {
        std::string line = std::to_string(e->getTag()) + " " + colourOf(e->getColor()) + " ";
        switch (e->getType()) {
            case RichItem::kText: {
                auto* text = static_cast<RichItemText*>(e);
                line += "text " + std::to_string(static_cast<int>(text->getFontSize())) + " [" +
                        text->getText() + "]";
                break;
            }
            case RichItem::kNewLine:
                // Assigns instead of appending, which drops the colour. The oracle's newline line
                // has none either, so a colour difference on a line break is not compared.
                line = std::to_string(e->getTag()) + " newline";
                break;
            case RichItem::kImage:
                line += "image " + static_cast<RichItemImage*>(e)->getFile() + " " +
                        std::to_string(e->getScaleX()) + " " + std::to_string(e->getScaleY());
                break;
            case RichItem::kCustom: {
                // A node of another kind gives "?" in the line, so it shows up as a difference in
                // the comparison instead of a crash.
                auto* link = dynamic_cast<LinkLable*>(static_cast<RichItemCustom*>(e)->getNode());
                // The label's own colour is written after the element's, so a link whose label
                // missed the current colour is noticed.
                line += "link [" + (link ? link->getString() : std::string("?")) + "] " +
                        (link ? colourOf(link->getColor()) : std::string());
                break;
            }
        }
        out.push_back(line);
    }
    return out;
}

// The decoder as it was: the first pair is searched in the whole text; when its names agree the
// text before it and the text after it are decoded again, each as a text of its own, with a link
// between them for a "url" pair; otherwise the whole text goes to the emoji, line and colour steps.
class Oracle {
public:
    Oracle(std::map<int, std::string> emojis, int fontSize, bool perCharacter, float emojiScale)
        : emojis_(std::move(emojis)),
          fontSize_(fontSize),
          perCharacter_(perCharacter),
          emojiScale_(emojiScale) {
        // The checks stop at the first pattern that fails to compile, and ready() then reports
        // false. The pair pattern allows neither a space nor "[" in the body, so "[b]a b[/b]" is
        // not a pair and stays text.
        ok_ = ::regcomp(&emoji_, "\\[em([0-9]+)\\]", REG_EXTENDED) == 0 &&
              ::regcomp(&colour_, "\\[c=([0-9 a-f A-F]+)\\]", REG_EXTENDED) == 0 &&
              ::regcomp(&pair_, "\\[([a-z A-Z]+)\\]([^ \\[]+)\\[/([a-z A-Z]+)\\]", REG_EXTENDED) == 0;
    }
    ~Oracle() {
        ::regfree(&emoji_);
        ::regfree(&colour_);
        ::regfree(&pair_);
    }
    bool ready() const { return ok_; }

    // Colour and tag are taken in and handed back changed, as with the real decoder, so the caller
    // can compare where both ended up.
    std::vector<std::string> decode(const std::string& text, eng::Color3B& color, int& tag) {
        out_.clear();
        pairs(text, color, tag);
        return out_;
    }

private:
    // With tag 5, "x[b]a[/b]y[url]u[/url]z" gives text x (5), text y (6), link u (7) and text z
    // (8). The names of the first pair agree, so x is decoded and the rest goes through this
    // method again, where the url pair is found. The body of a pair other than "url" is dropped.
    void pairs(const std::string& s, eng::Color3B& color, int& tag) {
        regmatch_t m[4];
        if (::regexec(&pair_, s.c_str(), 4, m, 0) == 0) {
            auto group = [&](int i) {
                return s.substr(static_cast<size_t>(m[i].rm_so),
                                static_cast<size_t>(m[i].rm_eo - m[i].rm_so));
            };
            // When the names differ, the search does not move on to a later pair. The whole string
            // falls through to the emoji step, and a valid url pair further on comes out as plain
            // text.
            if (group(1) == group(3)) {
                // The text before goes first because tags are handed out in reading order, and a
                // colour mark in it also colours the link and everything after.
                pairs(s.substr(0, static_cast<size_t>(m[0].rm_so)), color, tag);
                if (group(1) == "url")
                    out_.push_back(std::to_string(tag++) + " " + colourOf(color) + " link [" + group(2) +
                                   "] " + colourOf(color));
                pairs(s.substr(static_cast<size_t>(m[0].rm_eo)), color, tag);
                return;
            }
        }
        emoji(s, color, tag);
    }
    // Cuts the text at each emoji mark and sends the pieces between them on to the line step.
    // Match offsets count from pos, not from the start of the text, so pos is added each time.
    void emoji(const std::string& text, eng::Color3B& color, int& tag) {
        size_t pos = 0;
        regmatch_t m[2];
        while (pos < text.size() && ::regexec(&emoji_, text.c_str() + pos, 2, m, 0) == 0) {
            lines(text.substr(pos, static_cast<size_t>(m[0].rm_so)), color, tag);
            std::string digits = text.substr(pos + static_cast<size_t>(m[1].rm_so),
                                             static_cast<size_t>(m[1].rm_eo - m[1].rm_so));
            // More than nine digits might not fit an int, so such a number becomes -1 and matches
            // no emoji. Leading zeros count too: the ten digits of [em0000000001] come out as text
            // and not as emoji 1.
            long long number = digits.size() > 9 ? -1 : std::atoll(digits.c_str());
            auto it = emojis_.find(static_cast<int>(number));
            // An unknown number loses its brackets but keeps its digits: [em99] becomes the text
            // "99".
            if (number >= 0 && it != emojis_.end())
                out_.push_back(std::to_string(tag++) + " " + colourOf(color) + " image " + it->second + " " +
                               std::to_string(emojiScale_) + " " + std::to_string(emojiScale_));
            else
                lines(digits, color, tag);
            pos += static_cast<size_t>(m[0].rm_eo);
        }
        if (pos < text.size()) lines(text.substr(pos), color, tag);
    }
    // Splits at line breaks, each of which is an element with a tag of its own. An empty piece
    // makes no text element, so "a\n\nb" gives a, two newlines and b.
    void lines(const std::string& text, eng::Color3B& color, int& tag) {
        size_t pos = 0;
        for (size_t nl = text.find('\n', pos); nl != std::string::npos; nl = text.find('\n', pos)) {
            colours(text.substr(pos, nl - pos), color, tag);
            out_.push_back(std::to_string(tag++) + " newline");
            pos = nl + 1;
        }
        if (pos < text.size()) colours(text.substr(pos), color, tag);
    }
    // Splits at colour marks. A mark makes no element; it changes the caller's colour, which stays
    // in force over later lines, emojis and pairs until the next mark.
    void colours(const std::string& text, eng::Color3B& color, int& tag) {
        size_t pos = 0;
        regmatch_t m[2];
        while (pos < text.size() && ::regexec(&colour_, text.c_str() + pos, 2, m, 0) == 0) {
            if (m[0].rm_so > 0) run(text.substr(pos, static_cast<size_t>(m[0].rm_so)), color, tag);
            uint32_t v = 0;
            // Spaces are allowed inside the mark and skipped here, so [c=1 2 3] is read as 0x123,
            // which gives the colour 0,1,35. With more than six digits only the last six count,
            // because the rest is shifted above the 24 bits used.
            for (regoff_t i = m[1].rm_so; i < m[1].rm_eo; ++i) {
                char c = text[pos + static_cast<size_t>(i)];
                int d = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
                if (d >= 0) v = (v << 4) | static_cast<uint32_t>(d);
            }
            color = eng::Color3B(static_cast<uint8_t>((v >> 16) & 0xFF),
                                 static_cast<uint8_t>((v >> 8) & 0xFF), static_cast<uint8_t>(v & 0xFF));
            pos += static_cast<size_t>(m[0].rm_eo);
        }
        if (pos < text.size()) run(text.substr(pos), color, tag);
    }
    void run(const std::string& text, const eng::Color3B& color, int& tag) {
        if (text.empty()) return;
        auto element = [&](const std::string& piece) {
            out_.push_back(std::to_string(tag++) + " " + colourOf(color) + " text " +
                           std::to_string(fontSize_) + " [" + piece + "]");
        };
        // Without per-character mode the whole run is one element with one tag.
        if (!perCharacter_) return element(text);
        for (size_t i = 0; i < text.size();) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            // Counts the leading one bits of the first byte, which in UTF-8 give the length of the
            // character: 中 starts with 1110, so it takes three bytes.
            size_t n = 0;
            while (n < 8 && (c & (0x80 >> n))) ++n;
            // ASCII has no leading one bit and a stray continuation byte has one. Both are taken
            // as a single byte, so the loop always moves on.
            if (n <= 1) n = 1;
            // A broken or cut-off character must not read past the end. The byte ff asks for eight
            // bytes, but with only 80 after it the piece is two bytes long.
            if (i + n > text.size()) n = text.size() - i;
            element(text.substr(i, n));
            i += n;
        }
    }

    std::map<int, std::string> emojis_;
    int fontSize_;
    bool perCharacter_;
    float emojiScale_;
    regex_t emoji_{}, colour_{}, pair_{};
    bool ok_ = false;
    std::vector<std::string> out_;
};

// Runs each text through the old decoder and the real one and compares the results. The smiley
// pictures give the emoji marks something to match, while 99 stays unknown.
class RichTextDecodeTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The length is given because the header contains zero bytes.
        static const std::string kPng =
            std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x24\0\0\0\x24\x08\x06\0\0\0", 29);
        for (int i = 0; i < 3; ++i)
            roots_.write("res/publish/smiley/smiley_" + std::to_string(i) + ".png", kPng);
    }

    // Decodes text both ways with the same settings; a difference names the text.
    void expectSame(const std::string& text, bool perCharacter = false) {
        const int fontSize = 18;
        const float scale = 0.5f;
        // The oracle takes its emoji names from the same NodeHelper that the real decoder runs on,
        // so a difference can only come from the decoding.
        Oracle oracle(NodeHelper::getInstance()->getEmojiFilenames(), fontSize, perCharacter, scale);
        ASSERT_TRUE(oracle.ready());
        // Both sides start from the same unusual colour and tag. A decoder that ignored the values
        // passed in and started from white or 0 would be caught.
        eng::Color3B oracleColour(1, 2, 3), colour(1, 2, 3);
        int oracleTag = 5, tag = 5;
        const std::vector<std::string> expected = oracle.decode(text, oracleColour, oracleTag);
        eng::RefPtr<RichTextUI> view(RichTextUI::create());
        NodeHelper::getInstance()->DecodeRichText(view.get(), text.c_str(), colour, fontSize, tag,
                                                  perCharacter, scale);
        EXPECT_EQ(describe(view.get()), expected) << "text: " << text;
        // The counter and colour handed back are part of the result, since a caller can pass them
        // on to the next text.
        EXPECT_EQ(tag, oracleTag) << "text: " << text;
        EXPECT_EQ(colour, oracleColour) << "text: " << text;
        // Frees the autoreleased objects of this text. The generated test calls this 3000 times
        // within one test, and they would pile up otherwise.
        eng::AutoreleasePool::getInstance()->clear();
    }
};

TEST_F(RichTextDecodeTest, HandPickedTextsGiveTheElementsOfTheRecursiveDecoder) {
    // Covers names that differ or contain spaces, empty and nested pairs, overlong emoji numbers,
    // a colour set before a link, line breaks inside a pair, broken UTF-8 and names that differ
    // only in case.
    const char* texts[] = {
        "",
        "plain",
        "[b]a[/b]",
        "x[b]a[/b]y[url]http://a.example/p[/url]z",
        // A first pair whose names differ sends the whole text, later pairs included, to the text steps.
        "[a]x[/b] then [url]http://a.example[/url]",
        "[b]a[/b][a]x[/c][url]u[/url]",
        "[url]u[/url][url]v[/url][url]w[/url]",
        "[u rl]a[/u rl][ ]b[/ ]",
        "[b]a b[/b] [b][/b] [b]a[b][/b]",
        "[b]x]y/[/b][b]\\[/b]",
        "[c=ff0000]red[em1][c=00ff00]\ngreen[em99][em0000000001][em12345678901]",
        "[c=ff0000][url]http://r.example[/url][c=1 2 3][url]x[/url]",
        "a\n\n[b]\n[/b]\nb\n",
        "中文[url]http://例.example[/url]字\xff\x80[em2]",
        "[[[b]]]a[/b]]]",
        "[b]a[/B][B]a[/B]",
    };
    for (const char* text : texts) {
        expectSame(text);
        // Per-character mode gives every character its own tag, so it also checks the cutting of
        // multi-byte and broken characters.
        expectSame(text, true);
    }
}

TEST_F(RichTextDecodeTest, GeneratedAndRandomTextsGiveTheElementsOfTheRecursiveDecoder) {
    // Whole marks, halves of marks and closings without an opening. Joined at random they give
    // valid pairs, pairs with differing names and marks that never close, far more often than
    // random bytes would.
    const std::vector<std::string> pieces = {"[b]",
                                             "[/b]",
                                             "[url]",
                                             "[/url]",
                                             "[ab c]",
                                             "[/ab c]",
                                             "[/x]",
                                             "a",
                                             "xyz",
                                             " ",
                                             "\n",
                                             "[",
                                             "]",
                                             "/",
                                             "\\",
                                             "[em1]",
                                             "[em2]",
                                             "[em99]",
                                             "[em",
                                             "[c=ff00ff]",
                                             "[c=1 2]",
                                             "[c=",
                                             "http://h.example/q",
                                             "中",
                                             "\xe5",
                                             "[/",
                                             "[]",
                                             "[/]"};
    // Letters are picked byte by byte, so the three bytes of 中 usually turn up apart and make
    // invalid UTF-8.
    const std::string alphabet = "[]/ \\\nabcemurlB=0129f中";
    // The fixed seed gives the same texts on every run, so a failure can be repeated. Taking
    // remainders instead of a standard distribution keeps them the same across standard libraries
    // too.
    std::mt19937 random(20261227);
    for (int i = 0; i < 1500; ++i) {
        std::string text;
        const int count = static_cast<int>(random() % 40);
        for (int k = 0; k < count; ++k) text += pieces[random() % pieces.size()];
        expectSame(text, i % 3 == 0);
    }
    for (int i = 0; i < 1500; ++i) {
        std::string text;
        const int count = static_cast<int>(random() % 120);
        for (int k = 0; k < count; ++k) text += alphabet[random() % alphabet.size()];
        // Every third text is decoded per character, the others in whole runs.
        expectSame(text, i % 3 == 0);
    }
}

TEST_F(RichTextDecodeTest, TensOfThousandsOfPairsAreDecodedWholeEachOnce) {
    // 30,000 pairs (600 KB): the recursive decoder kept a copy of the rest of the text for every
    // pair, some 9 GB here.
    std::string text;
    const size_t units = 30000;
    // Each unit gives three elements: x, y in green and a line break. The a inside the pair is
    // dropped and the colour mark makes none, so 30,000 units give 90,000 elements.
    for (size_t i = 0; i < units; ++i) text += "[b]a[/b]x[c=00ff00]y\n";
    eng::RefPtr<RichTextUI> view(RichTextUI::create());
    eng::Color3B colour = eng::Color3B::WHITE;
    int tag = 0;
    NodeHelper::getInstance()->DecodeRichText(view.get(), text.c_str(), colour, 20, tag, false, 1.f);
    const auto& elements = view->getElements();
    ASSERT_EQ(elements.size(), 3 * units);
    for (size_t i = 0; i < elements.size(); ++i) {
        // A tag equal to the index shows that nothing was skipped, repeated or put out of order.
        // ASSERT ends the test at the first difference instead of reporting up to 90,000 of them.
        ASSERT_EQ(elements[i]->getTag(), static_cast<int>(i));
        if (i % 3 == 2) {
            ASSERT_EQ(elements[i]->getType(), RichItem::kNewLine) << i;
            continue;
        }
        ASSERT_EQ(elements[i]->getType(), RichItem::kText) << i;
        ASSERT_EQ(static_cast<RichItemText*>(elements[i])->getText(), i % 3 ? "y" : "x") << i;
        // Only the very first x comes before a colour mark. From then on green carries over from
        // unit to unit, across the pairs between them.
        ASSERT_EQ(elements[i]->getColor(), i == 0 ? eng::Color3B::WHITE : eng::Color3B(0, 255, 0)) << i;
    }
    // The counter ends one past the last tag used: the tags run from 0 to 89,999 and it stands at
    // 90,000.
    EXPECT_EQ(tag, static_cast<int>(3 * units));
    EXPECT_EQ(colour, eng::Color3B(0, 255, 0));
}

}  // namespace
