// Chat lines as every chat view draws them: one line of a kind (player, system, banner, bracketed
// player) laid out into a rich-text view with the sender's VIP badge, the line's colour by kind,
// the text with its mark-up and, in moderator mode, a link that opens the moderator console on the
// sender.
#pragma once

#include <string>

#include "engine/Types.h"

class RichTextUI;

class ChatHelper {
public:
    enum ChatType {
        kPlayer = 0,         // name ":" text
        kSystem = 1,         // system prefix and text
        kBanner = 2,         // drawn by the views themselves: no text here
        kPlayerBracket = 3,  // "[" name "]:" text
    };
    static constexpr int kDefaultFontSize = 26;

    struct sChatInfo {
        ChatType type = kPlayer;
        long long senderId = 0;
        std::string name;
        std::string text;
        unsigned vipLevel = 0;
        unsigned attribute = 0;
        int fontSize = kDefaultFontSize;

        sChatInfo() = default;
        sChatInfo(ChatType t, long long id, std::string n, std::string txt, unsigned vip, unsigned attr)
            : type(t),
              senderId(id),
              name(std::move(n)),
              text(std::move(txt)),
              vipLevel(vip),
              attribute(attr) {}
        sChatInfo(const sChatInfo&) = default;
        sChatInfo& operator=(const sChatInfo&) = default;
        sChatInfo(sChatInfo&& o) noexcept
            : type(o.type),
              senderId(o.senderId),
              name(std::move(o.name)),
              text(std::move(o.text)),
              vipLevel(o.vipLevel),
              attribute(o.attribute),
              fontSize(o.fontSize) {
            o.name.clear();
            o.text.clear();
        }
        sChatInfo& operator=(sChatInfo&& o) noexcept {
            type = o.type;
            senderId = o.senderId;
            name = std::move(o.name);
            text = std::move(o.text);
            vipLevel = o.vipLevel;
            attribute = o.attribute;
            fontSize = o.fontSize;
            o.name.clear();
            o.text.clear();
            return *this;
        }
    };

    static ChatHelper* getInstance();

    // Appends one chat line to view and formats it (fit-height on).
    void dealChatMsg(RichTextUI* view, const sChatInfo& info, float emojiScale);
    // A view of the width (anchored in its middle at the window's centre, line limit 10) holding
    // the line (emoji scale 0.75).
    RichTextUI* createRichText(const sChatInfo& info, float width);
    // The same kind of view holding a mark-up text in the colour and size, fitted and formatted.
    RichTextUI* createRichText(const std::string& text, float width, const eng::Color3B& color, int fontSize);

private:
    ChatHelper() = default;
    static RichTextUI* makeView(float width);
};
