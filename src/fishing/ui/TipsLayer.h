// Three small displays of the fishing game: the modal tip box with its twelve numbered messages and
// the recovery actions of its button (reconnect, log in again), the five-line ranking board of the
// effect layer, and the banner that scrolls queued chat notices across the top of the sea.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/EventDispatcher.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/Types.h"
#include "fishing/ui/UiPanels.h"

namespace eng {
class Label;
class MenuItemImage;
}  // namespace eng

// The tip box. Messages by number (text keys "fishing_tips_0" to "fishing_tips_11"; 8 takes the
// settings' least bullet purchase). Its button: 0 reconnects the link (unless the login type is 2),
// 5 logs in again from the start, 11 only closes; any other clears the tip flag.
class TipsLayer : public eng::LayerColor {
public:
    static constexpr int kMessages = 12;

    static TipsLayer* create(bool removeOnClose);
    using eng::LayerColor::init;
    bool init(bool removeOnClose);

    void showCloseTip(int number);
    void doit(eng::Ref* sender);
    // The button as a tap would press it.
    void onButton() { doit(nullptr); }
    // The box stands for the shown tip: leaving the scene, however it goes, lets the next tip up.
    void holdTipUp() { m_holdsTipUp = true; }
    void onEnter() override;
    void onExit() override;

    int getTip() const { return m_tip; }
    const std::string& getMessage(int number) const;
    std::string getShownText() const;
    eng::MenuItemImage* getButton() const { return m_button; }

private:
    void releaseTipUp();

    int m_tip = -1;
    bool m_removeOnClose = false;
    bool m_holdsTipUp = false;
    eng::Label* m_title = nullptr;
    eng::MenuItemImage* m_button = nullptr;
    std::vector<std::string> m_messages;
    fishing_ui::PanelDimmer m_dimmer{true};
};

// The ranking board: five rows of name and amount from the room's ranking list.
class TopsLayer : public eng::Layer {
public:
    static constexpr int kRows = 5;

    ENG_CREATE_FUNC(TopsLayer)
    bool init() override;
    void upDate();
    static eng::Color3B getColor(int rank);

    eng::Label* nameLabel(int row) const { return row >= 0 && row < kRows ? m_names[row] : nullptr; }
    eng::Label* amountLabel(int row) const { return row >= 0 && row < kRows ? m_amounts[row] : nullptr; }

private:
    int m_fontSize = 10;
    eng::Label* m_names[kRows] = {};
    eng::Label* m_amounts[kRows] = {};
};

// The scrolling banner: every second, when nothing scrolls, the next queued notice crosses the
// background in 8 s (5 s while more than five wait); a lone notice is shown four times.
class BGTipsAround : public eng::Sprite {
public:
    static constexpr const char* kScheduleKey = "around";
    static constexpr size_t kQueueLimit = 9;

    ENG_CREATE_FUNC(BGTipsAround)
    bool init() override;
    // Queues a copy of a notice while at most kQueueLimit wait.
    void addMessage(const rapidjson::Value& notice);
    void DoAround();
    void CBFunc();
    void onRemoveSchedule();

    size_t queued() const { return m_messages.size(); }
    bool isScrolling() const { return m_running; }
    eng::Label* label() const { return m_label; }
    eng::Sprite* background() const { return m_background; }

private:
    eng::Sprite* m_background = nullptr;
    eng::Label* m_label = nullptr;
    bool m_running = false;
    std::deque<std::unique_ptr<rapidjson::Document>> m_messages;
    int m_repeats = 0;
};
