// The first-play tutorial overlay of the hall and the four light-ring and wheel rooms
// ("publish/NewGuideUi_1.csb"): it covers the running scene at z-order 50 with tag 134, shows a hint
// bubble and a pulsing highlight over the bet buttons, and lets only its allowed buttons through.
// Pressing one of the overlay's buttons presses the real button of the same tag underneath, marks
// the scene's step done for this account (a bit of the per-account stored "iNewGuideSteps") and
// closes the overlay; touches on the step's panel reach the pass-through buttons by hit test (and,
// in the hall, any release on the panel finishes the step).
//
// Steps by the running scene's tag: 1111111 hall (1), 1111114 big wheel (2), 1111112 fruit machine
// (3), 1111113 shark ring (4), 1111115 car ring (5). Any other scene gets no overlay.
#pragma once

#include <string>
#include <vector>

#include "engine/Types.h"
#include "ui/UIBase.h"

namespace eng::ui {
class Button;
class Layout;
class Widget;
}  // namespace eng::ui

class NewGuide : public UIBase {
public:
    static constexpr int kTag = 134;
    static constexpr int kZOrder = 50;
    static constexpr int kHighlightActionTag = 11;
    static constexpr int kHintFontSize = 38;
    static constexpr const char* kStepsKey = "iNewGuideSteps";
    static constexpr const char* kLayoutFile = "publish/NewGuideUi_1.csb";

    static NewGuide* create();
    bool init() override;
    std::string getDescription() const override { return "NewGuide"; }

    void setCanClickBtn(const std::vector<eng::ui::Button*>& buttons) { m_allowed = buttons; }
    void setCanClickBtnOt(const std::vector<eng::ui::Button*>& buttons) { m_passThrough = buttons; }
    void setHintPositionY(float y) { m_hintY = y; }
    // Picks the running scene's step, builds it and opens over the scene; nothing for other scenes.
    void createMode();
    void open() override;
    void close() override;
    // Marks the chosen step done for this account (nothing before a step was chosen).
    void finished();
    void closeAllSbus();

    void initDefaultGuide(const std::string& text);
    void hitConvertMode(eng::Node* layout);
    void initHallGuide();
    void initSlotMachineGuide();
    void initBigWheelGuide();
    void initSharkGuide();
    void initCarGuide();
    // The last button of the list whose rectangle holds the world point (enabled, touch-enabled).
    eng::ui::Button* getHitVt(const eng::Vec2& point, const std::vector<eng::ui::Button*>& buttons) const;
    // The world point, in the button's own space, lies in the rectangle from the origin to its size.
    bool isHitVt(const eng::Vec2& point, eng::ui::Button* button) const;

    // Whether the step (1-5) is done for the logged-in account.
    static bool isStepDone(int step);

    int getStep() const { return m_step; }
    eng::ui::Layout* getGuidePanel() const { return m_guidePanel; }
    const std::string& getPanelName() const { return m_panelName; }
    const std::string& getHintKey() const { return m_hintKey; }
    bool getFinishOnPanelRelease() const { return m_finishOnPanel; }
    float getHintPositionY() const { return m_hintY; }
    const std::vector<eng::ui::Button*>& getCanClickBtn() const { return m_allowed; }
    const std::vector<eng::ui::Button*>& getCanClickBtnOt() const { return m_passThrough; }

    // One row of the step table.
    struct StepInfo;

private:
    void buildStep(const StepInfo& step);
    void onForwardTouch(eng::ui::Button* own, int phase);
    void onPanelTouch(int phase);

    std::vector<eng::ui::Button*> m_allowed;
    std::vector<eng::ui::Button*> m_passThrough;
    float m_hintY = 0.f;
    int m_step = 0;
    eng::ui::Layout* m_guidePanel = nullptr;
    bool m_finishOnPanel = false;
    std::string m_panelName;
    std::string m_hintKey;
};
