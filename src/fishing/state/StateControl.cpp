/*
 * Runs, once a frame, the handler for the scene state held by GameCenter, as long as SystemConst's
 * pending flag is set. The layer keeps no state of its own, so step also works without an
 * instance. A handler whose conditions are not met returns and is tried again in the next frame;
 * otherwise it calls finish and then acts on the layers and the room or prize documents stored in
 * GameCenter.
 */
#include "fishing/state/StateControl.h"
#include "fishing/state/JsonMember.h"

#include "engine/Audio.h"
#include "fishing/play/Scenes.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/SystemConst.h"

namespace {

// The dragon-house handler's sound has no name of its own: an empty name plays nothing.
constexpr const char* kDragonHouseSound = "";

// The scene must be a JSON text: "2" is passed on to COMMON::getIntValue, while the number 2 gives
// -1. So does a missing member, and -1 matches neither scene 2 nor scene 3 in the handlers.
int roomScene() {
    const JsonDoc& settings = GameCenter::getInstance()->m_roomSettings;
    if (!settings.IsObject()) return -1;
    const JsonValue* scene = jsonMember(settings, "scene");
    return scene && scene->IsString() ? COMMON::getIntValue(settings, "scene") : -1;
}

bool textMember(const JsonValue& doc, const char* name) {
    if (!doc.IsObject()) return false;
    const JsonValue* v = jsonMember(doc, name);
    return v && v->IsString();
}

// Handlers call this before their real work, so that a new state set during that work is not
// overwritten.
void finish() {
    GameCenter::getInstance()->m_sceneState = -1;
    SystemConst::getInstance()->m_sceneStatePending = false;
}

}  // namespace

bool StateControl::init() {
    if (!eng::Layer::init()) return false;
    scheduleUpdate();
    return true;
}

void StateControl::update(float) {
    step();
}

void StateControl::step() {
    GameCenter* gc = GameCenter::getInstance();
    SystemConst* sc = SystemConst::getInstance();
    if (sc->m_sceneStatePending) {
        switch (gc->m_sceneState) {
            case 0:
                sceneStateInit();
                break;
            case 1:
                sceneStateSetupUser();
                break;
            case 3:
                sceneStateGate();
                break;
            case 5:
                sceneStatePalace();
                break;
            case 6:
                sceneStateDD();
                break;
            case 7:
                sceneStateDP();
                break;
            // A state without a case, such as 2, leaves the pending flag set, so the switch is
            // reached again in each frame until other code changes the state or the flag.
            default:
                break;
        }
    }
    // This test stands outside the state switch, so a waiting status is shown even when no scene
    // state is pending. Setting it to null afterwards keeps it from being shown again in the next
    // frame.
    if (sc->m_guessButtonOnScreen && !gc->m_pendingTreasureStatus.IsNull()) {
        gc->showBettingStatus(gc->m_pendingTreasureStatus);
        gc->m_pendingTreasureStatus.SetNull();
    }
}

void StateControl::sceneStateInit() {
    GameCenter* gc = GameCenter::getInstance();
    // In another scene the state stays pending, and the animation change waits for the first frame
    // that finds scene number 1.
    if (gc->m_sceneNumber != 1) return;
    finish();
    if (gc->m_effectLayer) gc->m_effectLayer->changeLayerAnimation();
}

void StateControl::sceneStateSetupUser() {
    GameCenter* gc = GameCenter::getInstance();
    // The three flags may come in any order; the user is set up in the first frame that sees them
    // all.
    if (!gc->m_userInfoFlag || !gc->m_roomRequested || !gc->m_seatListFlag) return;
    finish();
    gc->setupUser();
}

void StateControl::sceneStatePalace() {
    finish();
    if (EffectLayer* effect = GameCenter::getInstance()->m_effectLayer) effect->gotoFunc();
}

void StateControl::sceneStateDD() {
    finish();
    eng::Audio::getInstance().playEffect(kDragonHouseSound);
    GameCenter* gc = GameCenter::getInstance();
    EffectLayer* effect = gc->m_effectLayer;
    const int scene = roomScene();
    // The scene on entry and the scene in the room settings must both be 2. If they are but
    // "user_id" is no text, nothing more happens: the prize branch belongs to the outer condition
    // and is not tried.
    if (effect && effect->m_entryScene == "2" && scene == 2) {
        if (textMember(gc->m_roomSettings, "user_id")) {
            gc->m_dragonUser = COMMON::getStrValue(gc->m_roomSettings, "user_id");
            effect->gotoDd();
            if (GameBgLayer* bg = SystemConst::getInstance()->m_bgLayer)
                bg->generateTurnTable(gc->m_roomSettings);
        }
    } else if (textMember(gc->m_ddPrize, "user_id")) {
        // The user is stored even when there is no effect layer to play the turtle.
        gc->m_dragonUser = COMMON::getStrValue(gc->m_ddPrize, "user_id");
        if (effect) effect->turtleAction();
    }
}

void StateControl::sceneStateDP() {
    finish();
    GameCenter* gc = GameCenter::getInstance();
    EffectLayer* effect = gc->m_effectLayer;
    const int scene = roomScene();
    if (effect && effect->m_entryScene == "3" && scene == 3) {
        // Any "user_id" member is enough here, whatever its JSON type, while sceneStateDD asks for
        // a text.
        if (gc->m_roomSettings.IsObject() && gc->m_roomSettings.HasMember("user_id")) {
            const std::string type = COMMON::getStrValue(gc->m_roomSettings, "dragon_type");
            gc->m_dragonUser = COMMON::getStrValue(gc->m_roomSettings, "user_id");
            (void)type;
            effect->gotoDp();
            if (GameBgLayer* bg = SystemConst::getInstance()->m_bgLayer)
                bg->generateTurnTable(gc->m_roomSettings);
        } else {
            effect->sorllActionDP("");
        }
    } else if (gc->m_dpPrize.IsObject() && gc->m_dpPrize.HasMember("user_id")) {
        const std::string type = COMMON::getStrValue(gc->m_dpPrize, "dragon_type");
        gc->m_dragonUser = COMMON::getStrValue(gc->m_dpPrize, "user_id");
        if (effect) effect->sorllActionDP(type);
    }
}
