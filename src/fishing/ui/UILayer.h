// The fishing scene's top layer: it owns the panels (side menu, help, exit, tip box, keyboard, gift,
// torpedo panel, quick bar), plays the torpedo flights and explosions of the four seats, is the one
// listener the panels report to, and holds the way out of the game back to the hall.
#pragma once

#include <memory>
#include <string>

#include "engine/Scene.h"
#include "fishing/ui/UiListeners.h"

namespace eng {
class Action;
class Armature;
class Scene;
}  // namespace eng

class UiLei;
class UiUserLei;
class UiSideMenu;
class UiHelp;
class UiExit;
class UiTip;
class UiGive;
class UIKeyBoard;
class UiPrizePanel;

// The torpedo ready flag:
//   state   enters                                 leaves
//   ready   start; the own seat's explosion ends;  a shot asked for -> waiting
//           a refusal of the waiting request
//   waiting a shot asked for                       see ready
class UILayer : public eng::Layer,
                public UiUserLeiListener,
                public UiLeiListener,
                public UiSideMenuListener,
                public UiExitListener,
                public UiGiveListener {
public:
    static constexpr int kSeats = 4;
    static constexpr int kShakeTag = 0x5A4B;

    static UILayer* create(eng::Scene* scene);
    using eng::Layer::init;
    bool init(eng::Scene* scene);
    ~UILayer() override;

    // Listener operations.
    void onGive(const std::string& userId, int kind, int count) override;
    void showTip(const char* text) override;
    void onExitGame() override;
    virtual void onOpenMall();
    int checkYuLeiKucun(int kind, bool showTip) override;
    void shootYuLei(int kind, bool request, int seat, long long amount) override;
    int getKucun(int kind) override;
    void showGiveUi(int kind) override;
    void buyYuLei(int kind) override;
    void showHelp() override;
    void showDaoju() override;
    void showExit() override;

    // Server answers and the aiming layer.
    static void onChangePrice(float qtPrice, float goldPrice);
    void onLeiDiaoL(int seat, int explodeType);
    void onLeiCountChange();
    void showPrizePanel(bool show);
    void showGiveSure(int status, const std::string& receiverName);
    void showGiveResult(int code);
    // A torpedo shot the server refused (an "explode" whose status is not 1).
    void onShotRefused(const std::string& userId);
    void showMoneyTip();
    void showFiveYuLei(bool show);
    void hideKeyBoard();
    void onBulletBuzu();
    void onYuleiBuzu(int kind);

    // The exit of the game: room type 1, socket closed, music paused, the fishing scenes popped,
    // offline flag cleared, automatic fire and the effect layer's schedules stopped, pools drained.
    // A second exit in the same frame does nothing more.
    static void doExitGame();

    bool isTorpedoReady() const { return m_ready; }
    int flightMarker(int seat) const { return seat >= 0 && seat < kSeats ? m_flightMarkers[seat] : -1; }
    UiTip* tip() const { return m_tip.get(); }
    UiLei* torpedoPanel() const { return m_lei.get(); }
    UiUserLei* quickBar() const { return m_userLei.get(); }
    UiGive* giftPanel() const { return m_give.get(); }
    UIKeyBoard* keyboard() const { return m_keyboard.get(); }
    UiPrizePanel* prizePanel() const { return m_prizePanel.get(); }
    UiSideMenu* sideMenu() const { return m_sideMenu.get(); }
    UiHelp* help() const { return m_help.get(); }
    UiExit* exitPanel() const { return m_exit.get(); }
    eng::Armature* flight(int seat) const { return seat >= 0 && seat < kSeats ? m_flights[seat] : nullptr; }
    eng::Armature* explosion(int seat) const {
        return seat >= 0 && seat < kSeats ? m_explosions[seat] : nullptr;
    }
    eng::Armature* giftAnimation() const { return m_gift; }
    int pendingGiftKind() const { return m_giftKind; }

private:
    void onFlightComplete(int seat);
    void onExplosionComplete(int seat);
    // Plays a movement by name (index when name is empty); one that cannot play completes at once.
    void playMovement(eng::Armature* armature, const std::string& name, int index, void (UILayer::*done)(int),
                      int seat);

    eng::Node* m_scene = nullptr;
    std::unique_ptr<UiLei> m_lei;
    std::unique_ptr<UiUserLei> m_userLei;
    std::unique_ptr<UiSideMenu> m_sideMenu;
    std::unique_ptr<UiHelp> m_help;
    std::unique_ptr<UiExit> m_exit;
    std::unique_ptr<UiTip> m_tip;
    std::unique_ptr<UIKeyBoard> m_keyboard;
    std::unique_ptr<UiGive> m_give;
    std::unique_ptr<UiPrizePanel> m_prizePanel;
    bool m_ready = true;
    bool m_ownShotWaiting = false;
    eng::Armature* m_gift = nullptr;
    eng::Armature* m_explosions[kSeats] = {};
    eng::Armature* m_flights[kSeats] = {};
    eng::Action* m_shake = nullptr;
    int m_giftKind = -1;
    int m_giftCount = 0;
    std::string m_giftUser;
    long long m_pendingAmounts[kSeats] = {};
    int m_flightMarkers[kSeats] = {-1, -1, -1, -1};
};
