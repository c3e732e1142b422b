/*
 * Fills three dialogs from their layout files, game texts and a contact file. Each one's init
 * loads the layout first and then looks up widgets by name, so missing widgets skip their part
 * instead of failing the dialog. The about dialog counts taps on its version label, starting
 * afresh at each open. The service dialog parses its contacts into a list before building one row
 * per contact from a template widget.
 */
#include "lobby/InfoDialogs.h"

#include <tinyxml2.h>

#include <cmath>

#include "core/DebugHelper.h"
#include "core/DeviceManager.h"
#include "core/FileHelper.h"
#include "core/GameText.h"
#include "engine/FileUtils.h"
#include "engine/TextureCache.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"
#include "ui/ToastUI.h"

namespace {

// Turns a missing text into an empty string, since callers build a std::string from the result and
// a null pointer there would be undefined behaviour.
const char* gameText(const char* key) {
    const char* text = GameText::getInstance()->getText(key);
    return text ? text : "";
}

// Places the text at (0, 0) of the parent; callers that stack several texts move them afterwards,
// using the measured heights.
RichTextUI* richText(eng::Node* parent, const std::string& text, const eng::Color3B& color, int fontSize,
                     float width) {
    int tag = 0;
    return NodeHelper::getInstance()->quickCreateText(parent, eng::Vec2(0, 0), text, color, fontSize, tag,
                                                      width);
}

}  // namespace

// ---- About ----

AboutUI* AboutUI::create() {
    return eng::createRef<AboutUI>();
}

bool AboutUI::init() {
    if (!Layout::init()) return false;
    // The layout has to be loaded before initUI, whose lookups search the widgets it creates.
    initWithFile(kLayout);
    initUI();
    return true;
}

void AboutUI::open() {
    // Taps do not add up across openings: all six must fall within one.
    m_taps = 0;
    UIBase::open();
}

void AboutUI::close() {
    UIBase::close();
}

// Meant to run once per dialog: another call would add a second hint text, move the panel down
// again and register the tap listener anew.
void AboutUI::initComInfo() {
    auto* version = NodeHelper::find<eng::ui::Text>(this, "Label_versionval");
    if (version) version->setString(DM::DeviceManager::getInstance()->getAppVersion());

    if (auto* hint = NodeHelper::find<eng::ui::Widget>(this, "Panel_hint")) {
        const float width = hint->getContentSize().width;
        if (RichTextUI* text = richText(hint, gameText("aboutui_hint"), eng::Color3B::WHITE, 28, width)) {
            const float height = text->getContentSize().height;
            hint->setContentSize(eng::Size(width, height));
            // Moves the panel down by the height of its text: at y 500 with a text 120 high it
            // ends at 380.
            hint->setPositionY(hint->getPositionY() - height);
        }
    }

    if (auto* icon = NodeHelper::find<eng::ui::ImageView>(this, "Image_icon")) {
        const std::string picture = gameText("com_icon_name");
        // The picture is loaded into the cache first, and the icon changes only if that succeeds;
        // otherwise the layout's own image stays.
        if (!picture.empty() && eng::TextureCache::getInstance()->addImage(picture))
            icon->loadTexture(picture);
    }

    if (version) {
        version->setTouchEnabled(true);
        version->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::ENDED) onVersionTapped();
        });
    }
}

void AboutUI::onVersionTapped() {
    if (!DebugHelper::getInstance()->isDebug()) return;
    // The old value is compared, so with kGmTapIndex at 5 the sixth tap matches. Later taps see 6
    // and more and do nothing until open resets the counter. Outside debug mode taps are not even
    // counted.
    const int seen = m_taps++;
    if (seen != kGmTapIndex) return;
    DebugHelper::getInstance()->enableGM();
    ToastUI::getInstance()->addMsgByGameText("enter_gm_alert");
}

// ---- Customer service ----

ServiceUI* ServiceUI::create() {
    return eng::createRef<ServiceUI>();
}

bool ServiceUI::init() {
    if (!Layout::init()) return false;
    initWithFile(kLayout);
    initUI();
    return true;
}

void ServiceUI::initUI() {
    // The contacts must be read first, because initComInfo builds its rows from m_contacts.
    parseCfg();
    initComInfo();
}

void ServiceUI::parseCfg() {
    m_contacts.clear();
    const std::string file = FileHelper::GetResFileNameByChannelAndPayType1("config/service", ".xml");
    m_contacts = readContacts(eng::FileUtils::getInstance().getStringFromFile(file));
}

// Text that is empty, malformed or without a root gives an empty list. Otherwise each child
// element of the root adds one pair, even if both halves are empty, so the row count matches the
// file.
std::vector<std::pair<std::string, std::string>> ServiceUI::readContacts(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> contacts;
    if (text.empty()) return contacts;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return contacts;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) return contacts;
    for (const tinyxml2::XMLElement* entry = root->FirstChildElement(); entry;
         entry = entry->NextSiblingElement()) {
        const tinyxml2::XMLElement* name = entry->FirstChildElement("name");
        // The last value child counts, but the first name child: an entry with name A and values B
        // and C yields (A, C).
        const tinyxml2::XMLElement* value = entry->LastChildElement("value");
        // GetText returns null for an element without leading text, hence the second check when
        // the pair is stored.
        const char* nameText = name ? name->GetText() : nullptr;
        const char* valueText = value ? value->GetText() : nullptr;
        contacts.emplace_back(nameText ? nameText : "", valueText ? valueText : "");
    }
    return contacts;
}

void ServiceUI::initComInfo() {
    auto* content = NodeHelper::find<eng::ui::Widget>(this, "Panel_content");
    auto* list = content ? NodeHelper::find<eng::ui::ListView>(content, "ListView_content") : nullptr;
    auto* model = content ? NodeHelper::find<eng::ui::Widget>(content, "Panel_default") : nullptr;
    if (!list || !model) {
        NodeHelper::logOnce("ServiceUI: no Panel_content/ListView_content/Panel_default");
        return;
    }
    // Holds a reference to the template while it is detached, as its parent may have been the sole
    // owner.
    eng::RefPtr<eng::ui::Widget> keep(model);
    model->removeFromParentAndCleanup(false);
    list->setItemModel(model);
    list->setItemsMargin(kItemMargin);
    const eng::Size modelSize = model->getContentSize();
    for (size_t i = 0; i < m_contacts.size(); ++i) {
        eng::ui::Widget* item = list->pushBackDefaultItem();
        if (!item) continue;
        item->setTag(static_cast<int>(i));
        RichTextUI* name = richText(item, m_contacts[i].first, eng::Color3B::WHITE, 24, modelSize.width);
        RichTextUI* value =
            richText(item, m_contacts[i].second, eng::Color3B(255, 100, 100), 24, modelSize.width);
        const float nameHeight = name ? name->getContentSize().height : 0.f;
        const float valueHeight = value ? value->getContentSize().height : 0.f;
        if (value) value->setPositionY(nameHeight);
        // The row grows with its texts: heights 30 and 30.5 with a template height of 20 give
        // 80.5, floored to 80. That is both the line's position and the row's height, while the
        // value text sits at 30.
        const float lineY = std::floor(nameHeight + valueHeight + modelSize.height);
        if (auto* line = NodeHelper::find<eng::ui::Widget>(item, "Image_line")) {
            line->setPositionY(lineY);
            // The first row has nothing to be separated from, so its line is hidden.
            if (i == 0) line->setVisible(false);
        }
        item->setContentSize(eng::Size(modelSize.width, lineY));
    }
    // Rows get their final size only after being pushed into the list, so the layout is run again
    // here.
    list->forceDoLayout();
}

// ---- Help ----

HelpUI* HelpUI::create() {
    return eng::createRef<HelpUI>();
}

bool HelpUI::init() {
    if (!Layout::init()) return false;
    initWithFile(kLayout);
    initUI();
    return true;
}

void HelpUI::initUI() {
    m_subtitles = 0;
    auto* scroll = NodeHelper::find<eng::ui::Widget>(this, "ScrollView");
    if (!scroll) return;
    // Counts labels numbered from 1 without a gap and stops at the first missing one: 1, 2 and 4
    // give 2.
    while (NodeHelper::find<eng::ui::Text>(scroll, "Label_subtil" + std::to_string(m_subtitles + 1)))
        ++m_subtitles;
}
