/*
 * Asks the player for a rating and pays out a coin reward, with the rating state from DataManager
 * deciding which button is offered. Releasing the reward button begins a claim, starts the run and
 * sends the request; the answer (932) completes the claim and ends the run with the coins gained.
 * The state is read again on each open, so the buttons are set there and not in init.
 */
#include "hall/CommentUI.h"

#include "core/DataManager.h"
#include "core/DeviceManager.h"
#include "engine/ui/Widget.h"
#include "net/MsgHelper.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {
constexpr int kGift = 932;
constexpr long long kGiftClaim = 0;
}  // namespace

CommentUI* CommentUI::create() {
    return eng::createRef<CommentUI>();
}

bool CommentUI::init() {
    if (!initDialog("publish/CommentUi_1.csb")) return false;
    initComInfo();
    btnFunc();
    observe(
        kGift,
        [this](const CSProto::packs& p) {
            // An answer without a matching claim begun by the button is ignored, so no coins are
            // run for it.
            if (!answerClaim(kGiftClaim)) return;
            // The 32-bit amount sign-extended.
            runEnd(childOf(getRootWidget(), "Button_getreward"),
                   static_cast<long long>(p.Body<CSProto::CMD_GET_APPSTORE_REPUTATION_GIFTSC>().coinsGained));
        },
        false);
    return true;
}

void CommentUI::initComInfo() {
    eng::Node* frame = childOf(getRootWidget(), "Panel_frame");
    const eng::Color3B white(255, 255, 255);
    int tag = 0;
    if (eng::Node* hint = childOf(frame, "Panel_hint")) {
        RichTextUI* t = NodeHelper::getInstance()->quickCreateText(hint, eng::Vec2(0, 1),
                                                                   text("commentui_hint"), white, 24, tag, 0);
        // The text is anchored at its top left, so this puts its top edge at the panel's top.
        if (t) t->setPositionY(hint->getContentSize().height);
    }
    if (eng::Node* hint = childOf(frame, "Panel_hint1"))
        NodeHelper::getInstance()->quickCreateText(hint, eng::Vec2(0, 0), text("commentui_hint1"), white, 24,
                                                   tag, 0);
}

// rfind with position 0 tests only the start of the string. The match is case-sensitive, and an
// empty text fails it.
bool CommentUI::openable(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

void CommentUI::btnFunc() {
    eng::Node* root = getRootWidget();
    onRelease(childOf(root, "Button_comment"), [this] {
        // The comment is reported and the dialog closed even when the address cannot be opened.
        MsgHelper::SendHasComment(1);
        const std::string url = text("commentui_url");
        if (openable(url)) DM::DeviceManager::getInstance()->openUrl(url);
        close();
    });
    eng::Node* claim = childOf(root, "Button_getreward");
    onRelease(claim, [this, claim] {
        // Has to come before the run and the request: if the claim cannot begin, neither happens.
        if (!beginClaim(kGiftClaim, claim)) return;
        runStart();
        MsgHelper::SendGetCommentReward();
    });
}

void CommentUI::open() {
    UIBase::open();
    updateComm();
}

// State 0 offers the comment button, 1 the reward button instead, and 2 shows the comment button
// dimmed, disabled and with its second title. Any other value hides both.
void CommentUI::updateComm() {
    const int s = DataManager::getInstance()->getRatingState();
    eng::Node* root = getRootWidget();
    auto* rate = dynamic_cast<eng::ui::Widget*>(childOf(root, "Button_comment"));
    if (rate) {
        rate->setVisible(s == 0 || s == 2);
        rate->setBright(s == 0);
        rate->setEnabled(s == 0);
        show(childOf(rate, "Label_title"), s == 0);
        show(childOf(rate, "Label_title1"), s == 2);
    }
    show(childOf(root, "Button_getreward"), s == 1);
}
