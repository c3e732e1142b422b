// The room chat panel of the play scene, and the pooled turtle of the DD transition. The chat box
// shows the queued chat lines when it opens and then polls the queue five times a second, showing
// each line once, in order, one per poll, within the line limit of labels; its send button sends
// the typed line. TURTLE swims a seat's turtle route in a portrait window.
#pragma once

#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/ui/EditBox.h"
#include "fishing/ui/UiPanels.h"

namespace eng {
class Action;
class Label;
namespace ui {
class ScrollView;
}
}  // namespace eng

class UserChatBox : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    ENG_CREATE_FUNC(UserChatBox)
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void addLabel(const std::string& text);
    void upDateLabel();
    void send();
    void back();
    void editBoxReturn(eng::ui::EditBox*) override { send(); }

    static constexpr int kLineLimit = 100;
    static constexpr float kLineWidth = 280.f;
    static constexpr const char* kUpdateKey = "update";

    const std::vector<eng::Label*>& labels() const { return m_labels; }
    eng::ui::EditBox* input() const { return m_input; }
    int linesShown() const { return m_linesShown; }

    // The text of a line as the box lays it out: one break where the first line reaches the width.
    static std::string breakLine(const std::string& text, float width, size_t* bytesOnFirstLine = nullptr);

private:
    void showQueued(unsigned long long index);

    std::vector<eng::Label*> m_labels;
    eng::ui::ScrollView* m_scroll = nullptr;
    eng::Node* m_container = nullptr;
    eng::ui::EditBox* m_input = nullptr;
    int m_linesShown = 0;
    unsigned long long m_shownUpTo = 0;  // queue sequence number of the next line to show
    fishing_ui::PanelDimmer m_dimmer{false};
};

class TURTLE : public eng::Sprite {
public:
    // From the pool under "TURTLE", or new.
    static TURTLE* create();
    bool init() override;
    void reuse() { setVisible(true); }
    // Along the points in 8.5 s (tension -1), then the action (if any), then its removal.
    void onGenerate(const std::vector<eng::Vec2>& points, eng::Action* then);
    void update(float dt) override;
    void onRemove();
    void unuse();
    bool isSwimming() const { return m_swimming; }

    static constexpr const char* kPoolKey = "TURTLE";

private:
    eng::Sprite* m_body = nullptr;
    eng::Sprite* m_pearl = nullptr;
    eng::Vec2 m_previous{-100000.f, -1.f};
    bool m_swimming = false;
};
