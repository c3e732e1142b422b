// Chat lines by kind: texts, colours, the VIP badge, the black colour tag of player lines turned
// red, the banner kind without text, the moderator link, and a one-line view's height.
#include <gtest/gtest.h>

#include <string>

#include "UiFixture.h"
#include "core/DebugHelper.h"
#include "core/ServiceRegistry.h"
#include "ui/ChatHelper.h"
#include "ui/RichText.h"

namespace {

class ChatLinesTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // Supplies the two texts that the tests look for, the prefix of system lines and the label
        // of the moderator link, so the expected strings do not depend on the project's own table.
        texts("system_msg_prefix,\"【系统】\"\ngm_deal,\"处理\"\n");
    }
    void TearDown() override {
        // The moderator switch and the registered hooks live in singletons. The hook set below
        // also holds a reference to a local variable of its test, so it must be gone before
        // anything could call it again.
        DebugHelper::getInstance()->reloadForTest();
        ServiceRegistry::get().clear();
        UiFixture::TearDown();
    }
    // Builds one line through the same call for each kind, always from the sender "小明". The id 9
    // stands for a line with a sender, and a test passes 0 to leave the sender out.
    static RichTextUI* line(ChatHelper::ChatType type, unsigned vip, const std::string& text,
                            long long id = 9) {
        RichTextUI* view = RichTextUI::create();
        view->setContentSize(eng::Size(600, 100));
        ChatHelper::getInstance()->dealChatMsg(view, ChatHelper::sChatInfo(type, id, "小明", text, vip, 0),
                                               1.f);
        return view;
    }
    // Gives an empty string for an item that is not text, such as the badge; an index past the end
    // throws.
    static std::string textAt(RichTextUI* view, size_t i) {
        auto* t = dynamic_cast<RichItemText*>(view->getElements().at(i));
        return t ? t->getText() : "";
    }
};

TEST_F(ChatLinesTest, EachKindHasItsTextAndColour) {
    RichTextUI* system = line(ChatHelper::kSystem, 0, "维护通知");
    ASSERT_EQ(system->getElements().size(), 1u);
    EXPECT_EQ(textAt(system, 0), "【系统】维护通知");
    EXPECT_EQ(system->getElements()[0]->getColor(), eng::Color3B(255, 0, 0));

    RichTextUI* player = line(ChatHelper::kPlayer, 0, "你好[c=0]朋友");
    // The colour tag splits the text in two, and the sender's name is joined to the first part.
    ASSERT_EQ(player->getElements().size(), 2u);
    EXPECT_EQ(textAt(player, 0), "小明:你好");
    EXPECT_EQ(player->getElements()[1]->getColor(), eng::Color3B(255, 0, 0));  // black turned red

    RichTextUI* vip = line(ChatHelper::kPlayerBracket, 5, "大家好");
    ASSERT_EQ(vip->getElements().size(), 2u);
    // The badge comes first as an item of its own, so the text moves from index 0 to 1.
    EXPECT_EQ(vip->getElements()[0]->getType(), RichItem::kCustom);
    EXPECT_EQ(vip->getElements()[0]->getTag(), 1);
    EXPECT_EQ(textAt(vip, 1), "[小明]:大家好");
    EXPECT_EQ(vip->getElements()[1]->getColor(), eng::Color3B(255, 0, 255));
    RichTextUI* plain = line(ChatHelper::kPlayerBracket, 0, "大家好");
    ASSERT_EQ(plain->getElements().size(), 1u);
    // The same kind of line without a VIP level has no badge and is white, so the level decides
    // the colour too.
    EXPECT_EQ(plain->getElements()[0]->getColor(), eng::Color3B::WHITE);

    EXPECT_EQ(line(ChatHelper::kBanner, 3, "横幅")->getElements().size(), 1u);  // the badge only
    EXPECT_EQ(line(ChatHelper::kBanner, 0, "横幅")->getElements().size(), 0u);
}

TEST_F(ChatLinesTest, TheModeratorLinkComesOnlyInModeratorModeForBracketedLinesWithASender) {
    EXPECT_EQ(line(ChatHelper::kPlayerBracket, 0, "x")->getElements().size(), 1u);
#if defined(HC_DEV_SWITCHES)
    // The order matters: the Java side is first made to name a card folder inside the temporary
    // root, then the settings file is written there, and only then does the helper reload and the
    // mode get switched on.
    platform::JavaHost::getInstance().setResult(platform::JavaHost::kJniHelperClass, "getSDCardPath",
                                                "()Ljava/lang/String;", roots_.dir() + "sd");
    write("sd/game_debug.ini", "[switch]\nisGM=true\n");
    DebugHelper::getInstance()->reloadForTest();
    DebugHelper::getInstance()->enableGM();
    ASSERT_TRUE(DebugHelper::getInstance()->isGM());
    int opened = 0;
    ServiceRegistry::get().hall.createGMUI = [&opened](long long id, const std::string& name, int,
                                                       const std::string&) {
        EXPECT_EQ(id, 9);
        EXPECT_EQ(name, "小明");
        ++opened;
        return nullptr;
    };
    RichTextUI* view = line(ChatHelper::kPlayerBracket, 0, "x");
    ASSERT_EQ(view->getElements().size(), 3u);  // text, link, gap
    // The static cast relies on the link being the second of the three items; the dynamic cast
    // then checks what the item holds.
    auto* link = dynamic_cast<LinkLable*>(static_cast<RichItemCustom*>(view->getElements()[1])->getNode());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getString(), "处理");
    EXPECT_EQ(view->getElements()[2]->getOpacity(), 0);
    EXPECT_TRUE(view->isTouchEnabled());
    // Moderator mode is still on for these two, so the missing link is due to the sender id 0 here
    // and to the line's kind in the next one.
    EXPECT_EQ(line(ChatHelper::kPlayerBracket, 0, "x", 0)->getElements().size(), 1u);
    EXPECT_EQ(line(ChatHelper::kPlayer, 0, "x")->getElements().size(), 1u);
#endif
}

TEST_F(ChatLinesTest, AOneLineViewIsAsHighAsItsLine) {
    RichTextUI* view = ChatHelper::getInstance()->createRichText("一行字", 300, eng::Color3B::WHITE, 20);
    EXPECT_FLOAT_EQ(view->getContentSize().height, view->getLineHeights().at(0));
    EXPECT_EQ(view->getLineHeights().size(), 1u);
    RichTextUI* chat = ChatHelper::getInstance()->createRichText(
        ChatHelper::sChatInfo(ChatHelper::kPlayer, 1, "甲", "乙", 0, 0), 300);
    // The form that takes a chat line sets a limit of ten lines, which the next test fills.
    EXPECT_EQ(chat->getLineLimit(), 10);
}

TEST_F(ChatLinesTest, AnOverLongLineWrapsIntoTheViewsNewestTenLines) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "长";
    // At a width of 260 these 2000 characters need far more than ten lines, so the limit has to
    // drop some.
    RichTextUI* view = ChatHelper::getInstance()->createRichText(
        ChatHelper::sChatInfo(ChatHelper::kPlayer, 1, "甲", text, 0, 0), 260);
    EXPECT_EQ(view->getLines().size(), 10u);
    EXPECT_LE(view->getRealitySize().width, 260);
}

TEST_F(ChatLinesTest, AMovedChatLineLeavesItsTextsEmpty) {
    ChatHelper::sChatInfo a(ChatHelper::kPlayer, 1, "甲", "乙", 2, 7);
    // The standard does not promise that a moved-from string is empty, so the type's own move has
    // to see to it.
    ChatHelper::sChatInfo b(std::move(a));
    EXPECT_EQ(b.name, "甲");
    EXPECT_EQ(b.fontSize, 26);
    EXPECT_TRUE(a.name.empty());  // NOLINT: the moved-from state is part of the type's contract
    EXPECT_TRUE(a.text.empty());  // NOLINT
}

}  // namespace
