// The chat-record pages (sorting, page limits, the keyword page, the held-back lines of the table
// pages and their reloads) and the moderator console (its command texts, confirmation, menu and
// record panel).
#include <gtest/gtest.h>

#include "core/DebugHelper.h"
#include "core/ServiceRegistry.h"
#include "engine/Touch.h"
#include "engine/UserDefault.h"
#include "engine/ui/ListView.h"
#include "hall/ChatRoomScenes.h"
#include "hall/GMUI.h"
#include "platform/JavaHost.h"
#include "support/LinkCapture.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {

// Common ground for the tests: a small text table, an ini with watched words, a running scene in
// scene_ and a notification node in top_. The console's menu and record panel are looked up under
// top_, its confirmation box among the children of scene_.
class ChatRecordsTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        eng::FileUtils::getInstance().addSearchPath(HC_RES_DIR "/", false);
        // gm_deal_alert takes five values in a fixed order: a number, the name, the id, the action
        // text and the chat line. With 3, bob, 777, "ban 3" and "hello" it gives "3 bob 777 ban 3
        // hello", which the confirmation tests compare in full.
        writeTexts("chat_zjh_prefix,\"game: %s\"\ngm_deal_alert,\"%d %s %lld %s %s\"\ngm_1day,\"1d\"\n");
        // The watched words of the record pages, read when a page scene is first made.
        platform::JavaHost::getInstance().setResult(platform::JavaHost::kJniHelperClass, "getSDCardPath",
                                                    "()Ljava/lang/String;", dir_ + "sd");
        writeFile("sd/game_debug.ini", "[chat_room]\nmsg_filter_keyword=jackpot,cheat\n");
        // Runs after the card path is answered and the ini is written, because the reload has to
        // find both.
        DebugHelper::getInstance()->reloadForTest();
        top_ = eng::Node::create();
        top_->onEnter();
        director()->setNotificationNode(top_);
        scene_ = runScene();
    }
    void TearDown() override {
        // Detaches top_ before the base class tears down, so menus and panels left under it do not
        // stay with the director.
        director()->setNotificationNode(nullptr);
        LinkCaptureFixture::TearDown();
    }
    // Builds a chat message as the server would send it. The defaults, bob with id 55, match the
    // console opened in the record panel test, which relies on that id.
    static CSProto::CMD_CHATSC chat(uint8_t channel, uint8_t kind, const std::string& text,
                                    const std::string& name = "bob", long long id = 55) {
        CSProto::CMD_CHATSC c{};
        c.channel = channel;
        c.tableLine = kind;
        c.text.Assign(text);
        c.name.Assign(name);
        c.senderId = id;
        return c;
    }
    eng::Node* top_ = nullptr;
    // The scene running at the end of SetUp. Tests that call replaceScene must not look for boxes
    // here afterwards.
    eng::Scene* scene_ = nullptr;
};

// Feeds one message at a time to the list scene and counts the rows on the two pages. Channel and
// kind choose the page, and a line of kind 1 also needs the \x03 mark with text behind it.
TEST_F(ChatRecordsTest, LinesGoToTheirPagesAndABroadcastNeedsMoreThanItsMark) {
    ChatRoomScene* records = ChatRoomScene::getInstance();
    records->clearAllRecords();
    struct Case {
        uint8_t channel, kind;
        std::string text;
        size_t chat, broadcast;
    };
    // Kind 0 on channel 2 is chat. The marked "won 500" is a broadcast, while the mark alone,
    // channel 3 and an unmarked line of kind 1 reach neither page. The escape \x03 ends at the
    // "w"; a hex digit there would be read as part of it.
    const Case cases[] = {{2, 0, "hi", 1, 0},
                          {2, 1, "\x03won 500", 0, 1},
                          {1, 1, "\x03", 0, 0},
                          {3, 0, "elsewhere", 0, 0},
                          {2, 1, "plain", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        records->clearAllRecords();
        records->onChat(chat(c.channel, c.kind, c.text));
        EXPECT_EQ(records->pageList(ChatRecordScene::kChatPage)->getItems().size(), c.chat);
        EXPECT_EQ(records->pageList(ChatRecordScene::kBroadcastPage)->getItems().size(), c.broadcast);
    }
    // The last case may have left something in the records, so growth is measured against this
    // count and not against zero.
    const size_t before = records->getRecords().size();
    records->onChat(chat(2, 1, "\x03won 500"));
    // The mark is cut off and the rest goes through chat_zjh_prefix: "\x03won 500" becomes "won
    // 500", then "game: won 500".
    EXPECT_EQ(records->getRecords().back().text, "game: won 500");
    EXPECT_EQ(records->getRecords().back().fontSize, 36);
    EXPECT_EQ(records->getRecords().size(), before + 1);
}

TEST_F(ChatRecordsTest, ALineHoldingAWatchedWordIsCopiedOnceIntoTheKeywordPage) {
#if !defined(HC_DEV_SWITCHES)
    GTEST_SKIP() << "the watched words come from the developer switches";
#endif
    ChatRoomScene* records = ChatRoomScene::getInstance();
    NewChatRoomScene* tables = NewChatRoomScene::getInstance();
    ChatHelper::sChatInfo probe;
    probe.text = "jackpot";
    // Guards the cases below: had the scene been made before the ini was in place, no word would
    // match and every count would be 0 for the wrong reason.
    ASSERT_EQ(records->watchedWordIn(probe), "jackpot") << "the words are read when the scene is made";
    NewChatRoomScene::Datasource* keywordTable = tables->dataSource(ChatRecordScene::kKeywordPage);
    ASSERT_NE(keywordTable, nullptr);
    struct Case {
        std::string text, name;
        size_t kept;  // lines on the keyword page
    };
    // Text and sender name are both searched, and part of a word is enough: "cheater" matches
    // "cheat". The last case matches in the text twice and in the name once, yet only one copy is
    // kept.
    const Case cases[] = {{"hi", "bob", 0},
                          {"a jackpot!", "bob", 1},
                          {"hi", "cheater", 1},
                          {"cheat for the jackpot", "cheat", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.name);
        // The casts give both scenes their common base type, which a braced list in a range-for
        // needs.
        for (ChatRecordScene* scene :
             {static_cast<ChatRecordScene*>(records), static_cast<ChatRecordScene*>(tables)})
            scene->clearAllRecords();
        // The table's data source keeps its own lines, so it is emptied as well as the scene's
        // records.
        keywordTable->clearShown();
        records->onChat(chat(2, 0, c.text, c.name));
        tables->onChat(chat(2, 0, c.text, c.name));
        EXPECT_EQ(records->pageList(ChatRecordScene::kKeywordPage)->getItems().size(), c.kept);
        EXPECT_EQ(records->pageList(ChatRecordScene::kChatPage)->getItems().size(), 1u);
        // A table page may show a new line or hold it back, so the sum of both lists is what
        // counts.
        EXPECT_EQ(keywordTable->shown().size() + keywordTable->pending().size(), c.kept);
    }
}

TEST_F(ChatRecordsTest, APageKeepsItsNewestThousandLines) {
    ChatRoomScene* records = ChatRoomScene::getInstance();
    records->clearAllRecords();
    for (int i = 0; i < 1001; ++i) records->onChat(chat(2, 0, "line " + std::to_string(i)));
    eng::ui::ListView* list = records->pageList(ChatRecordScene::kChatPage);
    EXPECT_EQ(list->getItems().size(), 1000u);
    EXPECT_EQ(records->getRecords().back().text, "line 1000");
}

TEST_F(ChatRecordsTest, ANewLineDoesNotMoveAReaderScrolledUp) {
    ChatRoomScene* records = ChatRoomScene::getInstance();
    // Shown: its actions run.
    director()->replaceScene(records);
    runFrames(2);
    records->clearAllRecords();
    // Forty lines are meant to overflow the view, so that top and bottom are different positions;
    // the assertion after jumpToTop checks this.
    for (int i = 0; i < 40; ++i) records->onChat(chat(2, 0, "line " + std::to_string(i)));
    // Lets any scrolling started by these lines finish, so that it cannot disturb the position set
    // next.
    runSeconds(0.5);
    eng::ui::ListView* list = records->pageList(ChatRecordScene::kChatPage);
    list->jumpToTop();
    // The inner container sits at 0 when the newest line is in view and goes negative towards
    // older ones.
    ASSERT_LT(list->getInnerContainer()->getPositionY(), -1);
    records->onChat(chat(2, 0, "new"));
    // Two checks: no follow action was started, and the position is still the same half a second
    // later.
    EXPECT_EQ(list->getInnerContainer()->getActionByTag(ChatRoomScene::kFollowTag), nullptr);
    const float y = list->getInnerContainer()->getPositionY();
    runSeconds(0.5);
    EXPECT_FLOAT_EQ(list->getInnerContainer()->getPositionY(), y);
    // At the newest line a new one is followed.
    list->jumpToBottom();
    records->onChat(chat(2, 0, "newer"));
    EXPECT_NE(list->getInnerContainer()->getActionByTag(ChatRoomScene::kFollowTag), nullptr);
}

TEST_F(ChatRecordsTest, TheTablePagesHoldLinesBackWhileTheReaderLooksAtOlderOnes) {
    NewChatRoomScene* records = NewChatRoomScene::getInstance();
    NewChatRoomScene::Datasource* page = records->dataSource(ChatRecordScene::kChatPage);
    ASSERT_NE(page, nullptr);
    page->clearShown();
    records->clearAllRecords();
    // Waits out the one-second limit on unforced reloads, so that "first" can be shown at once.
    runSeconds(1.1);
    records->onChat(chat(2, 0, "first"));
    EXPECT_EQ(page->shown().size(), 1u);
    EXPECT_TRUE(page->pending().empty());
    // Scrolled away from the newest line: held back until UPDATE.
    page->table->getContainer()->setContentSize(eng::Size(100, 5000));
    page->table->setContentOffset(eng::Vec2(0, -200));
    records->onChat(chat(2, 0, "second"));
    EXPECT_EQ(page->shown().size(), 1u);
    EXPECT_EQ(page->pending().size(), 1u);
    // The forced update moves the held line over: one shown plus one pending makes two shown and
    // none pending.
    page->updateChatInfo(true);
    EXPECT_EQ(page->shown().size(), 2u);
    EXPECT_TRUE(page->pending().empty());
}

// Counts reloads as differences of a running total, since entering the scene may already have
// caused some.
TEST_F(ChatRecordsTest, ForcedReloadsAlwaysRunAndOthersAtMostOnceASecond) {
    NewChatRoomScene* records = NewChatRoomScene::getInstance();
    director()->replaceScene(records);
    runFrames(2);
    NewChatRoomScene::Datasource* page = records->dataSource(ChatRecordScene::kBroadcastPage);
    ASSERT_NE(page, nullptr);
    runSeconds(1.1);
    struct Step {
        bool force;
        int ran;  // reloads carried out by this step
    };
    // Both forced calls run although they follow each other directly. The unforced one comes
    // within a second of them and is dropped.
    for (const Step& s : {Step{true, 1}, Step{true, 1}, Step{false, 0}}) {
        const int before = page->getReloadCount();
        page->reload(s.force);
        EXPECT_EQ(page->getReloadCount() - before, s.ran) << s.force;
    }
    runSeconds(1.1);
    // After the pause the first unforced call runs and starts a new interval, so the second, made
    // at once, does not.
    for (int ran : {1, 0}) {
        const int before = page->getReloadCount();
        page->reload(false);
        EXPECT_EQ(page->getReloadCount() - before, ran);
    }
}

// The limit covers both lists together: of 1005 lines, 1000 remain, however they are divided
// between shown and pending.
TEST_F(ChatRecordsTest, ATablePageKeepsItsNewestThousandLinesOverPendingAndShown) {
    NewChatRoomScene* records = NewChatRoomScene::getInstance();
    NewChatRoomScene::Datasource* page = records->dataSource(ChatRecordScene::kChatPage);
    ASSERT_NE(page, nullptr);
    page->clearShown();
    records->clearAllRecords();
    for (int i = 0; i < 1005; ++i) records->onChat(chat(2, 0, "line " + std::to_string(i)));
    EXPECT_EQ(page->shown().size() + page->pending().size(), 1000u);
    // Held-back lines are newer than the shown ones, so the newest line is the last pending one,
    // if there is any.
    const auto& last = page->pending().empty() ? page->shown().back() : page->pending().back();
    EXPECT_EQ(last.text, "line 1004");
}

TEST_F(ChatRecordsTest, ConsoleCommandsCarryTheIdDaysAndTheLineWithItsHashesReplaced) {
    GMUI* gm = GMUI::create(777, "[b]x", 3, "say #1 [c]");
    ASSERT_NE(gm, nullptr);
    // "#" separates the fields of a command, so one inside the chat line is replaced by the
    // full-width sign U+FF03; the brackets stay as they are. The literal is split because the "1"
    // would otherwise be read as part of the hex escape.
    const std::string line =
        "say \xEF\xBC\x83"
        "1 [c]";
    // The action number selects verb and days: 0 to 8 ban the account, 9 lifts that, 10 to 17
    // mute, 18 unmutes and 19 removes the portrait. The portrait command carries a fixed reason
    // instead of the line. Numbers outside the range, such as 20 and -1, give an empty command.
    const std::pair<int, std::string> table[] = {{0, "banacc#777#-1#chatcontent_" + line},
                                                 {1, "banacc#777#1#chatcontent_" + line},
                                                 {6, "banacc#777#15#chatcontent_" + line},
                                                 {8, "banacc#777#90#chatcontent_" + line},
                                                 {9, "unbanacc#777#chatcontent_" + line},
                                                 {10, "banspeak#777#1#chatcontent_" + line},
                                                 {17, "banspeak#777#90#chatcontent_" + line},
                                                 {18, "unbanspeak#777#chatcontent_" + line},
                                                 {19, "delhead#777#headphoto_againstrule"},
                                                 {20, ""},
                                                 {-1, ""}};
    for (const auto& [action, command] : table) EXPECT_EQ(gm->commandFor(action), command) << action;
    // For display, square brackets become their full-width forms U+FF3B and U+FF3D, so a name like
    // "[b]x" cannot be taken for rich-text markup.
    EXPECT_EQ(GMUI::plainBrackets("[b]x"),
              "\xEF\xBC\xBB"
              "b\xEF\xBC\xBD"
              "x");
}

TEST_F(ChatRecordsTest, OnlyTheFirstButtonOfTheConfirmationSendsTheCommand) {
    // The reference keeps the first console alive, as it is still used after the second one has
    // replaced its menu.
    eng::RefPtr<GMUI> gm(GMUI::create(777, "bob", 3, "hello"));
    EXPECT_NE(top_->getChildByTag(GMUI::kMenuTag), nullptr);
    // A second console replaces the first menu.
    GMUI::create(778, "amy", 1, "");
    size_t menus = 0;
    for (eng::Node* child : top_->getChildren()) menus += child->getTag() == GMUI::kMenuTag;
    EXPECT_EQ(menus, 1u);
    // Button 1 comes first and must send nothing; button 0 then sends exactly one packet. Each
    // round opens its own box, and the search keeps the last match among the children.
    for (int button : {1, 0}) {
        // The number picks the command, here three days, while the text appears only in the
        // question.
        gm->onLink(3, "ban 3");
        MsgBoxUI* box = nullptr;
        for (eng::Node* child : scene_->getChildren())
            if (auto* b = dynamic_cast<MsgBoxUI*>(child); b && child->getTag() == GMUI::kConfirmTag) box = b;
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getRichContent(), "3 bob 777 ban 3 hello");
        box->pressButton(button);
        auto sent = sentPackets();
        if (button != 0) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]->cmd, 105);
        const auto& body = sent[0]->Body<CSProto::CMD_GMCS>();
        // Comparing through c_str() stops at the first zero byte, so anything behind the command
        // text in the field is ignored.
        EXPECT_EQ(std::string(body.command.View()).c_str(), std::string("banacc#777#3#chatcontent_hello"));
        runFrames(2);
    }
}

TEST_F(ChatRecordsTest, TheMenuHoldsTheActionLinksAndATapOnOneAsksForConfirmation) {
    // Writes the texts again with gm_banacc added: "ban " and "1d" join to the "ban 1d" expected
    // in the question.
    writeTexts("gm_deal_alert,\"%d %s %lld %s %s\"\ngm_1day,\"1d\"\ngm_banacc,\"ban \"\n");
    GMUI::create(777, "bob", 3, "hello");
    eng::Node* menu = top_->getChildByTag(GMUI::kMenuTag);
    ASSERT_NE(menu, nullptr);
    std::vector<LinkLable*> links;
    // The callback returns false for every node so that the search does not stop early and walks
    // the whole menu, collecting links on the way. A line thickness of 2 tells the wanted links
    // from other labels.
    NodeHelper::GetChildByConditionRecursion(menu, [&links](eng::Node* n) {
        if (auto* link = dynamic_cast<LinkLable*>(n); link && link->getLinkLineThickness() == 2)
            links.push_back(link);
        return false;
    });
    // The record link, nine account bans and the unban, nine mutes with the unmute, the portrait,
    // the instruction and the example.
    ASSERT_EQ(links.size(), 23u);
    runFrames(1);
    // Index 1 in the order of collection is action 1, the one-day ban, as the question and the
    // command below confirm.
    LinkLable* oneDay = links[1];
    // The tap needs world coordinates, so the middle of the link, half its width and height, is
    // converted from its own space.
    eng::TouchInjector::tap(oneDay->convertToWorldSpace(
        eng::Vec2(oneDay->getContentSize().width / 2, oneDay->getContentSize().height / 2)));
    runFrames(1);
    MsgBoxUI* box = nullptr;
    for (eng::Node* child : scene_->getChildren())
        if (auto* b = dynamic_cast<MsgBoxUI*>(child); b && child->getTag() == GMUI::kConfirmTag) box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getRichContent(), "3 bob 777 ban 1d hello");
    box->pressButton(0);
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::string(sent[0]->Body<CSProto::CMD_GMCS>().command.View()).c_str(),
              std::string("banacc#777#1#chatcontent_hello"));
}

TEST_F(ChatRecordsTest, TheRecordPanelIsEmptyWithoutAChatRoomFlag) {
    // Clears iChatRoomFlag along with the other stored values; without it the panel opens but
    // lists nothing.
    eng::UserDefault::getInstance().reset();
    GMUI* gm = GMUI::create(55, "bob", 3, "hello");
    gm->onLink(GMUI::kRecordAction, "");
    eng::Node* panel = top_->getChildByTag(GMUI::kRecordTag);
    ASSERT_NE(panel, nullptr);
    auto* list = dynamic_cast<eng::ui::ListView*>(NodeHelper::GetChildByConditionRecursion(
        panel, [](eng::Node* n) { return dynamic_cast<eng::ui::ListView*>(n); }));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->getItems().empty());
    // Flag 1: the list pages' lines of that sender.
    ChatRoomScene::getInstance()->onChat(chat(2, 0, "hello", "bob", 55));
    eng::UserDefault::getInstance().setIntegerForKey("iChatRoomFlag", 1);
    gm->onLink(GMUI::kRecordAction, "");
    // Looked up afresh, because the second onLink call may have put a new panel in place of the
    // one found before.
    panel = top_->getChildByTag(GMUI::kRecordTag);
    list = dynamic_cast<eng::ui::ListView*>(NodeHelper::GetChildByConditionRecursion(
        panel, [](eng::Node* n) { return dynamic_cast<eng::ui::ListView*>(n); }));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->getItems().empty());
}

}  // namespace
