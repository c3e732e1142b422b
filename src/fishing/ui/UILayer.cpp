/*
 * Builds the fishing panels and torpedo animations once, then passes calls between the panels, the
 * server requests and the game state. A torpedo shot is a chain: the player's request goes out, a
 * seat's shot comes in through the same shootYuLei, its flight plays, the flight's end starts the
 * explosion, and the end of the own seat's explosion allows the next request. A gift takes two
 * steps, first the receiver and then the confirmed kind and count, with the pending gift kept in
 * between. Panels whose layout did not load stay null, so calls to them are guarded.
 */
#include "fishing/ui/UILayer.h"

#include <cstdio>

#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Armature.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/ui/LayoutReader.h"
#include "fishing/net/NetWorkWorker.h"
#include "fishing/net/PostOffice.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/play/Scenes.h"
#include "fishing/play/UserTradeBox.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/Pool.h"
#include "fishing/state/SystemConst.h"
#include "fishing/ui/UiPanels.h"
#include "fishing/ui/UiTorpedo.h"
#include "ui/NodeHelper.h"

namespace {
constexpr const char* kExplosionSound = "res/sound/leiexplore.ogg";
constexpr const char* kArmatureFiles[] = {
    "res/new2016/torpedo_gift/torpedo_gift.csb", "res/new2016/torpedo_firing/torpedo_firing.csb",
    "res/new2016/YuLeiRecovery/YuLeiRecovery.csb", "res/new2016/YuLeiAnimationLeft/YuLeiAnimationLeft.csb",
    "res/new2016/torpedo_fire/torpedo_fire.ExportJson"};

// A null root gives a null child. The side menu, help, exit and tip controllers accept that and
// skip their setup.
eng::Node* layoutChild(eng::Node* root, const char* name) {
    return root ? root->getChildByName(name) : nullptr;
}

// A layout, logged once and left out when it does not load.
eng::ui::Widget* loadLayout(const char* path) {
    eng::ui::Widget* root = eng::ui::LayoutReader::getInstance()->widgetFromFile(path);
    if (!root)
        fishing_ui::warnOnce(std::string("the layout ") + path + " does not load; its panels are not built");
    return root;
}
}  // namespace

UILayer* UILayer::create(eng::Scene* scene) {
    return eng::createRef<UILayer>(scene);
}

bool UILayer::init(eng::Scene* scene) {
    if (!eng::Layer::init()) return false;
    m_scene = scene;
    eng::ArmatureDataManager* armatures = eng::ArmatureDataManager::getInstance();
    for (const char* file : kArmatureFiles) {
        if (!armatures->addArmatureFileInfo(file))
            fishing_ui::warnOnce(std::string("the armature ") + file + " does not load");
    }
    // The circle's four moves add up to zero, and the two outer moves, (-10, 10) and (10, -10),
    // cancel as well. A shake that runs to its end, 0.01 + 3 x 0.2 + 0.01 = 0.62 s, therefore
    // leaves the layer where it was. A changed step needs its opposite changed too.
    eng::FiniteTimeAction* circle =
        eng::Sequence::create(eng::MoveBy::create(0.05f, {20, 0}), eng::MoveBy::create(0.05f, {0, -20}),
                              eng::MoveBy::create(0.05f, {-20, 0}), eng::MoveBy::create(0.05f, {0, 20}));
    m_shake = eng::Sequence::create(eng::MoveBy::create(0.01f, {-10, 10}), eng::Repeat::create(circle, 3),
                                    eng::MoveBy::create(0.01f, {10, -10}));
    // This is a template that each flight's end clones, so it needs a reference of its own until
    // the destructor releases it.
    m_shake->retain();

    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    const bool landscape = win.width >= win.height;
    // Portrait takes x from the negated height and y from the width, as fishing_ui::centre does.
    const eng::Vec2 explosionAt =
        landscape ? eng::Vec2(win.width / 2, win.height / 2) : eng::Vec2(-win.height / 2, win.width / 2);
    // A 1280 x 720 window puts the flights at (1280, 360), a 720 x 1280 window at (-1280, 0).
    const eng::Vec2 flightAt = landscape ? eng::Vec2(win.width, win.height / 2) : eng::Vec2(-win.height, 0);
    m_gift = eng::Armature::create("torpedo_gift");
    m_gift->setAnchorPoint({0.5f, 0.5f});
    // Hidden until onLeiDiaoL places it at a seat.
    m_gift->setVisible(false);
    addChild(m_gift);
    // Each seat has its own explosion and flight, so shots of different seats can overlap without
    // cutting each other off.
    for (int seat = 0; seat < kSeats; ++seat) {
        m_explosions[seat] = eng::Armature::create("torpedo_fire");
        m_explosions[seat]->setScale(3.f);
        m_explosions[seat]->setAnchorPoint({0.5f, 0.5f});
        m_explosions[seat]->setPosition(explosionAt);
        addChild(m_explosions[seat]);
        // The callback carries the seat because one pair of completion handlers serves all seats
        // and indexes the per-seat arrays with it. Movement events other than COMPLETE are
        // ignored.
        m_explosions[seat]->getAnimation()->setMovementEventCallFunc(
            [this, seat](eng::Armature*, eng::MovementEventType type, const std::string&) {
                if (type == eng::MovementEventType::COMPLETE) onExplosionComplete(seat);
            });
        m_flights[seat] = eng::Armature::create("torpedo_firing");
        m_flights[seat]->setAnchorPoint({0.5f, 0.5f});
        m_flights[seat]->setPosition(flightAt);
        m_flights[seat]->setVisible(false);
        addChild(m_flights[seat]);
        m_flights[seat]->getAnimation()->setMovementEventCallFunc(
            [this, seat](eng::Armature*, eng::MovementEventType type, const std::string&) {
                if (type == eng::MovementEventType::COMPLETE) onFlightComplete(seat);
            });
    }

    // Six controllers work on children of this one layout. If it does not load, all six stay null.
    if (eng::ui::Widget* side = loadLayout("res/new2016/SideUi/SideUi.ExportJson")) {
        // The drawing orders decide what covers what: the prize panel at 10, this layout at 9, the
        // torpedo panel at 8 and the quick bar at 1.
        addChild(side, 9);
        m_sideMenu = std::make_unique<UiSideMenu>(layoutChild(side, "bg"), this);
        m_help = std::make_unique<UiHelp>(layoutChild(side, "help"));
        m_exit = std::make_unique<UiExit>(layoutChild(side, "exit"), this);
        m_tip = std::make_unique<UiTip>(layoutChild(side, "tip_bg"));
        // The keyboard must exist before the gift panel, which receives a plain pointer to it. The
        // member order in the class matters too: the gift panel is declared later and so is
        // destroyed first.
        m_keyboard = std::make_unique<UIKeyBoard>(layoutChild(side, "key"));
        m_give = std::make_unique<UiGive>(layoutChild(side, "send"), this, m_keyboard.get());
    }
    if (eng::ui::Widget* lei = loadLayout("res/new2016/lei/lei.ExportJson")) {
        m_lei = std::make_unique<UiLei>(lei, this);
        addChild(lei, 8);
    }
    if (eng::ui::Widget* bar = loadLayout("res/new2016/SelectLeiUi/SelectLeiUi.ExportJson")) {
        m_userLei = std::make_unique<UiUserLei>(bar, this);
        addChild(bar, 1);
    }
    if (eng::Node* prize = NodeHelper::CreateWidgetFromFile("publish/PrizePanel.csb")) {
        m_prizePanel = std::make_unique<UiPrizePanel>(prize);
        addChild(prize, 10);
    } else {
        fishing_ui::warnOnce("the layout publish/PrizePanel.csb does not load; the prize panel is not built");
    }
    return true;
}

UILayer::~UILayer() {
    // Null when init stopped before building the shake.
    if (m_shake) m_shake->release();
}

// ---- listeners ----

int UILayer::checkYuLeiKucun(int kind, bool showTipToo) {
    const int stock = GameCenter::getInstance()->getYuLeiKuCun(kind);
    // Any stock other than zero is returned without a tip.
    if (stock != 0) return stock;
    if (showTipToo) showTip(fishing_ui::text("fishing_torpedo_none"));
    return 0;
}

int UILayer::getKucun(int kind) {
    return GameCenter::getInstance()->getYuLeiKuCun(kind);
}

void UILayer::showGiveUi(int kind) {
    if (m_give) m_give->showUi(true, kind);
}

void UILayer::buyYuLei(int kind) {
    POSTOFFICE::Send_BuyYuLei(kind, 1);
}

// Help, the torpedo panel and the exit question exclude each other: each of the three show methods
// closes the other two first. The -1 stands where onYuleiBuzu passes a torpedo kind.
void UILayer::showHelp() {
    if (m_exit) m_exit->showUi(false);
    if (m_lei) m_lei->showUi(false, -1);
    if (m_help) m_help->showUi(true);
}

void UILayer::showDaoju() {
    if (m_exit) m_exit->showUi(false);
    if (m_help) m_help->showUi(false);
    if (m_lei) m_lei->showUi(true, -1);
}

void UILayer::showExit() {
    if (m_lei) m_lei->showUi(false, -1);
    if (m_help) m_help->showUi(false);
    if (m_exit) m_exit->showUi(true);
}

void UILayer::showTip(const char* text) {
    // Style 0 without an action: the sure button merely closes the box.
    if (m_tip) m_tip->showUi(true, text, 0, nullptr);
}

void UILayer::onExitGame() {
    doExitGame();
}

void UILayer::onOpenMall() {
    // The fishing scenes are popped before the hall is asked for its mall. Nothing after this call
    // uses a member of the layer.
    onExitGame();
    callService(ServiceRegistry::get().fishing.openHallMall);
}

// ---- torpedoes ----

void UILayer::onChangePrice(float qtPrice, float goldPrice) {
    UiLei::onPrice(qtPrice, goldPrice);
}

void UILayer::onLeiCountChange() {
    if (m_userLei) m_userLei->onCountChange();
}

void UILayer::shootYuLei(int kind, bool request, int seat, long long amount) {
    if (request) {
        if (!m_ready) {
            showTip(fishing_ui::text("fishing_torpedo_busy"));
            return;
        }
        m_ready = false;
        // Marks the request as unanswered, so that onShotRefused can tell its refusal from one
        // that comes after the shot has started. Both flags are set before the request is sent.
        m_ownShotWaiting = true;
        POSTOFFICE::Send_ShootYuLei(kind);
        return;
    }
    // The seat indexes the per-seat arrays and the kind becomes part of a movement name, so both
    // are checked before use. Kinds count from 1, seats from 0.
    if (seat < 0 || seat >= kSeats || kind < 1 || kind > torpedo::kKinds) {
        fishing_ui::warnOnce("a torpedo shot of an unknown seat or kind is not shown");
        return;
    }
    // The own shot has started, so a refusal arriving from now on must not give the ready flag
    // back in mid-flight.
    if (seat == GameCenter::getInstance()->getMyUserPos()) m_ownShotWaiting = false;
    // The amount waits here until the flight ends, when onFlightComplete hands it to the game
    // state.
    m_pendingAmounts[seat] = amount;
    m_flightMarkers[seat] = seat;
    m_flights[seat]->setVisible(true);
    char movement[16];
    // Movement names count seats from 1: seat 0 with kind 2 plays "t1_2", seat 3 with kind 1 plays
    // "t4_1".
    std::snprintf(movement, sizeof movement, "t%d_%d", seat + 1, kind);
    playMovement(m_flights[seat], movement, -1, &UILayer::onFlightComplete, seat);
}

// The done handler is what moves a shot on to its next stage. Calling it directly for an
// unplayable movement keeps the chain going; otherwise the own seat would never become ready again
// after such a shot.
void UILayer::playMovement(eng::Armature* armature, const std::string& name, int index,
                           void (UILayer::*done)(int), int seat) {
    const eng::ArmatureData* data = armature ? armature->getArmatureData() : nullptr;
    // A name is looked up among the armature's movements, an index is checked against their
    // number. An armature without data counts as unplayable.
    const bool playable =
        data && (name.empty() ? index >= 0 && index < static_cast<int>(data->movements.size())
                              : data->findMovement(name) != nullptr);
    if (!playable) {
        fishing_ui::warnOnce("a torpedo movement that cannot play completes at once");
        (this->*done)(seat);
        return;
    }
    if (name.empty()) {
        armature->getAnimation()->playWithIndex(index, -1, 0);
    } else {
        armature->getAnimation()->play(name);
    }
}

void UILayer::onFlightComplete(int seat) {
    m_flights[seat]->setVisible(false);
    if (GameBgLayer* bg = SystemConst::getInstance()->m_bgLayer) {
        // The previous shake is stopped by its tag, so quick successive explosions never run two
        // shakes on the background at once.
        bg->stopActionByTag(kShakeTag);
        eng::Action* shake = m_shake->clone();
        shake->setTag(kShakeTag);
        bg->runAction(shake);
    }
    // An explosion still playing from this seat's previous shot is cut off, and the new one starts
    // from the beginning below.
    m_explosions[seat]->getAnimation()->stop();
    eng::Audio::getInstance().playEffect(kExplosionSound, false, 1.f, 0.f, 1.f);
    GameCenter* gc = GameCenter::getInstance();
    if (gc->m_fishLayer) gc->m_fishLayer->killAllFish();
    // The marker and amount belong to the shot that just landed. They are read before the marker
    // goes back to -1, which means no torpedo of this seat is in flight.
    gc->onYuLeiExplore(m_flightMarkers[seat], m_pendingAmounts[seat]);
    m_flightMarkers[seat] = -1;
    playMovement(m_explosions[seat], "", 0, &UILayer::onExplosionComplete, seat);
}

void UILayer::onExplosionComplete(int seat) {
    // Explosions of other seats leave the player's ready flag alone.
    if (seat == GameCenter::getInstance()->getMyUserPos()) m_ready = true;
}

void UILayer::onShotRefused(const std::string& userId) {
    // The ready flag comes back only for the player's own request still waiting.
    if (!m_ownShotWaiting) return;
    // A refusal without a user id counts as the player's own; one naming somebody else changes
    // nothing.
    if (!userId.empty() && userId != GameCenter::getInstance()->getMyId()) return;
    m_ownShotWaiting = false;
    m_ready = true;
}

void UILayer::onLeiDiaoL(int seat, int explodeType) {
    const std::deque<_tSystemGunAttr>& layout = SystemConst::getInstance()->m_seatLayout;
    // The seat is checked against the layout actually loaded, because it indexes that list and not
    // the per-seat arrays.
    if (seat < 0 || seat >= static_cast<int>(layout.size()) || explodeType < 0 || explodeType > 4) {
        fishing_ui::warnOnce("a torpedo drop of an unknown seat or kind is not shown");
        return;
    }
    m_gift->setPosition(layout[static_cast<size_t>(seat)].thirdPoint);
    m_gift->setVisible(true);
    const eng::ArmatureData* data = m_gift->getArmatureData();
    // The type doubles as a movement index. Passing the 0 to 4 check is not enough, since the
    // loaded armature may hold fewer movements.
    if (data && explodeType < static_cast<int>(data->movements.size()))
        m_gift->getAnimation()->playWithIndex(explodeType);
}

// ---- gifts ----

void UILayer::onGive(const std::string& userId, int kind, int count) {
    // A gift to oneself is answered here with result -4, and no request is sent.
    if (userId == GameCenter::getInstance()->getMyId()) {
        showGiveResult(-4);
        return;
    }
    // Kept for showGiveSure: the first request carries the receiver alone, while kind and count go
    // out after the player confirms.
    m_giftKind = kind;
    m_giftCount = count;
    m_giftUser = userId;
    POSTOFFICE::Send_GiveYuLei(userId);
}

void UILayer::showGiveSure(int status, const std::string& receiverName) {
    if (!m_tip) return;
    // A kind of -1 means no gift is pending, so even a status of 1 then takes the path below.
    if (status == 1 && m_giftKind != -1) {
        const char* format = fishing_ui::text("fishing_give_sure");
        std::string text;
        // The format is a text resource. It is used only if it takes two strings and an integer in
        // this order, because a mismatch with the arguments would be undefined behaviour.
        // Otherwise the three parts are joined with spaces.
        if (StringHelper::FormatTakes(format, {FormatArg::String, FormatArg::String, FormatArg::Int})) {
            text = StringHelper::format(format, receiverName.c_str(), torpedo::kindName(m_giftKind),
                                        m_giftCount);
        } else {
            text = receiverName + " " + torpedo::kindName(m_giftKind) + " " + std::to_string(m_giftCount);
        }
        m_tip->showUi(true, text.c_str(), 0, [this] {
            POSTOFFICE::Send_GiveYuLeiSure(m_giftKind, m_giftCount, m_giftUser);
            // Clearing the kind ends the pending gift once its confirmation is sent.
            m_giftKind = -1;
        });
        return;
    }
    m_tip->showUi(true, fishing_ui::text("fishing_give_unknown"), 0, [this] {
        // The kind is copied before it is cleared, so the gift panel reopens on the kind the
        // player had chosen.
        const int kind = m_giftKind;
        m_giftKind = -1;
        if (m_give) m_give->showUi(true, kind);
    });
}

void UILayer::showGiveResult(int code) {
    const char* key = nullptr;
    switch (code) {
        case 1:
            key = "fishing_give_result_1";
            break;
        case -1:
            key = "fishing_give_result_m1";
            break;
        case -2:
            key = "fishing_give_result_m2";
            break;
        case -3:
            key = "fishing_give_result_m3";
            break;
        case -4:
            key = "fishing_give_result_m4";
            break;
        default:
            // Codes without a text of their own show nothing.
            return;
    }
    showTip(fishing_ui::text(key));
}

// ---- the aiming layer and others ----

void UILayer::showMoneyTip() {
    if (m_tip) m_tip->showUi(true, fishing_ui::text("fishing_money_tip"), 0, [this] { onOpenMall(); });
}

void UILayer::showFiveYuLei(bool show) {
    if (m_userLei) m_userLei->showUi(show);
}

void UILayer::hideKeyBoard() {
    if (m_keyboard) m_keyboard->showBoard(false, nullptr, false);
}

void UILayer::showPrizePanel(bool show) {
    if (m_prizePanel) m_prizePanel->showUi(show);
}

void UILayer::onBulletBuzu() {
    // The exchange, unless the effect layer shows it already.
    if (EffectLayer* effect = GameCenter::getInstance()->m_effectLayer) effect->addBuyLayer();
}

void UILayer::onYuleiBuzu(int kind) {
    if (m_lei) m_lei->showUi(true, kind);
}

// ---- leaving ----

void UILayer::doExitGame() {
    SystemConst* sc = SystemConst::getInstance();
    GameCenter* gc = GameCenter::getInstance();
    sc->m_roomType = 1;
    if (NetWorkWorker* worker = sc->getNetWorker()) {
        // Detached before the close, so that closing the socket cannot report a status back into
        // the game being left.
        worker->m_statusCallback = nullptr;
        worker->close();
    }
    eng::Audio::getInstance().pauseBackgroundMusic();
    // Back to the hall directly: the play scene (when it is up or on its way) and the connect screen,
    // each popped only while it is still on top, so a second exit in the same frame pops nothing.
    eng::Director* director = eng::Director::getInstance();
    if (dynamic_cast<GameScene*>(director->getTopScene())) director->popScene();
    HelloWorld* connect = HelloWorld::current();
    if (connect && connect->getParent() && connect->getParent() == director->getTopScene())
        director->popScene();
    gc->m_playScenePending = false;
    // The hall's design resolution again (the hall selects it too when it enters).
    updateDesignResolutionSize(false);
    gc->m_sceneNumber = -1;
    gc->m_offline = false;
    gc->endVisit();
    // Nothing of this visit is handled in the next one.
    gc->clearJobs();
}
