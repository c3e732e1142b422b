// The shape the table and arcade games share: the layout loaded and centred vertically, the scene's
// tag, its observers on the server link (removed when the scene goes), the Back key, the room's
// background music, the device's back-key flag while the scene runs, the two sound switches stored under
// "bBgMusic" and "bEffectMusic", and the recharge button that opens the shop through the hall's services.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/ui/Widget.h"
#include "net/MsgDispatcher.h"

class TableGameScene : public eng::Scene {
public:
    ~TableGameScene() override;

    eng::ui::Widget* getRootWidget() const { return m_rootWidget; }
    // A node of the layout by name, searched through the whole tree.
    eng::Node* findNode(const std::string& name) const;
    template <class T>
    T* find(const std::string& name) const {
        return dynamic_cast<T*>(findNode(name));
    }

    void onEnter() override;
    void onExit() override;

    // The table games' trace (the runner's road reads it): one line per event; empty, none.
    static std::function<void(const std::string&)>& traceSink();
    static void trace(const std::string& line);

protected:
    // Loads the layout, centres it vertically, adds it and sets the tag. False when the scene or
    // the layout cannot be made.
    bool initShape(const char* layoutFile, int tag, std::string music);
    // Registers one observer of gateway command 96 with this scene as its target.
    void observe(int gameCmd, MsgDispatcher::Callback callback);
    // The Back key (released) runs fn.
    void onBackKey(std::function<void()> fn);
    // Two check boxes that start from the stored switches and store their state when changed.
    void bindSoundSwitches(eng::Node* musicBox, eng::Node* effectBox);
    // Opens the shop in the given parent (or the scene), named "Panel_mall", created on first use at
    // the z-order and on the tab (0 coins, 1 diamonds; -1 the shop's own first tab).
    void openMall(eng::Node* parent, int tab = -1, int zOrder = 0);
    // Plays a sound effect.
    static void playEffect(const std::string& file);

    eng::ui::Widget* m_rootWidget = nullptr;
    std::string m_music;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

private:
    std::vector<std::unique_ptr<MsgDispatcher::Callback>> m_callbacks;
};
