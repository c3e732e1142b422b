/*
 * Plays one visit to the fishing game without a player, one step() call a frame, through the
 * phases Waiting, Opened, Playing, Side and Leaving to Done. It learns of events in two ways: the
 * trace hook set by the constructor records what passed over the link (a refusal, the fish hit,
 * the fish killed), and step(), shoot() and side() poll the game's singletons for what is on
 * screen. Input goes back as injected touches. A visit starts in Waiting, where step() opens the
 * game itself, or in Opened when adopt() is called first.
 */
#include "app/FishingVisit.h"

#include <rapidjson/document.h>

#include "core/DataManager.h"
#include "core/FishingEntry.h"
#include "engine/Director.h"
#include "engine/JsonRead.h"
#include "engine/Label.h"
#include "engine/Touch.h"
#include "engine/ui/Text.h"
#include "fishing/net/NetWorkWorker.h"
#include "fishing/play/EffectLayer.h"
#include "fishing/play/Fish.h"
#include "fishing/play/FishLayer.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/play/Scenes.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/SystemConst.h"
#include "fishing/ui/GuessPearl.h"
#include "fishing/ui/UILayer.h"
#include "fishing/ui/UiPanels.h"
#include "fishing/ui/UiTorpedo.h"

namespace {
// Trace texts longer than this many bytes are cut and end in "...": a text of 500 bytes prints its
// first 160 and the three dots.
constexpr size_t kTraceWidth = 160;

// A fish still swimming and not yet caught.
bool alive(const FishBase* fish) {
    // The cast turns a null pointer, or a FishBase that is no Fish, into null. Callers can
    // therefore pass the result of find() unchecked: a fish that is gone is simply not alive.
    const auto* f = dynamic_cast<const Fish*>(fish);
    return f && f->isSwimming() && !f->isDead();
}

// The first live fish after the id in id order (wrapping), or the first live one when after is "".
std::string nextLiveFish(const FishLayer& layer, const std::string& after) {
    // One pass finds both answers. With live fish "a", "b" and "c", after "b" gives "c"; after "c"
    // finds nothing behind it and falls back to "a". A single live fish is returned again, and
    // without live fish the result is "".
    std::string first;
    bool passed = after.empty();
    for (const auto& [id, fish] : layer.fish()) {
        if (!alive(fish)) continue;
        if (first.empty()) first = id;
        if (passed && id != after) return id;
        // A fish that is no longer alive is skipped above and never gets here, so a dead `after`
        // leads to the first live fish, not to the one behind it.
        if (id == after) passed = true;
    }
    return first;
}
}  // namespace

// The hook is one slot for the whole process and captures `this`. Only one visit can be traced at
// a time, and the object must stay at its address for as long as it lives.
FishingVisit::FishingVisit(std::string buyuAddr, LineSink sink)
    : m_buyuAddr(std::move(buyuAddr)), m_sink(std::move(sink)) {
    NetWorkWorker::traceHook() = [this](const std::string& direction, const std::string& text) {
        // Every traced text: a frame the link accepted or a send of the game's own; both are read
        // within the link's bound.
        rapidjson::Document frame;
        const eng::json::Bounds bounds{NetWorkWorker::kMaxJobBytes, NetWorkWorker::kMaxJobDepth};
        const bool read = eng::json::parse(frame, text, bounds) && frame.IsObject();
        // The login packet is named, never shown, not even with its key masked.
        if (read && direction == "send" && COMMON::getStrValue(frame, "type") == "auth") {
            line("send auth");
            return;
        }
        // The room's answer with another status than 1: the game does nothing more, the visit ends.
        if (read && direction == "recv" && COMMON::getStrValue(frame, "type") == "into_ship" &&
            COMMON::getIntValue(frame, "status") != 1 && m_refusal.empty())
            m_refusal = "the server refused the room (into_ship status " +
                        std::to_string(COMMON::getIntValue(frame, "status")) + ")";
        // Gets the whole parsed frame, as only the printed text is cut. A text that is no JSON
        // object within the bounds still gets its line but drives nothing.
        if (read) onTrace(direction, frame);
        std::string shown = text.size() > kTraceWidth ? text.substr(0, kTraceWidth) + "..." : text;
        line(direction + " " + shown);
    };
}

// The hook holds `this`; left in place, the next traced frame would call into a destroyed visit.
FishingVisit::~FishingVisit() {
    NetWorkWorker::traceHook() = nullptr;
}

// Skips Waiting and with it the room type, the address override and the push of the scene, which
// the hall has seen to. `from` is later only compared by pointer with the running scene.
void FishingVisit::adopt(eng::Scene* from) {
    m_from = from;
    m_phase = Phase::Opened;
    line("opened from the hall at " + DataManager::getInstance()->getBuyuAddr());
}

// Keeps the first hit sent while playing and the player's first kill after it. A fish_dead that
// comes before the hit, or that names another user, is ignored. The two fish ids are not compared
// with each other.
void FishingVisit::onTrace(const std::string& direction, const rapidjson::Value& frame) {
    if (m_phase != Phase::Playing) return;
    const std::string type = COMMON::getStrValue(frame, "type");
    if (direction == "send" && type == "hit" && m_hitFishId.empty()) {
        m_hitFishId = COMMON::getStrValue(frame, "fish_id");
    } else if (direction == "recv" && type == "fish_dead" && !m_hitFishId.empty() && m_deadFishId.empty() &&
               GameCenter::getInstance()->isMainUser(COMMON::getStrValue(frame, "user_id"))) {
        m_deadFishId = COMMON::getStrValue(frame, "fish_id");
    }
}

// Tests the latest stage first: a known kill is reported, a hit without its answer waits, and only
// without either does it aim and tap.
void FishingVisit::shoot() {
    GameCenter* gc = GameCenter::getInstance();
    FishLayer* layer = gc->m_fishLayer;
    if (!layer) return;
    if (!m_deadFishId.empty()) {
        // The kill was handled in this frame's drain (the answer arrived before it): its reward.
        if (gc->jobCount() != 0) return;
        // Without an effect layer a default reward is printed, so a missing layer does not hold up
        // the visit.
        const EffectLayer* effect = gc->m_effectLayer;
        const EffectLayer::Reward reward = effect ? effect->lastReward() : EffectLayer::Reward{};
        line("caught " + m_deadFishId + ": label " + reward.label + ", " + std::to_string(reward.coins) +
             " coins to seat " + std::to_string(reward.position) + ", balance " +
             std::to_string(gc->playerBullet()));
        m_caught = true;
        return;
    }
    if (!m_hitFishId.empty()) return;  // the hit is out: wait for the answer
    if (m_elapsed < m_nextTap) return;
    FishBase* target = layer->find(m_targetId);
    // A target is kept until it is gone or has had 10 taps, about 5 s at one tap every 0.5 s. A
    // living target passes its id so that the search goes on behind it; a dead one passes "" and
    // the search starts over.
    if (!alive(target) || m_taps >= kTapsPerFish) {
        m_targetId = nextLiveFish(*layer, alive(target) ? m_targetId : std::string());
        m_taps = 0;
        target = layer->find(m_targetId);
        // With no live fish the id is "" and m_nextTap stays as it was, so the next frame looks
        // again without waiting out an interval.
        if (!alive(target)) return;
    }
    // The fish's position is relative to its parent, while the injected touch needs a point in
    // world space.
    const eng::Vec2 at = target->getParent()->convertToWorldSpace(target->getFishPosition());
    eng::TouchInjector::tap(at);
    ++m_taps;
    m_nextTap = m_elapsed + kTapInterval;
}

// True means only that a tap was injected, not that the widget reacted. False means that the UI
// layer or the widget is missing, or that the widget cannot be seen; side() uses this to choose
// its next tap.
bool FishingVisit::tapWidget(const std::string& name, const std::string& under) {
    UILayer* ui = SystemConst::getInstance()->m_uiLayer;
    if (!ui) return false;
    eng::Node* root = under.empty() ? static_cast<eng::Node*>(ui) : fishing_ui::findWidget(ui, under);
    eng::ui::Widget* widget = fishing_ui::findWidget(root, name);
    if (!widget) return false;
    // A widget can be visible by its own flag inside a hidden panel, so each ancestor up to the
    // root is asked as well.
    for (eng::Node* n = widget; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    const eng::Size size = widget->getContentSize();
    eng::TouchInjector::tap(widget->convertToWorldSpace({size.width / 2, size.height / 2}));
    return true;
}

namespace {
std::string labelText(eng::Node* root, const char* name) {
    auto* text = dynamic_cast<eng::ui::Text*>(fishing_ui::findWidget(root, name));
    return text ? text->getString() : std::string();
}
// Looks at the node's own flag alone, unlike tapWidget(), which also asks the ancestors.
bool shown(eng::Node* root, const char* name) {
    eng::Node* node = fishing_ui::findWidget(root, name);
    return node && node->isVisible();
}
}  // namespace

// The three menu panels share one pattern: if the panel is up, use it; else tap "btn_open"; if
// that is not there to tap, tap the panel's own entry. Opening a panel thus takes several frames,
// and each call does one small piece.
bool FishingVisit::side() {
    GameCenter* gc = GameCenter::getInstance();
    UILayer* ui = SystemConst::getInstance()->m_uiLayer;
    if (!ui) return true;
    ++m_sideFrames;
    switch (m_side) {
        case Side::Torpedo:
            if (UiLei* lei = ui->torpedoPanel(); lei && lei->getRoot()->isVisible()) {
                m_sideLine = "side menu: torpedo kind " + std::to_string(lei->getCurrent()) + ", stock " +
                             labelText(lei->getRoot(), "Text_Kucun") + ", price " +
                             labelText(lei->getRoot(), "Text_Price");
                tapWidget("Button_Close", "Panel_lei");
                m_side = Side::Help;
            } else if (!tapWidget("btn_open", "bg")) {
                tapWidget("btn_daoju", "bg");
            }
            return false;
        case Side::Help:
            if (shown(ui, "help")) {
                m_sideLine += "; help";
                tapWidget("Button_Close", "help");
                m_side = Side::Exit;
            } else if (!tapWidget("btn_open", "bg")) {
                tapWidget("btn_setup", "bg");
            }
            return false;
        case Side::Exit:
            if (shown(ui, "exit")) {
                tapWidget("Button_Cancel", "exit");
                // The panel being gone is not enough, since a real exit would hide it too. The
                // same UI layer still being in place shows that the game goes on.
                if (!shown(ui, "exit") && SystemConst::getInstance()->m_uiLayer == ui) {
                    line(m_sideLine + "; exit cancelled");
                    m_side = Side::QuickBar;
                }
            } else if (!tapWidget("btn_open", "bg")) {
                tapWidget("btn_exit", "bg");
            }
            return false;
        case Side::QuickBar:
            if (ui->quickBar() && ui->quickBar()->isStripShown()) {
                m_side = Side::Fire;
            } else {
                tapWidget("Button_UserLei", "Panel_SelectLei");
            }
            return false;
        case Side::Fire:
            tapWidget("Button_Lei_1", "Panel_SelectLei");
            // Readiness must drop with the tap itself. If the torpedo is still ready, nothing was
            // fired, and the road ends here instead of trying again.
            if (ui->isTorpedoReady()) {
                line("the quick bar fired no torpedo; leaving");
                m_side = Side::Over;
            } else {
                m_side = Side::Exploding;
                m_sideFrames = 0;
            }
            return false;
        case Side::Exploding: {
            if (!ui->isTorpedoReady()) {
                // 900 frames, 15 s at 60 frames a second, counted from the shot because Fire sets
                // the counter to zero.
                if (m_sideFrames > 60 * 15) {
                    line("no torpedo shot came back; leaving");
                    m_side = Side::Over;
                }
                return false;
            }
            const int seat = gc->getMyUserPos();
            const EffectLayer* effect = gc->m_effectLayer;
            std::string bigCoin = effect && effect->bigCoinLabel() ? effect->bigCoinLabel()->getString() : "";
            // A leading colon is dropped before printing: ":5000" becomes "5000". An empty label
            // is left alone.
            if (!bigCoin.empty() && bigCoin[0] == ':') bigCoin.erase(0, 1);
            // Seats count from 0 but the printed torpedo name counts from 1, so seat 2 gives
            // "t3_1".
            line("torpedo t" + std::to_string(seat + 1) + "_1 exploded at seat " + std::to_string(seat) +
                 ": big coin " + bigCoin + ", bullets " + std::to_string(gc->playerBullet()) + ", stock " +
                 std::to_string(gc->getYuLeiKuCun(1)));
            m_side = Side::Pearl;
            m_sideFrames = 0;
            return false;
        }
        case Side::Pearl: {
            if (gc->m_userLayer) {
                for (eng::Node* child : gc->m_userLayer->getChildren()) {
                    auto* roller = dynamic_cast<AndroidGuessPearl*>(child);
                    // A roller that is still turning is passed over and looked at again in the
                    // next frame, so the digit is read only once it stands.
                    if (!roller || !roller->isStopped()) continue;
                    const _tRoomUser* me = gc->getMainUserItem();
                    line("pearl roller at seat " + std::to_string(gc->getMyUserPos()) + " stopped on " +
                         std::to_string(roller->shownDigit()) + "; pearls " +
                         std::to_string(me ? me->pearls : 0));
                    m_side = Side::Over;
                    return false;
                }
            }
            // 3600 frames, 60 s at 60 frames a second. Running out does not fail the visit, but
            // kTimeLimit covers the whole visit and can end the wait sooner.
            if (m_sideFrames > 60 * 60) {
                line("no pearl roller came; leaving");
                m_side = Side::Over;
            }
            return false;
        }
        case Side::Over:
            return true;
    }
    return true;
}

void FishingVisit::line(const std::string& text) {
    if (m_sink) m_sink("fishing: " + text);
}

// A refusal is handled first, then the time limit, then the phase. Once Done, further calls keep
// returning true.
bool FishingVisit::step(double frameSeconds) {
    if (m_phase == Phase::Done) return true;
    // Goes straight to Done without waiting for the old scene to return, and m_succeeded stays
    // false.
    if (!m_refusal.empty()) {
        line(m_refusal + "; leaving");
        BY_ExitGame();
        m_phase = Phase::Done;
        return true;
    }
    m_elapsed += frameSeconds;
    eng::Director* director = eng::Director::getInstance();
    GameCenter* gc = GameCenter::getInstance();
    if (m_phase != Phase::Waiting && gc->m_sceneState != m_lastState) {
        m_lastState = gc->m_sceneState;
        line("scene state " + std::to_string(m_lastState));
    }
    // Counts from the first step and covers each phase but Leaving, which has to wait for the
    // scene to come back however late it is.
    if (m_elapsed > kTimeLimit && m_phase != Phase::Leaving) {
        line("no seats and fish within the time limit; leaving");
        BY_ExitGame();
        m_phase = Phase::Leaving;
        return false;
    }
    switch (m_phase) {
        // The counter grows only while a scene is running, because || skips the increment without
        // one. The 30th such frame opens the game.
        case Phase::Waiting:
            // The start-up's first scene is up: open the game over it.
            if (!director->getRunningScene() || ++m_waitFrames < 30) return false;
            if (!m_buyuAddr.empty()) DataManager::getInstance()->setBuyuAddr(m_buyuAddr);
            m_from = director->getRunningScene();
            BY_SetRoomType(1);
            if (eng::Scene* first = BY_GetBaseScene()) {
                director->pushScene(first);
                line("opened from scene id " + std::to_string(kFishingSceneId) + " at " +
                     DataManager::getInstance()->getBuyuAddr());
                m_phase = Phase::Opened;
            } else {
                line("the game is not installed");
                m_phase = Phase::Done;
                return true;
            }
            return false;
        case Phase::Opened:
            // The order of the tests matters: the fish layer is checked for null before its fish
            // are counted.
            if (gc->m_playScene && gc->m_seats[gc->m_mainSeat]->seatBox && gc->m_fishLayer &&
                gc->m_fishLayer->liveCount() > 0) {
                int seated = 0;
                for (const auto& seat : gc->m_seats) seated += seat->userId.empty() ? 0 : 1;
                line("in the room: " + std::to_string(seated) + " seat(s) taken, main seat " +
                     std::to_string(gc->m_mainSeat) + ", " + std::to_string(gc->m_fishLayer->liveCount()) +
                     " fish, bullets " + std::to_string(gc->playerBullet()));
                // A tap handled in this frame's touch pass fires at once.
                m_nextTap = m_elapsed;
                m_phase = Phase::Playing;
                m_waitFrames = 0;
            }
            return false;
        case Phase::Playing:
            shoot();
            if (!m_caught) return false;
            m_phase = Phase::Side;
            return false;
        case Phase::Side:
            if (!side()) return false;
            line("bullets " + std::to_string(gc->playerBullet()) + "; leaving through the game's exit");
            BY_ExitGame();
            m_phase = Phase::Leaving;
            // Set once the catch is made and the side road is over, even if no torpedo or pearl
            // came. It is final only when step() has returned true.
            m_succeeded = true;
            return false;
        case Phase::Leaving:
            // Back means that the scene the visit started from runs again; without such a scene,
            // that the game itself reports it is no longer shown.
            if (director->getRunningScene() == m_from || (!m_from && !BY_InScene())) {
                line(std::string("back; in the game: ") + (BY_InScene() ? "yes" : "no"));
                m_phase = Phase::Done;
                return true;
            }
            return false;
        case Phase::Done:
            return true;
    }
    return true;
}
