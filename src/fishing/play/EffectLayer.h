// The layer above fish, bullets and seats (z-order 10): the kill rewards (coins, labels, big coin,
// dragon tokens, the jackpot board), the entry into the room's sea scene and the animated changes
// between the sea scenes (the reveal back to the open sea, the change light, the turtle into the DD
// scene, the draw into the DP scene), and the holders of the panels it opens: the exchange, the chat
// box, the ranking layer, the tips ring, the guess button, the scene symbol and the seats' treasure
// markers. The side menu, shop button, tips ring and ranking layer are built only when the work
// setting's server differs from its built-in preset's.
#pragma once

#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace eng {
class Label;
class Menu;
class MenuItem;
class MenuItemSprite;
class ProgressTimer;
}  // namespace eng
class TopsLayer;
class BGTipsAround;
class guessButton;
class AndroidDPAction;
class UserTradeBox;
class UserChatBox;

class EffectLayer : public eng::Layer {
public:
    ENG_CREATE_FUNC(EffectLayer)
    bool init() override;
    // The registry forgets a layer that goes.
    ~EffectLayer() override;

    // ---- rewards ----
    void addCoin(long long coins, int realCoin, eng::Vec2 where, int position);
    static int getCoinCount(int realCoin);
    // The coins' places for n coins around the kill point (landscape offsets along x; portrait
    // along the turned y), centred and alternating right and left.
    static std::vector<eng::Vec2> coinPlaces(int n, eng::Vec2 where, bool portrait);
    void creatOneCoin(eng::Vec2 point, int position);
    void addBigCoin(long long coins, int position);
    void removeBigCoin();
    void addEX(eng::Vec2 where, int seat);
    void onExGenerateCallback(int seat);
    void goldAnimation(long long amount, int seat);
    void removeGoldAnimation();
    static std::string goldBoardFrame(long long amount);

    // ---- scenes ----
    void intoShip();
    void sceneGo();
    void sceneGoDD();
    void sceneGoDP();
    void sceneDragon();
    void gotoDd();
    void gotoDp();
    void gotoFunc();
    void changeLayerAnimation();
    void update(float dt) override;
    void removeDragonPalaceLayer();
    void changeSceneAnimation();
    void removeTarget();
    void turtleAction();
    void RemoveTurtle();
    void sorllActionDP(const std::string& name);
    static int dpKind(const std::string& name);
    void activeSpriteCallBackFunc();
    void activeSpriteCallBackFunc1();
    void DPCallBack();
    void doFunc() { scheduleUpdate(); }

    // ---- panels and the side menu ----
    void initButton();
    void addButtonMenu();
    void initMenuButton();
    void menuMusicOpenCallback();
    void menuMusicCloseCallback();
    void menuSetMusicCallback();
    void menuHelpCallback() {}
    void menuChatCallback() { addChatLayer(); }
    void menuQuitCallback() { exitGame(); }
    void exitGame() {}
    bool checkMenuButton() const;
    void addSignSprite(eng::Node* item);
    void addChatSign();
    void addMenuSign();
    void addChatLayer();
    void addTopLayer();
    void addBGTipAround();
    void addBuyButton();
    void addBuyLayer();
    void addGuessButton();
    void setDragonPic(int position, bool palace);
    void removeDragonPic();
    eng::Node* addGuessTurntableLog(int seat);
    void onRemoveSchedule();

    // The last kill reward shown (the runner and tests read it).
    struct Reward {
        std::string label;
        int coins = 0;
        int position = -1;
    };
    const Reward& lastReward() const { return m_lastReward; }
    bool isSoundOff() const { return m_soundOff; }
    bool isRevealing() const { return m_reveal != nullptr; }
    eng::Label* bigCoinLabel() const { return m_bigCoinLabel; }
    eng::Sprite* goldBoard() const { return m_goldBoard; }
    eng::Menu* sideMenu() const { return m_sideMenu; }

    eng::Sprite* m_bigCoin = nullptr;  // the big coin's wheel
    eng::Sprite* m_dragonPic = nullptr;
    guessButton* m_guessButton = nullptr;
    TopsLayer* m_topBoard = nullptr;
    BGTipsAround* m_tipsRing = nullptr;
    UserTradeBox* m_tradeBox = nullptr;
    UserChatBox* m_chatBox = nullptr;
    std::string m_entryScene = "1";

    static constexpr int kSignTag = 99;

private:
    eng::Vec2 centre() const;
    bool portrait() const;

    eng::Size m_win;
    eng::Sprite* m_wave1 = nullptr;
    eng::Sprite* m_wave2 = nullptr;
    eng::ProgressTimer* m_reveal = nullptr;
    eng::Sprite* m_goldWheel = nullptr;
    eng::Sprite* m_goldBoard = nullptr;
    AndroidDPAction* m_dpAction = nullptr;
    eng::Sprite* m_target = nullptr;
    eng::Label* m_bigCoinLabel = nullptr;
    eng::MenuItem* m_toggleItem = nullptr;
    eng::Menu* m_toggleMenu = nullptr;
    bool m_soundOff = false;
    std::vector<eng::MenuItem*> m_menuItems;
    eng::MenuItem* m_chatItem = nullptr;
    eng::MenuItemSprite* m_soundItem = nullptr;
    eng::Menu* m_sideMenu = nullptr;
    eng::Sprite* m_changeLight = nullptr;
    eng::Sprite* m_entryLight = nullptr;
    eng::Sprite* m_turtle = nullptr;
    Reward m_lastReward;
};
