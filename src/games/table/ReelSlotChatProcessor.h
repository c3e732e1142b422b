// The reel slot room's chat: sorts the hall-wide chat lines by channel into the scrolling banner,
// the record list (fed one line on five of every six frames, at most 50 kept) or the delayed queue,
// wires the chat bar, and shows "sending" from a sent line until its echo, a system message or 5 s.
// A member of the reel slot scene; the target of its own observers.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "net/MsgDispatcher.h"
#include "proto/CSProto.h"
#include "ui/ChatHelper.h"

namespace eng::ui {
class Widget;
}

class CReelSlotChatProcessor {
public:
    // Registers one observer of a game command for a target (the hosting scene's shape does it).
    using Observe = std::function<void(int gameCmd, MsgDispatcher::Callback callback, void* target)>;

    static constexpr int kMaxRecords = 50;

    CReelSlotChatProcessor() = default;
    ~CReelSlotChatProcessor();
    CReelSlotChatProcessor(const CReelSlotChatProcessor&) = delete;
    CReelSlotChatProcessor& operator=(const CReelSlotChatProcessor&) = delete;

    void SetObserve(Observe observe) { m_observe = std::move(observe); }
    void OnScentInit(eng::ui::Widget* root);
    void OnSceneEnter() {}
    void OnSceneExit();
    void OnSceneUpdate(float dt);

    void initEmoji();
    void initEditView();
    void initChatMsg();
    void onChat(const CSProto::CMD_CHATSC& msg);
    void onHistory(const CSProto::CMD_SCENE_HISTORY_CHATMSGSC& msg);
    void showMsgBanner(const ChatHelper::sChatInfo& line);
    void dealChatMsg();
    void dealDelayMsg();

    size_t recordQueueSize() const { return m_records.size(); }
    size_t bannerQueueSize() const { return m_banners.size(); }
    bool bannerBusy() const { return m_bannerBusy; }
    static int& frameCounter();

private:
    void take(int channel, const ChatHelper::sChatInfo& line, bool ownLine);
    void send(const std::string& text);
    void setSending(bool shown);
    eng::Node* find(const std::string& name) const;

    std::function<void()> m_reset;
    std::function<void(bool)> m_showHide;
    eng::ui::Widget* m_root = nullptr;
    bool m_bannerBusy = false;
    std::deque<ChatHelper::sChatInfo> m_records;
    std::deque<ChatHelper::sChatInfo> m_delayed;
    std::deque<ChatHelper::sChatInfo> m_banners;
    Observe m_observe;
};
