/*
 * Creates the console layer on the running scene and the two chat record scenes, which are built
 * on first use and then shared.
 */
#include "hall/HallDialogs.h"

#include "core/ServiceRegistry.h"
#include "engine/Director.h"
#include "hall/ChatRoomScenes.h"

GMUI* GMUI::create(long long playerId, const std::string& name, int vipLevel, const std::string& text) {
    GMUI* ui = eng::createRef<GMUI>();
    if (!ui) return nullptr;
    ui->setName("GMUI");
    ui->m_playerId = playerId;
    ui->m_name = name;
    ui->m_vipLevel = vipLevel;
    ui->m_text = text;
    // Older consoles are removed by tag first, so one remains. Without a running scene the layer
    // is returned unattached.
    if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene()) {
        while (eng::Node* old = scene->getChildByTag(kTag)) scene->removeChild(old);
        scene->addChild(ui, 100, kTag);
    }
    return ui;
}

ChatRoomScene* ChatRoomScene::getInstance() {
    static ChatRoomScene* instance = [] {
        ChatRoomScene* scene = eng::createRef<ChatRoomScene>();
        // The extra reference is never given back here, so the shared pointer stays valid.
        scene->retain();
        scene->setName("ChatRoomScene");
        scene->setTag(SceneTag::kChatRecords);
        return scene;
    }();
    return instance;
}

NewChatRoomScene* NewChatRoomScene::getInstance() {
    static NewChatRoomScene* instance = [] {
        NewChatRoomScene* scene = eng::createRef<NewChatRoomScene>();
        scene->retain();
        scene->setName("NewChatRoomScene");
        // Both record scenes carry the same tag; their names tell them apart.
        scene->setTag(SceneTag::kChatRecords);
        return scene;
    }();
    return instance;
}
