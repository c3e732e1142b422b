// The chat-record pages shown when the server warps the player to map 1001: `ChatRoomScene` (pages
// on list views, every line shown at once) and `NewChatRoomScene` (pages on table views that hold
// new lines back while the reader looks at older ones). Both are singletons kept for the whole run;
// both sort each chat line (904) into its page (100 chat of channel 2, 200 game broadcasts) and,
// when its text or name holds a watched word, once into page 300. "Button_back" warps to the hall.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/ui/TableView.h"
#include "net/MsgDispatcher.h"
#include "proto/CSProto.h"
#include "ui/ChatHelper.h"

namespace eng::ui {
class ListView;
class Widget;
}  // namespace eng::ui

// What both scenes share: the layout, the tabs, the clear button and the sorting of chat lines.
class ChatRecordScene : public eng::Scene {
public:
    static constexpr int kChatPage = 100;
    static constexpr int kBroadcastPage = 200;
    static constexpr int kKeywordPage = 300;
    static constexpr int kRecordLimit = 100000;

    void onEnter() override;
    void onExit() override;
    void switchPanel(int tag);
    // Sorts a chat message into its page (nothing for other lines).
    void onChat(const CSProto::CMD_CHATSC& chat);
    virtual void dealChatMsg(int tag, const ChatHelper::sChatInfo& line) = 0;
    virtual void clearAllRecords() = 0;
    eng::ui::Widget* getRoot() const { return m_root; }
    // The first watched word the line's text or name holds (empty: none).
    std::string watchedWordIn(const ChatHelper::sChatInfo& line) const;
    ~ChatRecordScene() override;

protected:
    bool initScene(const char* clearKey);
    virtual void initChatMsg() = 0;
    void observeChat();

    eng::ui::Widget* m_root = nullptr;
    std::vector<std::string> m_words;
    MsgDispatcher::Callback m_onChat;
};

class ChatRoomScene : public ChatRecordScene {
public:
    static constexpr int kLineLimit = 1000;
    static constexpr int kFollowTag = 8;

    static ChatRoomScene* getInstance();
    bool init() override;
    std::string getDescription() const override { return "ChatRoomScene"; }
    void dealChatMsg(int tag, const ChatHelper::sChatInfo& line) override;
    void addChatMsg(int tag, const ChatHelper::sChatInfo& line);
    void clearAllRecords() override;
    int getRecordsSize() const;
    const std::deque<ChatHelper::sChatInfo>& getRecords() const { return m_records; }
    eng::ui::ListView* pageList(int tag) const;

private:
    void initChatMsg() override;
    std::deque<ChatHelper::sChatInfo> m_records;
};

class NewChatRoomScene : public ChatRecordScene {
public:
    static constexpr int kPageLimit = 1000;

    // One page's table data: the lines shown, the pending ones moved in when the reader is at the
    // newest line (or asks), each row's measured size.
    class Datasource : public eng::ui::TableViewDataSource {
    public:
        Datasource(std::deque<ChatHelper::sChatInfo>& pending, float width)
            : m_pending(pending), m_width(width) {}
        eng::Size tableCellSizeForIndex(eng::ui::TableView* table, ssize_t idx) override;
        eng::Size cellSizeForTable(eng::ui::TableView*) override { return eng::Size(m_width, 100); }
        eng::ui::TableViewCell* tableCellAtIndex(eng::ui::TableView* table, ssize_t idx) override;
        ssize_t numberOfCellsInTableView(eng::ui::TableView*) override {
            return static_cast<ssize_t>(m_shown.size());
        }
        void updateChatInfo(bool force);
        void reload(bool force);
        // Drops the oldest lines over pending and shown beyond the page limit.
        void trim();
        void clearShown();

        eng::ui::TableView* table = nullptr;
        const std::deque<ChatHelper::sChatInfo>& shown() const { return m_shown; }
        const std::deque<ChatHelper::sChatInfo>& pending() const { return m_pending; }
        // Reloads carried out so far.
        int getReloadCount() const { return m_reloads; }

    private:
        std::deque<ChatHelper::sChatInfo>& m_pending;
        std::deque<ChatHelper::sChatInfo> m_shown;
        float m_width;
        std::map<ssize_t, eng::Size> m_sizes;
        double m_lastReload = -1e9;
        int m_reloads = 0;
    };

    static NewChatRoomScene* getInstance();
    bool init() override;
    std::string getDescription() const override { return "NewChatRoomScene"; }
    void dealChatMsg(int tag, const ChatHelper::sChatInfo& line) override;
    void clearAllRecords() override;
    int getRecordsSize() const;
    const std::deque<ChatHelper::sChatInfo>& getAllRecords() const { return m_allRecords; }
    Datasource* dataSource(int tag) const;

private:
    void initChatMsg() override;
    std::map<int, std::deque<ChatHelper::sChatInfo>> m_pendingByPage;
    std::map<int, Datasource*> m_sources;
    std::deque<ChatHelper::sChatInfo> m_allRecords;
};
