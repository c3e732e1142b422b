// The treasure betting side game of the fishing room: the guess button with the round's countdown
// on the effect layer, the betting panel (seven targets, four bet units, repeat, history, earnings)
// and its six-section wheel. The round protocol drives them; the panel sends the player's bets.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/EventDispatcher.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "fishing/ui/TurnTabel.h"
#include "fishing/ui/UiPanels.h"

namespace eng {
class Label;
class Menu;
class MenuItemImage;
}  // namespace eng

class guessTreasureLayer;

// Round phases: 0 idle ("cb_idle", 4 s), 1 betting ("cb_begin", 24 s), 2 result ("cb_result",
// 19 s), 3 before the first round (no countdown).
namespace treasure {
// Phases run from 0 to 3. The one before the first round counts too, so a table indexed by phase
// needs four entries.
constexpr int kPhases = 4;
int countdown(int phase);
const char* statePicture(int phase);
const char* digitFont(int phase);
// The treasure panel when it is open, else null.
guessTreasureLayer* openPanel();
}  // namespace treasure

// The button keeps its phase and seconds as plain numbers beside pointers to its nodes. The
// getters hand those pointers out raw, and they are null until something fills them.
class guessButton : public eng::Sprite {
public:
    static constexpr const char* kTimingKey = "timing";

    ENG_CREATE_FUNC(guessButton)
    bool init() override;

    void timing(int phase);
    void runTime();
    void setStr();
    void menuShowGTCallback(eng::Ref* sender);

    int getPhase() const { return m_phase; }
    int getSeconds() const { return m_seconds; }
    eng::Label* getTimerLabel() const { return m_timer; }
    eng::Label* getLabel() const { return m_label; }
    eng::Sprite* getStateSprite() const { return m_state; }
    eng::MenuItemImage* getButton() const { return m_buttonItem; }

private:
    int m_seconds = 0;
    // Starts in phase 3, the one without a countdown, which agrees with m_seconds starting at 0.
    int m_phase = 3;
    eng::Label* m_timer = nullptr;
    eng::Menu* m_button = nullptr;
    eng::MenuItemImage* m_buttonItem = nullptr;
    eng::Label* m_label = nullptr;
    eng::Sprite* m_state = nullptr;
};

// Derives from Sprite, not from TurnTabel. It takes the colour type and the font lookup from
// there, but its angles, radius and positions are its own members, so a layout change in TurnTabel
// does not reach this wheel.
class guessTreasureTurnTable : public eng::Sprite {
public:
    static constexpr int kSections = 6;

    ENG_CREATE_FUNC(guessTreasureTurnTable)
    bool init() override;

    // Overloads the parameterless init() override. It returns nothing, so a caller cannot learn
    // from it whether the face could be set up.
    void init(int face);
    void delayInit(int face);
    void callFunC();
    void goRotate(int resultIndex);
    void showSign();
    void showFishNetContext();
    void setNumber(int section, const std::string& text, TURNTABLEFONTCOLOR colour);
    void setImage(int section, const std::string& file);
    static std::string getColorResource(TURNTABLEFONTCOLOR colour) {
        return TurnTabel::getColorResource(colour);
    }
    void setPosBaseAttr();

    // The section a server result index (0-5) stops on.
    static int sectionOf(int resultIndex);
    int getFace() const { return m_face; }
    int getResultSection() const { return m_resultSection; }
    // Null for an index outside 0-5, and also for a section that has no node yet.
    eng::Node* getSection(int i) const { return i >= 0 && i < kSections ? m_sectionNodes[i] : nullptr; }
    // Unlike getSection, this does no range check: i must be 0-5.
    int getSectionAngle(int i) const { return m_angles[i]; }

    eng::Sprite* m_pointer = nullptr;
    eng::Node* m_netResult = nullptr;

private:
    guessTreasureLayer* panel() const;

    // Degrees by section, in steps of 60. The last step goes from 180 to 240, which is written as
    // -120.
    int m_angles[kSections] = {-60, 0, 60, 120, 180, -120};
    eng::Sprite* m_light = nullptr;
    // Starts at -1, which getFace returns until a face is stored.
    int m_face = -1;
    int m_radius = 90;
    // 0 is also a real section, so the starting value cannot be told apart from a stop on section
    // 0.
    int m_resultSection = 0;
    eng::Vec2 m_positions[kSections];
    eng::Node* m_sectionNodes[kSections] = {};
};

// Two numberings meet here: chooseTarget takes targets 1-7, while chooseUnit takes units 0-3. The
// arrays sized by kTargets run from 0 to 6, so a target number cannot index them directly: target
// 7 would fall one past the end.
class guessTreasureLayer : public eng::LayerColor {
public:
    static constexpr const char* kPoolKey = "GUESSTREASURELAYER";
    static constexpr int kTargets = 7;
    static constexpr int kUnits = 4;
    static constexpr size_t kChipsPerTarget = 20;

    static guessTreasureLayer* create();
    bool init() override;

    void init(int phase);
    void timing(int phase);
    void onEnter() override;
    void onExit() override;
    void setCostGray(int unitIndex);
    void setRepeatColor(bool on);
    void setMoneyTable();
    void initNumber();
    void setEarningsNumber();
    void updateMoney(int mode, long long amount);
    void changNumber(int target, long long amount);
    void updateImage();
    void setImage(int unit, int target);
    void setImage1(std::deque<eng::Sprite*>& chips);
    eng::Vec2 getPosRandom();
    void betMsg();
    void betMsgs();
    // Forwards to betMsg, so a touch and a direct call send the bet by the same path.
    void touchButton() { betMsg(); }
    void changeSceneAnimation();
    void removeTarget();
    void actionVisibleT();
    void actionVisibleF();
    void onRemove();
    void setTargetsEnabled(bool on);

    // Targets 1-6, the cast net (7), units 1-4, repeat.
    void menuButton1Callback(eng::Ref*) { chooseTarget(1); }
    void menuButton2Callback(eng::Ref*) { chooseTarget(2); }
    void menuButton3Callback(eng::Ref*) { chooseTarget(3); }
    void menuButton4Callback(eng::Ref*) { chooseTarget(4); }
    void menuButton5Callback(eng::Ref*) { chooseTarget(5); }
    void menuButton6Callback(eng::Ref*) { chooseTarget(6); }
    // Button 0 stands for target 7, so the number in these names is not the target throughout.
    void menuButton0Callback(eng::Ref*) { chooseTarget(7); }
    // From here to button 10 the number in the name is seven above the unit index: button 7 gives
    // 0 and button 10 gives 3.
    void menuButton7Callback(eng::Ref*) { chooseUnit(0); }
    void menuButton8Callback(eng::Ref*) { chooseUnit(1); }
    void menuButton9Callback(eng::Ref*) { chooseUnit(2); }
    void menuButton10Callback(eng::Ref*) { chooseUnit(3); }
    void menuButton11Callback(eng::Ref*);
    void menuXCallback(eng::Ref*);

    eng::Label* betLabel(int target) const;
    // The limit of 24 repeats the size of m_history, so the two have to change together.
    eng::Label* historyLabel(int i) const { return i >= 0 && i < 24 ? m_history[i] : nullptr; }
    eng::Label* percentLabel(int k) const { return k >= 0 && k < 6 ? m_percent[k] : nullptr; }
    eng::Label* moneyLabel() const { return m_money; }
    eng::Label* earningsLabel() const { return m_earningsLabel; }
    eng::Label* timerLabel() const { return m_timer; }
    eng::MenuItemImage* targetButton(int target) const;
    // Takes the zero-based index that chooseUnit takes, not a number from 1 to 4.
    eng::MenuItemImage* unitButton(int unit) const {
        return unit >= 0 && unit < kUnits ? m_unitButtons[unit] : nullptr;
    }
    eng::MenuItemImage* repeatButton() const { return m_repeat; }
    int chosenTarget() const { return m_target; }
    int chosenUnit() const { return m_unit; }

    // Read and written by the round protocol.
    guessTreasureTurnTable* m_wheel = nullptr;
    std::deque<eng::Sprite*> m_chips[kTargets];
    std::vector<eng::Node*> m_keptChips;
    // Starting costs, each ten times the one before. The table can be written from outside, so
    // read the cost from here instead of assuming these values.
    long long m_unitCosts[kUnits] = {10, 100, 1000, 10000};
    long long m_pendingStake = 0;
    long long m_earnings = 0;
    long long m_netsCast = 0;
    long long m_fishCaught = 0;
    // The first index is the target and the second the unit, both from 0: m_betCounts[2][1]
    // belongs to the third target and the second unit.
    int m_betCounts[kTargets][kUnits] = {};
    bool m_firstBetOfRound = true;
    bool m_repeatUsed = false;
    bool m_repeatAvailable = false;
    bool m_targetsEnabled = false;

private:
    void chooseTarget(int target);
    void chooseUnit(int index);

    std::string m_poolKey = kPoolKey;
    fishing_ui::PanelDimmer m_dimmer{true};
    // Targets are numbered from 1, so 0 means that none is chosen.
    int m_target = 0;
    // An index, not a cost: 2 is the third unit, worth 1000 at the starting costs.
    int m_unit = 2;
    eng::Label* m_money = nullptr;
    eng::Label* m_earningsLabel = nullptr;
    int m_percentOffsets[6] = {5, 4, 3, 2, 1, 0};
    eng::Label* m_history[24] = {};
    eng::Label* m_percent[6] = {};
    eng::MenuItemImage* m_unitButtons[kUnits] = {};
    eng::MenuItemImage* m_repeat = nullptr;
    eng::Label* m_betLabels[kTargets] = {};
    eng::MenuItemImage* m_targetButtons[kTargets] = {};
    eng::Sprite* m_state = nullptr;
    eng::Label* m_timer = nullptr;
};
