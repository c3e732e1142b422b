/*
 * Turns taps, holds and repeats on the bet buttons into book entries, cell labels and send
 * requests. Callers name an area by its wire id while the book counts areas from 0, and m_desc
 * converts between the two. Taps and holds go through addBetCoin; clearing and repeating go
 * through setBetCoin with sync off and end in a single updateBetSum. The other methods keep the
 * round's result with its extra result and flash what was won.
 */
#include "games/banker/TaggedBoardRoom.h"

#include <algorithm>

#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/ui/Button.h"
#include "games/banker/HoldRepeater.h"
#include "games/banker/RoomNodes.h"
#include "games/banker/RoomPorts.h"

namespace banker {

eng::Node* TaggedBoardRoom::cellLabel(int areaId, const char* name) const {
    eng::Node* board = named("Panel_betnum");
    return nodes::find(board ? board->getChildByTag(areaId) : nullptr, name);
}

bool TaggedBoardRoom::addBetCoin(long long amount, int areaId, bool sync) {
    const int area = m_desc.areaOfWire(areaId);
    if (!m_book.validArea(area)) return false;
    // The book has to know whether the player is the banker before it judges the bet, so this
    // comes ahead of each book call that depends on it.
    syncBanker();
    auto outcome = m_book.addBet(area, amount, canBetNow(), getBetLimit());
    showBetToast(outcome, amount);
    // Only these three outcomes mean that nothing was placed. Any other one goes on to redraw the
    // cell, and the label takes its number from the book, not from amount.
    if (outcome == BetBook::AddOutcome::BelowMinimum || outcome == BetBook::AddOutcome::NeedsRecharge ||
        outcome == BetBook::AddOutcome::Refused)
        return false;
    nodes::setText(cellLabel(areaId, "AtlasLabel_mine"), StringHelper::GetBetTextFormat(m_book.bet(area)));
    if (sync) updateBetSum(true);
    return true;
}

bool TaggedBoardRoom::setBetCoin(long long value, int areaId, bool sync) {
    const int area = m_desc.areaOfWire(areaId);
    if (!m_book.validArea(area)) return false;
    syncBanker();
    auto outcome = m_book.setBet(area, value, getBetLimit());
    if (outcome == BetBook::SetOutcome::RefusedBanker) return false;
    // A capped value still redraws the label and, with sync, asks for a send, yet the method
    // returns false because only Kept means the value was taken as asked.
    if (outcome == BetBook::SetOutcome::CappedAtLimit) showLimitToast();
    nodes::setText(cellLabel(areaId, "AtlasLabel_mine"), StringHelper::GetBetTextFormat(m_book.bet(area)));
    if (sync) updateBetSum(true);
    return outcome == BetBook::SetOutcome::Kept;
}

void TaggedBoardRoom::clearBetCoin() {
    // Going through setBetCoin resets each cell's label along with the book. With sync off, the
    // whole clear asks for one send, not one per area.
    for (int area = 0; area < m_book.areas(); ++area) setBetCoin(0, m_desc.wireOf(area), false);
    updateBetSum(false);
}

void TaggedBoardRoom::updateBetSum(bool updateCoin) {
    syncBanker();
    if (updateCoin) {
        const long long coins = m_book.coinsLeft();
        setCoin(coins);
        setCoinBottom(coins);
    }
    // Only while the room takes bets, and only a board with bets on it (a refresh of the board
    // after the close sends nothing).
    m_wire.requestSend(eng::Clock::wallSeconds(), m_clock.betEnd());
}

void TaggedBoardRoom::setBetCoinByLastData() {
    syncBanker();
    auto outcome = m_book.repeatLast(canBetNow(), getBetLimit());
    showBetToast(outcome, m_book.lastSum());
    if (outcome == BetBook::AddOutcome::BelowMinimum || outcome == BetBook::AddOutcome::NeedsRecharge) return;
    // The book already holds the repeated bets here, so each area is set to its own value, which
    // redraws its label and holds it to the limit.
    for (int area = 0; area < m_book.areas(); ++area)
        setBetCoin(m_book.bet(area), m_desc.wireOf(area), false);
    updateBetSum(true);
}

void TaggedBoardRoom::setRetByServerIdx(int result, int extraResult) {
    m_result = result;
    // Extras left from an earlier round must go, or takeExtraResult would hand them out in this
    // one.
    m_extraResults.clear();
    if (extraResult != 0) m_extraResults.push_back(extraResult);
    m_resultArrived = true;
}

void TaggedBoardRoom::setWinCoinRet(long long win, long long extraWin) {
    m_win = win;
    m_extraWins.clear();
    // A zero win is not stored, so there can be an extra result without an extra win;
    // takeExtraResult allows for that.
    if (extraWin > 0) m_extraWins.push_back(extraWin);
}

void TaggedBoardRoom::flashArea(int areaId, float seconds, int times, int tag) {
    eng::Node* board = named("Panel_betnum");
    if (eng::Node* cell = board ? board->getChildByTag(areaId) : nullptr)
        for (eng::Node* child : cell->getChildren()) {
            // Hidden children are left alone, and so is any child with "sum" in its name.
            if (!child->isVisible() || child->getName().find("sum") != std::string::npos) continue;
            // A flash still running under the same tag is stopped first, so that two never overlap
            // on one node.
            child->stopActionByTag(tag);
            child->runAction(nodes::blink(seconds, times, false, tag));
        }
    if (eng::ui::Button* button = betButton(areaId)) {
        // One pass lasts twice seconds and leaves the button dim: with seconds 0.25 and times 4 it
        // lights at 0.25, dims at 0.5, and ends after 2 seconds.
        auto* once = eng::Sequence::create(
            {eng::DelayTime::create(seconds), eng::CallFunc::create([button] { button->setBright(true); }),
             eng::DelayTime::create(seconds), eng::CallFunc::create([button] { button->setBright(false); })});
        auto* repeat = eng::Repeat::create(once, static_cast<unsigned>(times));
        repeat->setTag(tag);
        button->stopActionByTag(tag);
        button->runAction(repeat);
    }
}

void TaggedBoardRoom::flashWinLabels(float seconds, int times, int tag) {
    for (const char* name : {"AtlasLabel_wincoin", "AtlasLabel_losecoin"})
        if (eng::Node* label = named(name); label && label->isVisible()) {
            label->stopActionByTag(tag);
            label->runAction(nodes::blink(seconds, times, false, tag));
        }
}

bool TaggedBoardRoom::takeExtraResult() {
    if (m_extraResults.empty()) return false;
    m_result = m_extraResults.front();
    m_extraResults.erase(m_extraResults.begin());
    // With a win of 100 and an extra win of 40 the round's win becomes 140; with no extra win
    // stored it stays 100 while the result still changes.
    if (!m_extraWins.empty()) {
        m_win += m_extraWins.front();
        m_extraWins.erase(m_extraWins.begin());
    }
    return true;
}

eng::ui::Button* TaggedBoardRoom::betButton(int areaId) const {
    for (auto* b : m_betButtons)
        if (b->getTag() == areaId) return b;
    return nullptr;
}

eng::ui::Widget* TaggedBoardRoom::firstAreaButton() const {
    // When no button carries the first area's wire id, the first collected button stands in; the
    // answer is null only when there are no buttons.
    eng::ui::Button* first = betButton(m_desc.wireOf(0));
    return first ? first : (m_betButtons.empty() ? nullptr : m_betButtons.front());
}

void TaggedBoardRoom::playBetSound(int place) {
    m_lastBetSound = "music/sgj_bt" + std::to_string(nodes::betSoundNumber(place)) + ".ogg";
    eng::Audio::getInstance().playEffect(m_lastBetSound);
}

bool TaggedBoardRoom::tapBet(int areaId) {
    eng::ui::Button* button = betButton(areaId);
    if (!button || !takesBetsNow()) return false;
    const bool placed = addBetCoin(getBetCoinNum(), areaId, true);
    // The place counts all siblings ahead of the button, not just buttons, which matches the
    // numbering in initBetButton, so a tap and a hold sound alike.
    int place = 0;
    for (eng::Node* child : button->getParent()->getChildren()) {
        if (child == button) break;
        ++place;
    }
    playBetSound(place);
    return placed;
}

void TaggedBoardRoom::initBetButton() {
    eng::Node* panel = named("Panel_betbuttons");
    if (!panel) return;
    int place = 0;
    for (eng::Node* child : panel->getChildren()) {
        auto* button = dynamic_cast<eng::ui::Button*>(child);
        // The place advances before the type check, so children that are not buttons use up a
        // number too.
        const int p = place++;
        if (!button) continue;
        const int areaId = button->getTag();
        // The lists are added to and not cleared here, so this should run once per loaded layout.
        m_betButtons.push_back(button);
        m_betControls.push_back(button);
        button->setTouchEnabled(true);
        // The callbacks run after the loop has ended, so they copy the area id and the place. They
        // also hold this, so the room must outlive the buttons' handlers.
        HoldRepeater::attach(button, {0.5f, 0.08f, m_holdTag},
                             {[this] { return takesBetsNow(); },
                              [this, areaId] { return addBetCoin(getBetCoinNum(), areaId, true); },
                              [this, p] { playBetSound(p); }, [this] { updateBetSum(true); }});
    }
}

}  // namespace banker
