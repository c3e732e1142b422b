/*
 * Fills the profile dialog from DataManager and sends the player's changes to the server. init
 * loads the layout, wires the buttons and registers the message callbacks; each open then runs
 * initData, which pushes the current values through the setters. Server answers reach the same
 * setters, so a label looks the same whichever way its value came. Widgets are looked up by name
 * at the time of use, and most missing ones are skipped. The last VIP share is kept between
 * refreshes, so the progress bar moves on from where it stood.
 */
#include "lobby/AccountUI.h"

#include "core/DataManager.h"
#include "core/DebugHelper.h"
#include "core/GameText.h"
#include "core/PluginLoader.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/UserDefault.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "lobby/FieldMirror.h"
#include "net/CommonMsgHelper.h"
#include "net/MsgHelper.h"
#include "platform/PluginHost.h"
#include "proto/CSProto.h"
#include "ui/CustomActions.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"
#include "ui/WebImage.h"

namespace {

// The first half of the key each callback is registered under in initMsg; the second half tells
// the messages apart.
constexpr int kProcCommand = 96;
constexpr const char* kMallChannelCode = "010";
constexpr int kChatRoomMap = 1001;

// Turns a missing text into "", so callers can pass the result on as a C string or build a
// std::string from it without a null check.
const char* gameText(const char* key) {
    const char* text = GameText::getInstance()->getText(key);
    return text ? text : "";
}

// Accepts the raw result of a name lookup: a null node or one that is not a widget is ignored.
// Touch is switched on here because the layout may hold plain images or labels that do not take
// touches by themselves. Only ENDED runs the action, so a touch that is cancelled does nothing.
void onRelease(eng::Node* node, std::function<void()> fn) {
    auto* widget = dynamic_cast<eng::ui::Widget*>(node);
    if (!widget) return;
    widget->setTouchEnabled(true);
    widget->addTouchEventListener([fn = std::move(fn)](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::ENDED) fn();
    });
}

// Cuts a packet's text field at its first NUL, so padding behind the text does not reach the
// label. Without a NUL, find returns npos and substr keeps the whole view.
template <class T>
std::string plainText(const T& text) {
    const std::string_view view = text.View();
    return std::string(view.substr(0, view.find('\0')));
}

}  // namespace

AccountUI* AccountUI::create() {
    return eng::createRef<AccountUI>();
}

// The layout must be loaded first, since the later steps look up its children by name. The gender
// mark is set here because initData does not touch it.
bool AccountUI::init() {
    if (!Layout::init()) return false;
    initWithFile(kLayout);
    initUI();
    initMsg();
    updateGender();
    return true;
}

void AccountUI::open() {
    UIBase::open();
    initData();
}

void AccountUI::close() {
    UIBase::close();
}

void AccountUI::needShowBg(bool show) {
    if (eng::Node* bg = NodeHelper::GetChildByNameRecursion(this, "Panel_bg")) bg->setVisible(show);
}

// ---- Displays ----

void AccountUI::setLabel(const char* name, const std::string& text) {
    eng::Node* node = NodeHelper::GetChildByNameRecursion(this, name);
    if (auto* label = dynamic_cast<eng::ui::Text*>(node))
        label->setString(text);
    else if (auto* atlas = dynamic_cast<eng::ui::TextAtlas*>(node))
        atlas->setString(text);
}

// The format comes from the text table, so it is checked to take one int before it is used; a
// format that does not fit gives an empty label instead of a wrong read of the arguments. The
// result is cut to 63 bytes.
void AccountUI::setStat(const char* name, const char* formatKey, int n) {
    const char* fmt = gameText(formatKey);
    std::string text =
        StringHelper::FormatTakes(fmt, {FormatArg::Int}) ? StringHelper::format(fmt, n) : std::string();
    if (text.size() > 63) text.resize(63);
    setLabel(name, text);
}

// Null is shown as an empty label, here and in the account and nickname setters; each passes its
// own length limit to the UTF-8 helper.
void AccountUI::setId(const char* text) {
    setLabel("Label_id", StringHelper::DealUTF8StringWithMaxLen(text ? text : "", 16));
}

void AccountUI::setAccount(const char* text) {
    setLabel("Label_account", StringHelper::DealUTF8StringWithMaxLen(text ? text : "", 16));
}

void AccountUI::setNickname(const char* text) {
    setLabel("Label_nickname", StringHelper::DealUTF8StringWithMaxLen(text ? text : "", 10));
}

void AccountUI::setCoin(long long coins) {
    setLabel("Label_coin", StringHelper::Lltoa(coins));
}

void AccountUI::setVipLv(int level) {
    setLabel("AtlasLabel_vip", std::to_string(level));
}

void AccountUI::setBarNum(int n) {
    setStat("Label_bar", "accountui_bar_format", n);
}

void AccountUI::set777Num(int n) {
    setStat("Label_777", "accountui_777_format", n);
}

void AccountUI::setBankerNum(int n) {
    setStat("Label_bankernum", "accountui_banker_format", n);
}

void AccountUI::setBankruptcy(int n) {
    setStat("Label_bankruptcynum", "accountui_bankruptcy_format", n);
}

// The zero maximum is handled first to avoid dividing by it. Examples: 30 of 120 gives 25, 150 of
// 100 is capped to 100, and 5 of 0 gives 100.
float AccountUI::vipShare(int cur, int max) {
    if (max == 0) return cur <= 0 ? 0.f : 100.f;
    float share = static_cast<float>(cur) / static_cast<float>(max) * 100.f;
    if (share > 100.f) share = 100.f;
    return share;
}

// The label shows the raw numbers while the bar shows the capped share: 150 of 100 reads "150/100"
// over a full bar.
void AccountUI::setVipExp(int cur, int max) {
    if (auto* label =
            dynamic_cast<eng::ui::Text*>(NodeHelper::GetChildByNameRecursion(this, "Label_vip_pb"))) {
        label->setString(StringHelper::format("%d/%d", cur, max));
        label->enableOutline(eng::Color4B(0, 0, 0, 255), 1);
    }
    const float share = vipShare(cur, max);
    auto* bar =
        dynamic_cast<eng::ui::LoadingBar*>(NodeHelper::GetChildByNameRecursion(this, "ProgressBar_vip"));
    if (bar) {
        // A run still under way is stopped and the bar put at that run's target, so two runs never
        // pull at the bar together and the new one starts from a known value.
        bar->stopActionByTag(kVipBarActionTag);
        bar->setPercent(m_lastVipShare);
        const auto seconds = static_cast<float>(m_vipBarSeconds);
        eng::Action* run = nullptr;
        // A share lower than the last one is shown as passing through a full bar. From 80 to 30
        // the bar fills to 100, drops to 0 in no time and climbs to 30, each climb taking
        // m_vipBarSeconds. An equal or higher share is reached in one run.
        if (m_lastVipShare > share)
            run = eng::Sequence::create(LoadingTo::create(seconds, 100.f), LoadingTo::create(0.f, 0.f),
                                        LoadingTo::create(seconds, share));
        else
            run = LoadingTo::create(seconds, share);
        run->setTag(kVipBarActionTag);
        bar->runAction(run);
    }
    // Stored even when the layout has no bar, and only after the comparison above, which needs the
    // old value.
    m_lastVipShare = share;
}

// Each child of the gender panel carries its gender value as its node tag. The mark is shown on
// the child whose tag matches and hidden on the others, so a value no child carries leaves none
// marked.
void AccountUI::switchGender(int gender) {
    eng::Node* panel = NodeHelper::GetChildByNameRecursion(this, "Panel_gender");
    if (!panel) return;
    for (eng::Node* child : panel->getChildren())
        if (eng::Node* mark = NodeHelper::GetChildByNameRecursion(child, "Image_fg"))
            mark->setVisible(child->getTag() == gender);
}

void AccountUI::updateGender() {
    switchGender(DataManager::getInstance()->getGender());
}

// Runs at each opening and again on message 302, so it must be safe to repeat.
void AccountUI::initData() {
    DataManager* dm = DataManager::getInstance();
    setId(std::to_string(dm->getBornId()).c_str());
    setNickname(dm->getName().c_str());
    setCoin(dm->getCoin());
    setVipLv(dm->getVip());
    setVipExp(dm->getCurVipExp(), dm->getMaxVipExp());
    setBankerNum(dm->getBankerCount());
    setBankruptcy(dm->getBankruptcyCount());
    setBarNum(dm->getGotBarCount());
    set777Num(dm->getGot7Count());
    // Without a bound phone the number is not above 0 and the account label keeps the text it has,
    // rather than showing "0".
    if (dm->getPhoneNumber() > 0) setAccount(std::to_string(dm->getPhoneNumber()).c_str());
}

// ---- Building ----

void AccountUI::initUI() {
    initPortait();
    initInputPanel();
    initGender();
    onRelease(NodeHelper::GetChildByNameRecursion(this, "Button_getmore"), [this] {
        // The callback is looked at when the button is tapped, not here, so it may be set after
        // init. When set it replaces the built-in shop dialog.
        if (m_mallCallback) {
            m_mallCallback();
            return;
        }
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        NodeHelper::alertMallUI(this, eng::Vec2(win.width / 2, win.height / 2), kMallChannelCode);
    });

    if (eng::Node* change = NodeHelper::GetChildByNameRecursion(this, "Button_changeAccount")) {
        // The button is visible only when the loader reports an external login channel above 0.
        change->setVisible(PluginLoader::getInstance()->getExternalAccoutLoginAuthChannel() > 0);
        onRelease(change, [] {
            auto* loader = PluginLoader::getInstance();
            platform::Plugin* plugin = loader->loadPlugin(loader->getLoginPluginName(), false, "");
            if (!plugin) return;
            // The plug-in is told of the account change before the logout leaves this scene. If
            // the plug-in cannot be loaded, the player stays logged in.
            plugin->callFuncWithParam("setChangeAccountFlag");
            CommonMsgHelper::logoutToMainScene();
        });
    }

    // Both labels lead to the same map; what differs is the flag, 1 or 2, which is saved before
    // the warp message is sent.
    if (DebugHelper::getInstance()->isGM()) {
        const float middle = getContentSize().width / 2;
        const struct {
            const char* text;
            float y;
            int flag;
        } rooms[] = {{"CHAT ROOM", 50.f, 1}, {"NEW CHAT ROOM", 150.f, 2}};
        for (const auto& room : rooms) {
            auto* label = eng::ui::Text::create(room.text, "", 40);
            label->setName(room.text);
            label->setAnchorPoint(eng::Vec2(0.5f, 0.f));
            label->setPosition(eng::Vec2(middle, room.y));
            addChild(label);
            const int flag = room.flag;
            onRelease(label, [flag] {
                eng::UserDefault::getInstance().setIntegerForKey("iChatRoomFlag", flag);
                MsgHelper::SendWarpMsg(kChatRoomMap, 0, "");
            });
        }
    }
}

void AccountUI::initPortait() {
    // The default portrait goes below its siblings of higher order, so the loaded picture can
    // cover it.
    if (eng::Node* def = NodeHelper::GetChildByNameRecursion(this, "Panel_portaitdef"))
        def->setLocalZOrder(-2);
    auto* panel = dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameRecursion(this, "Panel_portait"));
    auto* button =
        dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameRecursion(this, "Button_upload_portait"));
    if (!panel) return;
    if (WebImageSprite* sprite = NodeHelper::CreatePortait(panel))
        NodeHelper::SetMinePortait(sprite, button, true);
}

// Wires the rename panel: the rename button shows it, OK sends the name, and both OK with a name
// and cancel go through resetInputPanel. A layout without the text field still gets its buttons,
// hence the checks of field in the lambdas.
void AccountUI::initInputPanel() {
    eng::Node* panel = NodeHelper::GetChildByNameRecursion(this, "Panel_inputname");
    if (!panel) return;
    if (auto* hint = dynamic_cast<eng::ui::Text*>(NodeHelper::GetChildByNameRecursion(panel, "Label_hint")))
        hint->setString(gameText("accountui_rename_hint"));
    auto* field =
        dynamic_cast<eng::ui::TextField*>(NodeHelper::GetChildByNameRecursion(panel, "TextField_name"));
    onRelease(NodeHelper::GetChildByNameRecursion(this, "Button_rename"), [panel, field] {
        panel->setVisible(true);
        if (field) field->setPlaceHolder(gameText("accountui_name_hint"));
    });
    if (field) {
        // The typed name is measured in a hidden rich text (emoji mark-up included); the cursor
        // sits at its end.
        FieldMirror::Options options;
        options.cursorAt = eng::Vec2(0, 6);
        options.fontSize = kNameFontSize;
        options.maxLength = kNameMirrorChars;
        m_nameMirror = FieldMirror::create(
            field, NodeHelper::GetChildByNameRecursion(panel, "Panel_inputrename"), options);
        // The listener holds the mirror weakly: m_nameMirror is the dialog's owning pointer, and
        // an event that comes after the mirror is gone is dropped.
        std::weak_ptr<FieldMirror> mirror = m_nameMirror;
        field->addEventListener([mirror](eng::Ref*, eng::ui::TextField::EventType type) {
            if (auto m = mirror.lock()) m->onEvent(type);
        });
        field->setTouchEnabled(true);
        field->addTouchEventListener([field](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            // The hint disappears as soon as the field is touched; the rename button puts it back
            // the next time the panel is shown.
            if (type == eng::ui::Widget::TouchEventType::BEGAN) field->setPlaceHolder("");
        });
    }
    onRelease(NodeHelper::GetChildByNameRecursion(panel, "Button_ok"), [this, field] {
        const std::string name = field ? field->getString() : std::string();
        // An empty name is answered with a toast and the panel stays open for another try; nothing
        // is sent.
        if (name.empty()) {
            ToastUI::getInstance()->addMsg(gameText("accountui_newname_null"), eng::Vec2(0, 0), 42,
                                           eng::Color3B::WHITE);
            return;
        }
        // The nickname label is not changed here. It follows when the server's message 919 arrives
        // with the name.
        MsgHelper::ModifyNickname(name);
        resetInputPanel();
    });
    onRelease(NodeHelper::GetChildByNameRecursion(panel, "Button_cancel"), [this] { resetInputPanel(); });
}

// Clears the field and its mirror together, so the next rename starts empty in both.
void AccountUI::resetInputPanel() {
    eng::Node* panel = NodeHelper::GetChildByNameRecursion(this, "Panel_inputname");
    if (!panel) return;
    panel->setVisible(false);
    if (auto* field =
            dynamic_cast<eng::ui::TextField*>(NodeHelper::GetChildByNameRecursion(panel, "TextField_name")))
        field->setString("");
    if (m_nameMirror) m_nameMirror->reset();
}

void AccountUI::initGender() {
    eng::Node* panel = NodeHelper::GetChildByNameRecursion(this, "Panel_gender");
    if (!panel) return;
    for (eng::Node* child : panel->getChildren()) {
        const int gender = child->getTag();
        onRelease(child, [this, gender] {
            // The mark moves at once, without waiting for an answer from the server.
            MsgHelper::SendModifyGenderMsg(gender);
            switchGender(gender);
        });
    }
}

// Fills the callback members first and registers them afterwards. The dispatcher is given their
// addresses, which is why they are members and not locals of this method.
void AccountUI::initMsg() {
    // Fetched once and kept, so that message 1203 can put this hint in place of the phone number
    // after an unbinding.
    m_unboundHint = gameText("accountui_account_hint");
    m_onNick = [this](const KConnectProto::packs&, const CSProto::packs& packet) {
        setNickname(plainText(packet.Body<CSProto::CMD_MODIFY_NICKSC>().nick).c_str());
    };
    // This message's own content is not read; the labels are refilled from DataManager.
    m_onAttr = [this](const KConnectProto::packs&, const CSProto::packs&) { initData(); };
    m_onBind = [this](const KConnectProto::packs&, const CSProto::packs& packet) {
        setAccount(plainText(packet.Body<CSProto::CMD_DO_BIND_MOBILESC>().phone).c_str());
    };
    m_onReplace = [this](const KConnectProto::packs&, const CSProto::packs& packet) {
        setAccount(plainText(packet.Body<CSProto::CMD_DO_REPLACE_ACCOUNTSC>().phone).c_str());
    };
    m_onUnbind = [this](const KConnectProto::packs&, const CSProto::packs&) {
        setAccount(m_unboundHint.c_str());
    };
    auto* dispatcher = MsgDispatcher::getInstance();
    dispatcher->addObserver(this, &m_onNick, kProcCommand, 919);
    dispatcher->addObserver(this, &m_onAttr, kProcCommand, 302);
    dispatcher->addObserver(this, &m_onBind, kProcCommand, 1204);
    dispatcher->addObserver(this, &m_onReplace, kProcCommand, 1205);
    dispatcher->addObserver(this, &m_onUnbind, kProcCommand, 1203);
}
