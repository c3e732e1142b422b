// The base of every dialog and pop-up: a layout panel holding the widget tree of one layout file, a
// close button wired by name ("Button_close"), an opening and closing transition (slide, scale or
// none) and an ordered list of listeners that hear each step (UIBase::Event). A dialog is created
// hidden; open shows it and runs the opening transition, close runs the closing one and hides it
// (it stays in the scene for the next open). When a dialog is destroyed every server-message
// observer registered with it as target is dropped.
//
// Events: a full open sends 0, 4, 1 and a full close 2, 5, 3; open on a visible dialog sends 0
// only. The end step (1 or 3) comes in a later frame, even without motion.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Layout.h"

class UIBase : public eng::ui::Layout {
public:
    enum Event {
        kOpenRequested = 0,
        kOpened = 1,
        kCloseRequested = 2,
        kClosed = 3,
        kShown = 4,
        kHidden = 5,
    };
    enum SwitchAnimType { kSlide = 0, kScale = 1, kNone = 2 };
    // Action tags on the dialog itself.
    static constexpr int kOpenActionTag = 0;
    static constexpr int kCloseActionTag = 1;
    static constexpr int kAutoCloseActionTag = 2;
    static constexpr int kRootWidgetTag = 1;

    UIBase();
    ~UIBase() override;
    std::string getDescription() const override { return "UIBase"; }

    // Loads the layout (with its pay-type variant and overrides) as the root widget (tag 1), takes
    // its size, anchors the dialog in its middle and wires "Button_close" to close. A file that
    // cannot be loaded is logged and leaves an empty root: the dialog still opens and closes.
    bool initWithFile(const char* path);
    eng::ui::Widget* getRootWidget() const { return m_root; }

    void setSwitchAnimType(SwitchAnimType type) { m_switchAnimType = type; }
    void setSwitchAnimType(int type) { m_switchAnimType = static_cast<SwitchAnimType>(type); }
    SwitchAnimType getSwitchAnimType() const { return m_switchAnimType; }
    void setDestPos(const eng::Vec2& p) { m_destPos = p; }
    void setBeginPos(const eng::Vec2& p) { m_beginPos = p; }
    void setEndPos(const eng::Vec2& p) { m_endPos = p; }
    const eng::Vec2& getDestPos() const { return m_destPos; }
    const eng::Vec2& getBeginPos() const { return m_beginPos; }
    const eng::Vec2& getEndPos() const { return m_endPos; }

    void addEventCallback(std::function<void(Event)> callback);
    void setVisible(bool visible) override;

    virtual void showOpenAnim();
    virtual void showCloseAnim();
    virtual void open();
    virtual void close();
    // Closes after the given seconds (a later call replaces the earlier).
    void autoClose(float seconds);

    bool isOpening() const { return getActionByTag(kOpenActionTag) != nullptr; }
    bool isClosing() const { return getActionByTag(kCloseActionTag) != nullptr; }

protected:
    void notify(Event event);

private:
    std::vector<std::function<void(Event)>> m_listeners;
    SwitchAnimType m_switchAnimType = kSlide;
    eng::ui::Widget* m_root = nullptr;
    eng::Vec2 m_destPos;
    eng::Vec2 m_beginPos;
    eng::Vec2 m_endPos;
};
