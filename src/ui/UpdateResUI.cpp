/*
 * Shows download progress in one of two panels of the same layout. init picks the panel by type,
 * fills in its title and opens the dialog. For UP_APK each status event stores three numbers and
 * calls refresh, which turns them into the texts and the bar; for the other type the caller uses
 * the setters itself. The text and bar setters look their widgets up by name inside m_panel, so
 * they have an effect only after init has found that panel.
 */
#include "ui/UpdateResUI.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/GameText.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "ui/CustomActions.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {

// Saturates instead of wrapping: 3000000000 bytes becomes 2147483647, not a negative count.
int toInt(int64_t value) {
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A text-table format with its integer arguments, or the plain numbers when the format does not
// take exactly those; cut to the dialog's text buffer.
std::string formatted(const char* key, std::initializer_list<int> values) {
    // The format comes from a text table, so its placeholders are checked against the arguments
    // before it is used; a mismatch would make the formatter read arguments that are not there.
    const char* fmt = GameText::getInstance()->getText(key);
    std::string out;
    if (values.size() == 1 && StringHelper::FormatTakes(fmt, {FormatArg::Int})) {
        out = StringHelper::format(fmt, *values.begin());
    } else if (values.size() == 2 && StringHelper::FormatTakes(fmt, {FormatArg::Int, FormatArg::Int})) {
        out = StringHelper::format(fmt, *values.begin(), *(values.begin() + 1));
    } else {
        // Without a usable format, 512 and 2048 come out as "512/2048".
        for (int v : values) out += (out.empty() ? "" : "/") + std::to_string(v);
    }
    // At most 59 bytes remain, and the cut is made by the UTF-8 helper because the texts can hold
    // multi-byte characters.
    return StringHelper::CutUTF8(out, UpdateResUI::kTextBuffer - 1);
}

}  // namespace

UpdateResUI* UpdateResUI::create(UP_TYPE type) {
    auto* ui = new (std::nothrow) UpdateResUI();
    if (ui && ui->init(type)) {
        ui->autorelease();
        return ui;
    }
    delete ui;
    return nullptr;
}

UpdateResUI::~UpdateResUI() {
    // The listener captures this, so it must not outlive the dialog.
    if (m_listener != eng::kNoListener) eng::EventDispatcher::getInstance().removeEventListener(m_listener);
}

bool UpdateResUI::init(UP_TYPE type) {
    m_type = type;
    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    setDestPos(eng::Vec2(win.width / 2, win.height / 2));
    if (!Layout::init()) return false;
    // A layout that cannot be loaded returns false here although the base class has put in an
    // empty root, so create yields nullptr.
    if (!initWithFile(kLayoutFile)) return false;
    setName("UpdateResUI");

    // The visible child is chosen by its tag, while m_panel is found by name; the layout has to
    // keep the two in step.
    swithPanel(type);
    eng::Node* subs = NodeHelper::GetChildByNameRecursion(getRootWidget(), "Panel_subs");
    m_panel = NodeHelper::find<eng::ui::Layout>(subs, type == UP_APK ? "Panel_updaeapk" : "Panel_updaesence");
    if (type == UP_APK) {
        setTitle(GameText::getInstance()->getText("updateresui_title"));
        refresh(false);
        // The stored id keeps a second init from registering a second listener.
        if (m_listener == eng::kNoListener) {
            m_listener = eng::EventDispatcher::getInstance().addCustomEventListener(
                kStatusEvent, [this](eng::EventCustom& event) {
                    const auto* values = event.get<std::vector<int64_t>>();
                    // An event without the list, or with fewer than three numbers, leaves the last
                    // state on screen.
                    if (!values || values->size() < 3) return;
                    m_done = toInt((*values)[0]);
                    m_total = toInt((*values)[1]);
                    m_secondsLeft = toInt((*values)[2]);
                    refresh(true);
                });
        }
    } else {
        setTitle(GameText::getInstance()->getText("updateresui_upsence_title"));
    }
    open();
    // Set after opening, so the first opening slides in.
    setSwitchAnimType(kNone);
    return true;
}

float UpdateResUI::getCurUpdatePercent() const {
    // A zero total would divide by zero. With 50 of 200 bytes done the result is 0.25.
    if (m_done == 0 || m_total == 0) return 0.f;
    // Reports beyond the total or below zero show a full or an empty bar.
    return std::clamp(static_cast<float>(m_done) / static_cast<float>(m_total), 0.f, 1.f);
}

void UpdateResUI::refresh(bool animate) {
    const float percent = getCurUpdatePercent();
    // The cast cuts rather than rounds: 2 of 3 bytes reads 66.
    setLText(formatted("updateresui_left_content", {static_cast<int>(percent * 100)}));
    setRText(formatted("updateresui_right_content", {m_secondsLeft}));
    // Whole units of 1024 bytes, so 1536 bytes shows as 1.
    setHint(formatted("updateresui_hint", {m_done / 1024, m_total / 1024}));
    setProcessbar(percent * 100, animate);
}

void UpdateResUI::setTitle(const std::string& text) {
    if (!m_panel) return;
    // A panel with a title holder gets its text created inside it; other panels use their
    // ready-made label.
    if (eng::Node* holder = NodeHelper::GetChildByNameRecursion(m_panel, "Panel_title")) {
        int tag = 0;
        NodeHelper::getInstance()->quickCreateText(holder, eng::Vec2(0, 0), text, eng::Color3B::WHITE,
                                                   kTitleFontSize, tag, 0);
        return;
    }
    setLabel("Label_title", text);
}

void UpdateResUI::setLabel(const char* name, const std::string& text) {
    if (auto* label = NodeHelper::find<eng::ui::Text>(m_panel, name)) label->setString(text);
}

void UpdateResUI::setLText(const std::string& text) {
    setLabel("Label_leftcontent", text);
}
void UpdateResUI::setRText(const std::string& text) {
    setLabel("Label_rightcontent", text);
}
void UpdateResUI::setHint(const std::string& text) {
    setLabel("Label_hint", text);
}

void UpdateResUI::setProcessbar(float percent, bool animate) {
    auto* bar = NodeHelper::find<eng::ui::LoadingBar>(m_panel, "ProgressBar_update");
    if (!bar) return;
    percent = std::clamp(percent, 0.f, 100.f);
    if (!animate) {
        bar->setPercent(percent);
        return;
    }
    // The previous move is stopped first, or two actions would drive the bar towards different
    // values.
    bar->stopActionByTag(kBarActionTag);
    eng::Action* move = LoadingTo::create(kBarSeconds, percent);
    move->setTag(kBarActionTag);
    bar->runAction(move);
}

void UpdateResUI::open() {
    UIBase::open();
}

void UpdateResUI::close() {
    // The callback runs while the dialog is intact and must leave it alive, because its parent is
    // read next. The base class's closing transition is not used, so the dialog is gone afterwards
    // instead of hidden.
    if (m_onClose) m_onClose();
    if (getParent()) runAction(eng::RemoveSelf::create());
}

void UpdateResUI::swithPanel(int type) {
    eng::Node* subs = NodeHelper::GetChildByNameRecursion(getRootWidget(), "Panel_subs");
    if (!subs) return;
    for (eng::Node* child : subs->getChildren()) child->setVisible(child->getTag() == type);
}
