/*
 * Gives the hall's dialogs their common working parts: finding and changing layout nodes,
 * receiving server packets, and guarding a reward claim from tap to answer. A subclass calls
 * initDialog() first, since node lookups need the layout root. beginClaim() records a claim in
 * m_claims, locks its control and starts a tagged wait through after(); answerClaim() settles the
 * record and stops the wait. runStart() and runEnd() pass the coin effect to the callbacks stored
 * by setCoinCallbacks().
 */
#include "hall/HallRewardDialog.h"

#include "core/DataManager.h"
#include "core/GameText.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"

namespace {
constexpr int kProcCommand = 96;
constexpr int kAttributeChange = 302;
}  // namespace

void HallRewardDialog::setCoinCallbacks(const GainCoinCallbacks& callbacks) {
    // Both are replaced, and an empty one just makes runStart() or runEnd() do nothing.
    m_start = callbacks.start;
    m_end = callbacks.end;
}

std::string HallRewardDialog::text(const char* key) {
    const char* value = GameText::getInstance()->getText(key);
    return value ? value : "";
}

void HallRewardDialog::toast(const char* key, int fontSize) {
    if (ToastUI* shown = ToastUI::getInstance())
        shown->addMsg(text(key).c_str(), eng::Vec2(0, 0), fontSize, eng::Color3B(255, 255, 255));
}

eng::Node* HallRewardDialog::node(const std::string& name) const {
    eng::ui::Widget* root = getRootWidget();
    return root ? NodeHelper::GetChildByNameRecursion(root, name) : nullptr;
}

eng::Node* HallRewardDialog::childOf(eng::Node* parent, const std::string& name) {
    if (!parent) return nullptr;
    if (eng::Node* direct = parent->getChildByName(name)) return direct;
    return NodeHelper::GetChildByNameRecursion(parent, name);
}

void HallRewardDialog::show(eng::Node* node, bool visible) {
    if (!node) return;
    // The qualified call runs UIBase's own setVisible() even if the dialog's class overrides it; a
    // plain node gets the usual virtual call.
    if (auto* ui = dynamic_cast<UIBase*>(node))
        ui->UIBase::setVisible(visible);
    else
        node->setVisible(visible);
}

void HallRewardDialog::setText(eng::Node* label, const std::string& value) {
    if (auto* text = dynamic_cast<eng::ui::Text*>(label))
        text->setString(value);
    else if (auto* atlas = dynamic_cast<eng::ui::TextAtlas*>(label))
        atlas->setString(value);
}

void HallRewardDialog::onRelease(eng::Node* node, std::function<void()> fn) {
    auto* widget = dynamic_cast<eng::ui::Widget*>(node);
    if (!widget) return;
    widget->setTouchEnabled(true);
    widget->addTouchEventListener([fn = std::move(fn)](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::ENDED && fn) fn();
    });
}

void HallRewardDialog::stampChannel(const char* code) {
    callService(ServiceRegistry::get().hall.setChannelCode, code);
}

void HallRewardDialog::setNeedPayChannel(bool need) {
    callService(ServiceRegistry::get().hall.setNeedPayChannel, need);
}

bool HallRewardDialog::ownAttribute(const CSProto::packs& packet, int type, long long* value) {
    if (packet.cmd != kAttributeChange) return false;
    const auto& change = packet.Body<CSProto::CMD_ATT_CHANGESC>();
    if (change.objId != static_cast<uint32_t>(DataManager::getInstance()->getObjId())) return false;
    // The count comes from the packet, so it is capped at the array's capacity; a larger one would
    // make the lookup read past the items.
    const unsigned count =
        std::min<unsigned>(change.attributes.count, decltype(change.attributes)::kCapacity);
    bool found = false;
    const long long v =
        ProtoHelper::GetPropValue(change.attributes.items, static_cast<int>(count), type, found);
    if (found && value) *value = v;
    return found;
}

bool HallRewardDialog::initDialog(const char* layoutFile) {
    if (!eng::ui::Layout::init()) return false;
    initWithFile(layoutFile);
    return getRootWidget() != nullptr;
}

void HallRewardDialog::coverWindow() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    if (eng::ui::Widget* root = getRootWidget()) {
        root->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        root->setPosition(eng::Vec2(win.width / 2, win.height / 2));
    }
    setTouchEnabled(true);
    setContentSize(win);
}

void HallRewardDialog::observe(int gameCmd, std::function<void(const CSProto::packs&)> handler,
                               bool visibleOnly) {
    // Each callback sits in its own heap object because the dispatcher is given its address:
    // growing m_callbacks moves the pointers but not the callbacks.
    auto callback =
        std::make_unique<MsgDispatcher::Callback>([this, handler = std::move(handler), visibleOnly](
                                                      const KConnectProto::packs&, const CSProto::packs& p) {
            if (visibleOnly && !isVisible()) return;
            handler(p);
        });
    MsgDispatcher::getInstance()->addObserver(this, callback.get(), kProcCommand, gameCmd);
    m_callbacks.push_back(std::move(callback));
}

void HallRewardDialog::runStart() const {
    if (m_start) m_start();
}

void HallRewardDialog::runEnd(eng::Node* from, long long amount) const {
    if (m_end) m_end(from, amount);
}

void HallRewardDialog::after(float seconds, std::function<void()> fn, int tag) {
    // A new tagged action replaces a running one with the same tag, whose fn then does not run.
    if (tag >= 0) stopActionByTag(tag);
    eng::Action* action =
        eng::Sequence::create(eng::DelayTime::create(seconds), eng::CallFunc::create(std::move(fn)));
    if (tag >= 0) action->setTag(tag);
    runAction(action);
}

bool HallRewardDialog::claimInFlight(long long item) const {
    auto it = m_claims.find(item);
    // The tag alone is not enough, the action must still be running: if it was stopped, the wait
    // could not lapse any more, so the item counts as free to claim again.
    return it != m_claims.end() && it->second.waitTag != 0 && getActionByTag(it->second.waitTag) != nullptr;
}

void HallRewardDialog::touchable(eng::Node* control, bool on) {
    if (auto* widget = dynamic_cast<eng::ui::Widget*>(control)) widget->setTouchEnabled(on);
}

bool HallRewardDialog::beginClaim(long long item, eng::Node* control, float waitSeconds,
                                  std::function<void()> lapsed) {
    if (claimInFlight(item)) return false;
    Claim& claim = m_claims[item];
    // Set to 1, not raised: after a lapse and a second tap two answers may come, and the first
    // settles the claim while the second finds no record.
    claim.out = 1;
    claim.control = control;
    claim.waitTag = m_nextWaitTag;
    // Tags run from kFirstWaitTag through kFirstWaitTag + 65535 and then start over, so none is 0,
    // the mark of a claim without a running wait.
    m_nextWaitTag = m_nextWaitTag == kFirstWaitTag + 0xFFFF ? kFirstWaitTag : m_nextWaitTag + 1;
    touchable(control, false);
    const int tag = claim.waitTag;
    after(
        waitSeconds,
        [this, item, tag, lapsed = std::move(lapsed)] {
            // Lapsed: touchable again; the claim stays out for a late answer.
            auto it = m_claims.find(item);
            // The claim may have been answered or begun anew since; only the wait whose tag the
            // record still carries may unlock the control.
            if (it == m_claims.end() || it->second.waitTag != tag) return;
            it->second.waitTag = 0;
            touchable(it->second.control.get(), true);
            if (lapsed) lapsed();
        },
        tag);
    return true;
}

bool HallRewardDialog::answerClaim(long long item) {
    auto it = m_claims.find(item);
    if (it == m_claims.end()) return false;
    // After three countClaim() calls out is 3: the first two answers lower it to 2 and 1 and
    // return here, and the third brings it to 0 and clears the record.
    if (--it->second.out > 0) return true;
    // Copied before the erase, so the control's reference and the wait tag are still there for the
    // steps below.
    const Claim claim = it->second;
    m_claims.erase(it);
    if (claim.waitTag != 0) stopActionByTag(claim.waitTag);
    touchable(claim.control.get(), true);
    return true;
}
