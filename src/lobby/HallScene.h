// The hall: the scene after login and after every game, never reused (each warp to map 1 builds a
// new one). It shows the player panel (name, VIP level, coins), the game entries (a carousel of
// cards swiped sideways, a list of game buttons, or the fishing hall's buttons) and opens a game by
// its scene id; it follows the server's attribute, nickname, error, warp and function-switch
// messages, feeds the hall pop-up queue while it is up and offers the exit box on the Back key. Its
// scene tag 1111111 tells the shared pop-ups that the hall is running.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/HallEventTriggerManager.h"
#include "engine/Scene.h"
#include "lobby/HallChatBar.h"
#include "lobby/HallOnlineGift.h"
#include "lobby/HallSubUI.h"
#include "net/MsgDispatcher.h"

namespace eng::ui {
class Widget;
}
class UpdateResUI;

class HallScene : public eng::Scene {
public:
    static constexpr const char* kPopupEvents[] = {"openLimitedSaleUI", "openConLoginGiftUI",
                                                   "openVerifyCodeUI", "openAnnouncementUI"};
    static constexpr float kCardSpacing = 320.f;
    static constexpr float kSideScale = 0.75f;
    static constexpr int kSideMaskOpacity = 160;
    static constexpr int kEnterAlertTag = 10086;
    static constexpr int kCountUpTag = 12;
    // The blinking of a card picture's children: one at a time, restarted when the cards are laid
    // out again.
    static constexpr int kSplashEyeTag = 13;
    static constexpr float kEnterAlertSeconds = 5.f;
    static constexpr const char* kLayoutName = "HallUi_1_new.csb";
    static constexpr const char* kUpdateDialogName = "Panel_uptUI";
    static constexpr int kUpdateDialogZOrder = 108;

    static HallScene* create();
    static HallScene* GetCurInstance();
    HallScene();
    ~HallScene() override;
    bool init() override;
    std::string getDescription() const override { return "HallScene"; }
    void onEnter() override;
    void onExit() override;

    // ---- player panel ----
    eng::Node* getNode(int n);
    // The player's name on the panel (the node's own name stays reachable by a std::string).
    using eng::Scene::setName;
    void setName(const char* name);
    void setVip(int level);
    void initData();

    // ---- coins ----
    void setCoin(long long coins);
    void updateCoin(bool animate, float seconds, long long value);
    bool needAutoUpdateCoin() const;
    void initCoin();
    // A reward dialog's start and end (hold flag by its action tag: 4, 5, 6, 8, 9, 10, 11, 14; the
    // prize panel's effect holds no flag and its timers run under their own tag, so that they never
    // cut the login-streak gift's).
    void onGainCoinStart(int holdTag);
    void onGainCoinEnd(int holdTag, eng::Node* from, long long amount);
    // Hold tags of the reward dialogs.
    static constexpr int kRewardHold = 4, kCommentHold = 5, kLotteryHold = 6, kCashCowHold = 8, kRankHold = 9,
                         kConLoginHold = 10, kOnlineGiftHold = 11, kRecommendHold = 14, kPrizePanelHold = 16;
    // The lucky draw: a won draw counts the label up at once; a lost one frees the label.
    void onLotteryResult(bool won);
    void onLotteryEnd(eng::Node* from);
    // Coins fly from the dialog to the hall's coin icon.
    void flyCoins(int holdTag, eng::Node* from);
    bool isCoinHeld(int holdTag) const;
    // The coin callbacks a hall dialog is given, by its panel name ("Panel_reward", "Panel_comment",
    // "Panel_lottery", "Panel_cashcow", "Panel_newcashcow", "Panel_rank", "Panel_recommend",
    // "Panel_online_gift", "Panel_conloginRoot"); empty for any other.
    GainCoinCallbacks coinCallbacksFor(const std::string& panelName);

    // ---- cards and games ----
    void initCards();
    void openScene(int id);
    void updateLackresStatus();
    void showEnterSceneAlert();
    void hideEnterSceneAlert();
    void showCheckResAlert();
    void hideCheckResAlert();
    void slideCards(bool next);
    int getCurCardIndex() const { return m_curCardIndex; }
    int getCardCount() const { return m_cardCount; }
    const std::vector<eng::Node*>& getCards() const { return m_cards; }
    const std::vector<int>& getCardTags() const { return m_cardTags; }
    // What each entering step did, in order ("warp 101", "rooms 300", "tc", "gm", "live").
    const std::vector<std::string>& getEnteredSteps() const { return m_entered; }

    // Message 2200: every card shown again and the carousel rebuilt (the fishing hall: its more-games
    // button follows its bit).
    void onFunctionSwitches();
    void existGame();
    void closePanelUI(const std::string& name);
    // The captcha pop-up: made when the captcha state is 0 and none is open, finished at its close;
    // any other state finishes the event at once.
    void openVerifyCodeUI(HallEventTriggerManager::CloseCallback done);
    // The limited sale, the login-streak gift and the announcement of the pop-up queue, and the
    // prize panel on entering; each completes its event when its dialog closes or hides, or at once
    // when it has nothing to show.
    void openLimitedSaleUI(HallEventTriggerManager::CloseCallback done);
    void openConLoginGiftUI(HallEventTriggerManager::CloseCallback done);
    void openAnnouncementUI(HallEventTriggerManager::CloseCallback done);
    void openHallPrizePanel(HallEventTriggerManager::CloseCallback done);
    // The account buttons (own accounts only) and the quick-start button.
    void initBtns();
    // The rating button: press 0 hides it once the player has rated (state above 1); press 1 opens
    // the rating dialog as a tap does while the invitation flag is set.
    void commentUiOperation(int press);
    // The feature bar (built by init): "Button_mall" opens the shop as a tap does; every bar
    // dialog but the named one is hidden.
    void initSubUI();
    void openMall() { m_subUi.openMall(); }
    void closeSubUIBut(const std::string& name) { m_subUi.closeSubUIBut(name); }
    // The online gift and the chat bar (built by init); held-back chat lines join the waiting ones.
    void initOnlineGift();
    void initEditView();
    // The icon named by the text "com_icon_name": when its file is found but the texture cache
    // cannot load it, the platform is asked to load it.
    void loadIcon();
    void dealDelayMsg() { m_chatBar.dealDelayMsg(); }
    HallSubUI& getSubUi() { return m_subUi; }
    HallOnlineGift& getOnlineGift() { return m_onlineGift; }
    HallChatBar& getChatBar() { return m_chatBar; }
    eng::ui::Widget* getRootWidget() const { return m_rootWidget; }
    // Pop-ups opened through the queue, by event name, in order.
    const std::vector<std::string>& getOpenedPopups() const { return m_opened; }

    // The game code of a card tag: (tag mod 1000000) / 10^(tag / 1000000), truncated.
    static int cardGameCode(int tag);
    static int cardGameCodeOf(int value, int cardTag);
    // The function-mask bit that switches a game code's card off (-1: never).
    static int cardFuncBit(int gameCode);

private:
    void initMsg();
    void registerPopupTriggers();
    void initGameEntries();
    void initCardList();
    void initFishingButtons();
    void centreCardOf(int value);
    void styleCard(eng::Node* card, bool centre);
    void onCardsTouch(int type);
    void rotatePicture();
    void onAttributes(const CSProto::packs& packet);
    void runEnterStep(int id);
    // Brings the game's resources up to date, then runs its entering step.
    void updateSceneRes(int id);
    // A game's update that failed or could not start: the toast, the dialog and the panel closed.
    void onSceneUpdateFailed(int id);
    static UpdateResUI* runningUpdateDialog();
    static void closeUpdateDialog();
    // Opens the room list of that name over the hall (z-order 100, centred), made on first use.
    void openSessionList(const char* name, const std::function<eng::Node*()>& make);

    eng::ui::Widget* m_rootWidget = nullptr;
    std::map<int, eng::Node*> m_nodeCache;
    int m_curCardIndex = -1;
    int m_cardCount = 0;
    std::vector<eng::Node*> m_cards;
    std::vector<int> m_cardTags;
    std::map<int, bool> m_coinHolds;
    long long m_shownCoin = 0;
    std::vector<std::string> m_opened;
    HallSubUI m_subUi;
    HallOnlineGift m_onlineGift;
    HallChatBar m_chatBar;
    std::vector<std::string> m_entered;
    // Scenes whose resource update runs.
    std::set<int> m_updatingScenes;
    // The carousel's touch: start point, pressed marker.
    eng::Vec2 m_touchStart;
    bool m_pressed = false;
    std::vector<std::unique_ptr<MsgDispatcher::Callback>> m_callbacks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    static HallScene* s_instance;
};
