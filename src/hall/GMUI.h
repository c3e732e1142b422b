// The moderator console for one chat sender, opened from a chat line's moderator link, a rank row
// or a three-card seat while moderator mode is on: a menu over every scene (on the notification
// node) with the sender's details, a link to the sender's recorded lines, and action links (ban the
// account for a period or for ever, lift the ban, mute for a period, lift the mute, delete the
// portrait). Each action asks for confirmation and then sends one command text with the moderator
// access code (105). The menu keeps the console alive while it is shown.
#pragma once

#include <string>

#include "engine/Ref.h"

namespace eng {
class Node;
}

class GMUI : public eng::Ref {
public:
    static constexpr int kMenuTag = 139;
    static constexpr int kTextTag = 140;
    static constexpr int kRecordTag = 141;
    static constexpr int kConfirmTag = 142;
    static constexpr int kRecordAction = 20;

    static GMUI* create(long long senderId, const std::string& name, int vip, const std::string& text);
    bool init(long long senderId, const std::string& name, int vip, const std::string& text);
    void open();

    // The command text of an action (empty for codes outside 0 to 19).
    std::string commandFor(int action) const;
    // A link tapped: the confirmation box for actions 0 to 19, the record panel for 20.
    void onLink(int action, const std::string& actionName);
    long long getSenderId() const { return m_senderId; }
    const std::string& getName() const { return m_name; }
    const std::string& getText() const { return m_text; }
    int getVipLevel() const { return m_vip; }
    // Mark-up brackets of another player's text shown as full-width brackets.
    static std::string plainBrackets(std::string text);

private:
    void showPanel(eng::Node* content, int tag, int background);
    void showRecords();
    void showText(const char* key);
    std::string details(const char* key) const;

    long long m_senderId = 0;
    std::string m_name;
    int m_vip = 0;
    std::string m_text;
    int m_unused = 0;
};
