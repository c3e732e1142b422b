/*
 * Builds a menu of numbered links and turns a tapped number into either a confirmed command or a
 * further panel. open() lays out the links; onLink asks for confirmation on 0 to 19 and, on OK,
 * sends the text from commandFor, while 20 to 22 show the records, the instruction and the
 * example. Each panel goes through showPanel, which places it on the notification node and lets it
 * hold the console. The sender's name and text have their brackets replaced before they enter
 * marked-up text, and the command separator is replaced before the text enters a command.
 */
#include "hall/GMUI.h"

#include "core/GameText.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/UserDefault.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "hall/ChatRoomScenes.h"
#include "hall/HallRewardDialog.h"
#include "net/MsgHelper.h"
#include "ui/ChatHelper.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {
// Both arrays share one index: entry i is ban action i + 1 and mute action i + 10. Index 5, 15
// days, is therefore action 6 or 15. A change in length also touches the loops in open() and the
// ranges in commandFor.
const int kDays[] = {1, 2, 3, 4, 5, 15, 30, 90};
const char* const kDayKeys[] = {"gm_1day", "gm_2day",  "gm_3day",  "gm_4day",
                                "gm_5day", "gm_15day", "gm_30day", "gm_90day"};
enum Background { kGray = 0, kBlack = 1 };

// A format of the text table with the console's five arguments, when it takes exactly them.
std::string fiveArgs(const char* key, const std::string& name, const std::string& text, long long id,
                     int vip) {
    // The format comes from the text table, so its argument types are checked first; a format with
    // other types is returned unfilled, because formatting with wrong types is undefined.
    const std::string fmt = HallRewardDialog::text(key);
    if (!StringHelper::FormatTakes(fmt.c_str(), {FormatArg::String, FormatArg::String, FormatArg::Int64,
                                                 FormatArg::Int, FormatArg::String}))
        return fmt;
    return StringHelper::format(fmt.c_str(), name.c_str(), text.c_str(), id, vip, text.c_str());
}
}  // namespace

// The menu is shown at once. The caller need not keep the pointer, since the links and the shown
// panel hold references.
GMUI* GMUI::create(long long senderId, const std::string& name, int vip, const std::string& text) {
    GMUI* ui = eng::createRef<GMUI>(senderId, name, vip, text);
    if (ui) ui->open();
    return ui;
}

bool GMUI::init(long long senderId, const std::string& name, int vip, const std::string& text) {
    m_senderId = senderId;
    m_name = name;
    m_vip = vip;
    m_text = text;
    m_unused = 0;
    return true;
}

// Works on its own copy, so the stored name and text keep their brackets for the command and for
// the comparison in showRecords.
std::string GMUI::plainBrackets(std::string text) {
    StringHelper::Replace(text, "[", "\xEF\xBC\xBB");
    StringHelper::Replace(text, "]", "\xEF\xBC\xBD");
    return text;
}

std::string GMUI::commandFor(int action) const {
    // The command's own separator never comes from the line.
    std::string line = m_text;
    // For sender 77, action 6 and the line "a#b" the command is banacc, 77, 15 and the line,
    // joined by "#", with the sign inside the line turned into its full-width form so that it adds
    // no field.
    StringHelper::Replace(line, "#", "\xEF\xBC\x83");
    const std::string id = std::to_string(m_senderId);
    if (action >= 1 && action <= 8)
        return "banacc#" + id + "#" + std::to_string(kDays[action - 1]) + "#chatcontent_" + line;
    // A ban for ever sends -1 in the place of the days.
    if (action == 0) return "banacc#" + id + "#-1#chatcontent_" + line;
    if (action == 9) return "unbanacc#" + id + "#chatcontent_" + line;
    if (action >= 10 && action <= 17)
        return "banspeak#" + id + "#" + std::to_string(kDays[action - 10]) + "#chatcontent_" + line;
    if (action == 18) return "unbanspeak#" + id + "#chatcontent_" + line;
    if (action == 19) return "delhead#" + id + "#headphoto_againstrule";
    // onLink sends nothing when it gets an empty command.
    return "";
}

std::string GMUI::details(const char* key) const {
    // The brackets are replaced before formatting, so the mark-up of the table's own text still
    // works while the player's does not.
    return fiveArgs(key, plainBrackets(m_name), plainBrackets(m_text), m_senderId, m_vip);
}

void GMUI::open() {
    RichTextUI* menu = RichTextUI::create();
    if (!menu) return;
    menu->setContentSize(eng::Size(520, 100));
    menu->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    menu->setLineLimit(1000);
    int tag = 0;
    const eng::Color3B red(255, 0, 0), yellow(255, 255, 0), orange(255, 165, 0), green(0, 255, 0),
        white(255, 255, 255);
    auto link = [&](const char* heading, const char* key, eng::Color3B color, int action) {
        const std::string label = HallRewardDialog::text(key);
        LinkLable* button = LinkLable::create(label, "", 46, eng::Size(0, 0), eng::TextHAlignment::LEFT,
                                              eng::TextVAlignment::CENTER);
        if (!button) return;
        button->setTextColor(eng::Color4B(color.r, color.g, color.b, 255));
        button->enableLinkLine(eng::Color4B(color.r, color.g, color.b, 255), 2);
        // A label such as the one for three days does not tell a ban from a mute, so the
        // confirmation gets the heading in front of it.
        const std::string actionName = (heading ? HallRewardDialog::text(heading) : std::string()) + label;
        // Each link holds the console, so a tap can still reach it after create() has returned.
        eng::RefPtr<GMUI> self(this);
        button->setClickCallback(
            [self, action, actionName](LinkLable*) { self->onLink(action, actionName); });
        menu->insertElement(RichItemCustom::create(++tag, color, 255, button));
        menu->insertElement(RichItemText::create(++tag, white, 255, "  ", "", 40));
    };
    auto decoded = [&](const std::string& text, eng::Color3B color, int size) {
        NodeHelper::getInstance()->DecodeRichText(menu, text.c_str(), color, size, tag, false, 0.75f);
    };
    link(nullptr, "gm_record", red, kRecordAction);
    menu->insertNewLine();
    decoded(details("gm_deal_info"), eng::Color3B(white), 26);
    menu->insertNewLine();
    decoded(HallRewardDialog::text("gm_banacc"), eng::Color3B(red), 40);
    menu->insertNewLine();
    // Actions 1 to 8 are the timed bans, 0 the ban for ever and 9 its lifting; the mutes below use
    // 10 to 17 and 18.
    for (int i = 0; i < 8; ++i) link("gm_banacc", kDayKeys[i], red, i + 1);
    link("gm_banacc", "gm_banacc_forever", red, 0);
    link(nullptr, "gm_unbanacc", red, 9);
    menu->insertNewLine();
    decoded(HallRewardDialog::text("gm_banspeak"), eng::Color3B(yellow), 40);
    menu->insertNewLine();
    for (int i = 0; i < 8; ++i) link("gm_banspeak", kDayKeys[i], yellow, i + 10);
    link("gm_banspeak", "gm_unbanspeak", yellow, 18);
    menu->insertNewLine();
    menu->insertNewLine();
    link(nullptr, "gm_delheadphoto", orange, 19);
    menu->insertNewLine();
    link(nullptr, "gm_text_instruction", green, kRecordAction + 1);
    link(nullptr, "gm_text_example", green, kRecordAction + 2);
    menu->insertNewLine();
    // The text is laid out before showPanel, which takes the panel's size from the content.
    menu->setFitHeight(true);
    menu->formatText();
    showPanel(menu, kMenuTag, kGray);
}

void GMUI::showPanel(eng::Node* content, int tag, int background) {
    eng::Director* director = eng::Director::getInstance();
    eng::Node* top = director->getNotificationNode();
    if (!top || !content) return;
    // A panel with the same tag is replaced. The menu, text and record panels have different tags,
    // so the others can lie over the menu.
    if (eng::Node* old = top->getChildByTag(tag)) top->removeChild(old);
    const eng::Size win = director->getWinSize();
    const eng::Size inner = content->getContentSize();
    auto* bg = eng::ui::Layout::create();
    bg->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::SOLID);
    bg->setBackGroundColor(background == kBlack ? eng::Color3B(0, 0, 0) : eng::Color3B(128, 128, 128));
    // Leaves 20 units at each side of the content and 30 above and below it.
    bg->setContentSize(eng::Size(inner.width + 40, inner.height + 60));
    bg->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    bg->setTouchEnabled(true);
    content->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    content->setPosition(eng::Vec2(bg->getContentSize().width / 2, bg->getContentSize().height / 2));
    bg->addChild(content);
    auto* cover = eng::ui::Layout::create();
    // The cover spans the window and takes touches itself, so a tap beside the panel closes it.
    cover->setContentSize(win);
    cover->setAnchorPoint(eng::Vec2(0, 0));
    cover->setPosition(eng::Vec2(0, 0));
    cover->setLocalZOrder(108);
    cover->setTag(tag);
    cover->setTouchEnabled(true);
    // The shown panel keeps the console.
    cover->setUserObject(this);
    cover->addTouchEventListener([cover](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        // Removal runs as an action, so the cover is not destroyed inside its own touch handler.
        // Once it is gone, its reference to the console goes too.
        if (type == eng::ui::Widget::TouchEventType::ENDED) cover->runAction(eng::RemoveSelf::create());
    });
    eng::ui::Text* x = eng::ui::Text::create("X", "", 60);
    x->setTextColor(eng::Color4B(255, 0, 0, 255));
    x->setAnchorPoint(eng::Vec2(1, 1));
    x->setBright(true);
    x->setLocalZOrder(10);
    x->setTouchEnabled(true);
    x->addTouchEventListener([cover](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::ENDED) cover->runAction(eng::RemoveSelf::create());
    });
    const eng::Size size = bg->getContentSize();
    // A panel taller than the window less 100 goes into a scroll view of that height. In a window
    // 1000 high, content of 840 makes a panel of exactly 900 and is simply centred, while 860
    // makes 920 and scrolls.
    if (size.height > win.height - 100) {
        auto* view = eng::ui::ScrollView::create();
        view->setDirection(eng::ui::ScrollView::Direction::VERTICAL);
        view->setContentSize(eng::Size(size.width, win.height - 100));
        view->setInnerContainerSize(size);
        view->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        view->setPosition(eng::Vec2(win.width / 2, win.height / 2));
        // Inside the scroll view the panel starts at the lower left corner, so that it fills the
        // inner container of the same size.
        bg->setAnchorPoint(eng::Vec2(0, 0));
        bg->setPosition(eng::Vec2(0, 0));
        view->addChild(bg);
        cover->addChild(view);
        // The cross sits on the upper right corner of the visible area: for a window 1000 high the
        // view ends at (1000 + 900) / 2 = 950.
        x->setPosition(eng::Vec2((win.width + size.width) / 2, (win.height + win.height - 100) / 2));
    } else {
        bg->setPosition(eng::Vec2(win.width / 2, win.height / 2));
        cover->addChild(bg);
        x->setPosition(eng::Vec2((win.width + size.width) / 2, (win.height + size.height) / 2));
    }
    cover->addChild(x);
    top->addChild(cover);
}

void GMUI::onLink(int action, const std::string& actionName) {
    if (action >= 0 && action <= 19) {
        const std::string fmt = HallRewardDialog::text("gm_deal_alert");
        std::string alert = fmt;
        // As in fiveArgs, a format that does not take these arguments is shown unfilled.
        if (StringHelper::FormatTakes(fmt.c_str(), {FormatArg::Int, FormatArg::String, FormatArg::Int64,
                                                    FormatArg::String, FormatArg::String}))
            alert = StringHelper::format(fmt.c_str(), m_vip, plainBrackets(m_name).c_str(), m_senderId,
                                         actionName.c_str(), plainBrackets(m_text).c_str());
        MsgBoxUI* box = MsgBoxUI::showRichMessage(0, alert, 28, kConfirmTag);
        if (box) {
            // The box holds the console too, so OK still works if the menu has been closed
            // meanwhile.
            eng::RefPtr<GMUI> self(this);
            box->setButtonCallback([self, action](MsgBoxUI::ButtonIndex button) {
                // Any other button leaves without sending, and the command is built no earlier
                // than the OK.
                if (button != MsgBoxUI::kOk) return;
                const std::string command = self->commandFor(action);
                if (!command.empty()) MsgHelper::SendGmMsg(command, MsgHelper::getGmAccessCode());
            });
        }
        return;
    }
    if (action == kRecordAction) showRecords();
    if (action == kRecordAction + 1) showText("gm_instruction");
    if (action == kRecordAction + 2) showText("gm_example");
}

void GMUI::showText(const char* key) {
    RichTextUI* text = RichTextUI::create();
    if (!text) return;
    text->setContentSize(eng::Size(520, 100));
    text->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    text->setLineLimit(1000);
    int tag = 0;
    eng::Color3B white(255, 255, 255);
    // The text goes through details(), so it can show this sender's name, line, id and VIP level.
    NodeHelper::getInstance()->DecodeRichText(text, details(key).c_str(), white, 24, tag, false, 0.75f);
    text->setFitHeight(true);
    text->formatText();
    showPanel(text, kTextTag, kBlack);
}

void GMUI::showRecords() {
    auto* list = eng::ui::ListView::create();
    if (!list) return;
    list->setContentSize(eng::Size(480, 800));
    list->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    list->setBounceEnabled(true);
    list->setItemsMargin(5);
    const int flag = eng::UserDefault::getInstance().getIntegerForKey("iChatRoomFlag", 0);
    // Stays null for a flag other than 1 or 2; the panel then opens with an empty list.
    const std::deque<ChatHelper::sChatInfo>* records = nullptr;
    if (flag == 2) records = &NewChatRoomScene::getInstance()->getAllRecords();
    if (flag == 1) records = &ChatRoomScene::getInstance()->getRecords();
    if (records)
        for (const ChatHelper::sChatInfo& record : *records) {
            // Lines with sender 0 are left out even when the console's own sender is 0.
            if (record.senderId == 0 || record.senderId != m_senderId) continue;
            RichTextUI* text = ChatHelper::getInstance()->createRichText(record, 480);
            if (!text) continue;
            text->setName("text_msg");
            text->setPosition(eng::Vec2(0, 0));
            text->setAnchorPoint(eng::Vec2(0, 0));
            text->setTouchEnabled(false);
            auto* item = eng::ui::Layout::create();
            item->setContentSize(text->getContentSize());
            // Lines equal to the one the console was opened with get a black ground; if the sender
            // repeated it, each copy is marked.
            if (record.text == m_text) {
                item->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::SOLID);
                item->setBackGroundColor(eng::Color3B(0, 0, 0));
            }
            item->addChild(text);
            list->pushBackCustomItem(item);
        }
    showPanel(list, kRecordTag, kGray);
}
