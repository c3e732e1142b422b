/*
 * Runs the rounds of the reel slot as a state machine and drives the room's buttons, sounds and
 * win shows from it. OnScentInit binds the scene and registers the state handlers, and
 * OnSceneEnter, which must come after it, enters NextRound. Running sends the spin and takes the
 * stake at once; a refused answer gives it back and passes through Error, while a finished spin
 * goes from Stop to ShowResult and back to NextRound. Auto play closes the loop by going from
 * NextRound straight to Running. The scene root, the play mode and the pending stake are shared by
 * these steps, and lookups give null once the scene is gone.
 */
#include "games/table/ReelSlotController.h"

#include <cstdio>

#include "core/GameText.h"
#include "core/Saturate.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Easing.h"
#include "engine/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "games/table/CReelSlotMessageHandler.h"
#include "games/table/ReelSlotConfig.h"
#include "games/table/ReelSlotDataManager.h"
#include "games/table/ReelSlotLineLayer.h"
#include "games/table/TableGameScene.h"
#include "games/table/TableNodes.h"
#include "ui/ActionHelper.h"
#include "ui/CustomActions.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"

namespace {

using Data = CReelSlotDataManager;
constexpr const char* kLayout = "ReelSlotUi.csb";

Data* store() {
    return CReelSlotDataManager::GetInstance();
}
CReelSlotConfig* config() {
    return CReelSlotConfig::GetInstance();
}
float random01() {
    return static_cast<float>(table::random01());
}

const char* stateName(int state) {
    switch (state) {
        case CReelSlotController::Running:
            return "Running";
        case CReelSlotController::EnableStop:
            return "EnableStop";
        case CReelSlotController::Stop:
            return "Stop";
        case CReelSlotController::ShowResult:
            return "ShowResult";
        case CReelSlotController::NextRound:
            return "NextRound";
        case CReelSlotController::Error:
            return "Error";
    }
    return "?";
}

}  // namespace

CReelSlotController* CReelSlotController::GetInstance() {
    static CReelSlotController instance;
    return &instance;
}

eng::Node* CReelSlotController::Find(const std::string& name) const {
    // Gives null without a scene as well as for an unknown name, so each result has to be tested
    // before use.
    return m_root ? NodeHelper::GetChildByNameRecursion(m_root, name) : nullptr;
}

// A base-131 polynomial hash that wraps at 32 bits: "ab" gives 97 * 131 + 98 = 12805. The top bit
// is masked off, so the id is never negative and can serve as an action tag.
int CReelSlotController::GetStringHashId(const std::string& text) {
    static std::map<std::string, int> cache;
    auto it = cache.find(text);
    if (it != cache.end()) return it->second;
    uint32_t h = 0;
    // Going through signed char gives bytes of 0x80 and above the same value on platforms where
    // plain char is unsigned.
    for (char c : text)
        h = h * 131u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    const int id = static_cast<int>(h & 0x7FFFFFFFu);
    cache[text] = id;
    return id;
}

void CReelSlotController::OnScentInit(eng::ui::Widget* root) {
    store()->SetData(Data::LineCount, 25, false, true);
    // The bet is chosen by the loaded balance ranges, so the configuration must be read before
    // this runs.
    store()->SetData(Data::LineBet, config()->GetBetNumByCurrentMoney(), false, true);
    m_playMode = kSingle;
    // Wipes the state an earlier scene left behind, since ChangeGameState ignores a change to the
    // state it is already in.
    m_state = 0;
    m_spinOut = m_spinLive = false;
    m_spinStake = 0;
    m_root = root;
    m_lineLayer = nullptr;
    m_idleTime = 0.f;
    // Must happen before the first ChangeGameState, which does nothing for a state without a
    // handler.
    RegisterStateHandler();
    SetupReelItemsByConfig();
    UpdateCommonUiView();
    SetupUiEventHandler();
}

void CReelSlotController::OnSceneEnter() {
    PreloadSounds();
    for (RollerInfo& roller : m_rollers) roller = RollerInfo();
    m_spinOut = m_spinLive = false;
    m_spinStake = 0;
    SetupUiDataHandler();
    ChangeGameState(NextRound);
    PlayActionByName("gamestart", false, nullptr);
}

void CReelSlotController::OnSceneDestroyed(eng::Node* root) {
    // A scene may be destroyed after the next one has already been bound; its root then differs,
    // and the new scene's pointers must not be wiped.
    if (root != m_root) return;
    m_root = nullptr;
    m_lineLayer = nullptr;
    for (auto& items : m_items) items.clear();
    m_mallOpener = nullptr;
    m_state = 0;
    m_spinOut = m_spinLive = false;
    m_spinStake = 0;
}

void CReelSlotController::OnSceneUpdate(float dt) {
    // Without a scene neither the reels nor the idle clock advance.
    if (!m_root) return;
    if (m_lineLayer) m_lineLayer->OnUpdate(dt);
    for (int i = 0; i < 5; ++i) OnSpinItems(dt, i);
    // The idle time grows during spins as well and starts again from 0 when a spin is sent. With a
    // kick-out time of 0, as before any configuration is loaded, the panel appears on the first
    // update with a positive dt.
    m_idleTime += dt;
    if (m_idleTime > config()->GetKickoutTime())
        if (eng::Node* kick = Find("Panel_kickout")) kick->setVisible(true);
}

void CReelSlotController::RegisterStateHandler() {
    m_handlers.clear();
    m_handlers[Running] = [this](void* arg) { OnGameStateRunning(arg); };
    m_handlers[EnableStop] = [this](void* arg) { OnGameStateEnableStop(arg); };
    m_handlers[Stop] = [this](void* arg) { OnGameStateStop(arg); };
    m_handlers[ShowResult] = [this](void* arg) { OnGameStateShowResult(arg); };
    m_handlers[NextRound] = [this](void* arg) { OnGameStateNextRound(arg); };
    m_handlers[Error] = [this](void* arg) { OnGameStateError(arg); };
}

void CReelSlotController::ChangeGameState(GameState state, void* arg) {
    if (state == m_state) return;
    auto it = m_handlers.find(state);
    if (it == m_handlers.end()) return;
    // The state is stored before the handler runs because handlers change state themselves: Stop
    // enters ShowResult, which can enter NextRound, all inside one outer call. When that call
    // returns, m_state may therefore differ from the state asked for.
    m_state = state;
    if (m_stateObserver) m_stateObserver(state);
    if (TableGameScene::hasTraceSink()) {
        // Running takes its mode from arg and stores it only in its handler, so the trace has to
        // look at arg to show the coming mode.
        const int mode = state == Running && arg ? *static_cast<int*>(arg) : m_playMode;
        TableGameScene::trace(StringHelper::format("reelslot: state %s mode %d", stateName(state), mode));
    }
    // A copy is called, so refilling m_handlers while a handler runs would not destroy the
    // function being executed.
    auto handler = it->second;
    handler(arg);
}

void CReelSlotController::UpdateCurrentStartButtonState(int state, bool enabled) {
    // Both panels are kept in step; a panel the layout lacks is skipped.
    for (const char* panelName : {"Panel_startbutton", "Panel_chatstartbutton"}) {
        eng::Node* panel = Find(panelName);
        if (!panel) continue;
        // Hiding all children first leaves at most one button visible, and none for a state that
        // is neither start nor stop.
        for (eng::Node* child : panel->getChildren()) child->setVisible(false);
        eng::Node* shown = nullptr;
        // Reads m_playMode, so the mode must be set before this call; free play shows its own
        // button together with the count and its background.
        if (state == kStartButton && m_playMode == kFree) {
            shown = panel->getChildByName("Button_freestart");
            for (const char* name : {"Image_free_bg", "BitmapLabel_freenum"})
                if (eng::Node* n = NodeHelper::GetChildByNameRecursion(panel, name)) n->setVisible(true);
        } else if (state == kStartButton) {
            shown = panel->getChildByName("Button_start");
        } else if (state == kStopButton) {
            shown = panel->getChildByName("Button_stop");
        }
        if (auto* button = dynamic_cast<eng::ui::Widget*>(shown)) {
            button->setVisible(true);
            button->setEnabled(enabled);
            button->setBright(enabled);
        }
    }
}

void CReelSlotController::PlayActionByName(const std::string& name, bool loop,
                                           std::function<void()> endCall) {
    eng::TimelineAction* action = ActionHelper::GetActionByName(kLayout, name.c_str());
    // If the layout has no such action, endCall is dropped without being called, so the flow must
    // not depend on it alone.
    if (!action) return;
    action->setLoop(loop);
    action->play(endCall ? std::move(endCall) : std::function<void()>());
}

void CReelSlotController::PlaySound(const std::string& id, bool loop, bool preloadOnly) {
    // The id is a key of the configuration, whose text is the file name without its extension; an
    // id without a text stays silent.
    const std::string name = config()->GetSoundName(id);
    if (name.empty()) return;
    const std::string file = StringHelper::format("%s%s", name.c_str(), ".ogg");
    if (preloadOnly) {
        eng::Audio::getInstance().preloadEffect(file);
        return;
    }
    // Only the newest handle of an id is kept, so StopSound cannot reach an earlier play of the
    // same id that is still sounding.
    m_sounds[id] = eng::Audio::getInstance().playEffect(file, loop, 1.f, 0.f, 1.f);
}

void CReelSlotController::StopSound(const std::string& id) {
    auto it = m_sounds.find(id);
    // Handle 0 is treated as nothing playing. The entry stays after the stop, so a repeated call
    // passes the same handle again.
    if (it != m_sounds.end() && it->second != 0) eng::Audio::getInstance().stopEffect(it->second);
}

void CReelSlotController::PreloadSounds() {
    // Runs through PlaySound in preload mode, which returns before touching m_sounds, so no handle
    // is recorded for a sound that never played.
    for (const char* id : {"soundid_bigwinner", "soundid_supperwinner", "soundid_gamestart",
                           "soundid_runbegin", "soundid_runending", "soundid_runstart", "soundid_running",
                           "soundid_runstop", "soundid_addcoin", "soundid_buttonclick"})
        PlaySound(id, false, true);
}

// ---- states ----

void CReelSlotController::OnGameStateRunning(void* arg) {
    if (!store()->CheckEnableRoundPlay()) {
        // The mode must leave auto before NextRound is entered; otherwise NextRound would enter
        // Running again, fail the same check and recurse without end.
        m_playMode = kSingle;
        ChangeGameState(NextRound);
        return;
    }
    // The last round's stops and result show are cleared before the request goes out, so nothing
    // of the old round can be taken for part of the new one.
    store()->ClearRollerLineStopItem();
    StopShowResultState();
    // Read before the message is sent, so the stake depends on the free plays that stood when the
    // spin began.
    const bool freePlay = store()->GetData(Data::FreePlayCount) > 0;
    // Set ahead of the send: if an answer were handled inside that call, setting the flag
    // afterwards would leave it on with nothing outstanding.
    m_spinOut = true;
    CReelSlotMessageHandler::SendPlayOneRoundMessage();
    if (arg) m_playMode = *static_cast<int*>(arg);
    // Auto play gets an enabled stop button at once, so it can be halted; other modes show a
    // disabled start button until EnableStop.
    UpdateCurrentStartButtonState(m_playMode == kAuto ? kStopButton : kStartButton, m_playMode == kAuto);
    OnSpinStart();
    store()->SetData(Data::RoundWinShown, 0, false, true);
    // A free play costs nothing.
    m_spinStake = freePlay ? 0 : store()->GetCurrentBetMoney();
    // The currency is remembered with the amount, so a refund goes back to where the stake came
    // from even if the room kind has changed by then.
    m_spinStakeId = store()->IsNormalMap() ? Data::Coin : Data::Diamond;
    // The stake leaves the balance now, without waiting for the answer: a stake of 500 is booked
    // as -500, and a refusal books +500.
    if (!freePlay)
        store()->SetData(static_cast<Data::ReelSlotDataId>(m_spinStakeId),
                         core::saturatingSub(0, m_spinStake), true, true);
    m_idleTime = 0.f;
}

void CReelSlotController::OnSpinAnswered(bool accepted) {
    m_spinOut = false;
    // On acceptance the stake stays on record until Stop clears it.
    if (accepted) return;
    // Refused: the reels spin on for nothing, so the round ends here, with the stake given back.
    m_spinLive = false;
    // Skipped for free plays, whose stake is 0. Zeroing the amount afterwards keeps a second
    // refusal from paying it back again.
    if (m_spinStake > 0)
        store()->SetData(static_cast<Data::ReelSlotDataId>(m_spinStakeId), m_spinStake, true, true);
    m_spinStake = 0;
    ChangeGameState(Error);
}

void CReelSlotController::OnGameStateEnableStop(void*) {
    // Running has already enabled the stop button for auto play; modes below kAuto get theirs only
    // here.
    if (m_playMode < kAuto) UpdateCurrentStartButtonState(kStopButton, true);
}

void CReelSlotController::OnGameStateStop(void*) {
    m_spinLive = false;
    // From here the round counts as played, so the stake is forgotten and can no longer be
    // refunded.
    m_spinStake = 0;
    UpdateCurrentStartButtonState(kStartButton, false);
    ChangeGameState(ShowResult);
}

void CReelSlotController::OnGameStateShowResult(void*) {
    const int level = static_cast<int>(store()->GetData(Data::AwardLevel));
    if (TableGameScene::hasTraceSink()) {
        std::string stops;
        for (int i = 0; i < 5; ++i) stops += " " + std::to_string(store()->GetRollerLineStopItemIndex(i));
        TableGameScene::trace(
            StringHelper::format("reelslot: stops%s level %d win %lld", stops.c_str(), level,
                                 static_cast<long long>(store()->GetData(Data::RoundWinShown))));
    }
    const bool autoPlay = m_playMode == kAuto;
    const bool big = level >= 2 && level <= 6;
    // Decides which show closes the result: the big one when the flag is set or when levels 2 to 6
    // come with a normal win, else the normal one. Level 3 without flag or normal win plays the
    // bonus and then normalShow, which returns at once.
    const bool winner =
        store()->GetData(Data::BigWinFlag) != 0 || (big && store()->GetCurrentRoundNormalWinNum() > 0);
    // In auto play the next spin follows this time directly, so the panels' times are added. With
    // 2 s for the lines, 3 s for the bonus and 2 s for the normal show, level 3 waits 7 s and
    // level 1 waits 4 s; outside auto play both wait 2 s.
    float showTime = config()->GetAwardLineAnimPlayTime();
    if (autoPlay) {
        if (big) showTime += config()->GetAwardAnimTime(true, true);
        showTime += config()->GetAwardAnimTime(false, true);
    }
    // With nothing won there is no line show to wait for. The state change runs inside this call,
    // and the panel code below still follows it.
    if (level == 0) {
        ChangeGameState(NextRound);
    } else {
        auto back = [this] { ChangeGameState(NextRound); };
        if (m_lineLayer) {
            m_lineLayer->SetLinesInfo(store()->GetAwardLineInfo(), 5.f, config()->GetAwardLineAnimFrameTime(),
                                      config()->GetAwardLineAnimDelay(), showTime, back);
        } else if (m_root) {
            // Without a line layer the flow still comes back after the line show's time.
            m_root->stopActionByTag(kNoLineLayerTag);
            // The tag lets the stop above remove a wait left from an earlier round, which would
            // otherwise enter NextRound too soon.
            eng::Action* wait = m_root->runAction(
                eng::Sequence::create(eng::DelayTime::create(showTime), eng::CallFunc::create(back)));
            if (wait) wait->setTag(kNoLineLayerTag);
        }
        PlayActionByName(StringHelper::format("awardfx_%d", level), false, nullptr);
    }
    eng::Node* result = Find("Panel_result");
    if (!result) return;
    result->setVisible(true);
    store()->CallDataHandler(Data::RoundWinShown);
    // Only the panel of the current show may be seen, so whatever an earlier round left visible is
    // hidden first.
    for (const char* name : {"Panel_normal", "Panel_big_winner", "Panel_supper_winner"})
        if (eng::Node* n = NodeHelper::GetChildByNameRecursion(result, name)) n->setVisible(false);
    // Runs only for levels 2 to 6, so the picture name ends in one of those numbers. The root is
    // tested again because this runs later, from an action.
    auto bonusShow = [this, level] {
        ShowAwardPanel("Panel_supper_winner", store()->GetCurrentRoundSupperWinNum(),
                       store()->GetSupperMoneyFlag());
        PlayActionByName("awardfx_superwinner", false, nullptr);
        DropCoins("..Panel_supper_winner/..Panel_dropcoinanim", 120);
        PlaySound("soundid_supperwinner", false, false);
        if (auto* image = dynamic_cast<eng::ui::ImageView*>(
                m_root ? NodeHelper::GetChildByNameDesc(m_root, "..Panel_supper_winner/Image_txt") : nullptr))
            image->loadTexture(StringHelper::format("publish/reelslot/ui/fx_superbonus_%d.png", level));
    };
    auto bigShow = [this] {
        // The bonus panel hides itself only at the end of its own sequence, which may still be
        // running when bonusTime is over.
        if (eng::Node* n = Find("Panel_supper_winner")) n->setVisible(false);
        ShowAwardPanel("Panel_big_winner", store()->GetCurrentRoundNormalWinNum(),
                       store()->GetNormalMoneyFlag());
        PlayActionByName("awardfx_bigwinner", false, nullptr);
        DropCoins("..Panel_big_winner/..Panel_dropcoinanim", 60);
        PlaySound("soundid_bigwinner", false, false);
    };
    auto normalShow = [this] {
        if (store()->GetCurrentRoundNormalWinNum() <= 0) return;
        ShowAwardPanel("Panel_normal", store()->GetCurrentRoundNormalWinNum(), store()->GetNormalMoneyFlag());
        PlayActionByName("awardfx_normal", false, nullptr);
    };
    const float bonusTime = config()->GetAwardAnimTime(true, autoPlay);
    // The bonus goes first and the closing show waits bonusTime for it; other levels start the
    // closing show directly.
    if (big) {
        std::function<void()> then =
            winner ? std::function<void()>(bigShow) : std::function<void()>(normalShow);
        result->runAction(eng::Sequence::create(eng::CallFunc::create(bonusShow),
                                                eng::DelayTime::create(bonusTime),
                                                eng::CallFunc::create(then)));
    } else {
        result->runAction(eng::Sequence::create(eng::CallFunc::create(
            winner ? std::function<void()>(bigShow) : std::function<void()>(normalShow))));
    }
}

void CReelSlotController::OnGameStateNextRound(void*) {
    // Pending free plays override every mode, auto play included, and fix lines and bet to the
    // configured values. When they run out the mode falls back to single, so an auto play they
    // interrupted does not resume.
    if (store()->GetData(Data::FreePlayCount) > 0) {
        m_playMode = kFree;
        store()->SetData(Data::LineCount, config()->GetFreePlayLineNum(), false, true);
        store()->SetData(Data::LineBet, config()->GetFreePlayBetNum(), false, true);
    } else if (m_playMode == kFree) {
        m_playMode = kSingle;
    }
    // The bet cannot be changed while free plays fix it.
    if (auto* bet = dynamic_cast<eng::ui::Widget*>(Find("Button_betinfo")))
        bet->setEnabled(store()->GetData(Data::FreePlayCount) <= 0);
    if (m_playMode == kAuto)
        ChangeGameState(Running, m_playMode);
    else
        UpdateCurrentStartButtonState(kStartButton, true);
}

void CReelSlotController::OnGameStateError(void*) {
    // A later answer to the spin that ended here is dropped.
    m_spinOut = m_spinLive = false;
    m_spinStake = 0;
    // NextRound would start the next spin at once in auto play, so a lasting failure would repeat
    // without a pause.
    if (m_playMode == kAuto) m_playMode = kSingle;
    if (ToastUI* toast = ToastUI::getInstance()) {
        const char* text = GameText::getInstance()->getText("reelslot_gameplay_error");
        toast->addMsg(text ? text : "", eng::Vec2::ZERO, 30, eng::Color3B::WHITE);
    }
    ChangeGameState(NextRound);
}

void CReelSlotController::StopShowResultState() {
    // stopAllEffects silences every effect, not just the win sounds, so Running calls this before
    // OnSpinStart; in the other order, effects begun by the new spin would be cut off.
    if (eng::Node* result = Find("Panel_result"); result && result->isVisible()) {
        eng::Audio::getInstance().stopAllEffects();
        // Held in a std::function so the lambda can call itself through the reference. Stopping
        // the actions matters as well as hiding the panel: a pending award sequence would still
        // call its data handler and play the coin sound during the next spin.
        std::function<void(eng::Node*)> stopAll = [&stopAll](eng::Node* node) {
            for (eng::Node* child : node->getChildren()) {
                child->stopAllActions();
                stopAll(child);
            }
        };
        stopAll(result);
        result->setVisible(false);
    }
    if (m_lineLayer) m_lineLayer->StopLineAnimation();
    if (eng::Node* info = Find("Panel_myinfo")) {
        // Number changes are looked up by a tag hashed from this name, so an action started under
        // another tag is not ended here.
        const int tag = GetStringHashId("NumberChangeAction");
        std::function<void(eng::Node*)> finish = [&finish, tag](eng::Node* node) {
            for (eng::Node* child : node->getChildren()) {
                // The cast leaves alone an action of another type that happens to carry the same
                // tag.
                if (auto* rolling = dynamic_cast<NumberChangeAction*>(child->getActionByTag(tag)))
                    rolling->endAction();
                finish(child);
            }
        };
        finish(info);
    }
}

void CReelSlotController::ShowAwardPanel(const std::string& panelName, int64_t amount,
                                         const std::string& glyph) {
    eng::Node* panel = Find(panelName);
    if (!panel) return;
    panel->setVisible(true);
    eng::Node* label = NodeHelper::GetChildByNameRecursion(panel, "BitmapLabel_awardinfo");
    if (!label) return;
    table::setText(label, FormatShortNumber(amount, 7) + glyph);
    // A sequence left from an earlier show would hide the panel in the middle of this one.
    label->stopAllActions();
    // The glyph behind the amount also names the currency whose handler is called; an unlisted
    // glyph leaves 0.
    int currency = 0;
    if (glyph == "g") currency = Data::Coin;
    if (glyph == "z") currency = Data::Diamond;
    if (glyph == "j") currency = Data::GoldLeaf;
    // The amount stands for one second, then the currency's handler and the coin sound run, the
    // number change follows, and the panel is hidden last. The panel pointer is held raw because
    // the sequence runs on a label below that panel.
    label->runAction(eng::Sequence::create(eng::DelayTime::create(1.f),
                                           eng::CallFunc::create([this, currency] {
                                               store()->CallDataHandler(currency);
                                               PlaySound("soundid_addcoin", false, false);
                                           }),
                                           NumberChangeAction::create(2, 0, glyph, 7, true, amount),
                                           eng::CallFunc::create([panel] { panel->setVisible(false); })));
}

void CReelSlotController::DropCoins(const std::string& path, int count) {
    eng::Node* node = m_root ? NodeHelper::GetChildByNameDesc(m_root, path) : nullptr;
    if (!node || count <= 0) return;
    // Coins left from an earlier drop are removed, so two drops do not add up.
    node->removeAllChildren();
    std::vector<eng::FiniteTimeAction*> steps;
    for (int i = 0; i < count; ++i) {
        // Each coin is made when its step is reached, not here, so the sprites do not all exist
        // from the start.
        steps.push_back(eng::CallFunc::create([node] {
            eng::Sprite* coin =
                NodeHelper::CreateFrameAnim("publish/reelslot/ui/coins/coin_", 4, 0.08f + random01() * 0.04f,
                                            nullptr, 1000000000, ".png", false);
            if (!coin) return;
            const eng::Size size = node->getContentSize();
            coin->setAnchorPoint(eng::Vec2(0.5f, 1.f));
            coin->setScale(0.8f + random01() * 1.2f);
            // Keeps 20 units free at either side: a width of 400 gives x from 20 to 380.
            const float x = 20.f + random01() * (size.width - 40.f);
            coin->setPosition(eng::Vec2(x, size.height));
            // Each coin falls for 0.8 to 1.1 seconds and then removes itself, so landed coins do
            // not pile up in the node.
            coin->runAction(eng::Sequence::create(
                eng::EaseIn::create(eng::MoveTo::create(0.8f + random01() * 0.3f, eng::Vec2(x, 0)), 2.f),
                eng::RemoveSelf::create()));
            node->addChild(coin, 1000);
        }));
        // The drop lasts 1.5 seconds whatever the count: 60 coins come every 0.025 s, 120 every
        // 0.0125 s.
        steps.push_back(eng::DelayTime::create(1.5f / static_cast<float>(count)));
    }
    node->runAction(eng::Sequence::create(steps));
}

std::string FormatShortNumber(int64_t value, int maxLength) {
    // A negative amount is shown as 0.
    if (value < 0) value = 0;
    const std::string digits = std::to_string(static_cast<unsigned long long>(value));
    const int n = static_cast<int>(digits.size());
    if (maxLength <= 0 || n <= maxLength) return digits;
    // Up to eight digits use the unit for 10^4, longer numbers the one for 10^8; c is how many
    // digits stay before the point.
    const bool hundredMillions = n > 8;
    const char* unit = GameText::getInstance()->getText(hundredMillions ? "number_uint_y" : "number_uint_w");
    const int c = n - (hundredMillions ? 8 : 4);
    // Too short for the unit (999 in 2 places): no leading digit would remain.
    if (c <= 0) return digits;
    // The 2 reserves a place each for the point and the unit. In 7 places 12345678 has c = 4 and d
    // = 1 and gives "1234.5" plus the unit; 123456789 has c = 1 and d = 4 and gives "1.2345" plus
    // the unit. Digits are cut, not rounded.
    const int d = maxLength - c - 2;
    std::string out = digits.substr(0, static_cast<size_t>(c));
    // Without room for decimals the point is left out too, and the whole part is kept in full even
    // when it exceeds maxLength.
    if (d > 0) out += "." + digits.substr(static_cast<size_t>(c), static_cast<size_t>(d));
    return out + (unit ? unit : "");
}
