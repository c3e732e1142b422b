// Text input: the keyboard stand-in, text-field counts with multi-byte text and emoji tags, the
// maximum length, refused insertions, password display, and the edit box with its delegate.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/IMEDispatcher.h"
#include "engine/Touch.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/TextField.h"

namespace eng::test {
namespace {

using ui::EditBox;
using ui::TextField;

// Plays the part of the system keyboard: tests send text, deletions and the return key through the
// IME dispatcher and check what the attached text field or edit box makes of them. Listeners turn
// each event into a short string, so one list comparison checks kind, content and order together.
// Lengths and cursor positions are in characters, not bytes, which is why multi-byte text appears
// throughout. The dispatcher is a singleton with at most one attached input, so it is reset around
// each test.
const std::string kZhong = "\xE4\xB8\xAD";  // one three-byte character
const std::string kWen = "\xE6\x96\x87";

class TextFieldTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // Clears whatever an earlier test may have left attached or open in the shared dispatcher.
        ime()->reset();
    }
    void TearDown() override {
        // Reset while the scene still exists, before the base class tears it down.
        ime()->reset();
        UiFixture::TearDown();
    }
    static IMEDispatcher* ime() { return IMEDispatcher::getInstance(); }
    // Every field made here writes to the same events_ list, so a test with two fields sees their
    // events in the true order.
    TextField* field() {
        TextField* f = TextField::create("type here", "Arial", 20);
        scene_->addChild(f);
        f->addEventListener([this](Ref* sender, TextField::EventType type) {
            auto* tf = static_cast<TextField*>(sender);
            switch (type) {
                case TextField::EventType::ATTACH_WITH_IME:
                    events_.push_back("attach");
                    break;
                case TextField::EventType::DETACH_WITH_IME:
                    events_.push_back("detach");
                    break;
                case TextField::EventType::INSERT_TEXT:
                    // The inserted text is read while the event is being delivered, so the log has
                    // what went in and not what was typed.
                    events_.push_back("insert:" + tf->getInsertedText());
                    break;
                case TextField::EventType::DELETE_BACKWARD:
                    // Logs the count and the text, for example delete:1:[em12], to show that a
                    // whole tag counts as one deletion.
                    events_.push_back("delete:" + std::to_string(tf->getDeletedCount()) + ":" +
                                      tf->getDeletedText());
                    break;
            }
        });
        return f;
    }
    std::vector<std::string> events_;
};

TEST_F(TextFieldTest, TouchingTheFieldOpensTheKeyboardAndTouchingElsewhereClosesIt) {
    TextField* f = field();
    f->setPosition(Vec2(200, 200));
    Vec2 inside = f->getWorldPosition();
    // Taps go through the normal touch path, so this also covers hit testing and not just
    // attachWithIME.
    TouchInjector::tap(inside);
    EXPECT_TRUE(f->getAttachWithIME());
    EXPECT_EQ(ime()->getAttachedDelegate(), f);
    TouchInjector::tap(Vec2(600, 1000));
    EXPECT_FALSE(f->getAttachWithIME());
    EXPECT_FALSE(ime()->isKeyboardOpen());
    EXPECT_EQ(events_, (std::vector<std::string>{"attach", "detach"}));
    // Typing with the keyboard closed reaches nobody.
    EXPECT_FALSE(ime()->dispatchInsertText("x"));
    EXPECT_EQ(f->getString(), "");
}

TEST_F(TextFieldTest, AttachingAnotherInputDetachesTheFirst) {
    TextField* a = field();
    TextField* b = field();
    a->attachWithIME();
    b->attachWithIME();
    EXPECT_FALSE(a->getAttachWithIME());
    EXPECT_TRUE(b->getAttachWithIME());
    // The old field is detached before the new one reports its attachment, so the two are never
    // both attached.
    EXPECT_EQ(events_, (std::vector<std::string>{"attach", "detach", "attach"}));
}

TEST_F(TextFieldTest, CountsAreUtf8CharactersAndAnEmojiTagIsDeletedAsOneUnit) {
    TextField* f = field();
    f->attachWithIME();
    ime()->dispatchInsertText("a" + kZhong + "[em12]" + kWen);
    // 1 + 1 + 6 + 1 = 9: a tag is one unit for deletion but still counts as six characters in the
    // length.
    EXPECT_EQ(f->getStringLength(), 9);  // a, 中, the six characters of the tag, 文
    EXPECT_EQ(f->getCursorPosition(), 9);
    events_.clear();
    ime()->dispatchDeleteBackward();  // 文
    ime()->dispatchDeleteBackward();  // [em12]
    ime()->dispatchDeleteBackward();  // 中
    EXPECT_EQ(f->getString(), "a");
    EXPECT_EQ(f->getCursorPosition(), 1);
    EXPECT_EQ(events_,
              (std::vector<std::string>{"delete:1:" + kWen, "delete:1:[em12]", "delete:1:" + kZhong}));
    // Removes the last character, a, so that the next deletion meets an empty field.
    ime()->dispatchDeleteBackward();
    events_.clear();
    ime()->dispatchDeleteBackward();  // nothing left: no event
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(f->getString(), "");
}

// The cases lack a digit, the m or the opening bracket, and then lose just the final bracket.
// Leading zeros are accepted, and of two tags in a row only the last one goes.
TEST_F(TextFieldTest, OnlyACompleteTagCountsAsAnEmoji) {
    struct Case {
        std::string text;
        std::string after;
    };
    for (const Case& c : std::vector<Case>{{"x[em]", "x[em"},
                                           {"x[e1]", "x[e1"},
                                           {"em12]", "em12"},
                                           {"[em007]", ""},
                                           {"[em3][em4]", "[em3]"}}) {
        TextField* f = field();
        f->setString(c.text);
        // setString leaves the cursor at the end, so the deletion acts on the end of the text.
        f->attachWithIME();
        ime()->dispatchDeleteBackward();
        EXPECT_EQ(f->getString(), c.after) << c.text;
    }
}

TEST_F(TextFieldTest, InsertionGoesInAtTheCursor) {
    TextField* f = field();
    f->setString(kZhong + kWen);
    f->attachWithIME();
    // Position 1 is after the first character, which is byte 3; using it as a byte index would
    // split the character.
    f->setCursorPosition(1);
    ime()->dispatchInsertText("ab");
    EXPECT_EQ(f->getString(), kZhong + "ab" + kWen);
    EXPECT_EQ(f->getCursorPosition(), 3);
    ime()->dispatchDeleteBackward();
    EXPECT_EQ(f->getString(), kZhong + "a" + kWen);
    f->setCursorPosition(99);
    // A cursor past the end is pulled back to the length, which is 3 after the deletion.
    EXPECT_EQ(f->getCursorPosition(), 3);
}

// Each case starts with some text, types more and checks both the result and whether an event was
// sent. The first one has room for 2 of its 3 typed characters, since 3 + 2 = 5.
TEST_F(TextFieldTest, MaximumLengthCountsCharactersAndNeverCutsATag) {
    struct Case {
        std::string before;
        std::string typed;
        std::string after;
        bool reported;
    };
    const std::vector<Case> cases = {
        {kZhong + kZhong + kZhong, kWen + kWen + kWen, kZhong + kZhong + kZhong + kWen + kWen, true},
        {"abcd", kWen, "abcd" + kWen, true},
        {"abcd" + kZhong, "x", "abcd" + kZhong, false},  // full: nothing goes in, nothing reported
        {"ab", "c[em12]", "abc", true},                  // the tag does not fit: left out whole
        {"a", "[em12]", "a[em12]", true},                // fits exactly
    };
    for (const Case& c : cases) {
        events_.clear();
        TextField* f = field();
        f->setMaxLengthEnabled(true);
        // The limit is 7 only for the case that starts with a, where 1 + 6 for the tag fills it
        // exactly; the others use 5.
        f->setMaxLength(c.before == "a" ? 7 : 5);
        f->setString(c.before);
        f->attachWithIME();
        // Drops the attach event, and the detach event of the field from the previous round, so
        // that just the insertion counts.
        events_.clear();
        ime()->dispatchInsertText(c.typed);
        EXPECT_EQ(f->getString(), c.after) << c.before << " + " << c.typed;
        EXPECT_EQ(!events_.empty(), c.reported) << c.before << " + " << c.typed;
    }
    // setString is cut the same way.
    TextField* f = field();
    f->setMaxLengthEnabled(true);
    f->setMaxLength(2);
    f->setString(kZhong + kWen + "x");
    EXPECT_EQ(f->getString(), kZhong + kWen);
}

// The listener runs when the text is already in the field, so it can judge the new length and then
// take the insertion back.
TEST_F(TextFieldTest, AListenerCanRefuseAnInsertion) {
    TextField* f = TextField::create("", "Arial", 20);
    scene_->addChild(f);
    int limit = 3;
    f->addEventListener([&limit](Ref* sender, TextField::EventType type) {
        auto* tf = static_cast<TextField*>(sender);
        if (type == TextField::EventType::INSERT_TEXT && tf->getStringLength() > limit) tf->refuseInsertion();
    });
    f->attachWithIME();
    ime()->dispatchInsertText("ab");
    ime()->dispatchInsertText(kZhong);
    ime()->dispatchInsertText("cd");  // would make 5
    // The refused text goes out as a whole: cutting to the limit is not what happens, and the
    // cursor returns to 3 as well.
    EXPECT_EQ(f->getString(), "ab" + kZhong);
    EXPECT_EQ(f->getCursorPosition(), 3);
}

// Only the part before the line feed is inserted and reported; the rest is dropped, and the
// keyboard closes after the insert event.
TEST_F(TextFieldTest, ALineFeedEndsTheInput) {
    TextField* f = field();
    f->attachWithIME();
    ime()->dispatchInsertText("hi\nthere");
    EXPECT_EQ(f->getString(), "hi");
    EXPECT_FALSE(ime()->isKeyboardOpen());
    EXPECT_EQ(events_, (std::vector<std::string>{"attach", "insert:hi", "detach"}));
}

// The label shows something other than the stored string in two cases: the placeholder, in its own
// colour, while the field is empty, and stars in password mode.
TEST_F(TextFieldTest, LabelShowsPlaceholderPasswordOrText) {
    TextField* f = field();
    f->setPlaceHolderColor(Color3B(1, 2, 3));
    EXPECT_EQ(f->getShownText(), "type here");
    EXPECT_EQ(f->getLabelRenderer()->getTextColor(), Color4B(1, 2, 3, 255));
    f->setString("a" + kZhong);
    EXPECT_EQ(f->getShownText(), "a" + kZhong);
    EXPECT_EQ(f->getLabelRenderer()->getTextColor(), Color4B::WHITE);
    f->setPasswordEnabled(true);
    // One star per character: the text has four bytes but two characters.
    EXPECT_EQ(f->getShownText(), "**");
    EXPECT_EQ(f->getString(), "a" + kZhong);
    EXPECT_EQ(f->getContentSize(), f->getLabelRenderer()->getContentSize());
}

// An area 400 wide around x 300 reaches from 100 to 500, so a tap at 130 hits it.
TEST_F(TextFieldTest, TouchAreaReplacesTheLabelRectangle) {
    TextField* f = field();
    f->setPosition(Vec2(300, 300));
    f->setTouchSize(Size(400, 100));
    f->setTouchAreaEnabled(true);
    TouchInjector::tap(Vec2(130, 300));  // far outside the label, inside the area
    EXPECT_TRUE(f->getAttachWithIME());
}

TEST_F(TextFieldTest, DestroyingTheAttachedFieldClosesTheKeyboard) {
    TextField* f = field();
    f->attachWithIME();
    f->removeFromParent();
    // One frame lets any delayed release of the removed field take place; f is not used after
    // this.
    runFrames(1);
    EXPECT_FALSE(ime()->isKeyboardOpen());
    EXPECT_FALSE(ime()->dispatchInsertText("x"));
}

// Logs the edit box callbacks in order and, when roundTo is set, also acts as a delegate that
// changes the text during the callback.
class Recorder : public ui::EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { log.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { log.push_back("end"); }
    void editBoxTextChanged(EditBox* box, const std::string& text) override {
        log.push_back("changed:" + text);
        // The empty check is needed because std::stoi throws on an empty string. With roundTo 100,
        // integer division turns 1234 into 12 and then into 1200.
        if (roundTo > 0 && !text.empty()) box->setText(std::to_string(std::stoi(text) / roundTo * roundTo));
    }
    void editBoxReturn(EditBox* box) override { log.push_back("return:" + box->getText()); }
    std::vector<std::string> log;
    int roundTo = 0;
};

TEST_F(TextFieldTest, EditBoxReportsToItsDelegate) {
    EditBox* box = EditBox::create(Size(200, 40), "frame.png");
    ASSERT_NE(box, nullptr);
    box->setPosition(Vec2(300, 300));
    scene_->addChild(box);
    Recorder r;
    box->setDelegate(&r);
    box->setMaxLength(4);
    box->setInputMode(InputMode::NUMERIC);
    TouchInjector::tap(Vec2(300, 300));
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(ime()->getInputMode(), InputMode::NUMERIC);
    ime()->dispatchInsertText("12");
    ime()->dispatchInsertText("345");
    ime()->dispatchDeleteBackward();
    ime()->dispatchKeyboardReturn();
    // With a limit of 4, typing 345 after 12 lets in only 34, so the change is reported as 1234.
    // The return key ends the editing first and is reported after that.
    EXPECT_EQ(r.log, (std::vector<std::string>{"begin", "changed:12", "changed:1234", "changed:123", "end",
                                               "return:123"}));
    EXPECT_FALSE(box->isEditing());
}

TEST_F(TextFieldTest, EditBoxDelegateMayRewriteTheText) {
    EditBox* box = EditBox::create(Size(200, 40), "frame.png");
    scene_->addChild(box);
    Recorder r;
    r.roundTo = 100;
    box->setDelegate(&r);
    box->openKeyboard();
    ime()->dispatchInsertText("1234");
    // The log has the typed 1234 while the box holds 1200, so the rewrite took effect without
    // starting another change callback.
    EXPECT_EQ(box->getText(), "1200");
    box->setText("5");
    EXPECT_EQ(r.log.back(), "changed:1234");  // setText reports nothing
}

}  // namespace
}  // namespace eng::test
