// The reel slot's five reels: strips built from the configured item sequences, and the per-frame
// motion (wait, accelerate, full speed until the stop index is known and the run time is over,
// an ease-out onto the stop), with the wrap that keeps each strip's offset in (-L, 0].
#include <cmath>
#include <cstdlib>

#include "core/Saturate.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/ui/Widget.h"
#include "games/table/ReelSlotConfig.h"
#include "games/table/ReelSlotController.h"
#include "games/table/ReelSlotDataManager.h"
#include "ui/NodeHelper.h"

namespace {

// A stop index within the strip (a reel without items has none).
int stripIndex(int stop, int count) {
    // An empty strip answers 0, which also keeps the modulo below from dividing by zero.
    if (count <= 0) return 0;
    // C++ gives the remainder the sign of the dividend, so a negative stop needs the added count:
    // with 12 items, stop 14 becomes 2 and stop -1 becomes 11.
    const int r = stop % count;
    return r < 0 ? r + count : r;
}

}  // namespace

// Gives nullptr when either the panel or the reel's node is absent from the layout; callers test
// for it and skip the reel.
eng::Node* CReelSlotController::GetReelWidget(int reel) const {
    eng::Node* reels = Find("Panel_reelitems");
    return reels ? NodeHelper::GetChildByNameRecursion(reels, StringHelper::format("roller_%d", reel))
                 : nullptr;
}

// Fills each reel by cloning template widgets found under the node "roller". A template's name
// must split on "_" into exactly two parts, and the number in the second part is the item id that
// the configured sequence refers to.
void CReelSlotController::SetupReelItemsByConfig() {
    for (auto& items : m_items) items.clear();
    eng::Node* reels = Find("Panel_reelitems");
    if (!reels) return;
    eng::Node* holder = NodeHelper::GetChildByNameRecursion(reels, "roller");
    std::map<int, eng::ui::Widget*> templates;
    if (holder)
        for (eng::Node* child : holder->getChildren()) {
            std::vector<std::string> parts = StringHelper::Split(child->getName(), "_");
            auto* widget = dynamic_cast<eng::ui::Widget*>(child);
            if (parts.size() == 2 && widget) templates[std::atoi(parts[1].c_str())] = widget;
        }
    CReelSlotConfig* config = CReelSlotConfig::GetInstance();
    const int w = config->GetRollerItemWidth();
    const int h = config->GetRollerItemHeight();
    for (int i = 0; i < 5; ++i) {
        eng::Node* reel = GetReelWidget(i);
        if (!reel) continue;
        const std::vector<int> items = config->GetRollerLineItems(i);
        const int n = static_cast<int>(items.size());
        if (n == 0) continue;
        // The first three items are repeated after the end of the strip. With 10 items, entries 10
        // to 12 copy 0 to 2, so the rows above the last item are filled and the jump of one strip
        // length made by the wrap can't be seen.
        for (int k = 0; k < n + 3; ++k) {
            auto it = templates.find(items[static_cast<size_t>(k % n)]);
            if (it == templates.end()) continue;
            eng::ui::Widget* item = it->second->clone();
            if (!item) continue;
            item->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            // The anchor is the item's middle, so entry k fills the band from k * h to (k + 1) *
            // h: with h = 100, entry 2 sits at 250. The 64-bit product keeps a large height from
            // overflowing int.
            item->setPosition(eng::Vec2(static_cast<float>(w / 2),
                                        static_cast<float>(h / 2 + static_cast<int64_t>(k) * h)));
            item->setName(StringHelper::format("roller_item_%d", k));
            item->setVisible(true);
            m_items[i].push_back(item);
            reel->addChild(item);
        }
    }
    // The templates served only as clone sources, and the pointers in the map must not be used
    // after this call.
    if (holder) holder->removeAllChildren();
}

// Prepares all five reels for a new spin. The first one skips its wait and accelerates at once,
// while the others count down their own waiting time in OnSpinItems.
void CReelSlotController::OnSpinStart() {
    CReelSlotConfig* config = CReelSlotConfig::GetInstance();
    const bool autoPlay = m_playMode == kAuto;
    for (int i = 0; i < 5; ++i) {
        RollerInfo& roller = m_rollers[i];
        roller.state = Waiting;
        // The times are indexed by roller state and are counted down in place during the spin, so
        // they must be loaded again for each one.
        for (int s = 0; s < 5; ++s) roller.durations[s] = config->GetRollerActionTime(i, s, autoPlay);
        // The full acceleration time is kept apart because the countdown consumes the other copy,
        // and both the elapsed time and the top speed are worked out from it.
        m_accelTime[i] = roller.durations[Accelerating];
    }
    m_rollers[0].state = Accelerating;
    m_spinLive = true;
    PlaySound("soundid_runstart", false, false);
    PlaySound("soundid_runbegin", true, false);
}

void CReelSlotController::wrapReelOffset(int reel, float y) {
    eng::Node* widget = GetReelWidget(reel);
    if (!widget) return;
    // One period of the strip, without the three repeated items; moving by this length shows the
    // same picture.
    const float length = static_cast<float>(CReelSlotConfig::GetInstance()->GetRollerItemHeight()) *
                         static_cast<float>(CReelSlotConfig::GetInstance()->GetRollerLineItemsCount(reel));
    if (length > 0.f) {
        // The remainder keeps the sign of y. With a length of 1000, -2300 becomes -300, and 200
        // stays 200 until the next line moves it to -800.
        y = std::fmod(y, length);
        if (y > 0.f) y -= length;
        if (y == 0.f) y = 0.f;  // no negative zero
    }
    widget->setPositionY(y);
}

// Advances one reel by one frame. The state blocks are separate ifs, not an else chain, so a reel
// that changes state goes on into the next block within the same frame.
void CReelSlotController::OnSpinItems(float dt, int reel) {
    RollerInfo& roller = m_rollers[reel];
    if (roller.state == Stopped) return;
    eng::Node* widget = GetReelWidget(reel);
    if (!widget) return;
    if (roller.state == Waiting) {
        roller.durations[Waiting] -= dt;
        if (roller.durations[Waiting] <= 0.f) {
            roller.state = Accelerating;
            PlaySound("soundid_runstart", false, false);
        }
        return;
    }
    CReelSlotConfig* config = CReelSlotConfig::GetInstance();
    const float h = static_cast<float>(config->GetRollerItemHeight());
    const int n = config->GetRollerLineItemsCount(reel);
    const float length = h * static_cast<float>(n);
    const float a = config->GetRollAcceleration();
    float y = widget->getPositionY();
    float v = 0.f;
    bool placed = false;
    if (roller.state == Accelerating) {
        roller.durations[Accelerating] -= dt;
        // Speed grows linearly with the time spent accelerating: 0.5 s in total with 0.3 s left at
        // an acceleration of 2000 gives 400 units per second. On the last frame the full speed
        // block replaces this value, so an overshoot of the timer does not raise the speed.
        v = (m_accelTime[reel] - roller.durations[Accelerating]) * a;
        if (roller.durations[Accelerating] <= 0.f) {
            roller.state = FullSpeed;
            PlaySound("soundid_running", false, false);
            // Stopping by hand is enabled once the third reel reaches full speed, and only if the
            // game is still in the Running state.
            if (reel == 2 && m_spinLive && m_state == Running) ChangeGameState(EnableStop);
        }
    }
    if (roller.state == FullSpeed) {
        v = m_accelTime[reel] * a;
        roller.durations[FullSpeed] -= dt;
        CReelSlotDataManager* store = CReelSlotDataManager::GetInstance();
        // Both conditions are needed: without the response there is no stop index, so the reel
        // keeps turning and its timer runs on below zero.
        if (store->IsPlayRequestRespose() && roller.durations[FullSpeed] <= 0.f) {
            if (n <= 0) {
                // Nothing to stop onto: the reel counts as stopped at once.
                roller.state = Stopped;
                if (reel == 4) {
                    StopSound("soundid_runbegin");
                    if (m_spinLive) ChangeGameState(Stop);
                }
                return;
            }
            const int s = stripIndex(store->GetRollerLineStopItemIndex(reel), n);
            // The target lies one whole strip beyond the stop, so it is below any wrapped offset
            // and the reel never turns back. With h = 100, 10 items, stop 3 and y = -250, the
            // target is -1300 and the distance 1050.
            float distance = std::fabs((-static_cast<float>(s) * h - length) - y);
            // The Idle slot holds no time here but the least number of rows to travel while
            // stopping. If it is 12, 1050 falls short of 1200 and one more strip makes it 2050,
            // which ends on the same item.
            const float least = roller.durations[Idle];
            if (least > 0.f && distance < least * h) distance += length;
            roller.stopDistance = distance;
            roller.startOffset = y;
            roller.totalStopTime = roller.durations[Stopping];
            roller.state = Stopping;
            PlaySound("soundid_runstop", false, false);
            if (reel == 4) {
                StopSound("soundid_runbegin");
                PlaySound("soundid_runending", false, false);
            }
        } else if (!store->IsPlayRequestRespose() && roller.durations[FullSpeed] < -10.f) {
            roller.state = Stopped;
            if (reel == 4) {
                StopSound("soundid_runbegin");
                if (m_spinLive) ChangeGameState(Error);
            }
            return;
        }
    }
    if (roller.state == Stopping) {
        roller.durations[Stopping] -= dt;
        bool done = false;
        if (roller.durations[Stopping] < 0.f) {
            roller.state = Stopped;
            done = true;
        }
        float p = roller.totalStopTime > 0.f ? 1.f - roller.durations[Stopping] / roller.totalStopTime : 1.f;
        // Forcing the end value on the last frame makes the reel land exactly on its target,
        // whatever the frame length.
        if (p > 1.f || done) p = 1.f;
        // The quadratic runs from 0 to -1 and flattens at the end: half the time covers three
        // quarters of the distance. From -250 over 1050 it ends at -1300, which wraps to -300, the
        // offset of item 3.
        y = roller.startOffset + roller.stopDistance * p * (p - 2.f);
        placed = true;
        if (n > 0) wrapReelOffset(reel, y);
        // The last reel ends the spin, after its final position has been set.
        if (done && reel == 4 && m_spinLive) ChangeGameState(Stop);
        return;
    }
    if (!placed) y -= v * dt;
    if (n > 0) wrapReelOffset(reel, y);
}

// Drops the remaining full speed time, also for reels that are still waiting or accelerating; they
// finish those phases and then stop as soon as the response is there. Timers already below zero
// are left alone, so the count towards the timeout is kept.
void CReelSlotController::OnSpinStop() {
    UpdateCurrentStartButtonState(kStartButton, false);
    if (m_playMode == kAuto) m_playMode = kSingle;
    for (RollerInfo& roller : m_rollers)
        if (roller.durations[FullSpeed] > 0.f) roller.durations[FullSpeed] = 0.f;
}

void CReelSlotController::PlayRollerItemAnimation(int payLine, int count) {
    const CReelSlotConfig::AwardLineInfo cells = CReelSlotConfig::GetInstance()->GetAwardLineInfo(payLine);
    if (count > 5) count = 5;
    for (int j = 0; j < count; ++j) {
        const int row = core::clampedCast<int>(cells.cells[j].second);
        const int items = static_cast<int>(m_items[j].size());
        // A row a whole strip away names no item whatever the stop (checked before the sum, which
        // it could overflow).
        if (row <= -items || row >= items) continue;
        const int n = CReelSlotConfig::GetInstance()->GetRollerLineItemsCount(j);
        // The row is added after the stop is reduced, so the sum can reach the repeated items:
        // stop 9 of 10 with row 2 gives entry 11, the visible copy of item 1.
        const int entry =
            stripIndex(CReelSlotDataManager::GetInstance()->GetRollerLineStopItemIndex(j), n) + row;
        if (entry < 0 || entry >= items) continue;
        eng::Node* item = m_items[j][static_cast<size_t>(entry)];
        // The 40 degree swings get twice the time of the 20 degree ones, so the item turns at an
        // even 200 degrees per second.
        auto* wobble =
            eng::Sequence::create(eng::RotateTo::create(0.1f, 20.f), eng::RotateTo::create(0.2f, -20.f),
                                  eng::RotateTo::create(0.2f, 20.f), eng::RotateTo::create(0.1f, 0.f),
                                  eng::CallFunc::create([item] {
                                      item->stopAllActions();
                                      item->setRotation(0.f);
                                  }));
        item->runAction(eng::Repeat::create(wobble, 2));
    }
}
