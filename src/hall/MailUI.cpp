/*
 * Fills a paged list with mails whose rows open and close in place. Opening the dialog restarts
 * the paging; each accepted page adds rows through fillRow, which lays out text and attachments,
 * measures the closed and open sizes into the row's SizeInfo and leaves the row closed. A tap lets
 * showMail switch between those sizes, closing any other open mail. Later answers find their row
 * by mail id and update the state bits in SizeInfo, from which showMail derives what it shows.
 */
#include "hall/MailUI.h"

#include <ctime>

#include "core/CsvTable.h"
#include "core/GameConfig.h"
#include "engine/Actions.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "net/MsgHelper.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {
constexpr int kList = 1101;
constexpr int kAttach = 1102;
constexpr int kStateChange = 1103;
// Attachment types with an icon of their own in fillRow; for coins attachmentText also shortens
// large amounts.
constexpr int kCoins = 2;
constexpr int kDiamonds = 4;
constexpr int kCharge = 27;

std::string localTime(uint32_t seconds, const char* format) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    // localtime_r fills this local struct instead of the static one behind localtime; the result
    // is in the device's time zone.
    std::tm parts{};
    localtime_r(&t, &parts);
    // Wide enough for the formats used here: the date takes ten characters and the terminator.
    char buffer[32] = {};
    std::strftime(buffer, sizeof buffer, format, &parts);
    return buffer;
}

// A hidden or missing node counts as taking up no height.
float heightOf(eng::Node* node) {
    return node && node->isVisible() ? node->getContentSize().height : 0.f;
}
}  // namespace

MailUI* MailUI::create() {
    return eng::createRef<MailUI>();
}

bool MailUI::init() {
    if (!initDialog("publish/MailUi_1_new.csb")) return false;
    initAttachGoodsCfg();
    initUI();
    return true;
}

void MailUI::initAttachGoodsCfg() {
    // A table that is already filled is kept, so the file is not read again.
    if (!m_attachTexts.empty()) return;
    for (const CsvTable::Row& row : CsvTable::read("config/AttachGoodsMap.csv")) {
        if (row.size() < 2) continue;
        m_attachTexts[std::atoi(row[0].c_str())] = row[1];
    }
}

void MailUI::initUI() {
    eng::Node* content = node("Panel_content");
    auto* list = find<eng::ui::ListView>("ListView_list");
    auto* model = dynamic_cast<eng::ui::Widget*>(childOf(content, "Panel_default"));
    PagedList::useTemplate(list, model, 0);
    m_paging.attach(list, [](int page) { MsgHelper::SendGetMailListMsg(static_cast<int16_t>(page), 1); });
    m_paging.reset(1, 1);
    // Every list answer goes to the paging, shown or not; it applies only while shown.
    observe(
        kList, [this](const CSProto::packs& p) { onMailList(p.Body<CSProto::CMD_GET_MAILLISTSC>()); }, false);
    observe(
        kStateChange, [this](const CSProto::packs& p) { onState(p.Body<CSProto::CMD_MAILSTAT_CHANGESC>()); },
        true);
    observe(
        kAttach, [this](const CSProto::packs& p) { onAttachment(p.Body<CSProto::CMD_GET_MAILATTACHSC>()); },
        true);
    // The negative order draws the turning background behind siblings of order 0 or more.
    if (eng::Node* bg = node("Image_successbg")) bg->setLocalZOrder(-1);
}

void MailUI::open() {
    // fillRow stores the attachments again as pages come in, so entries of mails no longer listed
    // do not stay behind.
    m_attachments.clear();
    sendMsg();
    UIBase::open();
}

void MailUI::sendMsg() {
    m_paging.restart();
}

MailUI::SizeInfo* MailUI::infoOf(eng::Node* row) {
    // The result is null for a null row and for a user object of another type, so callers can pass
    // on a failed lookup unchecked.
    return row ? dynamic_cast<SizeInfo*>(row->getUserObject()) : nullptr;
}

eng::ui::Widget* MailUI::getMailById(unsigned id) const {
    eng::ui::ListView* list = getList();
    if (!list) return nullptr;
    for (eng::ui::Widget* row : list->getItems()) {
        SizeInfo* info = infoOf(row);
        if (info && info->mailId == id) return row;
    }
    return nullptr;
}

std::string MailUI::attachmentText(int type, long long amount) const {
    if (type == kCoins && amount >= 10000) {
        // Anything from a hundred coins up in the remainder selects the fractional text: 25000
        // leaves 5000 / 100 = 50 and is passed as 2.5. 30050 leaves 50 / 100 = 0 in integer
        // division and is passed as 3. Amounts below 10000 use the table like other types.
        if ((amount % 10000) / 100 != 0)
            return formatText(64, "mailui_attach_coininfo", static_cast<double>(amount) / 10000.0);
        return formatText(64, "mailui_attach_int", amount / 10000);
    }
    auto it = m_attachTexts.find(type);
    // The text comes from a data file, so its placeholders are checked against the one 64-bit
    // argument before formatting; an unknown type or unsuitable text gives the bare number.
    if (it == m_attachTexts.end() || !StringHelper::FormatTakes(it->second.c_str(), {FormatArg::Int64}))
        return std::to_string(amount);
    return StringHelper::format(it->second.c_str(), amount);
}

void MailUI::onMailList(const CSProto::CMD_GET_MAILLISTSC& page) {
    // accept comes first, so the paging sees the page number even while the dialog is hidden; rows
    // are added only when it agrees and the dialog is shown.
    if (!m_paging.accept(page.paging.page) || !isVisible()) return;
    eng::ui::ListView* list = getList();
    if (list) {
        for (const CSProto::MailBaseInfo& mail : page.mails) {
            list->pushBackDefaultItem();
            // The item was appended at the end, so the last index is the new row.
            eng::ui::Widget* row = list->getItem(static_cast<ssize_t>(list->getItems().size()) - 1);
            if (!row) continue;
            row->setTag(static_cast<int>(mail.mailId));
            fillRow(row, mail);
        }
        list->refreshView();
    }
    m_paging.answered(page.paging.page, page.paging.pageCount);
}

void MailUI::fillRow(eng::ui::Widget* row, const CSProto::MailBaseInfo& mail) {
    auto* info = eng::createRef<SizeInfo>();
    info->mailId = mail.mailId;
    info->state = mail.state;
    // Must be set before showMail is called at the end, which does nothing on a row without a
    // SizeInfo.
    row->setUserObject(info);
    const bool read = (mail.state & kRead) != 0;
    eng::Node* thumb = childOf(row, "Panel_thumb");
    show(childOf(thumb, "Image_readed"), read);
    show(childOf(thumb, "Image_bgread"), read);
    show(childOf(thumb, "Image_noread"), !read);
    show(childOf(thumb, "Image_bg"), !read);
    setText(childOf(thumb, "Label_title"), wireText(mail.title.View()));
    show(childOf(row, "Panel_bg"), false);

    // The text; when it is taller than its panel, the panel, the background and the title panel grow
    // by the difference.
    if (eng::Node* content = childOf(row, "Panel_content")) {
        // The wrapping width is the panel's width less a configured margin, 0 when the setting is
        // absent.
        const float width =
            content->getContentSize().width -
            static_cast<float>(GameConfig::getInstance()->getIntValue("ritchtext_mail_space", 0));
        int tag = 1;
        const eng::Color3B white(255, 255, 255);
        RichTextUI* body = NodeHelper::getInstance()->quickCreateText(
            content, eng::Vec2(0, 1), wireText(mail.text.View()), white, 24, tag, width);
        if (body) {
            body->setTag(1);
            body->setTouchEnabled(false);
            const float h = content->getContentSize().height;
            const float textH = body->getContentSize().height;
            body->setPosition(eng::Vec2(0, h));
            // With a panel of 100 and a text of 160, grow is 60 and the panel becomes 160 high, so
            // the text is then placed at 160, again the panel's top edge.
            if (textH > h) {
                const float grow = textH - h;
                for (eng::Node* part : {content, childOf(row, "Panel_bg"), thumb})
                    if (part)
                        part->setContentSize(
                            eng::Size(part->getContentSize().width, part->getContentSize().height + grow));
                body->setPosition(eng::Vec2(0, textH));
            }
        }
    }

    // The attachments.
    std::vector<CSProto::PackObj>& kept = m_attachments[mail.mailId];
    // Assigned, not appended, so a mail delivered twice keeps one set of attachments.
    kept.assign(mail.attachments.begin(), mail.attachments.end());
    eng::Node* attach = childOf(row, "Panel_attach");
    if ((mail.state & kHasAttachment) != 0 && !kept.empty() && attach) {
        eng::Node* holder = childOf(attach, "Panel_content");
        auto* model = dynamic_cast<eng::ui::Widget*>(childOf(attach, "Panel_default"));
        if (holder && model) {
            model->setVisible(false);
            const float h = model->getContentSize().height;
            // The layout already has room for one cell. Three attachments 40 high add 80; a holder
            // of 40 becomes 120 and the cells stand at 80, 40 and 0, first on top. The check for
            // an empty list above keeps size() - 1 from wrapping.
            const float grow = static_cast<float>(kept.size() - 1) * h;
            holder->setContentSize(
                eng::Size(holder->getContentSize().width, holder->getContentSize().height + grow));
            attach->setContentSize(
                eng::Size(attach->getContentSize().width, attach->getContentSize().height + grow));
            for (size_t i = 0; i < kept.size(); ++i) {
                const int type = kept[i].amount.type;
                const long long amount = kept[i].amount.value;
                eng::ui::Widget* cell = model->clone();
                if (!cell) continue;
                cell->setVisible(true);
                cell->setPosition(
                    eng::Vec2(0, holder->getContentSize().height - static_cast<float>(i + 1) * h));
                setText(childOf(cell, "Label_amount"), attachmentText(type, amount));
                show(childOf(cell, "Image_coin"), type == kCoins);
                show(childOf(cell, "Image_masonry"), type == kDiamonds);
                show(childOf(cell, "Image_tcharge"), type == kCharge);
                holder->addChild(cell);
            }
            const float mid = holder->getContentSize().height / 2 + 10;
            // Both share one place at the middle of the grown holder and stay hidden until
            // showMail picks one by the state.
            for (const char* name : {"Button_getreward", "Image_hasgot"}) {
                eng::Node* n = childOf(attach, name);
                show(n, false);
                if (n) n->setPositionY(mid);
            }
            // Captured by value: mail is a reference into the answer being read, while the tap
            // comes later.
            const uint32_t id = mail.mailId;
            eng::Node* claim = childOf(attach, "Button_getreward");
            onRelease(claim, [this, id, claim] {
                // The request goes out only if beginClaim accepts; onAttachment settles the claim
                // under the same id.
                if (beginClaim(id, claim)) MsgHelper::SendGetMailRewardMsg(1, id, 1);
            });
        }
    } else if (attach) {
        // showMail reads height 0 as having no attachment, and the zero also adds nothing to the
        // open size.
        attach->setContentSize(eng::Size(attach->getContentSize().width, 0));
        attach->setVisible(false);
    }

    // The sender and the time.
    if (eng::Node* hint = childOf(row, "Panel_hint")) {
        setText(childOf(hint, "Label_source"), wireText(mail.sender.View()));
        setText(childOf(hint, "Label_date"), localTime(mail.sentAt, "%Y-%m-%d"));
        setText(childOf(hint, "Label_time"), localTime(mail.sentAt, "%H:%M"));
        hint->setVisible(false);
    }
    // Measured only now, after the text and the attachments have grown their panels; the closed
    // row is as high as its title panel.
    info->collapsed = eng::Size(row->getContentSize().width, heightOf(thumb));
    // The sender panel was hidden just above, so its content size is read directly; heightOf would
    // give 0.
    info->extra = eng::Size(
        0, (attach ? attach->getContentSize().height : 0.f) +
               (childOf(row, "Panel_hint") ? childOf(row, "Panel_hint")->getContentSize().height : 0.f));
    eng::Node* content = childOf(row, "Panel_content");
    info->expanded = eng::Size(
        row->getContentSize().width,
        info->collapsed.height + (content ? content->getContentSize().height : 0.f) + info->extra.height);
    onRelease(row, [this, row] {
        SizeInfo* rowInfo = infoOf(row);
        if (rowInfo) showMail(row, rowInfo->status == kExpanded ? kCollapsed : kExpanded);
    });
    showMail(row, kCollapsed);
}

void MailUI::showMail(eng::ui::Widget* row, showStatus status) {
    SizeInfo* info = infoOf(row);
    if (!info) return;
    eng::Node* thumb = childOf(row, "Panel_thumb");
    eng::Node* content = childOf(row, "Panel_content");
    eng::Node* attach = childOf(row, "Panel_attach");
    eng::Node* hint = childOf(row, "Panel_hint");
    const bool hasAttach = attach && attach->getContentSize().height > 0;
    if (status == kExpanded) {
        // Closes the mail that was open. The nested call takes the other branch, so the recursion
        // goes one level deep.
        if (eng::ui::ListView* list = getList())
            for (eng::ui::Widget* other : list->getItems())
                if (other != row && infoOf(other) && infoOf(other)->status == kExpanded)
                    showMail(other, kCollapsed);
        // Only the request is sent here; info->state keeps its old bits until an answer updates
        // it.
        if ((info->state & kRead) == 0) MsgHelper::SendMailStateChanc(1, info->mailId, 1);
        // Visibility has to be settled before the layout below, which skips hidden parts.
        show(childOf(row, "Panel_bg"), true);
        show(attach, hasAttach);
        show(hint, true);
        show(content, true);
        for (const char* name : {"Image_bgread", "Image_bg", "Image_readed", "Image_noread"})
            show(childOf(thumb, name), false);
        show(childOf(attach, "Button_getreward"), (info->state & kAttachmentTaken) == 0);
        show(childOf(attach, "Image_hasgot"), (info->state & kAttachmentTaken) != 0);
        row->setContentSize(info->expanded);
        // Top to bottom: the title, the text, the attachments, the sender.
        float y = info->expanded.height;
        // y starts at the row's top and drops by each part's height: with 80, 160, 100 and 40 the
        // open row is 380 high and the parts stand at 300, 140, 40 and 0.
        for (eng::Node* part : {thumb, content, attach, hint}) {
            if (!part || !part->isVisible()) continue;
            y -= part->getContentSize().height;
            part->setPositionY(y);
        }
        if (eng::Node* bg = childOf(row, "Panel_bg"))
            bg->setContentSize(eng::Size(bg->getContentSize().width, info->expanded.height));
    } else {
        for (const char* name : {"Panel_bg", "Panel_attach", "Panel_hint"}) show(childOf(row, name), false);
        show(content, false);
        show(childOf(attach, "Button_getreward"), false);
        show(childOf(attach, "Image_hasgot"), false);
        show(childOf(thumb, "Image_noread"), false);
        show(childOf(thumb, "Image_readed"), true);
        show(childOf(thumb, "Image_bgread"), (info->state & kRead) != 0);
        show(childOf(thumb, "Image_bg"), (info->state & kRead) == 0);
        row->setContentSize(info->collapsed);
        if (thumb) thumb->setPositionY(0);
    }
    info->status = status;
    // A row's height has just changed, so the list has to place its rows again.
    if (eng::ui::ListView* list = getList()) list->refreshView();
}

void MailUI::onAttachment(const CSProto::CMD_GET_MAILATTACHSC& answer) {
    if (!answerClaim(answer.mailId)) return;
    eng::ui::Widget* row = getMailById(answer.mailId);
    SizeInfo* info = infoOf(row);
    // The row may be gone after the list was restarted; the claim has been settled by then and
    // nothing is left to update.
    if (!info) return;
    // Stored whatever the answer says, so the next expansion chooses between button and mark by
    // the newest bits.
    info->state = answer.state;
    const uint8_t taken = kHasAttachment | kAttachmentTaken;
    // Both bits and a nonzero item count are needed; the attachment bit alone leaves the button as
    // it is.
    if ((answer.state & taken) == taken && answer.items != 0) {
        eng::Node* attach = childOf(row, "Panel_attach");
        show(childOf(attach, "Button_getreward"), false);
        show(childOf(attach, "Image_hasgot"), true);
        playSuccess();
    }
}

void MailUI::playSuccess() {
    eng::Node* success = node("Image_success");
    eng::Node* turn = node("Image_successbg");
    if (success) {
        // A second reward during the animation starts it over; the earlier fade may have lowered
        // the opacity, so it goes back to full.
        success->stopActionByTag(kSuccessTag);
        success->setOpacity(255);
        success->setVisible(true);
        // The fade runs on success itself, but turn is a separate node, and the callback needs its
        // own reference to keep it alive until the end.
        eng::RefPtr<eng::Node> keepTurn(turn);
        eng::Action* fade = eng::Sequence::create(eng::DelayTime::create(2.3f), eng::FadeOut::create(1.f),
                                                  eng::CallFunc::create([success, keepTurn] {
                                                      success->setVisible(false);
                                                      if (keepTurn) keepTurn->setVisible(false);
                                                  }));
        fade->setTag(kSuccessTag);
        success->runAction(fade);
    }
    if (turn) {
        turn->stopActionByTag(kSuccessTurnTag);
        turn->setVisible(true);
        // One full turn in 3.3 s, the same time as the 2.3 s wait and the 1 s fade together, so
        // the background turns until both are hidden.
        eng::Action* spin = eng::RotateBy::create(3.3f, 360.f);
        spin->setTag(kSuccessTurnTag);
        turn->runAction(spin);
    }
}

void MailUI::onState(const CSProto::CMD_MAILSTAT_CHANGESC& answer) {
    // Changes only the stored bits; the row's look follows at its next showMail. An id without a
    // row is ignored.
    if (SizeInfo* info = infoOf(getMailById(answer.mailId))) info->state = answer.state;
}
