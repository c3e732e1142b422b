// The fishing game's two scenes: the connect screen (HelloWorld, the module's first scene: it loads
// the fishing tables, makes the worker and opens the link, and offers the go and return buttons)
// and the play scene (GameScene, pushed once the server answered the room request, which builds the
// game's layers in their fixed z-order), with the play scene's background layer.
#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class TipsLayer;
class UILayer;
class TurnTabel;

// The z-orders of the play scene's layers.
namespace PlayZ {
constexpr int kBackground = 0;
constexpr int kStateControl = 1;
constexpr int kFish = 5;
constexpr int kTouch = 6;
constexpr int kUser = 8;
constexpr int kEffect = 10;
constexpr int kUI = 11;
constexpr int kMessage = 0;
constexpr int kTips = 100000;
}  // namespace PlayZ

class HelloWorld : public eng::Layer {
public:
    static eng::Scene* createScene();
    ENG_CREATE_FUNC(HelloWorld)
    bool init() override;
    void onEnter() override;
    std::string getDescription() const override { return "HelloWorld"; }

    void showLoginForm();
    void setGoButtonVisible(bool visible);
    void gofunc(eng::Ref* sender);
    void onNet(int status);
    void getNetWorkStatus() {}
    void update(float) override {}
    void showOfflineTip() {}
    // Not called by the game: puts the process's one prize box on this layer (z-order 10) when it is
    // on none, and starts its scroll with multiplier 3 and prize 300.
    void test();

    eng::MenuItemImage* getGoButton() const { return m_goButton; }
    eng::MenuItem* getReturnButton() const { return m_returnButton; }
    TipsLayer* getTipsLayer() const { return m_tipsLayer; }
    // The connect screen alive now (null when none).
    static HelloWorld* current();

    ~HelloWorld() override;

private:
    // onNet as the worker's status callback, for as long as this layer lives.
    std::function<void(int)> netCallback();

    eng::Sprite* m_background = nullptr;
    eng::Sprite* m_logo = nullptr;
    eng::MenuItemImage* m_goButton = nullptr;
    eng::MenuItem* m_returnButton = nullptr;
    TipsLayer* m_tipsLayer = nullptr;
    // Whether this layer is still alive when a status change reaches the render thread.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class GameScene : public eng::Scene {
public:
    ENG_CREATE_FUNC(GameScene)
    bool init() override;
    std::string getDescription() const override { return "GameScene"; }
    void onEnter() override;
    void onExit() override;
    ~GameScene() override;
    UILayer* getUILayer() const { return m_uiLayer; }

private:
    UILayer* m_uiLayer = nullptr;
};

class GameBgLayer : public eng::Layer {
public:
    ENG_CREATE_FUNC(GameBgLayer)
    bool init() override;
    void changeBackground(int index);
    void generateTurnTable(const rapidjson::Value& document);
    // The prize wheel removed, if there is one, and forgotten.
    void removeTurnTable();
    int getIndex() const { return m_index; }
    eng::Sprite* getBackground() const { return m_background; }
    eng::Node* getTurnTable() const { return m_turnTable; }

private:
    std::vector<std::string> m_pictures;
    eng::Sprite* m_background = nullptr;
    int m_index = -1;
    eng::Node* m_turnTable = nullptr;
};
