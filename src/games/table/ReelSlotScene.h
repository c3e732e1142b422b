// The five-reel line slot machine's scene: a thin host that loads the layout, builds its frame
// animations, hands the enter answer to the message handler, the configuration and the game flow,
// and runs the flow and the room chat every frame. Map 1201 is the coin room, every other map the
// diamond room.
#pragma once

#include "games/table/CReelSlotMessageHandler.h"
#include "games/table/ReelSlotChatProcessor.h"
#include "games/table/TableGameScene.h"
#include "proto/CSProto.h"

class ReelSlotScene : public TableGameScene {
public:
    static ReelSlotScene* create();
    ReelSlotScene();
    ~ReelSlotScene() override;
    bool init() override;
    std::string getDescription() const override { return "ReelSlotScene"; }

    bool InitEnterMsg(const CSProto::CMD_LABA_ENTERDATASC& msg);
    bool initEnterMsg(const CSProto::CMD_LABA_ENTERDATASC& msg) { return InitEnterMsg(msg); }
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Holders named "Animation_..." with one "AnimationConfig" text child become frame animations.
    static void ProcessAnimationNode(eng::Node* node);
    void InitPortait(eng::Node* root);

    CReelSlotMessageHandler& messageHandler() { return m_handler; }
    CReelSlotChatProcessor& chatProcessor() { return m_chat; }

private:
    CReelSlotMessageHandler m_handler;
    CReelSlotChatProcessor m_chat;
    bool m_entered = false;
};
