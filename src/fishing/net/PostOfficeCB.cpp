/*
 * Builds and sends the treasure requests and applies the server's messages to the panel, the
 * on-screen button and the room settings. The senders go through DealSend to POSTOFFICE, so they
 * travel like the other requests. DealMessage picks one branch by the message's type and works on
 * state held by the GameCenter and SystemConst singletons. A round runs idle, begin, bets, result:
 * idle clears chips and counters, begin enables the targets, accepted bets build up
 * m_pendingStake, and the result disables the targets and settles that stake.
 */
#include "fishing/net/PostOfficeCB.h"
#include "fishing/state/JsonMember.h"

#include <strings.h>

#include "core/Log.h"
#include "core/Saturate.h"
#include "fishing/net/PostOffice.h"
#include "fishing/net/Request.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/SystemConst.h"

namespace {

// RapidJSON moves the value into the settings, so a string in it must come from the settings' own
// allocator, as in setRoomText. AddMember does not look for duplicates, hence the search first.
void setRoomSetting(const char* name, rapidjson::Value value) {
    JsonDoc& settings = GameCenter::getInstance()->m_roomSettings;
    if (!settings.IsObject()) settings.SetObject();
    auto& a = settings.GetAllocator();
    if (rapidjson::Value* existing = jsonMember(settings, name))
        *existing = value;
    else
        settings.AddMember(rapidjson::Value(name, a), value, a);
}

void setRoomText(const char* name, const std::string& text) {
    JsonDoc& settings = GameCenter::getInstance()->m_roomSettings;
    if (!settings.IsObject()) settings.SetObject();
    setRoomSetting(name, rapidjson::Value(text.c_str(), settings.GetAllocator()));
}

// Null unless the button is on screen and the effect layer exists. Callers test the result, and
// without a button they also leave "cb_status" in the room settings as it was.
guessButton* button() {
    EffectLayer* effect = GameCenter::getInstance()->m_effectLayer;
    return SystemConst::getInstance()->m_guessButtonOnScreen && effect ? effect->m_guessButton : nullptr;
}

// A bet's unit (1-based index of the panel's unit costs) and target (1-7).
bool validBet(int multiply, int times) {
    // Both values are used less one as array indexes by the "cb_bet" branch, so they have to pass
    // here first.
    return multiply >= 1 && multiply <= guessTreasureLayer::kUnits && times >= 1 &&
           times <= guessTreasureLayer::kTargets;
}

// Drops the oldest entry before adding the new one, so a filled history keeps its length: 3,5,1
// with result 6 becomes 5,1,6. An empty history grows to one entry.
void pushResult(int result) {
    GameCenter* gc = GameCenter::getInstance();
    for (std::vector<int>* history : {&gc->m_history1, &gc->m_history2}) {
        if (!history->empty()) history->erase(history->begin());
        history->push_back(result);
    }
}

}  // namespace

std::string POSTOFFICECB::textLastOpen() {
    return FishingRequest("cb_last_open").text("ACTION_NAME", "CB_GAME_ACTION").finish();
}

std::string POSTOFFICECB::textStatus(bool flag) {
    // With flag true the text is {"type":"cb_status","flag":true,"ACTION_NAME":"CB_GAME_ACTION"}.
    return FishingRequest("cb_status").boolean("flag", flag).text("ACTION_NAME", "CB_GAME_ACTION").finish();
}

std::string POSTOFFICECB::textBet(int times, int multiply) {
    return FishingRequest("cb_bet")
        .number("times", times)
        .number("multiply", multiply)
        .text("ACTION_NAME", "CB_GAME_ACTION")
        .finish();
}

void POSTOFFICECB::Send_cb_last_open() {
    DealSend(textLastOpen());
}

void POSTOFFICECB::Send_cb_status(bool flag) {
    DealSend(textStatus(flag));
}

void POSTOFFICECB::Send_cb_bet(int times, int multiply) {
    DealSend(textBet(times, multiply));
}

void POSTOFFICECB::DealSend(const std::string& request) {
    // A "Send" job like every other request's.
    POSTOFFICE::DealSend(request);
}

void POSTOFFICECB::DealMessage(const rapidjson::Value& message) {
    const std::string type = COMMON::getStrValue(message, "type");
    if (type.empty()) return;
    auto is = [&](const char* name) { return strcasecmp(type.c_str(), name) == 0; };
    GameCenter* gc = GameCenter::getInstance();
    SystemConst* sc = SystemConst::getInstance();
    guessTreasureLayer* panel = gc->m_treasurePanel;

    if (is("cb_idle")) {
        if (guessButton* b = button()) {
            setRoomText("cb_status", "1");
            b->timing(0);
            b->setStr();
        }
        if (sc->m_treasurePanelOpen && panel) {
            panel->changeSceneAnimation();
            panel->updateImage();
            setRoomText("cb_seq", COMMON::getStrValue(message, "no"));
            sc->m_treasurePanelActive = true;
        }
        // This reset also runs while the panel exists but is not open, so nothing of the old round
        // is left when it is shown.
        if (panel) {
            // The chips leave the scene before the lists are emptied, because the lists are what
            // this code reaches them by.
            for (eng::Node* chip : panel->m_keptChips)
                if (chip) chip->removeFromParent();
            if (panel->m_wheel && panel->m_wheel->m_pointer) panel->m_wheel->m_pointer->setRotation(0.f);
            for (auto& list : panel->m_chips) list.clear();
            panel->m_keptChips.clear();
            panel->initNumber();
            if (panel->m_wheel) panel->m_wheel->delayInit(COMMON::getIntValue(message, "no"));
            panel->m_netsCast = 0;
            panel->m_fishCaught = 0;
            if (panel->m_wheel && panel->m_wheel->m_netResult) {
                panel->m_wheel->m_netResult->removeFromParent();
                // Cleared after the removal so that the next idle message does not remove the same
                // node again.
                panel->m_wheel->m_netResult = nullptr;
            }
        }
    } else if (is("cb_begin")) {
        if (guessButton* b = button()) {
            setRoomText("cb_status", "2");
            b->timing(1);
        }
        if (panel) {
            panel->setTargetsEnabled(true);
            // Repeat is offered only if m_repeatAvailable is set, which an accepted bet does
            // below.
            panel->setRepeatColor(panel->m_repeatAvailable);
            // Makes the first accepted bet of the round wipe m_betCounts. Until then the counts
            // still describe the earlier bets.
            panel->m_firstBetOfRound = true;
            panel->m_repeatUsed = false;
        }
    } else if (is("cb_other_bet")) {
        if (!sc->m_treasurePanelOpen || !sc->m_treasurePanelActive || !panel) return;
        const int multiply = COMMON::getIntValue(message, "multiply");
        const int times = COMMON::getIntValue(message, "times");
        if (!validBet(multiply, times)) {
            // Packs both numbers into one for the log: unit 5 and target 9 are logged as 509.
            logBadServerIndex("cb_other_bet unit or target", static_cast<long long>(multiply) * 100 + times);
            return;
        }
        // Each refused bet of the player raised this count, and each count swallows one
        // "cb_other_bet" message, which then places no chip.
        if (sc->m_refusedBets > 0) {
            --sc->m_refusedBets;
            return;
        }
        panel->setImage(multiply, times);
    } else if (is("cb_result")) {
        const int result = COMMON::getIntValue(message, "result");
        // Results run from 1 to 6 although bets may name target 7. The wheel counts from 0, so
        // result 1 becomes goRotate(0).
        if (result < 1 || result > 6) {
            logBadServerIndex("cb_result result", result);
            return;
        }
        if (guessButton* b = button()) {
            setRoomSetting("cb_status", rapidjson::Value(3));
            b->timing(2);
            pushResult(result);
        }
        // Collects the round's chips so that the next idle message can take them off the scene.
        if (sc->m_treasurePanelOpen && panel)
            for (auto& list : panel->m_chips)
                panel->m_keptChips.insert(panel->m_keptChips.end(), list.begin(), list.end());
        if (panel) {
            panel->setTargetsEnabled(false);
            panel->setRepeatColor(false);
            // A part the result does not carry adds nothing.
            long long net = 0, coin = 0;
            COMMON::getAmount(message, "net", net);
            COMMON::getAmount(message, "coin", coin);
            const long long win = core::saturatingAdd(net, coin);
            // m_pendingStake is zero or negative, the sum of the accepted costs. After two bets of
            // 100 it is -200, so a net of 500 with no coin adds 300 to the earnings. The
            // saturating sums stop at the limits of the type instead of overflowing.
            panel->m_earnings =
                core::saturatingAdd(panel->m_earnings, core::saturatingAdd(win, panel->m_pendingStake));
            // Reset once counted, or the next result would charge the same stake again.
            panel->m_pendingStake = 0;
            if (panel->m_wheel) panel->m_wheel->goRotate(result - 1);
            panel->m_fishCaught = net;
            panel->updateMoney(1, win);
        }
    } else if (is("cb_last_open")) {
        for (const std::string& piece : GameCenter::split(COMMON::getStrValue(message, "result"), ",")) {
            // A piece that does not begin with a number is stored as 0, which is what strtol gives
            // for it.
            const int value = static_cast<int>(std::strtol(piece.c_str(), nullptr, 10));
            gc->m_history1.push_back(value);
            gc->m_history2.push_back(value);
        }
        // Added after the histories are filled, so the results are already there when the button
        // is made.
        if (gc->m_effectLayer) gc->m_effectLayer->addGuessButton();
    } else if (is("cb_bet")) {
        // -1 and -2 are refusals, and any other status is taken as an accepted bet. Every way out
        // of this branch sets m_treasureBetAnswered, even with a bad index or no panel, so the bet
        // does not stay marked as unanswered.
        const int status = COMMON::getIntValue(message, "status");
        if (status == -1) {
            ++sc->m_refusedBets;
            gc->showTips(1);
            sc->m_treasureBetAnswered = true;
        } else if (status == -2) {
            ++sc->m_refusedBets;
            // The tip depends on the player's bullets: above 10000 it is tip 9, otherwise tip 6.
            gc->showTips(gc->playerBullet() > 10000 ? 9 : 6);
            sc->m_treasureBetAnswered = true;
        } else {
            const int multiply = COMMON::getIntValue(message, "multiply");
            const int times = COMMON::getIntValue(message, "times");
            if (!validBet(multiply, times)) {
                logBadServerIndex("cb_bet unit or target", static_cast<long long>(multiply) * 100 + times);
                sc->m_treasureBetAnswered = true;
                return;
            }
            if (!panel) {
                sc->m_treasureBetAnswered = true;
                return;
            }
            const long long cost = panel->m_unitCosts[multiply - 1];
            // Only the fourth unit on target 7 adds to the nets cast. Idle sets the count back to
            // 0.
            if (multiply == 4 && times == 7) panel->m_netsCast += 10000;
            // The stake is held as a negative amount until the result adds it to the winnings.
            panel->m_pendingStake -= cost;
            panel->updateMoney(0, cost);
            panel->setMoneyTable();
            sc->m_treasureBetAnswered = true;
            panel->changNumber(times, cost);
            // The first accepted bet starts a fresh set of counts and turns the repeat button off
            // for the rest of the round. It must come before the increment below, or this bet
            // would be wiped too.
            if (panel->m_firstBetOfRound) {
                for (auto& row : panel->m_betCounts)
                    for (int& c : row) c = 0;
                panel->m_firstBetOfRound = false;
                panel->m_repeatUsed = true;
                panel->setRepeatColor(false);
            }
            // Rows are targets and columns are units, both from 0: unit 2 on target 5 raises
            // m_betCounts[4][1].
            panel->m_betCounts[times - 1][multiply - 1] += 1;
            panel->m_firstBetOfRound = false;
            panel->m_repeatAvailable = true;
        }
    } else if (is("cb_status")) {
        if (sc->m_guessButtonOnScreen)
            gc->showBettingStatus(message);
        else if (message.IsObject()) {
            // With no button to show it on, the status is kept in m_pendingTreasureStatus. A later
            // one replaces it.
            copyJson(gc->m_pendingTreasureStatus, message);
        }
    }
}
