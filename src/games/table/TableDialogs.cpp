/*
 * Builds the rules panel and the two room lists from layout files, finding their nodes by name.
 * The rules panel turns XML sections into list rows once, during init. The room lists fill their
 * labels from DataManager, then register observers that feed later profile changes into the same
 * setters. A room press sends a warp message and shows a loading alert, which message 101 hides
 * again. Shop and rules dialogs open inside a host panel of the list, keyed by child name, so a
 * second press reopens the dialog already there.
 */
#include "games/table/TableDialogs.h"

#include <tinyxml2.h>

#include <algorithm>

#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "net/MsgDispatcher.h"
#include "net/MsgHelper.h"
#include "proto/CSProto.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"

namespace {

using table::gameText;
using table::onRelease;
using table::setText;

// Both room lists follow the player's coins and VIP level (302) and name (919).
template <class List>
void observeOwnProfile(table::CallbackHolders& holders, List* list) {
    // The callbacks hold a raw pointer to the list. The list is also passed as the observer
    // target, because its destructor unregisters by target and so ends the callbacks before the
    // pointer goes stale.
    table::observe(holders, list, 302,
                   table::ownAttributes([list](int vip) { list->setVip(vip); },
                                        [list](long long coins) { list->setCoin(coins); }));
    table::observe(holders, list, 919,
                   table::ownNickname([list](const std::string& name) { list->setPName(name); }));
}

// Opens (or creates and opens) a sub-dialog in a host panel, centred in it.
void openInHost(eng::Node* host, const std::string& name, const std::function<UIBase*()>& make) {
    if (!host) return;
    host->setVisible(true);
    // The name is the key within the host: a child already carrying it is only reopened, and make
    // is not called again. Two different dialogs in one host therefore need different names.
    if (auto* existing = dynamic_cast<UIBase*>(host->getChildByName(name))) {
        existing->open();
        return;
    }
    eng::Node* made = nullptr;
    UIBase* dialog = make ? make() : nullptr;
    made = dialog;
    if (!made) return;
    const eng::Vec2 centre(host->getContentSize().width / 2, host->getContentSize().height / 2);
    made->setPosition(centre);
    // Position and destination get the same point, so the dialog rests where it is placed. This
    // also replaces any position the dialog chose in its own init.
    if (dialog) dialog->setDestPos(centre);
    made->setName(name);
    host->addChild(made);
    // Opening comes last, when the dialog already has its place, name and parent.
    if (dialog) dialog->open();
}

// The mall comes from the hall's service registry, so this code needs no concrete mall class. A
// result that is not a UIBase becomes null, and openInHost then adds nothing.
UIBase* makeMall() {
    HallServices& hall = ServiceRegistry::get().hall;
    auto* mall = dynamic_cast<UIBase*>(callService(hall.createMallUI));
    if (mall) mall->setSwitchAnimType(UIBase::kNone);
    return mall;
}

// The default picture goes to order -2 and the portrait to -1. Among siblings the portrait thus
// covers the default, and both stay behind nodes of order 0.
void attachPortrait(eng::Node* root) {
    if (eng::Node* def = NodeHelper::GetChildByNameRecursion(root, "Panel_portaitdef"))
        def->setLocalZOrder(-2);
    if (auto* portrait =
            dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameRecursion(root, "Panel_portait"))) {
        portrait->setLocalZOrder(-1);
        NodeHelper::InitMinePortaitNode(portrait);
    }
}

}  // namespace

// ---- rules panel ----

ZJHelperUI* ZJHelperUI::create(int type, bool showMask, bool swallowTouches) {
    // A failed init deletes the object and yields null. A successful one is autoreleased, so the
    // caller must give it a parent or retain it to keep it.
    auto* ui = new ZJHelperUI();
    if (!ui->init(type, showMask, swallowTouches)) {
        delete ui;
        return nullptr;
    }
    ui->autorelease();
    return ui;
}

// The three fields must be stored before the plain init() runs: it picks the layout by m_type, and
// initUI reads both flags.
bool ZJHelperUI::init(int type, bool showMask, bool swallowTouches) {
    m_type = type;
    m_showMask = showMask;
    m_swallow = swallowTouches;
    return init();
}

// Sections are parsed before initUI because the rows are built from m_sections there and nowhere
// else. A type other than 1 or 2 loads neither layout nor rules, and the steps that need a root
// widget then do nothing.
bool ZJHelperUI::init() {
    if (!Layout::init()) return false;
    if (m_type == 1) {
        initWithFile("publish/ZJHelperUi_1.csb");
        parseCfg("config/zjhelper.xml");
    } else if (m_type == 2) {
        initWithFile("publish/HBHelperUi_1.csb");
        parseCfg("config/HBHelper.xml");
    }
    setSwitchAnimType(kNone);
    initUI();
    return true;
}

void ZJHelperUI::parseCfg(const std::string& file) {
    parseText(eng::FileUtils::getInstance().getStringFromFile(file));
}

// Sections are added behind those already held. A call after init changes getSections() but not
// the rows on screen.
void ZJHelperUI::parseText(const std::string& xml) {
    for (HelperInfo& info : readSections(xml)) m_sections.push_back(std::move(info));
}

// Empty text, a parse error or a missing root element gives an empty vector, not a partial one.
// The tag names of the root's children are not examined: each child becomes a section, and one
// without a title keeps an empty title at size 24.
std::vector<ZJHelperUI::HelperInfo> ZJHelperUI::readSections(const std::string& xml) {
    std::vector<HelperInfo> sections;
    tinyxml2::XMLDocument doc;
    if (xml.empty() || doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return sections;
    tinyxml2::XMLElement* root = doc.FirstChildElement();
    if (!root) return sections;
    for (tinyxml2::XMLElement* section = root->FirstChildElement(); section;
         section = section->NextSiblingElement()) {
        HelperInfo info;
        if (tinyxml2::XMLElement* title = section->FirstChildElement("title")) {
            if (const char* text = title->GetText()) info.title = text;
            const int size = title->IntAttribute("fontSize", 0);
            // A missing, zero or negative size falls back to 24: fontSize="30" gives 30,
            // fontSize="-5" gives 24.
            info.titleFontSize = size > 0 ? size : 24;
        }
        if (tinyxml2::XMLElement* contents = section->FirstChildElement("contents")) {
            info.contentsFontSize = contents->IntAttribute("fontSize", 0);
            for (tinyxml2::XMLElement* c = contents->FirstChildElement("content"); c;
                 c = c->NextSiblingElement("content")) {
                // GetText returns null for an empty element, and a std::string must not be built
                // from null. The empty entry is kept and still gets its own line in the panel.
                std::string text = c->GetText() ? c->GetText() : "";
                // XML does not interpret backslash escapes, so a line break written as backslash
                // and n arrives as two characters. They become one real newline here.
                StringHelper::Replace(text, "\\n", "\n");
                info.contents.push_back(text);
            }
        }
        sections.push_back(info);
    }
    return sections;
}

void ZJHelperUI::showMask(bool on) {
    if (eng::Node* mask =
            getRootWidget() ? NodeHelper::GetChildByNameRecursion(getRootWidget(), "Panel_mask") : nullptr)
        mask->setVisible(on);
}

void ZJHelperUI::swallowTouchs(bool on) {
    if (getRootWidget()) getRootWidget()->setTouchEnabled(on);
}

void ZJHelperUI::setInnerPosition(const eng::Vec2& point) {
    if (eng::Node* content =
            getRootWidget() ? NodeHelper::GetChildByNameRecursion(getRootWidget(), "Panel_content") : nullptr)
        content->setPosition(point);
}

// Centres the panel by its own size, so 1280 by 720 gives (640, 360). When openInHost does the
// creating, it overwrites this with the centre of the host.
void ZJHelperUI::initUI() {
    showMask(m_showMask);
    swallowTouchs(m_swallow);
    const eng::Vec2 half(getContentSize().width / 2, getContentSize().height / 2);
    setPosition(half);
    setDestPos(half);
    initComInfo();
}

// Makes Panel_default the list's row model, then appends one row per section. Within a row,
// Panel_itemdef is cloned for each content line, and the heights of the lines add up to the height
// of the row.
void ZJHelperUI::initComInfo() {
    eng::ui::Widget* root = getRootWidget();
    if (!root) return;
    auto* list = dynamic_cast<eng::ui::ListView*>(NodeHelper::GetChildByNameRecursion(root, "ListView_item"));
    auto* model = dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameRecursion(root, "Panel_default"));
    if (!list || !model) return;
    // The list must receive the model while it is still attached, since removing it from its
    // parent may drop the last reference. The pointer is then fetched again from the list, and
    // only that one is used below.
    list->setItemModel(model);
    model->removeFromParent();
    model = list->getItemModel();
    const int width = static_cast<int>(model->getContentSize().width);
    eng::Node* titlePanel = NodeHelper::GetChildByNameRecursion(model, "Panel_title");
    const int titleHeight = titlePanel ? static_cast<int>(titlePanel->getContentSize().height) : 0;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const HelperInfo& info = m_sections[i];
        list->pushBackDefaultItem();
        // The new row was appended at the end, so it sits at index size - 1.
        eng::ui::Widget* item = list->getItem(static_cast<ssize_t>(list->getItems().size() - 1));
        if (!item) continue;
        item->setTag(static_cast<int>(i));
        if (auto* title =
                dynamic_cast<eng::ui::Text*>(NodeHelper::GetChildByNameRecursion(item, "Label_title"))) {
            title->setString(info.title);
            title->setFontSize(info.titleFontSize);
        }
        eng::Node* contents = NodeHelper::GetChildByNameRecursion(item, "Panel_contents");
        auto* templ = contents ? dynamic_cast<eng::ui::Widget*>(
                                     NodeHelper::GetChildByNameRecursion(contents, "Panel_itemdef"))
                               : nullptr;
        // Without a line template the row keeps its title and the size of the model.
        if (!templ) continue;
        const int w = static_cast<int>(templ->getContentSize().width);
        int total = 0;
        for (size_t j = 0; j < info.contents.size(); ++j) {
            eng::ui::Widget* clone = templ->clone();
            if (!clone) continue;
            auto* text = eng::ui::Text::create();
            text->setString(info.contents[j]);
            text->setFontSize(info.contentsFontSize);
            // With the anchor at the bottom left corner, the Y of 15 set below is exactly the
            // bottom margin.
            text->setAnchorPoint(eng::Vec2::ZERO);
            text->setTextColor(eng::Color4B(255, 255, 255, 255));
            text->setPositionY(15);
            text->setName("Label_content");
            clone->addChild(text);
            // Adds 15 below and 15 above the text. Texts 40 and 60 high give lines of 70 and 90,
            // so total is 160, and with a 50 high title the row becomes 210. The font size must be
            // set before this, as it determines the measured height.
            const int h = static_cast<int>(text->getContentSize().height + 15 + 15);
            total += h;
            clone->setContentSize(eng::Size(static_cast<float>(w), static_cast<float>(h)));
            clone->setPositionY(static_cast<float>(h));
            // The last line drops its bottom rule, so rules appear only between lines.
            if (j + 1 == info.contents.size()) clone->removeChildByName("Image_linebottom");
            contents->addChild(clone);
        }
        contents->setContentSize(eng::Size(static_cast<float>(width), static_cast<float>(total)));
        item->setContentSize(eng::Size(static_cast<float>(width), static_cast<float>(total + titleHeight)));
        // The template can go only after the loop, because each line is cloned from it.
        templ->removeFromParent();
    }
}

// Undoes the setVisible(true) that openInHost applied to the host. Only a Layout named
// Panel_jhsubui is hidden; under another parent the panel leaves its surroundings alone.
void ZJHelperUI::close() {
    UIBase::close();
    if (auto* host = dynamic_cast<eng::ui::Layout*>(getParent()); host && host->getName() == "Panel_jhsubui")
        host->setVisible(false);
}

// ---- three-card room list ----

ThreeCardsSessionUI* ThreeCardsSessionUI::create() {
    return eng::createRef<ThreeCardsSessionUI>();
}

// The message callbacks capture this, so they must be unregistered before the object is gone.
ThreeCardsSessionUI::~ThreeCardsSessionUI() {
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
}

// Searches the whole tree on each call and gives null for an unknown name or when no layout is
// loaded, so a caller must allow for null.
eng::Node* ThreeCardsSessionUI::findNode(const std::string& name) const {
    return getRootWidget() ? NodeHelper::GetChildByNameRecursion(getRootWidget(), name) : nullptr;
}

bool ThreeCardsSessionUI::init() {
    if (!Layout::init()) return false;
    if (!initWithFile("publish/ThreeCardsSeesionUi_1.csb")) return false;
    setSwitchAnimType(kNone);
    initUI();
    return true;
}

void ThreeCardsSessionUI::initUI() {
    DataManager* me = DataManager::getInstance();
    initBtns();
    attachPortrait(getRootWidget());
    setCoin(me->getCoin());
    setDiamonds(me->getMasonry());
    setVip(me->getVip());
    setPName(me->getName());
    initMsg();
    // One full turn every ten seconds, without end.
    if (eng::Node* light = findNode("Image_light"))
        light->runAction(eng::RepeatForever::create(eng::RotateBy::create(10.f, 360.f)));
    initPrivateUI();
}

void ThreeCardsSessionUI::setCoin(long long coins) {
    setText(findNode("Label_coin"), StringHelper::Lltoa(coins, true, true));
}
void ThreeCardsSessionUI::setDiamonds(long long diamonds) {
    setText(findNode("Label_masonry"), StringHelper::Lltoa(diamonds));
}
void ThreeCardsSessionUI::setVip(int level) {
    setText(findNode("AtlasLabel_vip"), std::to_string(level));
}
void ThreeCardsSessionUI::setPName(const std::string& name) {
    setText(findNode("Label_name"), StringHelper::DealUTF8StringWithMaxLen(name, 12));
}

// Each child of the two session panels acts as a room button, and its tag is the map id handed to
// pressRoom. A room added to the layout needs only the right tag. The tag is copied into the
// handler, so changing it later has no effect.
void ThreeCardsSessionUI::initBtns() {
    for (const char* panelName : {"Panel_session", "Panel_session_private"}) {
        eng::Node* panel = findNode(panelName);
        if (!panel) continue;
        for (eng::Node* child : panel->getChildren()) {
            const int tag = child->getTag();
            onRelease(child, [this, tag] { pressRoom(tag); });
        }
    }
    onRelease(findNode("Button_addcoin"), [this] { initSubUI("Panel_mall", kMall); });
    onRelease(findNode("Button_recharge"), [this] { initSubUI("Panel_mall", kMall); });
    onRelease(findNode("Button_help"), [this] { initSubUI("Panel_helper", kHelper); });
    onRelease(findNode("Button_addmasonry"), [] {
        if (ToastUI* toast = ToastUI::getInstance())
            toast->addMsg(gameText("jh_sessionui_massory_hint").c_str(), eng::Vec2::ZERO, 30,
                          eng::Color3B::WHITE);
    });
}

// The private room's tag, 704, sends no warp here. From the configured VIP level on (3 is the
// fallback) it opens the private menu, where submitCreate or submitJoin sends the warp. Below that
// level a message box appears.
void ThreeCardsSessionUI::pressRoom(int tag) {
    if (tag == kPrivateRoomMap) {
        if (DataManager::getInstance()->getVip() >=
            GameConfig::getInstance()->getIntValue("zjh_private_lv", 3)) {
            openSubUi(kPrivateMain);
            return;
        }
        MsgBoxUI::showMessageBox(
            gameText("zjh_pricate_lv_tips_title"), gameText("zjh_pricate_lv_tips_content"),
            {gameText("zjh_pricate_lv_tips_button_text1"), gameText("zjh_pricate_lv_tips_button_text2")},
            [this](MsgBoxUI::ButtonIndex index) {
                // The button reported as kCancel is the one that leads to the mall; other answers
                // do nothing here.
                if (index == MsgBoxUI::kCancel) initSubUI("Panel_mall", kMall);
            });
        return;
    }
    MsgHelper::SendWarpMsg(static_cast<int16_t>(tag), 0, "");
    showAlertWithTimer();
}

void ThreeCardsSessionUI::initMsg() {
    observeOwnProfile(m_callbackHolders, this);
    table::observe(m_callbackHolders, this, 101,
                   [this](const KConnectProto::packs&, const CSProto::packs&) { hideLoadingResAlert(); });
}

void ThreeCardsSessionUI::initPrivateUI() {
    // Bit 39 lies beyond a 32-bit int, hence the 1LL. When the bit is set, the plain session panel
    // shows; when it is clear, the one with private rooms does. The two are never visible
    // together.
    const bool off = DataManager::getInstance()->disableFuncMask(1LL << 39);
    if (eng::Node* n = findNode("Panel_session")) n->setVisible(off);
    if (eng::Node* n = findNode("Panel_session_private")) n->setVisible(!off);
    if (eng::Node* pop = findNode("Panel_pop")) {
        for (eng::Node* child : pop->getChildren()) {
            // The pages start hidden while their container is shown below, so openSubUi only has
            // to reveal one page. A page's close button hides that page alone.
            child->setVisible(false);
            onRelease(NodeHelper::GetChildByNameRecursion(child, "Button_closePanel"),
                      [child] { child->setVisible(false); });
        }
        pop->setVisible(true);
    }
    for (const char* name : {"TextField_input", "TextField_roomid", "TextField_roompwd"})
        if (auto* field = dynamic_cast<eng::ui::TextField*>(findNode(name)))
            NodeHelper::addCursorText(field, true);
    onRelease(findNode("Button_createroom"), [this] { openSubUi(kPrivateCreate); });
    onRelease(findNode("Button_joinroom"), [this] { openSubUi(kPrivateJoin); });
    // The create and join pages both have a button named Button_ok. The search therefore starts at
    // the page, since one from the root would find the same button both times.
    if (eng::Node* create = findNode("Panel_private_create"))
        onRelease(NodeHelper::GetChildByNameRecursion(create, "Button_ok"), [this] { submitCreate(); });
    if (eng::Node* join = findNode("Panel_private_join"))
        onRelease(NodeHelper::GetChildByNameRecursion(join, "Button_ok"), [this] { submitJoin(); });
}

// Hides all pages before showing one, so at most one is visible. Input fields are emptied on
// opening, so an earlier room number or password does not linger.
void ThreeCardsSessionUI::openSubUi(PrivateUiType type) {
    eng::Node* pop = findNode("Panel_pop");
    if (!pop) return;
    for (eng::Node* child : pop->getChildren()) child->setVisible(false);
    auto numeric = [this](const char* name) {
        if (auto* field = dynamic_cast<eng::ui::TextField*>(findNode(name))) {
            field->setString("");
            field->setInputMode(eng::InputMode::NUMERIC);
        }
    };
    // Indexed by PrivateUiType, so the order must match the enum: kPrivateJoin is 3 and picks
    // Panel_private_join. A new enum value needs its name at the same index.
    const char* names[] = {"Panel_private_main", "Panel_private_create", "Panel_private_create_succ",
                           "Panel_private_join"};
    if (eng::Node* panel = findNode(names[type])) panel->setVisible(true);
    if (type == kPrivateCreate) numeric("TextField_input");
    if (type == kPrivateJoin) {
        numeric("TextField_roomid");
        numeric("TextField_roompwd");
    }
}

namespace {
// A missing or different node reads as an empty string, which the checks in submitCreate and
// submitJoin reject.
std::string fieldText(eng::Node* node) {
    auto* field = dynamic_cast<eng::ui::TextField*>(node);
    return field ? field->getString() : std::string();
}
// Exactly six digits, with leading zeros allowed: "012345" passes, "12345" and "12a456" do not.
bool isPassword(const std::string& s) {
    return s.size() == 6 && StringHelper::AllisNum(s);
}
void toastKey(const char* key) {
    if (ToastUI* toast = ToastUI::getInstance()) toast->addMsgByGameText(key);
}
}  // namespace

// Nothing is sent until the password passes; a bad one only raises a toast and leaves the page
// open. The warp carries room number 0, where submitJoin puts the number typed in.
void ThreeCardsSessionUI::submitCreate() {
    const std::string password = fieldText(findNode("TextField_input"));
    if (!isPassword(password)) return toastKey("zjh_createroom_pwd_tips");
    if (auto* field = dynamic_cast<eng::ui::TextField*>(findNode("TextField_input"))) field->detachWithIME();
    MsgHelper::SendWarpMsg(kPrivateRoomMap, 0, password);
    showAlertWithTimer();
}

void ThreeCardsSessionUI::submitJoin() {
    const std::string room = fieldText(findNode("TextField_roomid"));
    const std::string password = fieldText(findNode("TextField_roompwd"));
    if (room.empty() || !StringHelper::AllisNum(room)) return toastKey("zjh_createroom_pwd_tips1");
    // The warp carries the room number in 16 bits: a larger number would name another room.
    // Leading zeros add nothing to the value ("012345" is room 12345).
    const size_t first = room.find_first_not_of('0');
    // An entry of zeros only, such as "000", has no other digit to start from and becomes "0".
    const std::string digits = first == std::string::npos ? "0" : room.substr(first);
    // The length test must come first: it keeps std::stol from throwing on a very long number.
    // Five digits can still be too large, so "70000" passes the first test and fails the second.
    if (digits.size() > 5 || std::stol(digits) > 65535) return toastKey("zjh_createroom_pwd_tips1");
    if (!isPassword(password)) return toastKey("zjh_createroom_pwd_tips");
    for (const char* name : {"TextField_roomid", "TextField_roompwd"})
        if (auto* field = dynamic_cast<eng::ui::TextField*>(findNode(name))) field->detachWithIME();
    // The field is signed, so the number passes through uint16_t to keep its 16 bits: room 40000
    // travels as -25536. Reading it back takes the same conversion in reverse.
    MsgHelper::SendWarpMsg(kPrivateRoomMap, static_cast<int16_t>(static_cast<uint16_t>(std::stol(digits))),
                           password);
    showAlertWithTimer();
}

// The name is the key openInHost uses to find an existing dialog, so each kind needs its own. The
// rules panel opens as type 1 with its mask hidden and touch disabled on its root.
void ThreeCardsSessionUI::initSubUI(const std::string& name, UI_TYPE kind) {
    eng::Node* host = findNode("Panel_jhsubui");
    if (kind == kMall) {
        openInHost(host, name, makeMall);
    } else {
        openInHost(host, name, [] { return ZJHelperUI::create(1, false, false); });
    }
}

void ThreeCardsSessionUI::showAlertWithTimer() {
    eng::Audio::getInstance().playEffect("music/menu.ogg");
    eng::Node* alert = findNode("Panel_loadingalert");
    if (alert) alert->setVisible(true);
    // Drops a timer still running from an earlier press. Without this, a second press after 3
    // seconds would lose its alert 2 seconds later instead of after the full 5.
    stopActionByTag(0);
    auto* later = eng::Sequence::create(
        {eng::DelayTime::create(5.f), eng::CallFunc::create([this] { hideLoadingResAlert(); })});
    later->setTag(0);
    runAction(later);
}

// Called by message 101 or by the 5 second timer, whichever comes first. Stopping the action keeps
// the timer from firing after the message, and a repeated call does no harm.
void ThreeCardsSessionUI::hideLoadingResAlert() {
    if (eng::Node* alert = findNode("Panel_loadingalert")) alert->setVisible(false);
    stopActionByTag(0);
}

// ---- golden-miner room list ----

GoldenMinerSessionUI* GoldenMinerSessionUI::create() {
    return eng::createRef<GoldenMinerSessionUI>();
}

GoldenMinerSessionUI::~GoldenMinerSessionUI() {
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
}

eng::Node* GoldenMinerSessionUI::findNode(const std::string& name) const {
    return getRootWidget() ? NodeHelper::GetChildByNameRecursion(getRootWidget(), name) : nullptr;
}

// A missing layout fails init before any label or button is touched. Labels get their first values
// from DataManager here, and initMsg registers for later changes at the end.
bool GoldenMinerSessionUI::init() {
    if (!Layout::init()) return false;
    if (!initWithFile("publish/GoldenMinerSeesionUi_1.csb")) return false;
    setSwitchAnimType(kNone);
    DataManager* me = DataManager::getInstance();
    setCoin(me->getCoin());
    setVip(me->getVip());
    setPName(me->getName());
    if (eng::Node* panel = findNode("Panel_btns"))
        for (eng::Node* child : panel->getChildren()) {
            // The tag is the map id sent in the warp, fixed when the button is bound.
            const int tag = child->getTag();
            onRelease(child, [this, tag] {
                MsgHelper::SendWarpMsg(static_cast<int16_t>(tag), 0, "");
                if (eng::Node* alert = findNode("Image_loadingalert")) alert->setVisible(true);
                eng::Audio::getInstance().playEffect("music/GoldenMiner/click.ogg");
            });
        }
    onRelease(findNode("Button_recharge"), [this] { initSubUI("Panel_mall"); });
    // The default picture is reordered only if the layout has a portrait panel to lay over it.
    if (findNode("Panel_portait")) attachPortrait(getRootWidget());
    initMsg();
    return true;
}

void GoldenMinerSessionUI::setCoin(long long coins) {
    setText(findNode("Label_minecoin"), StringHelper::Lltoa(coins, true, true));
}
void GoldenMinerSessionUI::setVip(int level) {
    setText(findNode("AtlasLabel_minevip"), std::to_string(level));
}
void GoldenMinerSessionUI::setPName(const std::string& name) {
    setText(findNode("Label_minename"), StringHelper::DealUTF8StringWithMaxLen(name, 12));
}

void GoldenMinerSessionUI::initSubUI(const std::string& name) {
    eng::Node* host = findNode("Panel_subui");
    if (!host) return;
    openInHost(host, name, makeMall);
}

// The list is the observer target throughout, which lets the destructor remove these callbacks
// with one call.
void GoldenMinerSessionUI::initMsg() {
    observeOwnProfile(m_callbacks, this);
    table::observe(m_callbacks, this, 101, [this](const KConnectProto::packs&, const CSProto::packs&) {
        if (eng::Node* alert = findNode("Image_loadingalert")) alert->setVisible(false);
    });
}
