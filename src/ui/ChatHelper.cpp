/*
 * Turns a chat line or a marked-up text into elements of a rich-text view. A line gets its wording
 * and colour from its kind, then the badge, the decoded text and, for a moderator, the console
 * link go into the view in that order. Formatting comes last, since it lays out what has been
 * inserted. Both createRichText forms start from the same bare view and differ in how they fill
 * it.
 */
#include "ui/ChatHelper.h"

#include <algorithm>

#include "core/DebugHelper.h"
#include "core/GameText.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {

constexpr const char* kVipPicture = "publish/UI_new/vip.png";
constexpr const char* kVipDigits = "publish/number/number_vip.png";

// The digits start where the picture ends: a picture 40 wide and two digits of 14 make the badge
// 68 wide. If the picture or the digits cannot be made, the badge comes back empty, or null when
// it failed itself.
eng::Node* vipBadge(unsigned level) {
    eng::Node* badge = eng::Node::create();
    eng::Sprite* picture = eng::Sprite::create(kVipPicture);
    eng::Label* digits = eng::Label::createWithCharMap(kVipDigits, 14, 20, '0');
    if (!badge || !picture || !digits) return badge;
    digits->setString(std::to_string(level));
    picture->setAnchorPoint(eng::Vec2(0, 0));
    picture->setPosition(eng::Vec2(0, 5));
    digits->setAnchorPoint(eng::Vec2(0, 0));
    digits->setPosition(eng::Vec2(picture->getContentSize().width, 5));
    badge->addChild(picture);
    badge->addChild(digits);
    badge->setContentSize(
        eng::Size(picture->getContentSize().width + digits->getContentSize().width,
                  std::max(picture->getContentSize().height, digits->getContentSize().height)));
    return badge;
}

void openConsole(const ChatHelper::sChatInfo& info) {
    callService(ServiceRegistry::get().hall.createGMUI, info.senderId, info.name,
                static_cast<int>(info.vipLevel), info.text);
}

}  // namespace

ChatHelper* ChatHelper::getInstance() {
    static ChatHelper instance;
    return &instance;
}

// Adds to what the view already holds, as nothing is cleared here. A banner keeps an empty line,
// so its text adds nothing, though a VIP badge still goes in.
void ChatHelper::dealChatMsg(RichTextUI* view, const sChatInfo& info, float emojiScale) {
    if (!view) return;
    std::string line;
    eng::Color3B color = eng::Color3B::BLACK;
    switch (info.type) {
        case kSystem:
            line = std::string(GameText::getInstance()->getText("system_msg_prefix")) + info.text;
            color = eng::Color3B(255, 0, 0);
            break;
        case kPlayer: {
            std::string text = info.text;
            // Text marked with colour 0 is turned red, the colour of the rest of the line.
            StringHelper::Replace(text, "[c=0]", "[c=ff0000]");
            line = info.name + ":" + text;
            color = eng::Color3B(255, 0, 0);
            break;
        }
        case kPlayerBracket:
            line = "[" + info.name + "]:" + info.text;
            color = info.vipLevel > 0 ? eng::Color3B(255, 0, 255) : eng::Color3B::WHITE;
            break;
        default:
            break;
    }
    int tag = 1;
    if (info.vipLevel > 0) {
        if (eng::Node* badge = vipBadge(info.vipLevel))
            view->insertElement(RichItemCustom::create(tag++, eng::Color3B::WHITE, 0, badge));
    }
    NodeHelper::getInstance()->DecodeRichText(view, line.c_str(), color, info.fontSize, tag, false,
                                              emojiScale);
    // The link needs moderator mode, a bracketed player line and a sender id other than 0.
    if (DebugHelper::getInstance()->isGM() && info.type == kPlayerBracket && info.senderId != 0) {
        LinkLable* link = LinkLable::create(GameText::getInstance()->getText("gm_deal"), "",
                                            static_cast<float>(info.fontSize), eng::Size::ZERO,
                                            eng::TextHAlignment::LEFT, eng::TextVAlignment::TOP);
        if (link) {
            link->enableLinkLine(eng::Color4B(255, 0, 0, 255), 2);
            link->setColor(eng::Color3B(255, 0, 0));
            // The callbacks run after this call has returned, so they hold their own copies
            // instead of the caller's reference.
            const sChatInfo copy = info;
            link->setClickCallback([copy](LinkLable*) { openConsole(copy); });
            view->setTouchEnabled(true);
            // A tap that ends on the view itself opens the console too, not just one on the link.
            view->addTouchEventListener([copy](eng::Ref*, eng::ui::Widget::TouchEventType type) {
                if (type == eng::ui::Widget::TouchEventType::ENDED) openConsole(copy);
            });
            view->insertElement(RichItemCustom::create(tag++, eng::Color3B::WHITE, 255, link));
            view->insertElement(RichItemText::create(tag++, eng::Color3B::WHITE, 0, "  ", "",
                                                     static_cast<float>(info.fontSize)));
        }
    }
    view->setFitHeight(true);
    view->formatText();
}

// The height of 100 is provisional: both callers have fit-height switched on and the view
// formatted afterwards.
RichTextUI* ChatHelper::makeView(float width) {
    RichTextUI* view = RichTextUI::create();
    if (!view) return nullptr;
    view->setContentSize(eng::Size(width, 100));
    view->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    view->setPosition(eng::Vec2(win.width / 2, win.height / 2));
    view->setLineLimit(10);
    return view;
}

RichTextUI* ChatHelper::createRichText(const sChatInfo& info, float width) {
    RichTextUI* view = makeView(width);
    if (view) dealChatMsg(view, info, 0.75f);
    return view;
}

RichTextUI* ChatHelper::createRichText(const std::string& text, float width, const eng::Color3B& color,
                                       int fontSize) {
    RichTextUI* view = makeView(width);
    if (!view) return nullptr;
    eng::Color3B c = color;
    // No badge goes ahead of this text, so the tags begin at 0 here.
    int tag = 0;
    NodeHelper::getInstance()->DecodeRichText(view, text.c_str(), c, fontSize, tag, false, 1.0f);
    view->setFitHeight(true);
    view->formatText();
    return view;
}
