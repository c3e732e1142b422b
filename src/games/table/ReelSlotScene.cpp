/*
 * Hosts the reel slot game: it loads the layout, readies its animations and player panel, and then
 * passes enter, update and exit on to the shared controller and the scene's own chat. The layout
 * is built in init, but the game itself is set up only when InitEnterMsg receives the server's
 * enter data. Data manager, config and controller are reached through GetInstance, so they are not
 * members of the scene, and their data has to be reset around each visit.
 */
#include "games/table/ReelSlotScene.h"

#include <rapidjson/document.h>

#include <algorithm>

#include "core/DataManager.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/JsonRead.h"
#include "engine/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "games/table/ReelSlotConfig.h"
#include "games/table/ReelSlotController.h"
#include "games/table/ReelSlotDataManager.h"
#include "ui/NodeHelper.h"

ReelSlotScene* ReelSlotScene::create() {
    return eng::createRef<ReelSlotScene>();
}

ReelSlotScene::ReelSlotScene() {
    updateDesignResolutionSize(false);
    // The handler and the chat own their observers (they drop them at the exit); the scene's shape
    // keeps the callbacks and drops whatever is left when it goes.
    auto observeFor = [this](int cmd, MsgDispatcher::Callback callback, void* target) {
        observe(cmd, std::move(callback), target);
    };
    m_handler.SetObserve(observeFor);
    m_chat.SetObserve(observeFor);
}

// The controller is not owned by the scene, so it is told which root widget is going away.
ReelSlotScene::~ReelSlotScene() {
    unscheduleUpdate();
    CReelSlotController::GetInstance()->OnSceneDestroyed(m_rootWidget);
}

bool ReelSlotScene::init() {
    // Everything below works on the root widget, so a failed load ends here.
    if (!initShape("publish/ReelSlotUi.csb", SceneTag::kReelSlot, "")) return false;
    setName("ReelSlotScene");
    ProcessAnimationNode(m_rootWidget);
    InitPortait(m_rootWidget);
    onBackKey([] { CReelSlotController::GetInstance()->OnExitGame(false); });
    scheduleUpdate();
    return true;
}

bool ReelSlotScene::InitEnterMsg(const CSProto::CMD_LABA_ENTERDATASC& msg) {
    // The enter data is accepted once per scene; a repeated message returns false and leaves the
    // running game untouched.
    if (m_entered) return false;
    m_entered = true;
    // The order matters: the reset must precede the handler, or it would wipe what the handler
    // stores from the message, and the config must be loaded before the controller starts and the
    // music name is looked up.
    CReelSlotDataManager::GetInstance()->ResetDataManger();
    m_handler.OnInitMessageHander(msg);
    CReelSlotConfig::GetInstance()->LoadConfig();
    CReelSlotController* controller = CReelSlotController::GetInstance();
    controller->OnScentInit(m_rootWidget);
    // The callback captures the scene, so it must not be called after the scene is gone.
    controller->SetMallOpener([this](eng::Node* host, int tab) { openMall(host, tab, 100); });
    m_chat.OnScentInit(m_rootWidget);
    m_music = CReelSlotConfig::GetInstance()->GetSoundName("soundid_bg");
    return true;
}

void ReelSlotScene::onEnter() {
    TableGameScene::onEnter();
    CReelSlotController::GetInstance()->OnSceneEnter();
    m_chat.OnSceneEnter();
}

// Mirrors onEnter, with the base class last, so the game and chat are shut down before the scene's
// own exit runs.
void ReelSlotScene::onExit() {
    CReelSlotDataManager::GetInstance()->ResetDataManger();
    m_handler.OnResetMessageHander();
    CReelSlotController::GetInstance()->OnSceneExit();
    m_chat.OnSceneExit();
    TableGameScene::onExit();
}

void ReelSlotScene::update(float dt) {
    CReelSlotController::GetInstance()->OnSceneUpdate(dt);
    m_chat.OnSceneUpdate(dt);
}

// Walks the tree and turns placeholders into frame animations. A placeholder's name starts with
// "Animation_" and its single child is a text called "AnimationConfig", whose string is a JSON
// object describing the animation.
void ReelSlotScene::ProcessAnimationNode(eng::Node* node) {
    if (!node) return;
    // The list is copied, so changes made to the tree during the walk can't disturb the loop.
    const std::vector<eng::Node*> children = node->getChildren();
    for (eng::Node* child : children) {
        bool built = false;
        if (child->getName().rfind("Animation_", 0) == 0 && child->getChildrenCount() == 1) {
            auto* config = dynamic_cast<eng::ui::Text*>(child->getChildren().front());
            if (config && config->getName() == "AnimationConfig") {
                // These defaults stand for each key that is absent or has the wrong type; the name
                // and count have no usable default, so without them nothing is built.
                std::string name, type = ".jpg";
                int count = 0, loop = 1;
                float delay = 0.1f, scale = 1.f;
                rapidjson::Document doc;
                const std::string& text = config->getString();
                if (eng::json::parse(doc, text, eng::json::kFileBounds) && doc.IsObject()) {
                    auto str = [&doc](const char* key, std::string& out) {
                        const rapidjson::Value* it = eng::json::member(doc, key);
                        if (it && it->IsString()) out = it->GetString();
                    };
                    auto integer = [&doc](const char* key, int& out) {
                        const rapidjson::Value* it = eng::json::member(doc, key);
                        if (it && it->IsInt()) out = it->GetInt();
                    };
                    auto floating = [&doc](const char* key, float& out) {
                        const rapidjson::Value* it = eng::json::member(doc, key);
                        // A number written without a fraction or exponent is not a double to
                        // RapidJSON: a delay of 1 keeps the default 0.1, while 1.0 is read. The
                        // clamp keeps the value well within float range before the cast.
                        if (it && it->IsDouble())
                            out = static_cast<float>(std::clamp(it->GetDouble(), -1e6, 1e6));
                    };
                    str("name", name);
                    integer("count", count);
                    floating("delay", delay);
                    integer("loop", loop);
                    str("type", type);
                    floating("scale", scale);
                }
                if (name.size() > 1 && count > 0) {
                    // This removes the config text node as well, so from here on only the values
                    // copied out of it may be used.
                    child->removeAllChildren();
                    // A negative loop count becomes 0, since a plain cast to unsigned would turn
                    // -1 into a huge number.
                    eng::Sprite* anim = NodeHelper::CreateFrameAnim(
                        name, count, delay, nullptr, static_cast<unsigned>(loop < 0 ? 0 : loop), type.c_str(),
                        false);
                    if (anim) {
                        anim->setScale(scale);
                        anim->setAnchorPoint(child->getAnchorPoint());
                        anim->setPosition(child->getPosition());
                        anim->setContentSize(child->getContentSize());
                        child->addChild(anim);
                        built = true;
                    }
                }
            }
        }
        // A finished animation is not entered again; other nodes, including placeholders with an
        // unusable config, are searched for nested ones.
        if (!built) ProcessAnimationNode(child);
    }
}

// Fills in the player's portrait and name. Without the info panel nothing is done, not even the
// name, although the label is looked up from the root.
void ReelSlotScene::InitPortait(eng::Node* root) {
    eng::Node* info = root ? NodeHelper::GetChildByNameRecursion(root, "Panel_portaitinfo") : nullptr;
    if (!info) return;
    // The negative order draws the default portrait behind siblings of order -1 or higher.
    if (eng::Node* def = NodeHelper::GetChildByNameRecursion(info, "Panel_portaitdef"))
        def->setLocalZOrder(-2);
    if (auto* mask =
            dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameRecursion(info, "Panel_portaitmask")))
        NodeHelper::InitMinePortaitNode(mask);
    if (auto* name = dynamic_cast<eng::ui::Text*>(NodeHelper::GetChildByNameRecursion(root, "Label_name")))
        name->setString(StringHelper::DealUTF8StringWithMaxLen(DataManager::getInstance()->getName(), 12));
}
