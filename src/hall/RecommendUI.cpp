/*
 * Runs the referral dialog and the download dialog. In the first, init() wires the input field,
 * the texts, the buttons and the answer handlers once, and each open() shows the referral page and
 * starts its list over. A page answer goes through the paging to onPage(), which appends the rows
 * and gives each claim button its own handler. Both gifts follow one path: beginClaim() admits the
 * claim, a message goes out, and the answer handler acts only if answerClaim() accepts the same
 * claim id. Between a row's tap and its answer, m_coinNode and m_onReceive remember the row. The
 * download dialog only places texts and copies them.
 */
#include "hall/RecommendUI.h"

#include <cerrno>
#include <cstdlib>

#include "core/DataManager.h"
#include "core/DeviceManager.h"
#include "engine/ui/ListView.h"
#include "engine/ui/TextField.h"
#include "net/MsgHelper.h"
#include "ui/CursorInputTextUI.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"
#include "ui/WebImage.h"

namespace {
constexpr int kReferrals = 926;
constexpr int kReferralGift = 927;
constexpr int kReferrerGift = 928;
// The claims: the gifts of the referred players (927 names none of them, so one at a time) and the
// referrer's gift.
constexpr long long kReferralClaim = 0;
constexpr long long kReferrerClaim = 1;

constexpr int kToastSize = 30;

// Returns null when the panel is missing or no text was made. A top text is moved up to the
// panel's content height; a bottom one stays where it was created.
RichTextUI* placeText(eng::Node* panel, const std::string& text, bool top, bool touchable = true) {
    if (!panel) return nullptr;
    int tag = 0;
    RichTextUI* t = NodeHelper::getInstance()->quickCreateText(panel, top ? eng::Vec2(0, 1) : eng::Vec2(0, 0),
                                                               text, eng::Color3B(255, 255, 255), 26, tag, 0);
    if (t && top) t->setPositionY(panel->getContentSize().height);
    if (t && !touchable) t->setTouchEnabled(false);
    return t;
}
}  // namespace

RecommendUI* RecommendUI::create() {
    return eng::createRef<RecommendUI>();
}

bool RecommendUI::init() {
    // The layout has to load first, because the steps below look up their nodes in it by name.
    if (!initDialog("publish/RecommendUi_1_new.csb")) return false;
    initInputText();
    initComMsg();
    initBtns();
    updateMsg();
    return true;
}

// "123" gives 123. "12a" gives 0 with true, because the conversion stops at the "a".
// "99999999999999999999" gives false, because it exceeds 64 bits.
bool RecommendUI::parseCode(const std::string& text, long long& code) {
    code = 0;
    if (text.empty()) return true;
    // strtoll sets errno on a range error but does not clear it on success, so a leftover ERANGE
    // would make a good code be refused.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0') return true;  // not a number: 0
    // The code is still 0 here: the limit value that strtoll returns on overflow is not handed on.
    // Digits that overflow but end in other characters have already left as 0 on the line above.
    if (errno == ERANGE) return false;
    code = value;
    return true;
}

void RecommendUI::initInputText() {
    auto* field = find<eng::ui::TextField>("TextField_input");
    if (!field) return;
    // The field's tag from the layout is passed on as a number; a zero or negative tag goes as 0.
    m_input = CursorInputTextUI::create(field, field->getPlaceHolder(), 0, eng::InputMode::NUMERIC,
                                        field->getTag() > 0 ? field->getTag() : 0);
    if (m_input) {
        if (eng::Node* panel = node("Panel_inputname")) panel->addChild(m_input);
    }
}

// The message exists under two text keys, one for the clipboard and one for the panel, both filled
// with the same id. A change of wording has to be made in both.
void RecommendUI::initComMsg() {
    const long long own = DataManager::getInstance()->getBornId();
    const std::string code = formatText(64, "recommendui_rec_code", own);
    setText(node("Label_content"), code);
    setText(node("Label_code1"), code);
    m_copyMessage = formatText(600, "recommendui_dl_hint3_without_color_1", own);
    m_copyAddress = text("recommendui_dl_address");
    placeText(node("Panel_title"), text("recommendui_rec_title"), false);
    placeText(node("Panel_hint1"), text("recommendui_rec_hint1"), true);
    placeText(node("Panel_dlhint1"), text("recommendui_dl_hint1"), true);
    placeText(node("Panel_dlhint3"), formatText(600, "recommendui_dl_hint3_1", own), true);
    placeText(node("Panel_address"), m_copyAddress, false, false);
}

void RecommendUI::initBtns() {
    if (eng::Node* tabs = node("Panel_buttons"))
        for (eng::Node* tab : tabs->getChildren()) {
            // A tab's tag doubles as its page number, so it must equal the tag of the child of
            // Panel_subs that it opens. It is copied so that the handler keeps its own value.
            const int tag = tab->getTag();
            onRelease(tab, [this, tag] { swithShowPage(tag); });
        }
    onRelease(node("Button_getreward"), [this] { claimReferrerGift(); });
    onRelease(node("Button_copyaddress"), [this] {
        toast("recommendui_dl_hint4", kToastSize);
        DM::DeviceManager::getInstance()->cpToPasteboard(m_copyAddress);
    });
    onRelease(node("Button_copymsg"), [this] {
        toast("recommendui_dl_hint4", kToastSize);
        DM::DeviceManager::getInstance()->cpToPasteboard(m_copyMessage);
    });
}

void RecommendUI::claimReferrerGift() {
    long long code = 0;
    auto* field = find<eng::ui::TextField>("TextField_input");
    // A code too long for the id is refused; anything else that is not a number goes as 0.
    if (!parseCode(field ? field->getString() : "", code)) return;
    // The code is parsed before this call, so a refused code does not open a claim that no answer
    // would ever end.
    if (!beginClaim(kReferrerClaim, node("Button_getreward"))) return;
    // Kept for the answer handler, which locks the field with the code that was sent, whatever the
    // field holds by then.
    m_enteredCode = code;
    MsgHelper::SendGetCommendOtherMsg(code);
}

void RecommendUI::updateMsg() {
    auto* list = find<eng::ui::ListView>("ListView_item");
    // The template row is looked up beside the list, under the same parent, and not inside it.
    auto* model =
        dynamic_cast<eng::ui::Widget*>(childOf(list ? list->getParent() : nullptr, "Panel_default"));
    PagedList::useTemplate(list, model, 0);
    // Every list answer goes to the paging, shown or not; it applies only while shown.
    observe(
        kReferrals, [this](const CSProto::packs& p) { onPage(p.Body<CSProto::CMD_RECOMMEND_QUERYPAGESC>()); },
        false);
    observe(
        kReferralGift,
        [this](const CSProto::packs& p) {
            // An answer that matches no open claim is dropped here, before any row or coin is
            // touched.
            if (!answerClaim(kReferralClaim)) return;
            // The signed 32-bit amount sign-extended.
            const long long coins =
                static_cast<long long>(p.Body<CSProto::CMD_GET_ME_RECOMM_OTHER_GIFTSC>().coinsGained);
            // The node is null when the referral page was opened again after the tap. The claim is
            // then still ended, but no coins fly.
            if (m_coinNode) runEnd(m_coinNode, coins);
            if (m_onReceive) m_onReceive();
        },
        false);
    observe(
        kReferrerGift,
        [this](const CSProto::packs& p) {
            if (!answerClaim(kReferrerClaim)) return;
            // The claim has already been ended above. A result of 0 leaves the field unlocked and
            // shows neither the toast nor the taken mark.
            if (p.Body<CSProto::CMD_GET_OTHER_RECOMM_ME_GIFTSC>().result == 0) return;
            toast("recommendui_rec_getreward_hint", kToastSize);
            lockInput(m_enteredCode);
            show(node("Button_getreward"), false);
            show(childOf(node("Panel_subsrem"), "Image_finshied"), true);
        },
        false);
    m_paging.attach(list, [](int page) { MsgHelper::SendGetCommendListMsg(static_cast<int16_t>(page)); });
    m_paging.reset(1, 1);
}

// Reached in two ways: from a page answer that names a referrer, and after the referrer's gift was
// granted for the code just sent. The cursor goes too, since the field takes no more input.
void RecommendUI::lockInput(long long code) {
    if (auto* field = find<eng::ui::TextField>("TextField_input")) {
        field->setString(std::to_string(code));
        field->setEnabled(false);
        field->setTouchEnabled(false);
    }
    if (m_input) m_input->hideCursor();
}

void RecommendUI::open() {
    UIBase::open();
    swithShowPage(kReferralPage);
}

// Shows the one sub-page whose tag equals the page and sets every other child of Panel_subs
// invisible. Only the referral page has a list, so only it restarts the paging.
void RecommendUI::swithShowPage(pageType page) {
    if (eng::Node* subs = node("Panel_subs"))
        for (eng::Node* child : subs->getChildren()) child->setVisible(child->getTag() == page);
    if (eng::Node* tabs = node("Panel_buttons"))
        for (eng::Node* child : tabs->getChildren()) {
            auto* tab = dynamic_cast<eng::ui::Widget*>(child);
            if (!tab) continue;
            // The chosen tab and its title are the ones set not bright; with page 1, tag 1 gets
            // false and tag 2 gets true.
            tab->setBright(tab->getTag() != page);
            if (auto* title = dynamic_cast<eng::ui::Widget*>(childOf(tab, "Button_title")))
                title->setBright(tab->getTag() != page);
        }
    if (page == kReferralPage) {
        // The rows go: a late gift answer has no row to update.
        m_coinNode = nullptr;
        // The callback holds a bare pointer to its row's cell, so it must not outlive the rows
        // that the restart discards.
        m_onReceive = nullptr;
        m_paging.restart();
    }
}

void RecommendUI::onPage(const CSProto::CMD_RECOMMEND_QUERYPAGESC& page) {
    // accept() stands first so that the paging sees the answer even while the dialog is hidden. A
    // hidden dialog then stops before any row is added.
    if (!m_paging.accept(page.paging.page) || !isVisible()) return;
    // An id of 0 means that no referrer is set, and the field stays as it is.
    if (page.myReferrer != 0) lockInput(page.myReferrer);
    setText(node("Label_titleinfo"),
            formatText(60, "recommendui_rec_total", static_cast<int>(page.paging.total)));
    eng::Node* rem = node("Panel_subsrem");
    // Only the value 1 counts as taken; any other keeps the claim button.
    const bool taken = page.referrerGiftTaken == 1;
    show(node("Button_getreward"), !taken);
    show(childOf(rem, "Image_finshied"), taken);
    eng::ui::ListView* list = m_paging.getList();
    if (list) {
        for (const CSProto::OneRecommData& row : page.referrals) {
            list->pushBackDefaultItem();
            // The push hands back no cell, so the new one is fetched as the last item: after the
            // eighth push that is index 7.
            eng::ui::Widget* cell = list->getItem(static_cast<ssize_t>(list->getItems().size()) - 1);
            if (!cell) continue;
            // The default portrait is drawn behind siblings of a higher order.
            if (eng::Node* def = childOf(cell, "Panel_portaitdef")) def->setLocalZOrder(-2);
            const std::string url = wireText(row.portraitUrl.View());
            if (auto* portrait = dynamic_cast<eng::ui::Widget*>(childOf(cell, "Panel_portait"))) {
                WebImageSprite* image = NodeHelper::CreatePortait(portrait);
                if (image && !url.empty()) image->startDownload(url.c_str());
                // Without an address there is nothing to download, so the panel is hidden together
                // with its empty image.
                portrait->setVisible(!url.empty());
            }
            const std::string name = wireText(row.nickname.View());
            // The label's tag in the layout is the longest name it takes, so the limit is changed
            // there and not here.
            if (eng::Node* label = childOf(cell, "Label_name"))
                setText(label, StringHelper::DealUTF8StringWithMaxLen(name, label->getTag()));
            setText(childOf(cell, "Label_id"), "ID:" + std::to_string(row.playerId));
            setText(childOf(cell, "Label_coin"), std::to_string(row.coins));
            show(childOf(cell, "Image_coin"), row.coins != 0);
            // Read as signed: 1 shows the taken mark, 0 and 2 to 127 show the button, and 128 to
            // 255 turn negative (255 becomes -1) and show neither.
            const int8_t s = static_cast<int8_t>(row.claimState);
            show(childOf(cell, "Button_getcoin"), s >= 0 && s != 1);
            show(childOf(cell, "Image_finshied"), s == 1);
            // The handler runs long after this answer is gone, so it gets its own copy of the id.
            const long long playerId = row.playerId;
            eng::Node* claim = childOf(cell, "Button_getcoin");
            onRelease(claim, [this, cell, claim, playerId] {
                if (!beginClaim(kReferralClaim, claim)) return;
                // Set only after beginClaim() has agreed, so a refused tap on another row cannot
                // redirect the pending answer to the wrong cell.
                m_coinNode = childOf(cell, "Image_coin");
                MsgHelper::SendGetCommendMsg(playerId);
                runStart();
                // Run by the gift answer after the coins have been started; until then the row
                // keeps its button.
                setReciveCallBack([cell] {
                    show(childOf(cell, "Button_getcoin"), false);
                    show(childOf(cell, "Image_finshied"), true);
                });
            });
        }
        list->refreshView();
    }
    // Stands outside the list check, so the paging learns the page and the page count even when
    // there is no list to fill.
    m_paging.answered(page.paging.page, page.paging.pageCount);
}

// ---- downloads ---------------------------------------------------------------------------------

DownloadUI* DownloadUI::create() {
    return eng::createRef<DownloadUI>();
}

bool DownloadUI::init() {
    if (!initDialog("publish/DownloadUi_1.csb")) return false;
    initComInfo();
    return true;
}

void DownloadUI::copy(const std::string& value) {
    toast("recommendui_dl_hint4", kToastSize);
    DM::DeviceManager::getInstance()->cpToPasteboard(value);
}

// The type is the index into both tables, so a button and its text key must stay at the same
// position. Values outside 0 to 2 are ignored.
void DownloadUI::btnFunc(int type) {
    static const char* const buttons[] = {"Button_copyaddress1", "Button_copyaddress2",
                                          "Button_copyaddress3"};
    static const char* const keys[] = {"downloadui_iphone_address_nocolor",
                                       "downloadui_andriod_address_nocolor", "downloadui_hint1_nocolor"};
    if (type < 0 || type > 2) return;
    const std::string key = keys[type];
    // The handler carries the key and not the text, so the text is looked up at each tap.
    onRelease(childOf(getRootWidget(), buttons[type]), [key] { copy(text(key.c_str())); });
}

// The panels show texts under other keys than the ones btnFunc() copies, so a changed address
// needs both keys updated.
void DownloadUI::initComInfo() {
    btnFunc(0);
    btnFunc(1);
    btnFunc(2);
    const eng::Color3B white(255, 255, 255);
    int tag = 0;
    auto put = [&](const char* panel, const char* key) {
        if (eng::Node* p = childOf(getRootWidget(), panel))
            NodeHelper::getInstance()->quickCreateText(p, eng::Vec2(0, 0), text(key), white, 22, tag, 0);
    };
    put("Panel_address1", "downloadui_iphone_address");
    put("Panel_address2", "downloadui_andriod_address");
    put("Panel_address3", "downloadui_hint1");
    put("Panel_hint1", "downloadui_hint");
    put("Panel_hint2", "downloadui_hint");
    put("Panel_hint3", "downloadui_hint");
}
