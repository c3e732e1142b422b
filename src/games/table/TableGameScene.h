// The shape the table and arcade games share: the layout loaded and centred vertically, the scene's
// tag, its observers on the server link (removed when the scene goes), the Back key, the room's
// background music, the device's back-key flag while the scene runs, the two sound switches stored
// under "bBgMusic" and "bEffectMusic", the recharge button that opens the shop through the hall's
// services, and the games' trace lines.
//
//   observe(1501, [this](const KConnectProto::packs&, const CSProto::packs& p) { ... });
//   observe(2001, callback, handler);  // registered for the handler, which may remove its own
//   TableGameScene::setTraceSink([](const std::string& line) { ... });   // the runner, tests
//   if (hasTraceSink()) trace("won | a +100");                           // a game
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/ui/Widget.h"
#include "games/table/TableNodes.h"
#include "net/MsgDispatcher.h"

class TableGameScene : public eng::Scene {
public:
    ~TableGameScene() override;

    eng::ui::Widget* getRootWidget() const { return m_rootWidget; }
    // The sink of the table games' trace lines (null: none are made).
    static void setTraceSink(std::function<void(const std::string&)> sink);
    // The games' trace lines (results shown, for the road's trace): to the sink when one is set.
    // Public: the games' flows outside the scene (the reel slot's controller) trace too.
    static bool hasTraceSink();
    static void trace(const std::string& line);
    // A node of the layout by name, searched through the whole tree.
    eng::Node* findNode(const std::string& name) const;
    template <class T>
    T* find(const std::string& name) const {
        return dynamic_cast<T*>(findNode(name));
    }

    void onEnter() override;
    void onExit() override;

protected:
    // Loads the layout, centres it vertically, adds it and sets the tag. False when the scene or
    // the layout cannot be made.
    bool initShape(const char* layoutFile, int tag, std::string music);
    // Registers one observer of gateway command 96 for target (the scene when null). A handler or
    // processor of the game that owns its observers is the target: it removes them by its own
    // target when it goes; whatever is left goes with the scene.
    void observe(int gameCmd, MsgDispatcher::Callback callback, void* target = nullptr);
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
    table::CallbackHolders m_callbacks;
    // Observers registered for targets other than the scene.
    std::vector<MsgDispatcher::sObserver> m_foreign;
};
