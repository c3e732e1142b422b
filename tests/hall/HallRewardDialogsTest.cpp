// The hall's reward and information dialogs on their bundled layouts and tables: the lucky draw's
// run, history and used-up box, the mail's pages, attachments and read marks, the login-streak
// gift's cards and claim, the prize panel, the limited sale and the XML text lists, and the shapes
// they share (paging, claim callbacks, visible-only answers).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <limits>

#include "core/DataManager.h"
#include "core/GoodsManager.h"
#include "core/ServiceRegistry.h"
#include "core/VipPrivilegeManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "hall/ActivityUI.h"
#include "hall/CashCowUI.h"
#include "hall/CommentUI.h"
#include "hall/ConLoginGiftUI.h"
#include "hall/HallPrizePanel.h"
#include "hall/HallRegistration.h"
#include "hall/LimitedSaleUI.h"
#include "hall/LotteryUI.h"
#include "hall/MailUI.h"
#include "hall/OnlineGiftUI.h"
#include "hall/PagedList.h"
#include "hall/PayManager.h"
#include "hall/RankUI.h"
#include "hall/RecommendUI.h"
#include "hall/RewardUI.h"
#include "hall/SXScoreUnion.h"
#include "hall/TaskUI.h"
#include "hall/VipUI.h"
#include "hall/XmlTextList.h"
#include "platform/AnalyticsSink.h"
#include "platform/JavaHost.h"
#include "support/LinkCapture.h"
#include "support/RefusedClones.h"
#include "ui/NodeHelper.h"

namespace {

// Lines of the text table, each a key and its quoted format. The tests that need more keys write
// these again with their own lines added. In the mail formats a literal "0k" follows the number,
// so the number passed in is the amount in ten thousands: 2.5 becomes "2.50k".
constexpr const char* kTexts =
    "wait_server_response_msg,\"waiting\"\n"
    "mailui_attach_coininfo,\"%g0k coins\"\nmailui_attach_int,\"%lld0k coins\"\n"
    "conlogingiftui_vip_reward,\"%lld (+%d%%)\"\nconlogingiftui_vip_hint,\"VIP%d needs %d\"\n"
    "conlogingiftui_vip0_hint,\"be a VIP\"\n"
    "lotteryui_useup_hint,\"%d draws today.\"\nlotteryui_useupc_novip_comhint,\"no VIP\"\n"
    "lotteryui_comvipup_hint,\"pay to be a VIP\"\nlotteryui_useupc_viphint,\" more with VIP.\"\n"
    "lotteryui_ownvipup_hint,\"VIP%d for %d\"\n"
    "vipui_bankcoupon,\"low %d\"\nvipui_banckcoupon100,\"high %d\"\n";

// Common ground of the dialog tests: bundled layouts, the texts above, a player with id 7001 and
// an empty scene. DataManager, PayManager and ServiceRegistry are singletons, so they are reset
// both before and after each test and no value travels from one to the next.
class HallRewardDialogsTest : public linktest::LinkCaptureFixture {
protected:
    void SetUp() override {
        LinkCaptureFixture::SetUp();
        eng::FileUtils::getInstance().addSearchPath(HC_RES_DIR "/", false);
        writeTexts(kTexts);
        DataManager::getInstance()->resetForTest();
        DataManager::getInstance()->setObjId(7001);
        DataManager::getInstance()->setMaxVipLv();
        PayManager::getInstance()->resetForTest();
        // Cleared first, so that the registry holds just what registerHallServices puts in. The
        // tests hand their callbacks to a dialog through these services, not by calling the dialog
        // directly.
        ServiceRegistry::get().clear();
        registerHallServices();
        scene_ = runScene();
        ::srand48(7);
    }
    void TearDown() override {
        // The singletons are emptied while the link fixture is still up, in the reverse of the
        // order in which SetUp filled them.
        ServiceRegistry::get().clear();
        PayManager::getInstance()->resetForTest();
        DataManager::getInstance()->resetForTest();
        LinkCaptureFixture::TearDown();
    }
    template <class T>
    T* opened(T* dialog) {
        // EXPECT and not ASSERT, because gtest's fatal checks can only stand in functions that
        // return void. The dialog is returned as it came in, so a call can wrap the create().
        EXPECT_NE(dialog, nullptr);
        scene_->addChild(dialog, 100);
        // Without a switch animation the dialog stands in its final state after the two frames
        // below, and the times measured by the tests hold just the dialog's own delays.
        dialog->setSwitchAnimType(UIBase::kNone);
        dialog->open();
        runFrames(2);
        return dialog;
    }
    static std::string textOf(eng::Node* root, const char* name) {
        eng::Node* node = NodeHelper::GetChildByNameRecursion(root, name);
        if (auto* atlas = dynamic_cast<eng::ui::TextAtlas*>(node)) return atlas->getString();
        auto* label = dynamic_cast<eng::ui::Text*>(node);
        return label ? label->getString() : "<none>";
    }
    // Clicks as a player could: the result is false when the widget does not take the touch, for
    // example while a claim has made it untouchable. Many tests check this false as well as the
    // packets sent.
    static bool click(eng::Node* root, const char* name) {
        return eng::ui::simulateClick(NodeHelper::find<eng::ui::Widget>(root, name));
    }
    // Drains the captured packets through sentPackets(), so each call reports what went out since
    // the call before. Call it, or sentPackets(), before an action whose own packets are to be
    // counted.
    std::vector<int> sentCommands() {
        std::vector<int> out;
        for (auto& p : sentPackets()) out.push_back(p->cmd);
        return out;
    }
    eng::Scene* scene_ = nullptr;
};

// ---- paging ------------------------------------------------------------------------------------

TEST_F(HallRewardDialogsTest, PagingAsksForPage1ThenEachNextPageOnceAndNonePastTheLast) {
    // Traces one list of three pages. Page 1 goes out at restart and blocks next() until it is
    // answered. Then page 2 is sent, a second next() is refused while it is out, its answer lets
    // page 3 go, and after page 3 there is nothing left to ask.
    PagedList paging;
    std::vector<int> asked;
    // Without a list view there is no scrolling to trigger a page, so the test calls next() itself
    // and the callback only records the page numbers.
    paging.attach(nullptr, [&](int page) { asked.push_back(page); });
    paging.restart();
    EXPECT_FALSE(paging.next());  // page 1 is still out
    paging.answered(1, 3);
    struct Step {
        bool answerFirst;
        bool sent;
    };
    for (const Step& s : {Step{false, true}, Step{false, false}, Step{true, true}, Step{true, false}}) {
        if (s.answerFirst) paging.answered(paging.page(), 3);
        EXPECT_EQ(paging.next(), s.sent);
    }
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3}));
    // The current page stays 3 after the last answer, so an answer for page 2 no longer fits
    // although that page was asked for earlier.
    EXPECT_TRUE(paging.expects(3));
    EXPECT_FALSE(paging.expects(2));
}

TEST_F(HallRewardDialogsTest, PagingMatchesEachAnswerToTheOldestRequestOfItsPageAndListInTheAir) {
    // Answers carry a page and a list key but nothing that names their request, so they are
    // matched in order of sending. The steps share one PagedList on purpose: each starts from the
    // requests that the ones before left open.
    PagedList paging;
    std::vector<int> asked;
    paging.attach(nullptr, [&](int page) { asked.push_back(page); });
    // One answer per step, with an optional action before it. The field applies tells whether the
    // answer belongs to the current opening and may fill the list.
    struct Step {
        const char* what;
        std::function<void()> act;
        int page;
        long long key;
        bool applies;
    };
    const auto reopen = [&] { paging.restart(); };
    // The first two openings leave two requests for page 1 in the air. The first answer uses up
    // the older one and is refused, the second is taken, and the third finds no request. Later a
    // request 10.5 s old is dropped at the next restart, so a single answer is enough.
    const Step steps[] = {
        // Two openings in a row: the first answer is the first opening's.
        {"page 1 of the first opening",
         [&] {
             paging.restart();
             reopen();
         },
         1, 0, false},
        {"page 1 of the second", nullptr, 1, 0, true},
        {"page 1 again", nullptr, 1, 0, false},
        // A request unanswered for 10 s counts as lost once the next one goes out.
        {"after a lost page 1",
         [&] {
             reopen();
             runSeconds(10.5);
             reopen();
         },
         1, 0, true},
        // One command, several lists: another list's answer takes nothing of this one's.
        {"another list's page 1",
         [&] {
             paging.setListKey(7);
             reopen();
         },
         1, 3, false},
        {"this list's page 1", nullptr, 1, 7, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.act) s.act();
        // accept() decides and uses up the matching request, answered() then records the page
        // count. Calling answered() for a refused answer would move the paging on with data of
        // another opening or list.
        const bool accepted = paging.accept(s.page, s.key);
        EXPECT_EQ(accepted, s.applies);
        if (accepted) paging.answered(s.page, 1);
    }
}

// ---- lucky draw --------------------------------------------------------------------------------

TEST_F(HallRewardDialogsTest, TheHighlightRunLightsTheStepsPlusOneAndItsGapsShrinkThenGrow) {
    // The run counts down through the cells. From 5 to 3 of 8 is 2 steps, plus 8 for one round,
    // plus one is 11. From 2 to 5 wraps: 2 - 5 + 8 = 5, plus 16, plus one is 22. From 3 to 3
    // counts as a whole turn: 12 + 12 + 1 = 25.
    struct Case {
        int current, target, cells, rounds, lit;
    };
    for (const Case& c : {Case{3, 3, 12, 1, 25}, Case{5, 3, 8, 1, 11}, Case{2, 5, 8, 2, 22}})
        EXPECT_EQ(LotteryUI::litCells(c.current, c.target, c.cells, c.rounds), c.lit)
            << c.current << " to " << c.target;
    // Short run of 11 (half 5): shrinking after steps 0 to 5, growing after 6 to 10.
    const std::vector<float> shortRun = LotteryUI::gaps(11);
    // The gap changes by 0.04 s a step: 0.28 - 5 * 0.04 = 0.08 after step 5, then 0.08 + 0.04 =
    // 0.12 after step 6 and 0.08 + 5 * 0.04 = 0.28 at the end.
    ASSERT_EQ(shortRun.size(), 11u);
    EXPECT_FLOAT_EQ(shortRun[0], 0.28f);
    EXPECT_FLOAT_EQ(shortRun[5], 0.08f);
    EXPECT_FLOAT_EQ(shortRun[6], 0.12f);
    EXPECT_FLOAT_EQ(shortRun[10], 0.28f);
    // Long run of 25: down to 0.08, held, then up again over the last six steps.
    const std::vector<float> longRun = LotteryUI::gaps(25);
    // The slowing part has one step more than in the short run, so it ends at 0.08 + 6 * 0.04 =
    // 0.32 and not at 0.28.
    EXPECT_FLOAT_EQ(longRun[5], 0.08f);
    EXPECT_FLOAT_EQ(longRun[18], 0.08f);
    EXPECT_FLOAT_EQ(longRun[19], 0.12f);
    EXPECT_FLOAT_EQ(longRun[24], 0.32f);
}

TEST_F(HallRewardDialogsTest, TheVipTableOfTheHighestLevelNotAboveThePlayersApplies) {
    // Tables exist here for levels 0 and 3. Level 2 is still below 3 and keeps table 0, and level
    // 9 has no table of its own and falls back to 3. The amount on cell 4 tells which table was
    // really read.
    struct Case {
        int vip;
        const char* file;
        long long cell4;
    };
    for (const Case& c : {Case{0, "config/lottery/LotteryAward_0.csv", 8000},
                          Case{2, "config/lottery/LotteryAward_0.csv", 8000},
                          Case{3, "config/lottery/LotteryAward_3.csv", 10000},
                          Case{9, "config/lottery/LotteryAward_3.csv", 10000}}) {
        // The level goes in before the dialog is created, because the award map is already filled
        // when create() returns.
        DataManager::getInstance()->setVipLv(c.vip);
        EXPECT_EQ(LotteryUI::getConfig(), c.file);
        LotteryUI* lottery = LotteryUI::create();
        ASSERT_NE(lottery, nullptr);
        // The award map is keyed by prize type and then by cell, and holds the amount shown there.
        EXPECT_EQ(lottery->getAwardMap().at(2).at(4), c.cell4);
        // A prize the table does not show lands on cell 6.
        EXPECT_EQ(lottery->convertDrawRetToCode(CSProto::PROPERTY{2, 12345}), LotteryUI::kFallbackCell);
        // The right amount under another type does not match either: type and value must both
        // agree with a cell.
        EXPECT_EQ(lottery->convertDrawRetToCode(CSProto::PROPERTY{9, c.cell4}), LotteryUI::kFallbackCell);
        EXPECT_EQ(lottery->convertDrawRetToCode(CSProto::PROPERTY{2, c.cell4}), 4);
    }
}

TEST_F(HallRewardDialogsTest, ADrawRunsTheCallbacksLandsOnThePrizeAndKeepsTwentyHistoryCells) {
    // Follows one draw from the tap to the landing and on to the empty counter. The history starts
    // full with 20 entries and one draw is left, so the same draw also shows how the oldest entry
    // gives way and what happens at 0 draws.
    DataManager* player = DataManager::getInstance();
    std::vector<CSProto::PROPERTY> history(20, CSProto::PROPERTY{2, 1000});
    player->setAstDrawHis_arraylen(20);
    player->setAstDrawHis(history.data(), 20);
    player->setLeftLotteryTimes(1);
    LotteryUI* lottery = opened(LotteryUI::create());
    auto* strip = NodeHelper::find<eng::ui::ScrollView>(lottery->getRootWidget(), "ScrollView_hisLottery");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getChildren().size(), 20u);
    // These record the callbacks in the order a draw runs them: start at the tap, lotteryResult at
    // the answer, lotteryEnd when the highlight has come to rest.
    int starts = 0;
    std::vector<bool> results;
    eng::Node* landedOn = nullptr;
    GainCoinCallbacks callbacks;
    callbacks.start = [&] { ++starts; };
    callbacks.lotteryResult = [&](bool won) { results.push_back(won); };
    callbacks.lotteryEnd = [&](eng::Node* from, bool coins) {
        landedOn = from;
        EXPECT_FALSE(coins);  // type 2, not 1
    };
    callService(ServiceRegistry::get().hall.setGainCoinCallbacks, lottery, callbacks);
    ASSERT_TRUE(click(lottery->getRootWidget(), "Button_start"));
    EXPECT_FALSE(click(lottery->getRootWidget(), "Button_start"));  // untouchable while busy
    EXPECT_EQ(sentCommands(), (std::vector<int>{916}));
    EXPECT_EQ(starts, 1);
    CSProto::packs answer{};
    answer.cmd = 916;
    answer.Body<CSProto::CMD_PLAY_PRIZEDRAWSC>().result = 1;
    // 5000 of type 2 is the prize on cell 3, which is where the highlight has to stop below.
    answer.Body<CSProto::CMD_PLAY_PRIZEDRAWSC>().prize = CSProto::PROPERTY{2, 5000};
    inject(answer);
    EXPECT_EQ(results, (std::vector<bool>{true}));
    // The draw is taken off as soon as the answer arrives, in the label and in DataManager, while
    // the highlight has yet to run.
    EXPECT_EQ(textOf(lottery->getRootWidget(), "AtlasLabel_timeleft"), "0");
    EXPECT_EQ(player->getLeftLotteryTimes(), 0);
    // Steps frame by frame until the landing, with 14 seconds at 60 frames as a ceiling. A run
    // that never ends then fails here instead of hanging the test.
    ASSERT_TRUE(stepUntil([&] { return landedOn != nullptr; }, 60 * 14));
    EXPECT_EQ(landedOn->getTag(), 3);
    EXPECT_EQ(lottery->getCurrentCell(), 3);
    EXPECT_FALSE(lottery->isBusy());
    // The history strip is still moving when the landing is reported. After this second the new
    // cell is in and the oldest one is gone, so the count is 20 again with the new prize in front.
    runSeconds(1);
    EXPECT_EQ(strip->getChildren().size(), 20u);
    EXPECT_EQ(player->getAstDrawHis_arraylen(), 20);
    EXPECT_EQ(player->getAstDrawHis().front().value, 5000);
    // No draws left: the highlight stops and the next tap opens the used-up box.
    EXPECT_EQ(NodeHelper::GetChildByNameRecursion(lottery->getRootWidget(), "Image_hightlight")->getOpacity(),
              0);
    // With no draws left the tap is accepted but turned into the box: no packet goes out for it.
    ASSERT_TRUE(click(lottery->getRootWidget(), "Button_start"));
    EXPECT_NE(NodeHelper::GetChildByNameRecursion(lottery->getRootWidget(), "TimesUseUpBox"), nullptr);
    EXPECT_TRUE(sentPackets().empty());
}

TEST_F(HallRewardDialogsTest, AnUnansweredDrawFreesTheButtonAfterFifteenSecondsAndARefusalAtOnce) {
    // With three draws left, neither the timeout nor the refusal can be mistaken for a used-up
    // counter, and the check at the end shows that neither of them takes a draw.
    DataManager::getInstance()->setLeftLotteryTimes(3);
    LotteryUI* lottery = opened(LotteryUI::create());
    ASSERT_TRUE(click(lottery->getRootWidget(), "Button_start"));
    EXPECT_TRUE(lottery->isBusy());
    // Brackets the 15 s wait: still busy at 14.5 s, free at 14.5 + 0.6 = 15.1 s.
    runSeconds(14.5);
    EXPECT_TRUE(lottery->isBusy());
    runSeconds(0.6);
    EXPECT_FALSE(lottery->isBusy());
    ASSERT_TRUE(click(lottery->getRootWidget(), "Button_start"));
    CSProto::packs refused{};
    refused.cmd = 916;
    // Result 0 is the refusal. It ends the busy state without a highlight run, so the check can
    // follow in the same frame.
    refused.Body<CSProto::CMD_PLAY_PRIZEDRAWSC>().result = 0;
    inject(refused);
    EXPECT_FALSE(lottery->isBusy());
    EXPECT_EQ(DataManager::getInstance()->getLeftLotteryTimes(), 3);
}

TEST_F(HallRewardDialogsTest, ATapWhileADrawIsBusySendsNothingEvenOnATouchableButton) {
    DataManager::getInstance()->setLeftLotteryTimes(3);
    LotteryUI* lottery = opened(LotteryUI::create());
    ASSERT_TRUE(click(lottery->getRootWidget(), "Button_start"));
    EXPECT_EQ(sentCommands(), (std::vector<int>{916}));
    auto* start = NodeHelper::find<eng::ui::Widget>(lottery->getRootWidget(), "Button_start");
    // The draw has two guards, the untouchable button and the busy flag. Touch is switched back on
    // to take the first away, so an empty packet list proves the second.
    start->setTouchEnabled(true);  // only the busy flag stands in the way
    ASSERT_TRUE(click(lottery->getRootWidget(), "Button_start"));
    EXPECT_TRUE(sentPackets().empty());
    EXPECT_TRUE(lottery->isBusy());
}

TEST_F(HallRewardDialogsTest, ARepeatedDrawAnswerTakesOneDrawAndAddsOneHistoryCell) {
    // Five draws are left so that a second deduction would show as 3, where a count that stops at
    // 0 could hide it.
    DataManager::getInstance()->setLeftLotteryTimes(5);
    LotteryUI* lottery = opened(LotteryUI::create());
    auto* strip = NodeHelper::find<eng::ui::ScrollView>(lottery->getRootWidget(), "ScrollView_hisLottery");
    ASSERT_NE(strip, nullptr);
    // The cells are counted before the draw, and the result is compared with that count, so the
    // test does not depend on how many the layout starts with.
    const size_t cells = strip->getChildren().size();
    int landings = 0;
    GainCoinCallbacks callbacks;
    callbacks.lotteryEnd = [&](eng::Node*, bool) { ++landings; };
    callService(ServiceRegistry::get().hall.setGainCoinCallbacks, lottery, callbacks);
    ASSERT_TRUE(click(lottery->getRootWidget(), "Button_start"));
    CSProto::packs answer{};
    answer.cmd = 916;
    answer.Body<CSProto::CMD_PLAY_PRIZEDRAWSC>().result = 1;
    answer.Body<CSProto::CMD_PLAY_PRIZEDRAWSC>().prize = CSProto::PROPERTY{2, 5000};
    inject(answer);
    // The same answer again, while the highlight is running for the first. It finds no draw
    // waiting for an answer and must not take a draw, start a run or add a cell.
    inject(answer);
    EXPECT_EQ(textOf(lottery->getRootWidget(), "AtlasLabel_timeleft"), "4");
    EXPECT_EQ(DataManager::getInstance()->getLeftLotteryTimes(), 4);
    ASSERT_TRUE(stepUntil([&] { return landings > 0; }, 60 * 14));
    // Leaves time for the new history cell to come in after the landing.
    runSeconds(2);
    EXPECT_EQ(landings, 1);
    EXPECT_EQ(strip->getChildren().size(), cells + 1);
}

TEST_F(HallRewardDialogsTest, ThePrizeOfAnUnknownTypeOrAmountLandsOnCellSix) {
    LotteryUI* lottery = opened(LotteryUI::create());
    struct Case {
        CSProto::PROPERTY prize;
        int cell;
    };
    // 5000 of type 2 is on cell 3. One coin less, an unknown type with a known amount, and an
    // empty prize each end on 6, so there is a cell to land on for whatever the server sends.
    for (const Case& c : {Case{{2, 5000}, 3}, Case{{2, 4999}, 6}, Case{{77, 5000}, 6}, Case{{0, 0}, 6}})
        EXPECT_EQ(lottery->convertDrawRetToCode(c.prize), c.cell)
            << int(c.prize.type) << " " << c.prize.value;
}

TEST_F(HallRewardDialogsTest, TheDrawInformationSetsTheDrawsLeftAndTheTotal) {
    // The dialog opens with the count from DataManager. The information packet then replaces the
    // label, the dialog's own count and DataManager's, and sets the total that the used-up box
    // prints.
    DataManager::getInstance()->setLeftLotteryTimes(1);
    LotteryUI* lottery = opened(LotteryUI::create());
    EXPECT_EQ(textOf(lottery->getRootWidget(), "AtlasLabel_timeleft"), "1");
    CSProto::packs info{};
    info.cmd = 915;
    info.Body<CSProto::CMD_PRIZEDRAW_CURINFOSC>().drawsLeft = 4;
    info.Body<CSProto::CMD_PRIZEDRAW_CURINFOSC>().totalDraws = 9;
    inject(info);
    EXPECT_EQ(textOf(lottery->getRootWidget(), "AtlasLabel_timeleft"), "4");
    EXPECT_EQ(lottery->getDrawsLeft(), 4);
    EXPECT_EQ(DataManager::getInstance()->getLeftLotteryTimes(), 4);
    EXPECT_EQ(DataManager::getInstance()->getTotalDrawTimes(), 9);
    // Shown or not, the information counts.
    lottery->UIBase::setVisible(false);
    info.Body<CSProto::CMD_PRIZEDRAW_CURINFOSC>().drawsLeft = 2;
    // Unlike the page and claim answers, this one is also taken by a hidden dialog, since the
    // counts belong to the player and not to what is on screen.
    inject(info);
    EXPECT_EQ(DataManager::getInstance()->getLeftLotteryTimes(), 2);
}

TEST_F(HallRewardDialogsTest, TheUsedUpBoxFollowsTheVipLevel) {
    struct Case {
        int vip;
        bool ownVip, comHint, upButton;
        const char* hint;
    };
    // No draws left are set, so after the fixture's reset the first tap opens the box. The total
    // of 4 is the figure in its hint.
    DataManager::getInstance()->setTotalDrawTimes(4);
    // Level 0 sees the text for players without VIP. Level 3 sees the day's draws followed by the
    // promise of more. Level 15 is the top, so the hint ends after the draws and the upgrade
    // button is gone.
    for (const Case& c :
         {Case{0, false, true, true, "no VIP"}, Case{3, true, false, true, "4 draws today. more with VIP."},
          Case{15, false, false, false, "4 draws today."}}) {
        SCOPED_TRACE(c.vip);
        DataManager::getInstance()->setVipLv(c.vip);
        LotteryUI* lottery = opened(LotteryUI::create());
        ASSERT_TRUE(click(lottery->getRootWidget(), "Button_start"));
        // The search starts at this pass's own dialog, because the dialogs of earlier passes are
        // still in the scene.
        eng::Node* box = NodeHelper::GetChildByNameRecursion(lottery->getRootWidget(), "TimesUseUpBox");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(NodeHelper::GetChildByNameRecursion(box, "Panel_ownvip")->isVisible(), c.ownVip);
        EXPECT_EQ(NodeHelper::GetChildByNameRecursion(box, "Panel_comuphint")->isVisible(), c.comHint);
        EXPECT_EQ(NodeHelper::GetChildByNameRecursion(box, "Button_upvip")->isVisible(), c.upButton);
        EXPECT_EQ(textOf(box, "Label_hint"), c.hint);
        ASSERT_TRUE(click(box, "Button_colsebtn"));
        runFrames(2);
        EXPECT_EQ(NodeHelper::GetChildByNameRecursion(lottery->getRootWidget(), "TimesUseUpBox"), nullptr);
    }
}

TEST_F(HallRewardDialogsTest, TheLuckyDrawStampsItsChannelAndStopsTheHallsStampingWhileOpen) {
    LotteryUI* lottery = opened(LotteryUI::create());
    // While the lucky draw is open it has its own channel code in PayManager and clears the flag
    // for stamping one. close() must set the flag again, or later payments would keep this
    // dialog's code.
    EXPECT_EQ(PayManager::getInstance()->getChannelCode(), "007");
    EXPECT_FALSE(PayManager::getInstance()->getNeedPayChannel());
    lottery->close();
    EXPECT_TRUE(PayManager::getInstance()->getNeedPayChannel());
}

// ---- mail --------------------------------------------------------------------------------------

CSProto::packs mailPage(int page, int pages, std::initializer_list<uint32_t> ids, uint8_t state = 0,
                        std::initializer_list<std::pair<uint8_t, long long>> attachments = {}) {
    // Builds one answer to the mail list request. Each mail gets the same state, texts and
    // attachments and differs in its id and title, and the time of sending is fixed so that
    // nothing depends on the clock.
    CSProto::packs p{};
    p.cmd = 1101;
    auto& body = p.Body<CSProto::CMD_GET_MAILLISTSC>();
    body.paging.page = static_cast<int16_t>(page);
    body.paging.pageCount = static_cast<int16_t>(pages);
    for (uint32_t id : ids) {
        auto& mail = body.mails.items[body.mails.count++];
        mail.mailId = id;
        mail.state = state;
        mail.title.Assign("title " + std::to_string(id));
        mail.text.Assign("hello");
        mail.sender.Assign("system");
        mail.sentAt = 1700000000;
        for (auto [type, amount] : attachments) {
            auto& a = mail.attachments.items[mail.attachments.count++];
            a.kind = 5;
            a.amount = CSProto::PROPERTY{type, amount};
        }
    }
    return p;
}

TEST_F(HallRewardDialogsTest, TheMailboxPagesOneToThreeThenAsksNoMore) {
    // Page 1 holds six mails of three pages. Two scrolls bring one mail each, ids 10 and 11, and
    // the third sends nothing, which leaves 6 + 1 + 1 = 8 rows and the pages 2 and 3 in the
    // record.
    MailUI* mail = opened(MailUI::create());
    auto first = sentPackets();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->cmd, 1101);
    EXPECT_EQ(first[0]->Body<CSProto::CMD_GET_MAILLISTCS>().page, 1);
    EXPECT_EQ(first[0]->Body<CSProto::CMD_GET_MAILLISTCS>().byte1, 1);
    inject(mailPage(1, 3, {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(mail->getList()->getItems().size(), 6u);
    std::vector<int> pages;
    for (int i = 0; i < 3; ++i) {
        // Back to the top first, so that reaching the bottom counts as a scroll each time round.
        mail->getList()->jumpToTop();
        mail->getList()->jumpToBottom();
        auto sent = sentPackets();
        if (!sent.empty()) {
            pages.push_back(sent[0]->Body<CSProto::CMD_GET_MAILLISTCS>().page);
            // The answer repeats the page number of the request, as the paging drops a page it is
            // not waiting for.
            inject(mailPage(sent[0]->Body<CSProto::CMD_GET_MAILLISTCS>().page, 3, {uint32_t(10 + i)}));
        }
    }
    EXPECT_EQ(pages, (std::vector<int>{2, 3}));
    EXPECT_EQ(mail->getList()->getItems().size(), 8u);
    // Hidden: answers are dropped.
    mail->UIBase::setVisible(false);
    inject(mailPage(1, 3, {99}));
    EXPECT_EQ(mail->getMailById(99), nullptr);
}

TEST_F(HallRewardDialogsTest, AttachmentAmountsUseTenThousandsOrTheTablesFormat) {
    MailUI* mail = MailUI::create();
    ASSERT_NE(mail, nullptr);
    // Type 2 from ten thousand up is written in ten thousands: 25000 gives 2.5 and "2.50k", 30000
    // is whole and gives "30k", 10100 keeps its hundredth as 1.01. Below that, and for type 4 at
    // any size tested, the plain number and the unit's name are shown. A type without a name shows
    // the number alone.
    struct Case {
        int type;
        long long amount;
        const char* shown;
    };
    // 10050: its hundredths (the digits below 10000, in hundreds) are 0, so the whole ten thousands.
    for (const Case& c : {Case{2, 25000, "2.50k coins"}, Case{2, 30000, "30k coins"},
                          Case{2, 10050, "10k coins"}, Case{2, 10100, "1.010k coins"},
                          Case{2, 9000, "9000金币"}, Case{4, 30000, "30000钻石"}, Case{99, 7, "7"}})
        EXPECT_EQ(mail->attachmentText(c.type, c.amount), c.shown) << c.amount;
}

TEST_F(HallRewardDialogsTest, ExpandingAnUnreadMailMarksItReadOnceAndTakingItsAttachmentShowsTheSuccess) {
    MailUI* mail = opened(MailUI::create());
    sentPackets();
    // Both mails are unread and carry an attachment, so one row can go through reading and
    // claiming while the other serves to collapse it.
    inject(mailPage(1, 1, {41, 42}, MailUI::kHasAttachment, {{2, 25000}}));
    eng::ui::Widget* row = mail->getMailById(41);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(textOf(row, "Label_amount"), "2.50k coins");
    // The tap on the row expands it, which shows the claim button and sends the read mark with
    // command 1103.
    ASSERT_TRUE(eng::ui::simulateClick(row));
    EXPECT_EQ(MailUI::infoOf(row)->status, MailUI::kExpanded);
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(row, "Button_getreward")->isVisible());
    EXPECT_EQ(sentCommands(), (std::vector<int>{1103}));
    CSProto::packs read{};
    read.cmd = 1103;
    read.Body<CSProto::CMD_MAILSTAT_CHANGESC>().mailId = 41;
    // The state is a set of flags. The answer replaces the row's state, so it has to repeat the
    // attachment flag, or the mail would lose its claim.
    read.Body<CSProto::CMD_MAILSTAT_CHANGESC>().state = MailUI::kHasAttachment | MailUI::kRead;
    inject(read);
    ASSERT_TRUE(eng::ui::simulateClick(row));  // collapse
    ASSERT_TRUE(eng::ui::simulateClick(row));  // expand again: already read
    EXPECT_TRUE(sentPackets().empty());
    // Expanding the other collapses this one.
    ASSERT_TRUE(eng::ui::simulateClick(mail->getMailById(42)));
    EXPECT_EQ(MailUI::infoOf(row)->status, MailUI::kCollapsed);
    // Expanding mail 42 may have sent its own read mark. It is drained so that the count below
    // holds just the claim.
    sentPackets();
    ASSERT_TRUE(eng::ui::simulateClick(row));
    ASSERT_TRUE(click(row, "Button_getreward"));
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->cmd, 1102);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_GET_MAILATTACHCS>().mailId, 41u);
    CSProto::packs taken{};
    taken.cmd = 1102;
    // The reference stays tied to the packet, so changing a field here and injecting again sends
    // the next variant: first no items, then one, then an unknown id.
    auto& body = taken.Body<CSProto::CMD_GET_MAILATTACHSC>();
    body.mailId = 41;
    body.state = MailUI::kRead | MailUI::kHasAttachment | MailUI::kAttachmentTaken;
    body.items = 0;  // nothing handed over: no animation
    inject(taken);
    eng::Node* success = NodeHelper::GetChildByNameRecursion(mail->getRootWidget(), "Image_success");
    EXPECT_FALSE(success->isVisible());
    // The empty answer still ended the claim and made the button touchable. This second claim is
    // what lets the next answer count, since an answer without a claim out is dropped.
    ASSERT_TRUE(click(row, "Button_getreward"));  // answered: it can be asked again
    body.items = 1;
    inject(taken);
    EXPECT_TRUE(success->isVisible());
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(row, "Button_getreward")->isVisible());
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(row, "Image_hasgot")->isVisible());
    // The success picture is shown for a while and then goes by itself. It is gone after 3.5 s.
    runSeconds(3.5);
    EXPECT_FALSE(success->isVisible());
    // An unknown id changes nothing.
    body.mailId = 777;
    inject(taken);
}

TEST_F(HallRewardDialogsTest, ATallMailTextGrowsItsPanelTheBackgroundAndTheTitlePanelAlike) {
    MailUI* mail = opened(MailUI::create());
    // Two mails on the same page, the second with 30 lines of text. The short row gives the
    // layout's normal heights, so the test can compare growth without knowing the sizes in the
    // layout file.
    CSProto::packs p = mailPage(1, 1, {1, 2});
    std::string tall;
    for (int i = 0; i < 30; ++i) tall += "line " + std::to_string(i) + "\n";
    p.Body<CSProto::CMD_GET_MAILLISTSC>().mails.items[1].text.Assign(tall);
    inject(p);
    eng::ui::Widget* shortRow = mail->getMailById(1);
    eng::ui::Widget* tallRow = mail->getMailById(2);
    ASSERT_TRUE(shortRow && tallRow);
    const auto height = [](eng::Node* row, const char* name) {
        return NodeHelper::GetChildByNameRecursion(row, name)->getContentSize().height;
    };
    // The mail's text is the child with tag 1 of the content panel. The panel takes exactly its
    // height.
    eng::Node* text = NodeHelper::GetChildByNameRecursion(tallRow, "Panel_content")->getChildByTag(1);
    ASSERT_NE(text, nullptr);
    const float grow = height(tallRow, "Panel_content") - height(shortRow, "Panel_content");
    EXPECT_GT(grow, 0.f);
    EXPECT_FLOAT_EQ(height(tallRow, "Panel_content"), text->getContentSize().height);
    // The panels around the text must grow by the same amount. If one stayed behind, the text
    // would run out of its frame or over the row below.
    for (const char* name : {"Panel_bg", "Panel_thumb"})
        EXPECT_FLOAT_EQ(height(tallRow, name) - height(shortRow, name), grow) << name;
}

// ---- login streak ------------------------------------------------------------------------------

TEST_F(HallRewardDialogsTest, LoginDaysMarkTheCardsBeforeTodayReceived) {
    ConLoginGiftUI* gift = ConLoginGiftUI::create();
    ASSERT_NE(gift, nullptr);
    // Today's card is still open, so n days mark n - 1 cards: 3 days give 2. Both ends are held: 0
    // days mark none, and 9 days count as the seventh, which leaves 6 received.
    struct Case {
        int days;
        int received;  // cards 0 .. received-1
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{3, 2}, Case{9, 6}}) {
        gift->setConLoginDays(c.days);
        for (int t = 0; t < 7; ++t) {
            eng::Node* card = gift->card(t);
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(NodeHelper::GetChildByNameRecursion(card, "Image_received")->isVisible(),
                      t < c.received)
                << c.days << " days, card " << t;
            // The card's background says the same as the received mark: dull for days already
            // taken, bright from today on.
            auto* bg = NodeHelper::find<eng::ui::Widget>(card, "Button_bgcur");
            EXPECT_EQ(bg->isBright(), t >= c.received);
        }
    }
}

TEST_F(HallRewardDialogsTest, TheStreakRewardShowsTheVipBonusAndTheSecondFrameBelowTheTopLevel) {
    // The base for day 3 is 3000. Level 2 adds 10 %, 3000 + 300 = 3300, and level 15 adds 100 %,
    // which gives 6000. The amount handed on is the figure with the bonus, the same as in the
    // label.
    struct Case {
        int vip;
        const char* reward;
        bool frame2;
        float frame1Y;
        long long amount;
    };
    // Day 3: 3000 coins; VIP 2 adds 10 %.
    for (const Case& c : {Case{0, "3000", true, 194, 3000}, Case{2, "3300 (+10%)", true, 194, 3300},
                          Case{15, "6000 (+100%)", false, 146, 6000}}) {
        DataManager::getInstance()->setVipLv(c.vip);
        ConLoginGiftUI* gift = ConLoginGiftUI::create();
        gift->setConLoginDays(3);
        eng::Node* frame1 = NodeHelper::GetChildByNameRecursion(gift->getRootWidget(), "Panel_frame1");
        EXPECT_EQ(textOf(frame1, "Label_reward"), c.reward);
        // At the top level there is no second frame, and the first one moves from 194 to 146 to
        // take up the room.
        EXPECT_EQ(NodeHelper::GetChildByNameRecursion(gift->getRootWidget(), "Panel_frame2")->isVisible(),
                  c.frame2);
        EXPECT_FLOAT_EQ(frame1->getPositionY(), c.frame1Y);
        EXPECT_EQ(gift->getRewardAmount(), c.amount);
    }
}

TEST_F(HallRewardDialogsTest, AStreakDayWorthTheLargestAmountShowsAndHandsOnTheTopFigure) {
    // A table of its own with amounts at the limit: day 2 has the largest signed 64-bit number and
    // day 3 a number beyond it. Both must be read as the largest one and not wrap round to a
    // negative reward.
    writeFile("res/config/LoginReward.csv", "1,1000\n2,9223372036854775807\n3,99999999999999999999\n");
    const std::string top = "9223372036854775807";
    struct Case {
        int vip, day;
        const char* reward;
    };
    // VIP 2 adds 10 %, VIP 15 100 %; the sums stop at the 64-bit top.
    for (const Case& c : {Case{0, 2, "9223372036854775807"}, Case{2, 2, "9223372036854775807 (+10%)"},
                          Case{15, 3, "9223372036854775807 (+100%)"}}) {
        SCOPED_TRACE(c.vip);
        DataManager::getInstance()->setVipLv(c.vip);
        ConLoginGiftUI* gift = ConLoginGiftUI::create();
        ASSERT_NE(gift, nullptr);
        gift->setConLoginDays(c.day);
        // Cards count from 0 and days from 1, so day 2 is card 1. The card shows the table's
        // amount without the bonus.
        EXPECT_EQ(textOf(gift->card(c.day - 1), "Label_coin"), top);
        EXPECT_EQ(textOf(NodeHelper::GetChildByNameRecursion(gift->getRootWidget(), "Panel_frame1"),
                         "Label_reward"),
                  c.reward);
        EXPECT_EQ(gift->getRewardAmount(), std::numeric_limits<long long>::max());
    }
}

TEST_F(HallRewardDialogsTest, TheStreakClaimWaitsForTheServerAndHandsTodaysCoinToTheHall) {
    ConLoginGiftUI* gift = ConLoginGiftUI::create();
    ASSERT_NE(gift, nullptr);
    // The second day is worth 2000 in the bundled table, and its card is number 1. Both come back
    // at the end, as the amount and as the node the coins fly from.
    gift->setConLoginDays(2);
    opened(gift);
    int starts = 0;
    eng::Node* from = nullptr;
    long long amount = 0;
    gift->setStartGainCoinCallback([&] { ++starts; });
    gift->setGainCoinEndCallback([&](eng::Node* n, long long a) {
        from = n;
        amount = a;
    });
    ASSERT_TRUE(click(gift->getRootWidget(), "Button_comget"));
    EXPECT_EQ(sentCommands(), (std::vector<int>{1610}));
    // Untouchable while the claim is out.
    EXPECT_FALSE(click(gift->getRootWidget(), "Button_comget"));
    EXPECT_TRUE(sentPackets().empty());
    EXPECT_EQ(starts, 1);
    // A zeroed body has result 0, which is the grant. The answer brings no amount: the dialog
    // takes it from its own table for the day.
    CSProto::packs granted{};
    granted.cmd = 1610;
    inject(granted);
    EXPECT_TRUE(DataManager::getInstance()->isAwardConLoginGift());
    EXPECT_EQ(gift->getStatus(), ConLoginGiftUI::kClaimed);
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(from, NodeHelper::GetChildByNameRecursion(gift->card(1), "Image_coin"));
    EXPECT_EQ(amount, 2000);
    // After a grant the dialog closes by itself. It is gone within 2 s.
    runSeconds(2);
    EXPECT_FALSE(gift->isVisible());
}

TEST_F(HallRewardDialogsTest, AStreakClaimWithoutAnAnswerIsFreedAfterTenSeconds) {
    ConLoginGiftUI* gift = opened(ConLoginGiftUI::create());
    ASSERT_TRUE(click(gift->getRootWidget(), "Button_comget"));
    // Brackets the 10 s wait: 9.9 s is still waiting, 10.1 s is idle again, with a toast that
    // tells the player.
    runSeconds(9.9);
    EXPECT_EQ(gift->getStatus(), ConLoginGiftUI::kWaiting);
    runSeconds(0.2);
    EXPECT_EQ(gift->getStatus(), ConLoginGiftUI::kIdle);
    EXPECT_EQ(ToastUI::getInstance()->getShownText(), "waiting");
    // A refusal closes it after 1 s.
    sentPackets();
    // The claim is made a second time, because after the timeout there was none left for the
    // refusal to answer.
    ASSERT_TRUE(click(gift->getRootWidget(), "Button_comget"));
    CSProto::packs refused{};
    refused.cmd = 1610;
    refused.Body<CSProto::CMD_GET_CONLOGIN_GIFT_NEWVERSIONSC>().result = 3;
    inject(refused);
    EXPECT_TRUE(gift->isVisible());
    runSeconds(1.5);
    EXPECT_FALSE(gift->isVisible());
    // A refused claim closes the dialog like a granted one, so the flag in DataManager is what
    // tells the two apart: it must stay unset.
    EXPECT_FALSE(DataManager::getInstance()->isAwardConLoginGift());
}

// ---- prize panel, limited sale -----------------------------------------------------------------

TEST_F(HallRewardDialogsTest, ThePrizePanelSendsEachTapAndARefusalClosesWithoutCoins) {
    HallPrizePanel* panel = opened(HallPrizePanel::create());
    int ends = 0;
    GainCoinCallbacks callbacks;
    callbacks.end = [&](eng::Node*, long long) { ++ends; };
    callService(ServiceRegistry::get().hall.setGainCoinCallbacks, panel, callbacks);
    ASSERT_TRUE(click(panel->getRootWidget(), "Button_get"));
    // Unlike the other claim dialogs, the panel does not lock its button, so each tap sends a
    // request of its own.
    ASSERT_TRUE(click(panel->getRootWidget(), "Button_get"));
    EXPECT_EQ(sentCommands(), (std::vector<int>{2300, 2300}));
    CSProto::packs refused{};
    refused.cmd = 2300;
    refused.Body<CSProto::CMD_GET_BUYUHALL_VERSION_GIFTSC>().result = 1;
    inject(refused);
    // The refusal answers the first of the two requests and closes the panel within this time,
    // without running the end callback.
    runSeconds(1.2);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(ends, 0);
    // Hidden: a grant is dropped too.
    refused.Body<CSProto::CMD_GET_BUYUHALL_VERSION_GIFTSC>().result = 0;
    // The second request has not been answered yet, so it is the hidden panel that makes this
    // grant fall away and not a missing claim.
    inject(refused);
    EXPECT_EQ(ends, 0);
}

TEST_F(HallRewardDialogsTest, ALimitedSaleOfAnUnknownGoodsOnlyCloses) {
    DataManager::getInstance()->setLimitedSaleGoodsId(424242);
    // The dialog removes itself from the scene when it closes. The extra reference keeps the
    // object alive so that its parent can still be read afterwards.
    eng::RefPtr<LimitedSaleUI> sale(opened(LimitedSaleUI::create()));
    EXPECT_EQ(sale->getGoods(), nullptr);
    ASSERT_TRUE(click(sale->getRootWidget(), "Button_pay"));
    EXPECT_FALSE(sale->isVisible());
    runFrames(2);
    EXPECT_EQ(sale->getParent(), nullptr);
    // With no goods found for the id there is nothing to buy: the pay button closes the dialog and
    // no order goes out.
    EXPECT_TRUE(sentPackets().empty());
}

// ---- XML text lists ----------------------------------------------------------------------------

TEST_F(HallRewardDialogsTest, XmlEntriesStartAtTheFirstContentAndMissingSizesAre24) {
    struct Case {
        const char* xml;
        size_t entries;
    };
    // The title before the first content is skipped. From there on each sibling is an entry
    // whatever its tag, so the note counts and the result is A, B and C. The second group has no
    // content and adds nothing.
    const char* full =
        "<root><g><title/><content><name fontSize=\"0\" margonb=\"4\">A</name><value "
        "fontSize=\"30\">x</value>"
        "<value fontSize=\"20\" margonb=\"6\">y</value></content><content><name>B</name></content>"
        "<note><name>C</name></note></g><g><other/></g></root>";
    // Empty text, an unclosed root and a root without children each give an empty list and no
    // error.
    for (const Case& c : {Case{full, 3}, Case{"", 0}, Case{"<root>", 0}, Case{"<root/>", 0}})
        EXPECT_EQ(XmlTextList::parse(c.xml).size(), c.entries) << c.xml;
    const auto entries = XmlTextList::parse(full);
    // A size of 0 is treated like a missing one and becomes 24. Of two values in one entry the
    // last wins with its size and margin, so "y" replaces "x".
    EXPECT_EQ(entries[0].name.fontSize, 24);
    EXPECT_EQ(entries[0].name.margin, 4);
    EXPECT_EQ(entries[0].value.text, "y");
    EXPECT_EQ(entries[0].value.fontSize, 20);
    EXPECT_EQ(entries[0].value.margin, 6);
    EXPECT_EQ(entries[2].name.text, "C");
}

TEST_F(HallRewardDialogsTest, XmlMarginsStayWithinTheListsOwnHeight) {
    // Margins come from a file and can hold any number. The cases are the two ends of the 32-bit
    // range, a small negative one and a normal pair.
    struct Case {
        const char* value;
        const char* name;
    };
    for (const Case& c :
         {Case{"2147483647", "2147483647"}, Case{"-2147483648", "6"}, Case{"4", "-9"}, Case{"3", "5"}}) {
        SCOPED_TRACE(std::string(c.value) + " " + c.name);
        const std::string xml = std::string("<root><g><content><name margonb=\"") + c.name +
                                "\">N</name><value margonb=\"" + c.value +
                                "\">V</value></content></g></root>";
        eng::ui::Widget* root = NodeHelper::CreateWidgetFromFile("publish/AnnouncementUi_1_new.csb");
        ASSERT_NE(root, nullptr);
        scene_->addChild(root);
        // parse() only reads the XML, while fill() builds the items from the list's model in this
        // layout.
        XmlTextList::fill(root, XmlTextList::parse(xml));
        auto* list = NodeHelper::find<eng::ui::ListView>(root, "ListView_content");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->getItems().size(), 1u);
        const float most = list->getContentSize().height;
        // The expected margin is the number held between 0 and the list's height: -9 counts as 0,
        // and 2147483647 as the full height.
        const auto within = [most](const char* m) {
            return std::clamp(static_cast<float>(std::atoll(m)), 0.f, most);
        };
        eng::ui::Widget* item = list->getItem(0);
        eng::Node* value = item->getChildByTag(0);
        eng::Node* name = item->getChildByTag(1);
        ASSERT_TRUE(value && name);
        EXPECT_FLOAT_EQ(value->getPositionY(), within(c.value));
        // The value stands at the bottom of the item and the name above it, with the position cut
        // to a whole number. With margins 3 and 5 the name starts at 3 + the value's height + 5.
        const float nameY = static_cast<float>(
            static_cast<int>(within(c.value) + value->getContentSize().height + within(c.name)));
        EXPECT_FLOAT_EQ(name->getPositionY(), nameY);
        EXPECT_GT(item->getContentSize().height, 0.f);
        // The upper bound for the item's height. Without the limit on the margins an item could
        // become millions of units tall and the list would be impossible to scroll.
        EXPECT_LE(item->getContentSize().height,
                  nameY + name->getContentSize().height + list->getItemModel()->getContentSize().height);
        root->removeFromParent();
    }
}

TEST_F(HallRewardDialogsTest, TheAnnouncementListsItsFileAndReportsItsClosing) {
    // The second entry has a name and no value, to see that its item is built all the same.
    writeFile("res/config/Anouncement.xml",
              "<root><g><content><name>N</name><value>V</value></content><content><name>M</name></content></"
              "g></root>");
    AnouncementUI* notice = opened(AnouncementUI::create());
    auto* list = NodeHelper::find<eng::ui::ListView>(notice->getRootWidget(), "ListView_content");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 2u);
    EXPECT_EQ(list->getItem(1)->getTag(), 1);
    // Child tags go on from item to item: the first has 0 and 1, the second 2 and 3. Both children
    // exist although the entry has no value.
    EXPECT_NE(list->getItem(1)->getChildByTag(2), nullptr);
    EXPECT_NE(list->getItem(1)->getChildByTag(3), nullptr);
    int closes = 0;
    callService(ServiceRegistry::get().hall.setCloseCallback, notice, [&] { ++closes; });
    notice->close();
    EXPECT_EQ(closes, 1);
}

// ---- money trees, online gift, rating ----------------------------------------------------------

CSProto::packs treeState(uint8_t active, int coins, int capacity, int left = 0) {
    // Builds the money tree's state. The coins grown and the capacity give the bar, and coinsLeft
    // is the figure that CashCowNewUI shows. The level is fixed, as no test looks at it.
    CSProto::packs p{};
    p.cmd = 917;
    auto& body = p.Body<CSProto::CMD_QUERY_MONEYTREESC>();
    body.treeActive = active;
    body.level = 2;
    body.coinsGrown = coins;
    body.capacity = capacity;
    body.coinsLeft = left;
    return p;
}

TEST_F(HallRewardDialogsTest, TheMoneyTreeFillsToItsPercentAndAHarvestDrainsItThenPaysOut) {
    struct Case {
        int coins, capacity;
        float percent;
    };
    // 50 of 200 is a quarter, 300 of 200 stops at 100, and a capacity of 0 counts as an empty
    // tree, which avoids a division by zero.
    for (const Case& c : {Case{50, 200, 25}, Case{50, 0, 0}, Case{300, 200, 100}}) {
        CashCowUI* tree = opened(CashCowUI::create());
        EXPECT_EQ(sentCommands(), (std::vector<int>{917}));
        inject(treeState(1, c.coins, c.capacity));
        // percent() is the target and is right at once, while the bar needs about a second to get
        // there.
        EXPECT_FLOAT_EQ(tree->percent(), c.percent);
        runSeconds(1.1);
        auto* bar = NodeHelper::find<eng::ui::LoadingBar>(tree->getRootWidget(), "ProgressBar_coinnum");
        EXPECT_FLOAT_EQ(bar->getPercent(), c.percent);
        scene_->removeChild(tree);
    }
    CashCowUI* tree = opened(CashCowUI::create());
    sentPackets();
    inject(treeState(1, 50, 200));
    long long paid = 0;
    tree->setGainCoinEndCallback([&](eng::Node* from, long long coins) {
        EXPECT_EQ(from->getName(), "Image_cashrow");
        paid = coins;
    });
    ASSERT_TRUE(click(tree->getRootWidget(), "Button_gaincoin"));
    EXPECT_EQ(sentCommands(), (std::vector<int>{918}));
    CSProto::packs harvest{};
    harvest.cmd = 918;
    harvest.Body<CSProto::CMD_GATHER_MONEYTREESC>().coinsGathered = -5;  // signed: stays negative
    inject(harvest);
    // The coins are paid after the bar has run down: nothing yet at 0.5 s, the amount at 1.2 s.
    // The negative figure shows that the field is passed on with its sign.
    runSeconds(0.5);
    EXPECT_EQ(paid, 0);
    runSeconds(0.7);
    EXPECT_EQ(paid, -5);
    EXPECT_FLOAT_EQ(
        NodeHelper::find<eng::ui::LoadingBar>(tree->getRootWidget(), "ProgressBar_coinnum")->getPercent(), 0);
    // An inactive tree shows the shop button and pays nothing.
    inject(treeState(0, 50, 200));
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(tree->getRootWidget(), "Button_quickpay")->isVisible());
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(tree->getRootWidget(), "Button_gaincoin")->isVisible());
    // Set back to 0, so that the -5 of the first harvest cannot be taken for a payment by the
    // inactive tree.
    paid = 0;
    harvest.Body<CSProto::CMD_GATHER_MONEYTREESC>().coinsGathered = 9;
    inject(harvest);
    runSeconds(1.2);
    EXPECT_EQ(paid, 0);
}

TEST_F(HallRewardDialogsTest, AHarvestAnswerForATreeGoneInactiveTakesNothing) {
    CashCowNewUI* tree = opened(CashCowNewUI::create());
    inject(treeState(1, 50, 200, 700));
    int paid = 0;
    tree->setGainCoinEndCallback([&](eng::Node*, long long) { ++paid; });
    ASSERT_TRUE(click(tree->getRootWidget(), "Button_gaincoin"));
    // The tree goes inactive while the harvest is still out. Its answer then comes too late and
    // must be ignored as a whole: no coins are paid, and the 700 left are not replaced by the
    // answer's 1.
    inject(treeState(0, 50, 200, 700));
    CSProto::packs harvest{};
    harvest.cmd = 918;
    harvest.Body<CSProto::CMD_GATHER_MONEYTREESC>().coinsGathered = 9;
    harvest.Body<CSProto::CMD_GATHER_MONEYTREESC>().coinsLeft = 1;
    inject(harvest);
    runSeconds(1.2);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(tree->getCoinsLeft(), 700);
}

TEST_F(HallRewardDialogsTest, TheMoneyTreeAndThePrizePanelSendEachTapAndTakeOneAnswerPerRequest) {
    // One row per dialog that leaves its button touchable: the panel to create, the button to tap
    // and the answer to send back.
    struct PerTap {
        const char* panel;
        const char* button;
        CSProto::packs answer;
    };
    CSProto::packs harvest{};
    harvest.cmd = 918;
    harvest.Body<CSProto::CMD_GATHER_MONEYTREESC>().coinsGathered = 9;
    CSProto::packs prize{};
    prize.cmd = 2300;
    prize.Body<CSProto::CMD_GET_BUYUHALL_VERSION_GIFTSC>().coinsGained = 7;
    for (const PerTap& c : {PerTap{"Panel_cashcow", "Button_gaincoin", harvest},
                            PerTap{"HallPrizePanel", "Button_get", prize}}) {
        SCOPED_TRACE(c.panel);
        auto* dialog = dynamic_cast<HallRewardDialog*>(createHallDialog(c.panel));
        ASSERT_NE(dialog, nullptr);
        opened(dialog);
        // The tree needs an active state before its button takes a harvest. The prize panel gets
        // the same packet and has no use for it.
        inject(treeState(1, 50, 200));
        sentPackets();
        int ends = 0;
        GainCoinCallbacks callbacks;
        callbacks.end = [&](eng::Node*, long long) { ++ends; };
        callService(ServiceRegistry::get().hall.setGainCoinCallbacks, dialog, callbacks);
        ASSERT_TRUE(click(dialog->getRootWidget(), c.button));
        ASSERT_TRUE(click(dialog->getRootWidget(), c.button));
        EXPECT_EQ(sentCommands(), (std::vector<int>{c.answer.cmd, c.answer.cmd}));
        // Two taps can be paid twice. The third answer has no request behind it and must be
        // dropped, so the count below is 2 and not 3.
        for (int i = 0; i < 3; ++i) inject(c.answer);  // one more than asked for
        runSeconds(1.2);
        EXPECT_EQ(ends, 2);
        // The prize panel may have removed itself by now, while the tree stays. It is taken out so
        // that it does not receive the answers meant for the next row.
        if (dialog->getParent()) dialog->removeFromParent();
    }
}

TEST_F(HallRewardDialogsTest, TheNewMoneyTreeShowsTheCoinsLeftInGroupsOfThree) {
    // The text table is written anew, so the shared lines go in again together with the two for
    // this dialog.
    writeTexts(std::string(kTexts) + "cashcowui_alert1,\"all taken\"\ncashcowui_alert2,\"left:\"\n");
    CashCowNewUI* tree = opened(CashCowNewUI::create());
    inject(treeState(1, 50, 200, 1234567));
    EXPECT_EQ(textOf(tree->getRootWidget(), "Label_gold"), "1,234,567");
    EXPECT_EQ(textOf(tree->getRootWidget(), "Label_goldtext"), "left:");
    // With nothing left the number is hidden and another text takes its place. The harvest button
    // gives way to the shop button, although the tree itself is active.
    inject(treeState(1, 50, 200, 0));
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(tree->getRootWidget(), "Label_gold")->isVisible());
    EXPECT_EQ(textOf(tree->getRootWidget(), "Label_goldtext"), "all taken");
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(tree->getRootWidget(), "Button_gaincoin")->isVisible());
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(tree->getRootWidget(), "Button_quickpay")->isVisible());
    // Hidden: the state is not taken.
    tree->UIBase::setVisible(false);
    // A hidden dialog keeps its 0, while the same packet would set 77 if it were shown.
    inject(treeState(1, 50, 200, 77));
    EXPECT_EQ(tree->getCoinsLeft(), 0);
}

TEST_F(HallRewardDialogsTest, AnOnlineGiftDueNowOffersItsClaimAndAVipMultipliesItsCoins) {
    writeTexts(std::string(kTexts) + "onlinegiftui_countdown_format,\"%02d:%02d\"\n");
    DataManager* player = DataManager::getInstance();
    player->setOnlineGiftLeftSec(0);
    // The ratio is a percentage: 1000 * 150 / 100 = 1500. It applies because the player has a VIP
    // level, which also picks the VIP panel over the free one.
    player->setOnlineGiftCoin(1000);
    player->setOnlineGiftRatio(150);
    player->setVipLv(2);
    OnlineGiftUI* gift = opened(OnlineGiftUI::create());
    eng::Node* vip = NodeHelper::GetChildByNameRecursion(gift->getRootWidget(), "Panel_vipcoin");
    EXPECT_EQ(textOf(vip, "AtlasLabel_coin"), "1500");
    // No seconds are left, so the countdown stands at zero and the claim button is offered right
    // away.
    EXPECT_EQ(textOf(vip, "AtlasLabel_fclefttime"), "00:00");
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(vip, "Button_vipget")->isVisible());
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(gift->getRootWidget(), "Panel_freecoin")->isVisible());
    EXPECT_EQ(PayManager::getInstance()->getChannelCode(), "005");
    long long paid = 0;
    gift->setGainCoinEndCallback([&](eng::Node*, long long coins) { paid = coins; });
    ASSERT_TRUE(click(vip, "Button_vipget"));
    EXPECT_EQ(sentCommands(), (std::vector<int>{902}));
    CSProto::packs answer{};
    answer.cmd = 902;
    answer.Body<CSProto::CMD_GET_ONLINETIME_GIFTSC>().coinsGained = 1500;
    inject(answer);
    // The paid figure is the one in the answer. It matches the label here because the test sends
    // the same number.
    EXPECT_EQ(paid, 1500);
    // Taken before the dialog removes itself, so that its parent can still be read when the count
    // is over.
    eng::RefPtr<OnlineGiftUI> keep(gift);
    runSeconds(2.5);
    EXPECT_EQ(gift->getParent(), nullptr);  // removed after its count
    // Like the lucky draw, the dialog stamps its own channel code while it is open and gives the
    // stamping back when it goes.
    EXPECT_TRUE(PayManager::getInstance()->getNeedPayChannel());
}

TEST_F(HallRewardDialogsTest, TheRatingDialogFollowsTheRatingState) {
    struct Case {
        int state;
        bool rate, rateEnabled, claim;
    };
    // State 0 offers the rating, state 1 the reward, and state 2 leaves the rating button in view
    // but disabled, with its other title. The rating button and the claim button are never shown
    // together.
    for (const Case& c :
         {Case{0, true, true, false}, Case{1, false, false, true}, Case{2, true, false, false}}) {
        DataManager::getInstance()->setRatingState(c.state);
        CommentUI* comment = opened(CommentUI::create());
        auto* rate = NodeHelper::find<eng::ui::Widget>(comment->getRootWidget(), "Button_comment");
        EXPECT_EQ(rate->isVisible(), c.rate) << c.state;
        EXPECT_EQ(rate->isEnabled(), c.rateEnabled) << c.state;
        EXPECT_EQ(
            NodeHelper::GetChildByNameRecursion(comment->getRootWidget(), "Button_getreward")->isVisible(),
            c.claim);
        EXPECT_EQ(NodeHelper::GetChildByNameRecursion(rate, "Label_title1")->isVisible(), c.state == 2);
    }
    // An address is opened by its scheme: a web address passes, while a script or a local file
    // does not.
    EXPECT_TRUE(CommentUI::openable("https://store.example/app"));
    EXPECT_FALSE(CommentUI::openable("javascript:alert(1)"));
    EXPECT_FALSE(CommentUI::openable("file:///etc/passwd"));
}

// ---- VIP ---------------------------------------------------------------------------------------

CSProto::packs attributes(uint32_t obj, std::initializer_list<std::pair<uint8_t, long long>> values) {
    // Builds a notice that attributes of a player or object have changed. It carries the id it is
    // about, and a dialog has to compare that with its own player.
    CSProto::packs p{};
    p.cmd = 302;
    auto& body = p.Body<CSProto::CMD_ATT_CHANGESC>();
    body.objId = obj;
    for (auto [type, value] : values)
        body.attributes.items[body.attributes.count++] = CSProto::PROPERTY{type, value};
    return p;
}

TEST_F(HallRewardDialogsTest, TheVipBarRunsToItsShareAndAFallRunsItDownThenEmpty) {
    // More than the level needs stops at 100. When the level needs nothing, any points fill the
    // bar and none leave it empty.
    EXPECT_FLOAT_EQ(VipUI::barTarget(150, 100), 100);
    EXPECT_FLOAT_EQ(VipUI::barTarget(0, 0), 0);
    EXPECT_FLOAT_EQ(VipUI::barTarget(5, 0), 100);
    DataManager* player = DataManager::getInstance();
    player->setVipLv(6);
    player->setCurVipExp(80);
    player->setMaxVipExp(100);
    VipUI* vip = opened(VipUI::create());
    auto* bar = NodeHelper::find<eng::ui::LoadingBar>(vip->getRootWidget(), "ProgressBar_vip");
    runSeconds(1.1);
    EXPECT_FLOAT_EQ(bar->getPercent(), 80);
    // The next level's privileges: level 7 uses the other bank text.
    eng::Node* next = NodeHelper::GetChildByNameRecursion(vip->getRootWidget(), "Panel_vipdesc");
    // The panel describes the level after the player's, here 6 + 1. From level 7 on the other bank
    // text is used, so the level in the text and the choice of format are both checked.
    EXPECT_EQ(textOf(next, "Label_bankcoupon"), "high 7");
    // Another player's notice changes nothing; the own one runs the bar down to 10, then empties it.
    player->setVipLv(7);
    player->setCurVipExp(10);
    inject(attributes(9, {{7, 7}}));
    EXPECT_FLOAT_EQ(vip->getShownPercent(), 80);
    inject(attributes(7001, {{7, 7}}));
    // The target drops to 10 at once, while the bar is still on its way down half a second later.
    // When it arrives it is emptied, which is why the bar reads 0 in the end and not 10.
    EXPECT_FLOAT_EQ(vip->getShownPercent(), 10);
    runSeconds(0.5);
    EXPECT_GT(bar->getPercent(), 10);
    runSeconds(0.6);
    EXPECT_FLOAT_EQ(bar->getPercent(), 0);
    EXPECT_EQ(textOf(next, "Label_bankcoupon"), "high 8");
    // At the top level the panel keeps the top level.
    inject(attributes(7001, {{7, 15}}));
    EXPECT_EQ(textOf(next, "AtlasLabel_viplv"), "15");
    auto* list = NodeHelper::find<eng::ui::ListView>(vip->getRootWidget(), "ListView_viphint");
    // One row for each level from 0 to 15. Row 6 is still below the change of the bank text and
    // shows the "low" format.
    ASSERT_EQ(list->getItems().size(), 16u);
    EXPECT_EQ(textOf(list->getItem(6), "Label_bankcoupon"), "low 6");
}

TEST_F(HallRewardDialogsTest, VipFramesFollowTheirButtons) {
    VipUI* vip = opened(VipUI::create());
    // The frames carry their tab's number as tag, so frame 1 belongs to Button_tab1.
    eng::Node* frames = NodeHelper::GetChildByNameRecursion(vip->getRootWidget(), "Panel_frames");
    ASSERT_TRUE(click(vip->getRootWidget(), "Button_tab1"));
    EXPECT_FALSE(frames->getChildByTag(0)->isVisible());
    EXPECT_TRUE(frames->getChildByTag(1)->isVisible());
    auto* chosen = NodeHelper::find<eng::ui::Widget>(vip->getRootWidget(), "Button_tab1");
    // The chosen tab is disabled, so a second tap on it does nothing, and it shows the other of
    // its two title pictures. Leaving a tab has to enable it again.
    EXPECT_FALSE(chosen->isEnabled());
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(chosen, "Image_title")->isVisible());
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(chosen, "Image_title1")->isVisible());
    EXPECT_TRUE(NodeHelper::find<eng::ui::Widget>(vip->getRootWidget(), "Button_tab0")->isEnabled());
}

// ---- ranks -------------------------------------------------------------------------------------

CSProto::packs rankPage(uint8_t kind, uint32_t parameter, int page, int pages,
                        std::initializer_list<int> positions) {
    // Builds one page of a ranking. The list is named by its kind and sub-kind. The player's id is
    // 100 plus the position, and the two values lie on both sides of the limit at which amounts
    // are shortened.
    CSProto::packs p{};
    p.cmd = 903;
    auto& body = p.Body<CSProto::CMD_RANK_QUERYPAGESC>();
    body.listKind = kind;
    body.subKind = parameter;
    body.paging.page = static_cast<int16_t>(page);
    body.paging.pageCount = static_cast<int16_t>(pages);
    for (int position : positions) {
        auto& row = body.rows.items[body.rows.count++];
        row.position = static_cast<int16_t>(position);
        row.playerId = 100 + position;
        row.firstValue = 100000;
        row.secondValue = 100001;
        row.nickname.Assign("p" + std::to_string(position));
    }
    return p;
}

TEST_F(HallRewardDialogsTest, RanksAskForTheListOfTheVisibleSubTabAndDropStaleAnswers) {
    writeTexts(std::string(kTexts) + "rankui_coin_unit,\"w\"\nrankui_idformat,\"ID %lld\"\n");
    // Up to 100000 the number is written out. From 100001 on it is given in whole ten thousands
    // with the unit from the table, so the one extra coin turns it into "10w".
    EXPECT_EQ(RankUI::amountText(100000), "100000");
    EXPECT_EQ(RankUI::amountText(100001), "10w");
    RankUI* rank = opened(RankUI::create());
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_RANK_QUERYPAGECS>().listKind, 5);
    // The second sub-tab of the first tab: rank type 2 asks (5, 1, 1).
    ASSERT_TRUE(click(rank->getRootWidget(), "Button_sub2"));
    // The request for the new sub-tab is read after one more frame.
    runFrames(1);
    sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    const auto& ask = sent[0]->Body<CSProto::CMD_RANK_QUERYPAGECS>();
    EXPECT_EQ(ask.listKind, 5);
    EXPECT_EQ(ask.subKind, 1u);
    EXPECT_EQ(ask.page, 1);
    EXPECT_EQ(rank->getCurrentRankType(), 2);
    // The first sub-tab's late answer is dropped; the own one fills the list.
    inject(rankPage(5, 0, 1, 2, {1, 2}));
    EXPECT_TRUE(rank->currentList()->getItems().empty());
    inject(rankPage(5, 1, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(rank->currentList()->getItems().size(), 8u);
    // The fourth row is the first without a picture of its own for its place: it shows the common
    // background and its number.
    eng::Node* fourth = rank->currentList()->getItem(3);
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(fourth, "Image_rank1")->isVisible());
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(fourth, "Image_rankone")->isVisible());
    EXPECT_EQ(textOf(fourth, "Label_rank"), "4");
    EXPECT_EQ(textOf(fourth, "Label_id"), "ID 104");
    EXPECT_EQ(textOf(fourth, "Label_str1"), "100000");
    EXPECT_EQ(textOf(fourth, "Label_str2"), "10w");
    // Page 2, then no more; an answer for a page not asked for is dropped.
    inject(rankPage(5, 1, 2, 2, {9}));
    EXPECT_EQ(rank->currentList()->getItems().size(), 8u);
    rank->currentList()->jumpToTop();
    rank->currentList()->jumpToBottom();
    sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_RANK_QUERYPAGECS>().page, 2);
    inject(rankPage(5, 1, 2, 2, {9}));
    EXPECT_EQ(rank->currentList()->getItems().size(), 9u);
    rank->currentList()->jumpToTop();
    rank->currentList()->jumpToBottom();
    EXPECT_TRUE(sentPackets().empty());
}

TEST_F(HallRewardDialogsTest, TheRechargeRewardTabIsFilledOnceFromItsTable) {
    RankUI* rank = opened(RankUI::create());
    // Goes to the reward tab and away again twice before the last visit. If each visit filled the
    // list, it would hold 15 rows and not 5.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(click(rank->getRootWidget(), "Button_title3"));
        runFrames(1);
        ASSERT_TRUE(click(rank->getRootWidget(), "Button_title1"));
        runFrames(1);
    }
    ASSERT_TRUE(click(rank->getRootWidget(), "Button_title3"));
    runFrames(1);
    ASSERT_NE(rank->currentList(), nullptr);
    EXPECT_EQ(rank->currentList()->getTag(), 3);
    EXPECT_EQ(rank->currentList()->getItems().size(), 5u);
    // The last row stands for place 10, so the rows do not simply count from 1 to 5.
    EXPECT_EQ(textOf(rank->currentList()->getItem(4), "Label_rank"), "10");
    EXPECT_TRUE(
        NodeHelper::GetChildByNameRecursion(rank->currentList()->getItem(4), "Image_rank1")->isVisible());
}

// ---- referral, download ------------------------------------------------------------------------

TEST_F(HallRewardDialogsTest, ReferralCodesAreCheckedNumbersAndANonNumberGoesAsZero) {
    // A text that is not a number in full counts as 0 and is still sent, so "12ab" gives 0 and not
    // 12. A number too large for 64 bits is refused. The code starts at -1 to show that it is
    // written in each case.
    struct Case {
        const char* typed;
        bool sent;
        long long code;
    };
    for (const Case& c : {Case{"123", true, 123}, Case{"", true, 0}, Case{"12ab", true, 0},
                          Case{"abc", true, 0}, Case{"99999999999999999999", false, 0}}) {
        long long code = -1;
        EXPECT_EQ(RecommendUI::parseCode(c.typed, code), c.sent) << c.typed;
        EXPECT_EQ(code, c.code) << c.typed;
    }
}

TEST_F(HallRewardDialogsTest, TheReferralPageShowsTheEnteredReferrerAndEachRowsState) {
    writeTexts(std::string(kTexts) + "recommendui_dl_hint4,\"copied\"\n");
    RecommendUI* rec = opened(RecommendUI::create());
    auto first = sentPackets();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->cmd, 926);
    CSProto::packs p{};
    p.cmd = 926;
    auto& body = p.Body<CSProto::CMD_RECOMMEND_QUERYPAGESC>();
    body.paging.page = 1;
    body.paging.pageCount = 1;
    // A referrer is already entered and the gift for it taken, so the field shows that number and
    // is locked, and the claim button is hidden.
    body.myReferrer = 4242;
    body.referrerGiftTaken = 1;
    // One row for each case of coins and claim state: no coins yet, taken, ready to claim, and a
    // state that is not known.
    const std::pair<int, uint8_t> rows[] = {{0, 0}, {300, 1}, {500, 2}, {700, 200}};
    for (auto [coins, state] : rows) {
        auto& r = body.referrals.items[body.referrals.count++];
        r.coins = coins;
        r.claimState = state;
        r.playerId = 10 + coins;
    }
    inject(p);
    auto* field = NodeHelper::find<eng::ui::TextField>(rec->getRootWidget(), "TextField_input");
    EXPECT_EQ(field->getString(), "4242");
    EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(rec->getRootWidget(), "Button_getreward")->isVisible());
    auto* list = NodeHelper::find<eng::ui::ListView>(rec->getRootWidget(), "ListView_item");
    ASSERT_EQ(list->getItems().size(), 4u);
    struct Shown {
        bool coin, claim, finished;
    };
    // State 1 shows the finished mark, and states 0 and 2 the button. The unknown 200 shows
    // neither, so nothing can be claimed from it. Without coins the coin picture is hidden.
    const Shown shown[] = {
        {false, true, false}, {true, false, true}, {true, true, false}, {true, false, false}};
    for (size_t i = 0; i < 4; ++i) {
        eng::Node* row = list->getItem(static_cast<ssize_t>(i));
        EXPECT_EQ(NodeHelper::GetChildByNameRecursion(row, "Image_coin")->isVisible(), shown[i].coin) << i;
        EXPECT_EQ(NodeHelper::GetChildByNameRecursion(row, "Button_getcoin")->isVisible(), shown[i].claim)
            << i;
        EXPECT_EQ(NodeHelper::GetChildByNameRecursion(row, "Image_finshied")->isVisible(), shown[i].finished)
            << i;
    }
    // A row's claim: its coins fly from its coin image and the row shows taken.
    long long paid = 0;
    rec->setOnRewardCallback([&](eng::Node* from, long long coins) {
        EXPECT_EQ(from->getName(), "Image_coin");
        paid = coins;
    });
    eng::Node* third = list->getItem(2);
    ASSERT_TRUE(click(third, "Button_getcoin"));
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    // The request names the referred player, 10 + 500 = 510 for this row.
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_GET_ME_RECOMM_OTHER_GIFTCS>().playerId, 510);
    CSProto::packs gift{};
    gift.cmd = 927;
    // The answer is filled with an amount and no player, so the dialog has to remember which row
    // was tapped. That row gives the node the coins fly from and then shows the finished mark.
    gift.Body<CSProto::CMD_GET_ME_RECOMM_OTHER_GIFTSC>().coinsGained = 500;
    inject(gift);
    EXPECT_EQ(paid, 500);
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(third, "Image_finshied")->isVisible());
    // The download page's copy buttons show the toast.
    ASSERT_TRUE(click(rec->getRootWidget(), "Button_tab2"));
    EXPECT_TRUE(NodeHelper::GetChildByNameRecursion(rec->getRootWidget(), "Panel_subsdl")->isVisible());
    ASSERT_TRUE(click(rec->getRootWidget(), "Button_copymsg"));
    EXPECT_EQ(ToastUI::getInstance()->getShownText(), "copied");
}

TEST_F(HallRewardDialogsTest, AGiftAnswerAfterTheListWasReloadedFliesFromNoRow) {
    RecommendUI* rec = opened(RecommendUI::create());
    CSProto::packs p{};
    p.cmd = 926;
    auto& body = p.Body<CSProto::CMD_RECOMMEND_QUERYPAGESC>();
    body.paging.page = 1;
    body.paging.pageCount = 1;
    body.referrals.count = 1;
    body.referrals.items[0].coins = 100;
    inject(p);
    auto* list = NodeHelper::find<eng::ui::ListView>(rec->getRootWidget(), "ListView_item");
    ASSERT_TRUE(click(list->getItem(0), "Button_getcoin"));
    int ends = 0;
    rec->setOnRewardCallback([&](eng::Node*, long long) { ++ends; });
    // Loading the page again removes the rows while the claim is out. The remembered row must be
    // forgotten with them, or the answer would use a node that has gone.
    rec->swithShowPage(RecommendUI::kReferralPage);  // the rows are gone
    CSProto::packs gift{};
    gift.cmd = 927;
    gift.Body<CSProto::CMD_GET_ME_RECOMM_OTHER_GIFTSC>().coinsGained = 100;
    inject(gift);
    EXPECT_EQ(ends, 0);
}

TEST_F(HallRewardDialogsTest, AnOwnReferrerAnswerOfZeroChangesNothing) {
    RecommendUI* rec = opened(RecommendUI::create());
    auto* field = NodeHelper::find<eng::ui::TextField>(rec->getRootWidget(), "TextField_input");
    field->setString("77");
    ASSERT_TRUE(click(rec->getRootWidget(), "Button_getreward"));
    auto sent = sentPackets();
    // The first packet is the page request from opening the dialog, the second the claim with the
    // number from the field.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1]->cmd, 928);
    EXPECT_EQ(sent[1]->Body<CSProto::CMD_GET_OTHER_RECOMM_ME_GIFTCS>().referrerId, 77);
    CSProto::packs answer{};
    answer.cmd = 928;
    // A zeroed answer has result 0, which here means that nothing was accepted: the field stays
    // open, and the next tap can send the claim again.
    inject(answer);
    EXPECT_TRUE(field->isEnabled());
    ASSERT_TRUE(click(rec->getRootWidget(), "Button_getreward"));
    // Result 1 accepts the referrer. The field is locked and the button goes, since the gift can
    // be taken once.
    answer.Body<CSProto::CMD_GET_OTHER_RECOMM_ME_GIFTSC>().result = 1;
    inject(answer);
    EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(NodeHelper::GetChildByNameRecursion(rec->getRootWidget(), "Button_getreward")->isVisible());
}

// ---- task list and leaderboard -----------------------------------------------------------------

TEST_F(HallRewardDialogsTest, TheTaskListClaimsBrightTasksAndARepeatableOneStartsAgain) {
    TaskUI* tasks = opened(TaskUI::create());
    EXPECT_EQ(sentCommands(), (std::vector<int>{500}));
    CSProto::packs p{};
    p.cmd = 500;
    auto& body = p.Body<CSProto::CMD_TASK_LISTSC>();
    body.paging.page = 1;
    body.paging.pageCount = 1;
    // Two tasks are ready to claim and the third is still in progress. Task 1 repeats and task 2
    // does not, which decides what becomes of them once they are paid.
    const std::pair<int16_t, uint8_t> rows[] = {{1, 2}, {2, 2}, {3, 1}};
    for (auto [id, state] : rows) {
        auto& t = body.tasks.items[body.tasks.count++];
        t.taskId = id;
        t.state = state;
        t.progress = 3;
        t.needed = 10;
        t.repeats = id == 1 ? 1 : 0;
    }
    inject(p);
    ASSERT_EQ(tasks->getList()->getItems().size(), 3u);
    // The cells stand in the order of the page, so the index in the list picks the task.
    auto* repeatable = dynamic_cast<TaskCell*>(tasks->getList()->getItem(0));
    auto* once = dynamic_cast<TaskCell*>(tasks->getList()->getItem(1));
    auto* working = dynamic_cast<TaskCell*>(tasks->getList()->getItem(2));
    ASSERT_TRUE(repeatable && once && working);
    EXPECT_EQ(textOf(repeatable, "Label_12"), "3/10");
    // A claim button that is not bright sends nothing.
    ASSERT_TRUE(click(working, "Button_award"));
    EXPECT_TRUE(sentPackets().empty());
    ASSERT_TRUE(click(repeatable, "Button_award"));
    EXPECT_EQ(sentCommands(), (std::vector<int>{501}));
    ASSERT_TRUE(click(once, "Button_award"));
    EXPECT_EQ(sentCommands(), (std::vector<int>{501}));
    CSProto::packs paid{};
    paid.cmd = 501;
    // Both claims are out at the same time and each answer is matched by its task id. Paid, the
    // repeatable task returns to state 1 with no progress, while the other ends in state 3.
    for (int16_t id : {1, 2}) {
        paid.Body<CSProto::CMD_GET_TASK_AWARDSC>().taskId = id;
        inject(paid);
    }
    EXPECT_EQ(repeatable->getTask().state, 1);
    EXPECT_EQ(textOf(repeatable, "Label_12"), "0/10");
    EXPECT_EQ(once->getTask().state, 3);
}

CSProto::packs topPage(uint8_t type, int page, int pages, std::initializer_list<int> positions,
                       uint8_t ranked = 0) {
    // Builds a page of the leaderboard. The own position is 42 in any case, but it counts only
    // when ranked is set, so a test can tell whether the dialog looks at that flag. The first
    // value equals the position.
    CSProto::packs p{};
    p.cmd = 903;
    auto& body = p.Body<CSProto::CMD_RANK_QUERYPAGESC>();
    body.listKind = type;
    body.paging.page = static_cast<int16_t>(page);
    body.paging.pageCount = static_cast<int16_t>(pages);
    body.ownPlace.ranked = ranked;
    body.ownPlace.position = 42;
    for (int position : positions) {
        auto& row = body.rows.items[body.rows.count++];
        row.position = static_cast<int16_t>(position);
        row.firstValue = position;
    }
    return p;
}

TEST_F(HallRewardDialogsTest, TheLeaderboardPutsTheOwnPlaceFirstAndDropsOtherTabs) {
    TopUI* top = opened(TopUI::create());
    auto sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_RANK_QUERYPAGECS>().listKind, 1);
    inject(topPage(1, 1, 2, {1, 2, 3, 4}));
    // The first page brings four rows, and the player's own row is put in front of them, which
    // makes five.
    ASSERT_EQ(top->getList()->getItems().size(), 5u);
    auto* own = dynamic_cast<TopCell*>(top->getList()->getItem(0));
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isOwnRow());
    // The player is not ranked, so a fixed text stands in the rank's place and the 42 in the
    // packet is not shown.
    EXPECT_EQ(textOf(own, "Label_rank"), ">1\xE4\xB8\x87\xE5\x90\x8D");
    EXPECT_EQ(own->getTextColor(), eng::Color4B(11, 102, 11, 255));
    // Backgrounds 0 (own), then 1, 0, 1, 0; gold, silver, bronze, then black.
    const eng::Color4B colours[] = {
        {255, 246, 0, 255}, {220, 220, 220, 255}, {220, 143, 0, 255}, {0, 0, 0, 255}};
    for (int i = 0; i < 5; ++i) {
        eng::Node* bg = NodeHelper::GetChildByNameRecursion(top->getList()->getItem(i), "Panel_bg");
        // Each cell has two backgrounds, told apart by tag 0 and 1. The own row shows 0, and the
        // others alternate by index: 1, 0, 1, 0.
        EXPECT_TRUE(bg->getChildByTag(i == 0 ? 0 : i % 2)->isVisible()) << i;
        if (i > 0)
            EXPECT_EQ(dynamic_cast<TopCell*>(top->getList()->getItem(i))->getTextColor(), colours[i - 1])
                << i;
    }
    // Ranks 1 to 3 carry an outline colour; the own row, rank 4 and the header none.
    struct Outline {
        TopCell* cell;
        bool shown;
        std::optional<eng::Color4B> colour;
    };
    const auto cell = [&](int i) { return dynamic_cast<TopCell*>(top->getList()->getItem(i)); };
    TopCell* header = nullptr;
    // The header is a TopCell as well. It is looked up by its type among the title panel's
    // children, to check that it carries no outline.
    for (eng::Node* node :
         NodeHelper::GetChildByNameRecursion(top->getRootWidget(), "Panel_listTitle")->getChildren())
        if (auto* found = dynamic_cast<TopCell*>(node)) header = found;
    ASSERT_NE(header, nullptr);
    const Outline outlines[] = {{own, false, std::nullopt},
                                {cell(1), true, eng::Color4B(180, 55, 0, 255)},
                                {cell(2), true, eng::Color4B(94, 94, 94, 255)},
                                {cell(3), true, eng::Color4B(111, 42, 18, 255)},
                                {cell(4), false, std::nullopt},
                                {header, false, std::nullopt}};
    for (size_t i = 0; i < std::size(outlines); ++i) {
        ASSERT_NE(outlines[i].cell, nullptr) << i;
        EXPECT_EQ(outlines[i].cell->needShowOutLine(), outlines[i].shown) << i;
        EXPECT_EQ(outlines[i].cell->getTextOutlineColor(), outlines[i].colour) << i;
    }
    EXPECT_EQ(textOf(top->getList()->getItem(1), "Label_content"), "VIP 1");
    // Another tab empties the list and drops the first tab's answers.
    ASSERT_TRUE(click(top->getRootWidget(), "Button_wealth"));
    EXPECT_TRUE(top->getList()->getItems().empty());
    sent = sentPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->Body<CSProto::CMD_RANK_QUERYPAGECS>().listKind, 3);
    // A late answer for kind 1 while kind 3 is on screen. It must not fill the emptied list, nor
    // use up the request that is out for kind 3.
    inject(topPage(1, 1, 2, {1}));
    EXPECT_TRUE(top->getList()->getItems().empty());
    inject(topPage(3, 1, 1, {1}, 1));
    // One ranked row and the own row in front of it. With the ranked flag set, the own row shows
    // its position.
    ASSERT_EQ(top->getList()->getItems().size(), 2u);
    EXPECT_EQ(textOf(top->getList()->getItem(0), "Label_rank"), "42");
}

// ---- the claim pattern, every claim dialog -------------------------------------------------------

TEST_F(HallRewardDialogsTest, EveryClaimRunsTheStartSendsItsRequestAndHandsTheAnswersNodeAndAmount) {
    // The rating gift and the online gift are offered only in these states: a rating that has been
    // made, and no time left to wait.
    DataManager::getInstance()->setRatingState(1);
    DataManager::getInstance()->setOnlineGiftLeftSec(0);
    // One row per dialog: how to bring it to its claim, what the claim sends and what its answer
    // must hand to the end callback. The amounts are picked for their range, one above 32 bits,
    // two negative and one at the top of 16 bits.
    struct Claim {
        const char* panel;
        std::function<void()> prepare;  // after opening: the state that offers the claim
        const char* button;
        int request;
        std::function<CSProto::packs()> answer;
        const char* from;  // the node the coins fly from
        long long amount;
        bool visibleOnly;
    };
    auto packet = [](int cmd, std::function<void(CSProto::packs&)> fill) {
        // Returns a function and not a packet, so each call builds a fresh answer. Both arguments
        // are captured by value, because the function is used long after this call has returned.
        return [cmd, fill] {
            CSProto::packs p{};
            p.cmd = static_cast<uint16_t>(cmd);
            fill(p);
            return p;
        };
    };
    const Claim claims[] = {
        {"HallPrizePanel", nullptr, "Button_get", 2300,
         packet(2300,
                [](CSProto::packs& p) {
                    p.Body<CSProto::CMD_GET_BUYUHALL_VERSION_GIFTSC>().coinsGained = 5000000000LL;
                }),
         "Button_get", 5000000000LL, true},
        {"Panel_comment", nullptr, "Button_getreward", 932,
         packet(932,
                [](CSProto::packs& p) {
                    p.Body<CSProto::CMD_GET_APPSTORE_REPUTATION_GIFTSC>().coinsGained = -7;
                }),
         "Button_getreward", -7, false},
        {"Panel_cashcow", [this] { inject(treeState(1, 50, 200)); }, "Button_gaincoin", 918,
         packet(918, [](CSProto::packs& p) { p.Body<CSProto::CMD_GATHER_MONEYTREESC>().coinsGathered = -3; }),
         "Image_cashrow", -3, true},
        {"Panel_online_gift", nullptr, "Button_fcget", 902,
         packet(902,
                [](CSProto::packs& p) { p.Body<CSProto::CMD_GET_ONLINETIME_GIFTSC>().coinsGained = 65535; }),
         "Image_coin", 65535, false},
        {"Panel_conloginRoot", nullptr, "Button_comget", 1610, packet(1610, [](CSProto::packs&) {}),
         "Image_coin", 0, true},
    };
    for (const Claim& c : claims) {
        SCOPED_TRACE(c.panel);
        auto* dialog = dynamic_cast<HallRewardDialog*>(createHallDialog(c.panel));
        ASSERT_NE(dialog, nullptr);
        opened(dialog);
        if (c.prepare) c.prepare();
        // Drains the requests made by the opening and by the preparation.
        sentPackets();
        int starts = 0;
        std::vector<std::pair<std::string, long long>> ends;
        GainCoinCallbacks callbacks;
        callbacks.start = [&] { ++starts; };
        callbacks.end = [&](eng::Node* from, long long amount) {
            ends.emplace_back(from ? from->getName() : "", amount);
        };
        callService(ServiceRegistry::get().hall.setGainCoinCallbacks, dialog, callbacks);
        ASSERT_TRUE(click(dialog->getRootWidget(), c.button));
        EXPECT_EQ(starts, 1);
        const std::vector<int> sent = sentCommands();
        ASSERT_FALSE(sent.empty());
        // Compares the last command only, so a dialog may send something else before its claim.
        EXPECT_EQ(sent.back(), c.request);
        if (c.visibleOnly) {
            // A hidden dialog drops the answer and must leave the claim open. The same answer is
            // then taken once the dialog is shown again, which would fail if the first one had
            // used the claim up.
            dialog->UIBase::setVisible(false);
            inject(c.answer());
            EXPECT_TRUE(ends.empty());
            dialog->UIBase::setVisible(true);
        }
        inject(c.answer());
        // Long enough for the money tree, which pays after its bar has run down. The others have
        // called back by then too.
        runSeconds(1.2);
        ASSERT_EQ(ends.size(), 1u);
        // The dialogs hand over a node and not a position. Its name tells that the coins start
        // from the right picture or button.
        EXPECT_EQ(ends[0].first, c.from);
        EXPECT_EQ(ends[0].second, c.amount);
        if (dialog->getParent()) dialog->removeFromParent();
    }
}

// ---- claims ------------------------------------------------------------------------------------

CSProto::packs taskPage(int page, int pages, std::initializer_list<int16_t> ids, uint8_t state = 2) {
    // A page of finished tasks: progress equals the goal, and the state is 2 unless given, so each
    // of them can be claimed. The reward is 100 times the id.
    CSProto::packs p{};
    p.cmd = 500;
    auto& body = p.Body<CSProto::CMD_TASK_LISTSC>();
    body.paging.page = static_cast<int16_t>(page);
    body.paging.pageCount = static_cast<int16_t>(pages);
    for (int16_t id : ids) {
        auto& t = body.tasks.items[body.tasks.count++];
        t.taskId = id;
        t.state = state;
        t.progress = 10;
        t.needed = 10;
        t.reward = 100 * id;
    }
    return p;
}

// A claim dialog as the table below drives it: opened with items 1 and 2 to claim, a tap on an
// item's claim control, the answer for an item and what shows that an answer took effect.
struct ClaimDialog {
    const char* name;
    std::function<HallRewardDialog*()> open;
    std::function<bool(HallRewardDialog*, int item)> tap;
    int request;
    std::function<CSProto::packs(int item)> answer;
    // Whether the answer carries the item's id. If it does not, the dialog can match it only to
    // the claim that is out, and the case with another item's answer is left out.
    bool answerNamesItem;
    // The time after which an unanswered claim gives its control back: 10 s for most, 1 s for the
    // online gift, 15 s for the lucky draw.
    double waitSeconds;
    double settleSeconds;                          // after an answer, its effect over
    std::function<bool(HallRewardDialog*)> shows;  // the answer's own mark (besides callbacks)
};

TEST_F(HallRewardDialogsTest, EveryClaimDialogAppliesAnAnswerOnceAndKeepsItsControlUntouchableMeanwhile) {
    writeTexts(std::string(kTexts) + "wait_server_response_msg,\"waiting\"\n");
    DataManager::getInstance()->setRatingState(1);
    DataManager::getInstance()->setOnlineGiftLeftSec(0);
    // Makes a function that builds the answer for a given item. It returns a new packet each time,
    // since the cases below deliver answers more than once.
    const auto packet = [](int cmd, std::function<void(CSProto::packs&, int)> fill) {
        return [cmd, fill](int item) {
            CSProto::packs p{};
            p.cmd = static_cast<uint16_t>(cmd);
            fill(p, item);
            return p;
        };
    };
    const ClaimDialog dialogs[] = {
        {"tasks",
         [this] {
             auto* d = opened(RewardUI::create());
             inject(taskPage(1, 1, {1, 2}));
             return d;
         },
         [](HallRewardDialog* d, int item) {
             return click(static_cast<RewardUI*>(d)->findCell(item), "Button_reward");
         },
         501,
         packet(501,
                [](CSProto::packs& p, int item) {
                    p.Body<CSProto::CMD_GET_TASK_AWARDSC>().taskId = static_cast<int16_t>(item);
                }),
         true, 10, 0, nullptr},
        {"task list",
         [this] {
             auto* d = opened(TaskUI::create());
             inject(taskPage(1, 1, {1, 2}));
             return d;
         },
         [](HallRewardDialog* d, int item) {
             // Items count from 1 and list rows from 0.
             return click(static_cast<TaskUI*>(d)->getList()->getItem(item - 1), "Button_award");
         },
         501,
         packet(501,
                [](CSProto::packs& p, int item) {
                    p.Body<CSProto::CMD_GET_TASK_AWARDSC>().taskId = static_cast<int16_t>(item);
                }),
         true, 10, 0, nullptr},
        {"mail attachments",
         [this] {
             auto* d = opened(MailUI::create());
             // The mails come already read, so expanding a row sends no read mark.
             inject(mailPage(1, 1, {1, 2}, MailUI::kRead | MailUI::kHasAttachment, {{2, 25000}}));
             return d;
         },
         [](HallRewardDialog* d, int item) {
             auto* mail = static_cast<MailUI*>(d);
             eng::ui::Widget* row = mail->getMailById(static_cast<unsigned>(item));
             if (!row) return false;
             // The claim button sits in the expanded part, and showing the mail again would be of
             // no use when it is open. The second tap of a case therefore goes straight to the
             // button.
             if (MailUI::infoOf(row)->status != MailUI::kExpanded) mail->showMail(row, MailUI::kExpanded);
             return click(row, "Button_getreward");
         },
         1102,
         packet(1102,
                [](CSProto::packs& p, int item) {
                    auto& body = p.Body<CSProto::CMD_GET_MAILATTACHSC>();
                    body.mailId = static_cast<uint32_t>(item);
                    body.state = MailUI::kRead | MailUI::kHasAttachment | MailUI::kAttachmentTaken;
                    body.items = 1;
                }),
         true, 10, 4,
         [](HallRewardDialog* d) {
             return NodeHelper::GetChildByNameRecursion(d->getRootWidget(), "Image_success")->isVisible();
         }},
        {"referrals",
         [this] {
             auto* d = opened(RecommendUI::create());
             CSProto::packs p{};
             p.cmd = 926;
             auto& body = p.Body<CSProto::CMD_RECOMMEND_QUERYPAGESC>();
             body.paging.page = 1;
             body.paging.pageCount = 1;
             for (int i = 1; i <= 2; ++i) {
                 auto& r = body.referrals.items[body.referrals.count++];
                 r.coins = 100 * i;
                 r.playerId = 10 + i;
             }
             inject(p);
             return d;
         },
         [](HallRewardDialog* d, int item) {
             auto* list = NodeHelper::find<eng::ui::ListView>(d->getRootWidget(), "ListView_item");
             return click(list->getItem(item - 1), "Button_getcoin");
         },
         927,
         packet(927,
                [](CSProto::packs& p, int item) {
                    p.Body<CSProto::CMD_GET_ME_RECOMM_OTHER_GIFTSC>().coinsGained = 100 * item;
                }),
         false, 10, 0, nullptr},
        {"rating gift", [this] { return opened(CommentUI::create()); },
         [](HallRewardDialog* d, int) { return click(d->getRootWidget(), "Button_getreward"); }, 932,
         packet(932, [](CSProto::packs& p,
                        int) { p.Body<CSProto::CMD_GET_APPSTORE_REPUTATION_GIFTSC>().coinsGained = 5; }),
         false, 10, 0, nullptr},
        {"streak gift",
         [this] {
             ConLoginGiftUI* gift = ConLoginGiftUI::create();
             gift->setConLoginDays(2);
             return opened(gift);
         },
         [](HallRewardDialog* d, int) { return click(d->getRootWidget(), "Button_comget"); }, 1610,
         packet(1610, [](CSProto::packs&, int) {}), false, 10, 0, nullptr},
        {"online gift", [this] { return opened(OnlineGiftUI::create()); },
         [](HallRewardDialog* d, int) { return click(d->getRootWidget(), "Button_fcget"); }, 902,
         packet(902,
                [](CSProto::packs& p, int) { p.Body<CSProto::CMD_GET_ONLINETIME_GIFTSC>().coinsGained = 8; }),
         false, 1, 0, nullptr},
        {"lucky draw",
         [this] {
             // Set again at each opening, so the draws used in one case do not leave the next one
             // with an empty counter.
             DataManager::getInstance()->setLeftLotteryTimes(5);
             return opened(LotteryUI::create());
         },
         [](HallRewardDialog* d, int) { return click(d->getRootWidget(), "Button_start"); }, 916,
         packet(916,
                [](CSProto::packs& p, int) {
                    p.Body<CSProto::CMD_PLAY_PRIZEDRAWSC>().result = 1;
                    p.Body<CSProto::CMD_PLAY_PRIZEDRAWSC>().prize = CSProto::PROPERTY{2, 5000};
                }),
         false, 15, 0, nullptr},
    };
    // What can go wrong between a claim and its answer. Each dialog runs through them with a newly
    // opened instance.
    enum Case { kDoubleTap, kRepeatedAnswer, kNoClaimOut, kAnotherItem, kAfterTheWait };
    const char* const caseNames[] = {"double tap", "repeated answer", "answer with no claim out",
                                     "answer for another item", "answer after the wait"};
    for (const ClaimDialog& c : dialogs) {
        for (Case k : {kDoubleTap, kRepeatedAnswer, kNoClaimOut, kAnotherItem, kAfterTheWait}) {
            if (k == kAnotherItem && !c.answerNamesItem) continue;
            SCOPED_TRACE(std::string(c.name) + ": " + caseNames[k]);
            HallRewardDialog* dialog = c.open();
            ASSERT_NE(dialog, nullptr);
            sentPackets();
            // Counts effects through the callbacks of both kinds of dialog: the end of a claim and
            // the result of a draw.
            int effects = 0;
            GainCoinCallbacks callbacks;
            callbacks.end = [&](eng::Node*, long long) { ++effects; };
            callbacks.lotteryResult = [&](bool) { ++effects; };
            callService(ServiceRegistry::get().hall.setGainCoinCallbacks, dialog, callbacks);
            platform::AnalyticsSink::getInstance().reset();
            // Dialogs without a callback for their claim are seen by the analytics events they
            // record, which is why the sink is emptied for each case above.
            const auto events = [] {
                return static_cast<int>(platform::AnalyticsSink::getInstance().recordsOf("onEvent").size());
            };
            // Delivers the answer for the item: true when it took effect.
            const auto deliver = [&](int item) {
                // An answer took effect when callbacks or events have increased, or when the
                // dialog shows its own mark. Only the increase counts, so what earlier answers of
                // the case did is not counted again.
                const int before = effects + events();
                inject(c.answer(item));
                const bool took = effects + events() > before || (c.shows && c.shows(dialog));
                // The mail's success picture stays up for some seconds. Without this pause a
                // repeated answer would find it still visible and be taken for one that had an
                // effect.
                runSeconds(c.settleSeconds);
                return took;
            };
            // Counts claims and nothing else: packets with another command are read and ignored.
            // It drains the capture, so each case calls it once, after its last tap.
            const auto requests = [&] {
                int n = 0;
                for (auto& p : sentPackets()) n += p->cmd == c.request;
                return n;
            };
            switch (k) {
                case kDoubleTap:
                    ASSERT_TRUE(c.tap(dialog, 1));
                    EXPECT_FALSE(c.tap(dialog, 1));
                    EXPECT_EQ(requests(), 1);
                    EXPECT_TRUE(deliver(1));
                    break;
                case kRepeatedAnswer:
                    ASSERT_TRUE(c.tap(dialog, 1));
                    EXPECT_TRUE(deliver(1));
                    EXPECT_FALSE(deliver(1));
                    break;
                case kNoClaimOut:
                    EXPECT_FALSE(deliver(1));
                    break;
                case kAnotherItem:
                    ASSERT_TRUE(c.tap(dialog, 1));
                    // The answer for item 2 must neither pay nor end the claim of item 1, so the
                    // control stays untouchable until its own answer comes.
                    EXPECT_FALSE(deliver(2));
                    EXPECT_FALSE(c.tap(dialog, 1));  // its own claim is still out
                    EXPECT_TRUE(deliver(1));
                    break;
                case kAfterTheWait:
                    ASSERT_TRUE(c.tap(dialog, 1));
                    // Stops 0.2 s short of the wait and then goes 0.2 s beyond it, so the control
                    // must come back close to the stated time.
                    runSeconds(c.waitSeconds - 0.2);
                    EXPECT_FALSE(c.tap(dialog, 1));
                    runSeconds(0.4);
                    ASSERT_TRUE(c.tap(dialog, 1)) << "touchable again after the wait";
                    EXPECT_EQ(requests(), 2);
                    // Two requests are out and the item can be claimed once. The first answer to
                    // arrive is taken even if it belongs to the timed-out claim, and the second
                    // finds the item done.
                    EXPECT_TRUE(deliver(1));   // the late answer of the first claim
                    EXPECT_FALSE(deliver(1));  // and the second one's: the item is claimed
                    break;
            }
            // Some dialogs have removed themselves after the claim. The rest are taken out, so
            // that they do not answer in the next case.
            if (dialog->getParent()) dialog->removeFromParent();
        }
    }
}

// ---- pages matched to their request ------------------------------------------------------------

// A paged dialog as the table below drives it: made (not opened), its list, a page of `rows` rows
// numbered from first, a row's number, the rows a first page puts before the page's own, and the
// rows of a full page.
struct PagedDialog {
    // The functions hide how the dialogs differ: which packet holds a page, where the list is and
    // where a row keeps its number. The cases below can then compare plain lists of numbers.
    const char* name;
    std::function<HallRewardDialog*()> make;
    std::function<eng::ui::ListView*(HallRewardDialog*)> list;
    std::function<CSProto::packs(int page, int pages, int first, int rows)> page;
    std::function<int(eng::ui::Widget*)> number;
    // Rows that are not part of a page, such as the player's own place at the top of the
    // leaderboard. They are skipped when the numbers are read.
    size_t headRows;
    int rowsAPage;
};

TEST_F(HallRewardDialogsTest, EveryPagedDialogTakesOnlyThePageOfItsCurrentOpeningAndOnlyOnce) {
    // For rows that show their number only as text. It skips to the first digit, so "ID 104" gives
    // 104, and gives -1 when the label has none or is missing.
    const auto labelNumber = [](const char* label) {
        return [label](eng::ui::Widget* row) {
            const std::string shown = textOf(row, label);
            const size_t digit = shown.find_first_of("0123456789");
            return digit == std::string::npos ? -1 : std::atoi(shown.c_str() + digit);
        };
    };
    const auto listNamed = [](const char* name) {
        return [name](HallRewardDialog* d) {
            return NodeHelper::find<eng::ui::ListView>(d->getRootWidget(), name);
        };
    };
    const PagedDialog dialogs[] = {
        {"mail", [] { return MailUI::create(); }, listNamed("ListView_list"),
         [](int page, int pages, int first, int rows) {
             // The helper takes its ids as an initializer list, which cannot be made from a range
             // at run time. It is called without ids, and the rows are added here.
             CSProto::packs p = mailPage(page, pages, {});
             auto& body = p.Body<CSProto::CMD_GET_MAILLISTSC>();
             for (int id = first; id < first + rows; ++id)
                 body.mails.items[body.mails.count++].mailId = static_cast<uint32_t>(id);
             return p;
         },
         [](eng::ui::Widget* row) { return row->getTag(); }, 0, 6},
        {"tasks", [] { return RewardUI::create(); }, listNamed("ListView_reward"),
         [](int page, int pages, int first, int rows) {
             CSProto::packs p = taskPage(page, pages, {});
             auto& body = p.Body<CSProto::CMD_TASK_LISTSC>();
             for (int id = first; id < first + rows; ++id)
                 body.tasks.items[body.tasks.count++].taskId = static_cast<int16_t>(id);
             return p;
         },
         [](eng::ui::Widget* row) { return static_cast<int>(RewardUI::recordOf(row)->taskId); }, 0, 6},
        {"task list", [] { return TaskUI::create(); },
         [](HallRewardDialog* d) { return static_cast<TaskUI*>(d)->getList(); },
         [](int page, int pages, int first, int rows) {
             CSProto::packs p = taskPage(page, pages, {});
             auto& body = p.Body<CSProto::CMD_TASK_LISTSC>();
             for (int id = first; id < first + rows; ++id)
                 body.tasks.items[body.tasks.count++].taskId = static_cast<int16_t>(id);
             return p;
         },
         [](eng::ui::Widget* row) { return dynamic_cast<TaskCell*>(row)->getData(); }, 0, 6},
        {"referrals", [] { return RecommendUI::create(); }, listNamed("ListView_item"),
         [](int page, int pages, int first, int rows) {
             CSProto::packs p{};
             p.cmd = 926;
             auto& body = p.Body<CSProto::CMD_RECOMMEND_QUERYPAGESC>();
             body.paging.page = static_cast<int16_t>(page);
             body.paging.pageCount = static_cast<int16_t>(pages);
             for (int id = first; id < first + rows; ++id)
                 body.referrals.items[body.referrals.count++].playerId = id;
             return p;
         },
         labelNumber("Label_id"), 0, 8},
        {"leaderboard", [] { return TopUI::create(); },
         [](HallRewardDialog* d) { return static_cast<TopUI*>(d)->getList(); },
         [](int page, int pages, int first, int rows) {
             CSProto::packs p = topPage(1, page, pages, {});
             auto& body = p.Body<CSProto::CMD_RANK_QUERYPAGESC>();
             for (int n = first; n < first + rows; ++n)
                 body.rows.items[body.rows.count++].position = static_cast<int16_t>(n);
             return p;
         },
         labelNumber("Label_rank"), 1, 8},
        {"ranks", [] { return RankUI::create(); },
         [](HallRewardDialog* d) { return static_cast<RankUI*>(d)->currentList(); },
         [](int page, int pages, int first, int rows) {
             CSProto::packs p = rankPage(5, 0, page, pages, {});
             auto& body = p.Body<CSProto::CMD_RANK_QUERYPAGESC>();
             for (int n = first; n < first + rows; ++n)
                 body.rows.items[body.rows.count++].position = static_cast<int16_t>(n);
             return p;
         },
         labelNumber("Label_rank"), 0, 8},
    };
    // The two ways an answer can be out of date, a repeat within one opening and a leftover of an
    // earlier one. The pages in each case start at different numbers, 1, 21 or 41, so the rows
    // tell which answer was taken.
    enum Case { kSecondAnswer, kPage2AfterReopen, kStalePage1 };
    const char* const caseNames[] = {"a second answer for page 1", "page 2 after a close and a reopen",
                                     "page 1 of the earlier opening after a quick reopen"};
    for (const PagedDialog& c : dialogs) {
        for (Case k : {kSecondAnswer, kPage2AfterReopen, kStalePage1}) {
            SCOPED_TRACE(std::string(c.name) + ": " + caseNames[k]);
            HallRewardDialog* dialog = opened(c.make());
            ASSERT_NE(c.list(dialog), nullptr);
            const auto rows = [&] {
                std::vector<int> out;
                const auto& items = c.list(dialog)->getItems();
                for (size_t r = c.headRows; r < items.size(); ++r) out.push_back(c.number(items.at(r)));
                return out;
            };
            // Closes and opens the same object with a frame in between. The requests of the
            // earlier opening stay unanswered, which is what the last two cases need.
            const auto reopen = [&] {
                dialog->close();
                runFrames(1);
                dialog->open();
                runFrames(1);
            };
            // The numbers a full page starting at first must show. For six rows from 21 on, that
            // is 21 to 26.
            const auto numbered = [&](int first) {
                std::vector<int> out;
                for (int n = first; n < first + c.rowsAPage; ++n) out.push_back(n);
                return out;
            };
            const auto page = [&](int number, int pages, int first) {
                return c.page(number, pages, first, c.rowsAPage);
            };
            switch (k) {
                case kSecondAnswer:
                    inject(page(1, 2, 1));
                    // The second answer for page 1 holds other rows. It must neither replace those
                    // of the first nor be added to them.
                    inject(page(1, 2, 21));
                    EXPECT_EQ(rows(), numbered(1));
                    break;
                case kPage2AfterReopen:
                    inject(page(1, 2, 1));
                    c.list(dialog)->jumpToTop();
                    c.list(dialog)->jumpToBottom();
                    // Nothing was drained since the dialog opened, so both requests are here. The
                    // check makes sure that page 2 really is in the air before the dialog is
                    // closed.
                    ASSERT_EQ(sentPackets().size(), 2u);  // page 1, then page 2
                    reopen();
                    // Page 2 was asked for by the earlier opening. The new one waits for page 1,
                    // so these rows are dropped and the list starts with 41.
                    inject(page(2, 2, 21));
                    inject(page(1, 2, 41));
                    EXPECT_EQ(rows(), numbered(41));
                    break;
                case kStalePage1:
                    reopen();
                    // Two requests for page 1 are out, one from each opening. Answers come in the
                    // order of the requests, so this one belongs to the earlier opening and leaves
                    // the list empty, while the next is the right one.
                    inject(page(1, 1, 1));
                    EXPECT_EQ(rows(), std::vector<int>{});
                    inject(page(1, 1, 41));
                    EXPECT_EQ(rows(), numbered(41));
                    break;
            }
            sentPackets();
            if (dialog->getParent()) dialog->removeFromParent();
        }
    }
}

// ---- download dialog, pay cell -----------------------------------------------------------------

TEST_F(HallRewardDialogsTest, TheDownloadButtonsToastAndCopyTheirPlainAddresses) {
    // Each address has two texts: one with colour tags for the rich text on screen and one without
    // for copying. The two differ here, so copying the wrong one would show.
    writeTexts(
        std::string(kTexts) +
        "recommendui_dl_hint4,\"copied\"\ndownloadui_iphone_address_nocolor,\"https://a.example/ios\"\n"
        "downloadui_andriod_address_nocolor,\"https://a.example/apk\"\ndownloadui_hint1_nocolor,\"ask us\"\n"
        "downloadui_iphone_address,\"[color=#ff0000]ios[/color]\"\n");
    // Forgets the calls recorded by earlier tests, because the Java side is one shared instance.
    platform::JavaHost::getInstance().reset();
    DownloadUI* download = opened(DownloadUI::create());
    ASSERT_NE(download, nullptr);
    // Each address panel holds its rich text.
    for (const char* panel : {"Panel_address1", "Panel_address2", "Panel_address3"})
        EXPECT_FALSE(
            NodeHelper::GetChildByNameRecursion(download->getRootWidget(), panel)->getChildren().empty())
            << panel;
    struct Case {
        const char* button;
        const char* copied;
    };
    for (const Case& c :
         {Case{"Button_copyaddress1", "https://a.example/ios"},
          Case{"Button_copyaddress2", "https://a.example/apk"}, Case{"Button_copyaddress3", "ask us"}}) {
        SCOPED_TRACE(c.button);
        // The toast reads the same for the three buttons, so it is cleared before each click.
        // Otherwise the text of the first would pass for the others.
        ToastUI::resetForTest();
        ASSERT_TRUE(click(download->getRootWidget(), c.button));
        EXPECT_EQ(ToastUI::getInstance()->getShownText(), "copied");
        const auto shared =
            platform::JavaHost::getInstance().callsTo(platform::JavaHost::kJniHelperClass, "share");
        // The text leaves through the Java helper's share call, as its first argument. The last
        // recorded call is the one made by this click.
        ASSERT_FALSE(shared.empty());
        ASSERT_FALSE(shared.back().args.empty());
        EXPECT_EQ(platform::javaString(shared.back().args[0]), c.copied);
    }
    // Types outside the three buttons wire nothing.
    const size_t before = platform::JavaHost::getInstance().calls().size();
    download->btnFunc(-1);
    download->btnFunc(3);
    EXPECT_EQ(platform::JavaHost::getInstance().calls().size(), before);
}

TEST_F(HallRewardDialogsTest, APayCellShowsItsTextsAndItsPriceAndItsButtonRunsTheCellsCallback) {
    writeTexts(std::string(kTexts) + "paycell_price_format,\"%d yuan\"\n");
    PayCell* cell = PayCell::create();
    ASSERT_NE(cell, nullptr);
    scene_->addChild(cell);
    cell->setTitle("gold pack");
    cell->setContent("60000 coins");
    // A number goes through the table's format, while the overload for text shows it as it is,
    // "free" included.
    cell->setPrice(6);
    EXPECT_EQ(textOf(cell, "Label_title"), "gold pack");
    EXPECT_EQ(textOf(cell, "Label_content"), "60000 coins");
    EXPECT_EQ(textOf(cell, "Label_num"), "6 yuan");
    cell->setPrice("free");
    EXPECT_EQ(textOf(cell, "Label_num"), "free");
    // Without a callback the button does nothing; with one it gets the cell, and a copy its own.
    EXPECT_TRUE(click(cell, "Button_pay"));
    std::vector<PayCell*> paid;
    cell->setCallback([&](PayCell* which) { paid.push_back(which); });
    EXPECT_TRUE(click(cell, "Button_pay"));
    // The copy takes over the callback but passes itself to it, and its price label is its own.
    // Had the button stayed bound to the original, the second payment would name the wrong cell.
    PayCell* copy = cell->cloneCell();
    ASSERT_NE(copy, nullptr);
    scene_->addChild(copy);
    copy->setPrice(12);
    EXPECT_EQ(textOf(copy, "Label_num"), "12 yuan");
    EXPECT_EQ(textOf(cell, "Label_num"), "free");
    EXPECT_TRUE(click(copy, "Button_pay"));
    EXPECT_EQ(paid, (std::vector<PayCell*>{cell, copy}));
}

// ---- templates that cannot be cloned -----------------------------------------------------------

bool named(const eng::ui::Widget& w, const char* name) {
    return w.getName() == name;
}
bool hasListAncestor(const eng::Node* n) {
    // Starts at the parent, so a list is not its own ancestor. A null node has none.
    for (const eng::Node* p = n ? n->getParent() : nullptr; p; p = p->getParent())
        if (dynamic_cast<const eng::ui::ListView*>(p)) return true;
    return false;
}
int childrenNamed(eng::Node* parent, const char* name) {
    // Counts direct children only and not deeper ones, since the tests ask where a copy was added.
    // A missing parent counts as 0.
    int n = 0;
    if (parent)
        for (eng::Node* c : parent->getChildren()) n += c->getName() == name ? 1 : 0;
    return n;
}

// Each dialog list whose template cannot be cloned lacks that copy: no child added, the other
// items still there, the refusal logged with the template's name, and the dialog goes on (a draw
// still ends, a claim still shows).
TEST_F(HallRewardDialogsTest, ADialogWhoseTemplateCannotBeClonedLacksThatCopyAndKeepsTheRest) {
    // What a row has seen: copies of the refused template, and the items that must still be there.
    // Both start at -1, so a value that was never filled in cannot match an expected 0.
    struct Seen {
        int refusedCopies = -1;
        int others = -1;
        bool operator==(const Seen&) const = default;
    };
    using eng::test::RefusedClones;
    using Widget = eng::ui::Widget;
    DataManager* player = DataManager::getInstance();
    auto strip = [](LotteryUI* lottery) {
        return NodeHelper::find<eng::ui::ScrollView>(lottery->getRootWidget(), "ScrollView_hisLottery");
    };
    // Runs a draw of 5000 coins (cell 3) to its end.
    auto draw = [this](LotteryUI* lottery) {
        // False when the button does not take the tap or the draw does not end in time. The prize
        // of 5000 leads to cell 3, whose icon one of the rows refuses to copy.
        if (!click(lottery->getRootWidget(), "Button_start")) return false;
        CSProto::packs answer{};
        answer.cmd = 916;
        answer.Body<CSProto::CMD_PLAY_PRIZEDRAWSC>().result = 1;
        answer.Body<CSProto::CMD_PLAY_PRIZEDRAWSC>().prize = CSProto::PROPERTY{2, 5000};
        inject(answer);
        return stepUntil([&] { return !lottery->isBusy(); }, 60 * 14);
    };
    // Three earlier draws of 1000 coins. In the history strip they are shown with copies of
    // Panel_cell1, which the first row refuses.
    auto threeDraws = [player] {
        std::vector<CSProto::PROPERTY> history(3, CSProto::PROPERTY{2, 1000});
        player->setAstDrawHis_arraylen(3);
        player->setAstDrawHis(history.data(), 3);
    };
    struct Row {
        const char* dialog;
        const char* refusedName;
        // Null means that nothing is refused at first. Such a row sets its rule after the dialog
        // has opened, because opening already clones the same template for the history it shows.
        std::function<bool(const Widget&)> refuses;  // from the start; the row may change it
        std::function<Seen(RefusedClones&)> run;
        Seen expected;
    } rows[] = {
        {"lucky draw history: the award icons in the cells",
         "Panel_cell1",
         [](const Widget& w) { return named(w, "Panel_cell1"); },
         [&](RefusedClones&) {
             threeDraws();
             LotteryUI* lottery = opened(LotteryUI::create());
             int icons = 0;
             for (eng::Node* cell : strip(lottery)->getChildren())
                 icons += childrenNamed(cell, "Panel_cell1");
             // The three cells are there without their icons: a missing icon must not cost the
             // cell.
             return Seen{icons, static_cast<int>(strip(lottery)->getChildren().size())};
         },
         {0, 3}},
        {"lucky draw history: the new cell after a draw",
         "Panel_def",
         nullptr,
         [&](RefusedClones& refused) {
             threeDraws();
             player->setLeftLotteryTimes(1);
             LotteryUI* lottery = opened(LotteryUI::create());
             // From here on the next history cell cannot be made. The three shown at opening were
             // cloned before.
             refused.refuse([](const Widget& w) { return named(w, "Panel_def"); });
             EXPECT_TRUE(draw(lottery));
             runSeconds(1);
             // The draw is kept in the history; the strip shows the three cells it had, moved on (cells
             // 2 to 4), and the first place stays empty.
             EXPECT_EQ(player->getAstDrawHis_arraylen(), 4);
             EXPECT_EQ(strip(lottery)->getChildByTag(1), nullptr);
             EXPECT_NE(strip(lottery)->getChildByTag(2), nullptr);
             // The cells beyond the first three would be copies made after the refusal, so the
             // expected difference is 0.
             return Seen{static_cast<int>(strip(lottery)->getChildren().size()) - 3,
                         static_cast<int>(strip(lottery)->getChildren().size())};
         },
         {0, 3}},
        {"lucky draw history: the award flying into the new cell",
         "Panel_cell3",
         nullptr,
         [&](RefusedClones& refused) {
             threeDraws();
             player->setLeftLotteryTimes(1);
             LotteryUI* lottery = opened(LotteryUI::create());
             refused.refuse([](const Widget& w) { return named(w, "Panel_cell3"); });
             EXPECT_TRUE(draw(lottery));
             runSeconds(1);
             eng::Node* fresh = strip(lottery)->getChildByTag(1);
             EXPECT_NE(fresh, nullptr);
             EXPECT_EQ(
                 childrenNamed(NodeHelper::GetChildByNameRecursion(lottery->getRootWidget(), "Panel_award"),
                               "Panel_cell3"),
                 1);  // the wheel's own cell, no copy beside it
             // The new cell itself was cloned and makes four. It just lacks the icon that should
             // have flown into it.
             return Seen{childrenNamed(fresh, "Panel_cell3"),
                         static_cast<int>(strip(lottery)->getChildren().size())};
         },
         {0, 4}},
        {"lucky draw used-up box",
         "Panel_timnes_useup",
         [](const Widget& w) { return named(w, "Panel_timnes_useup"); },
         [&](RefusedClones&) {
             player->setLeftLotteryTimes(0);
             LotteryUI* lottery = opened(LotteryUI::create());
             EXPECT_TRUE(click(lottery->getRootWidget(), "Button_start"));
             runFrames(2);
             eng::Node* frame = NodeHelper::GetChildByNameRecursion(lottery->getRootWidget(), "Panel_frame");
             return Seen{childrenNamed(frame, "TimesUseUpBox"), lottery->isVisible() ? 1 : 0};
         },
         {0, 1}},
        {"mail attachments",
         "Panel_default",
         [](const Widget& w) {
             // The name alone is not precise enough here. The template must also lie in an
             // attachment panel, and in a row that already stands in a list.
             return named(w, "Panel_default") && w.getParent() &&
                    w.getParent()->getName() == "Panel_attach" && hasListAncestor(&w);
         },
         [&](RefusedClones&) {
             MailUI* mail = opened(MailUI::create());
             sentPackets();
             // Each mail has two attachments, so up to four cells could have been added. Both
             // mails must still be listed.
             inject(mailPage(1, 1, {41, 42}, MailUI::kHasAttachment, {{2, 25000}, {2, 30000}}));
             int cells = 0;
             for (unsigned id : {41u, 42u}) {
                 eng::Node* attach =
                     NodeHelper::GetChildByNameRecursion(mail->getMailById(id), "Panel_attach");
                 cells += childrenNamed(NodeHelper::GetChildByNameRecursion(attach, "Panel_content"),
                                        "Panel_default");
             }
             return Seen{cells, static_cast<int>(mail->getList()->getItems().size())};
         },
         {0, 2}},
        {"login streak cards",
         "Panel_card1",
         [](const Widget& w) { return named(w, "Panel_card1"); },
         [&](RefusedClones&) {
             ConLoginGiftUI* gift = opened(ConLoginGiftUI::create());
             // The days are set although no card exists. The dialog has to get through its marking
             // of received cards without any.
             gift->setConLoginDays(3);
             eng::Node* list = NodeHelper::GetChildByNameRecursion(gift->getRootWidget(), "Panel_cardlist");
             // The template stays hidden where it stands.
             eng::Node* model = NodeHelper::GetChildByNameRecursion(gift->getRootWidget(), "Panel_card1");
             EXPECT_FALSE(model && model->isVisible());
             return Seen{list ? static_cast<int>(list->getChildrenCount()) : -1, gift->card(0) ? 1 : 0};
         },
         {0, 0}},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.dialog);
        // Refuses clones for as long as it lives, so the rule of one row ends with its pass. It is
        // made before the dialogs, because some templates are cloned as soon as a dialog is
        // created.
        RefusedClones refused(r.refuses);
        // A new scene for each row, so that no dialog of an earlier row takes part in this one.
        scene_ = runScene();
        EXPECT_EQ(r.run(refused), r.expected);
        // The refusal must be logged with the template's name, which is how a broken layout would
        // be found. On failure the first log line is printed.
        EXPECT_TRUE(refused.named(r.refusedName))
            << (refused.lines().empty() ? "no log line" : refused.lines().front());
        // Runs on while the clones are still refused, so that work put off to the next frames has
        // to cope with the missing copy too.
        runFrames(2);
    }
}

}  // namespace
