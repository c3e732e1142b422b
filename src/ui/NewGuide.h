// The first-play tutorial overlay of the hall and the four light-ring and wheel rooms: it covers the
// running scene at z-order 50 with tag 134, picks its step from the scene's tag, and remembers the
// buttons it lets through (allowed ones matched by tag, pass-through ones reached by hit test) and
// the hint height. A finished step sets its bit in the per-account stored "iNewGuideSteps", so the
// overlay never returns for that scene. Headless: the step's panel is recorded by name.
#pragma once

#include <string>
#include <vector>

#include "engine/Scene.h"

namespace eng::ui {
class Button;
}

class NewGuide : public eng::Layer {
public:
    static constexpr int kTag = 134;
    static constexpr int kZOrder = 50;
    static constexpr const char* kStepsKey = "iNewGuideSteps";

    static NewGuide* create();
    bool init() override;
    std::string getDescription() const override { return "NewGuide"; }

    void setCanClickBtn(const std::vector<eng::ui::Button*>& buttons) { m_allowed = buttons; }
    void setCanClickBtnOt(const std::vector<eng::ui::Button*>& buttons) { m_passThrough = buttons; }
    void setHintPositionY(float y) { m_hintY = y; }
    // Picks the running scene's step and opens over it; a scene of no step gets nothing.
    void createMode();
    void open();
    void close();
    // Marks the chosen step done for this account (nothing before a step was chosen).
    void finished();

    // Whether the step (1-5) is done for the logged-in account.
    static bool isStepDone(int step);

    int getStep() const { return m_step; }
    const std::string& getPanelName() const { return m_panel; }
    const std::string& getHintKey() const { return m_hintKey; }
    bool getFinishOnPanelRelease() const { return m_finishOnPanel; }
    float getHintPositionY() const { return m_hintY; }
    const std::vector<eng::ui::Button*>& getCanClickBtn() const { return m_allowed; }
    const std::vector<eng::ui::Button*>& getCanClickBtnOt() const { return m_passThrough; }

private:
    std::vector<eng::ui::Button*> m_allowed;
    std::vector<eng::ui::Button*> m_passThrough;
    float m_hintY = 0.f;
    int m_step = 0;
    std::string m_panel;
    std::string m_hintKey;
    bool m_finishOnPanel = false;
};
