// Stand-ins for the two chat-record scenes (singletons kept for the whole run) until the hall's own
// exist.
#pragma once

#include "engine/Scene.h"

class ChatRoomScene : public eng::Scene {
public:
    static ChatRoomScene* getInstance();
    std::string getDescription() const override { return "ChatRoomScene"; }
};

class NewChatRoomScene : public eng::Scene {
public:
    static NewChatRoomScene* getInstance();
    std::string getDescription() const override { return "NewChatRoomScene"; }
};
