/*
 * Every half second an action on the hall compares the gift time kept in DataManager with the wall
 * clock, writes the remaining minutes and seconds, and switches the gift button and its background
 * pictures between waiting and ready. A tap on one of the gift buttons finds or builds the dialog
 * under the hall and opens it. Both paths use the hall and root stored by init, so init has to run
 * first.
 */
#include "lobby/HallOnlineGift.h"

#include "core/DataManager.h"
#include "core/GameText.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "ui/NodeHelper.h"
#include "ui/UIBase.h"

namespace {

bool shown(eng::Node* root, const char* name) {
    eng::Node* node = root ? NodeHelper::GetChildByNameRecursion(root, name) : nullptr;
    return node && node->isVisible();
}

void setVisible(eng::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

}  // namespace

void HallOnlineGift::init(eng::Scene* hall, eng::ui::Widget* root, std::function<void(eng::Node*)> onOpen) {
    m_hall = hall;
    m_root = root;
    m_onOpen = std::move(onOpen);
    // The pointers are stored before this test, so step() and openDialog() can still return early
    // on whichever one is null.
    if (!hall || !root) return;
    for (const char* name : {"Button_freecoin", "Button_freecoinbg", "Button_freecoinbg_open"}) {
        auto* button = dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameRecursion(root, name));
        if (!button) continue;
        button->setTouchEnabled(true);
        button->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::ENDED) openDialog();
        });
    }
    // The tag lets a second init replace the running tick instead of adding another beside it.
    hall->stopActionByTag(kTickTag);
    // The step stands before the delay, so the label is right at once and not half a second later.
    auto* tick = eng::RepeatForever::create(eng::Sequence::create(eng::CallFunc::create([this] { step(); }),
                                                                  eng::DelayTime::create(kTickSeconds)));
    tick->setTag(kTickTag);
    hall->runAction(tick);
}

void HallOnlineGift::step() {
    if (!m_root) return;
    // Both times are widened to signed 64 bits first, so a gift time in the past gives a negative
    // number, clamped below to 0, which means due.
    long long secs = static_cast<long long>(DataManager::getInstance()->getOnlineGiftTime()) -
                     static_cast<long long>(eng::Clock::wallSeconds());
    if (secs < 0) secs = 0;
    eng::Node* info = NodeHelper::GetChildByNameRecursion(m_root, "Panel_info");
    if (auto* label =
            info ? dynamic_cast<eng::ui::Text*>(NodeHelper::GetChildByNameRecursion(info, "Label_freecoin"))
                 : nullptr) {
        const char* fmt = GameText::getInstance()->getText("hallui_onlinegift_countdown_format");
        std::string text;
        // The text table's format is used just when it takes two integers. The fallback does not
        // pad: 125 s gives "2:5".
        if (fmt && StringHelper::FormatTakes(fmt, {FormatArg::Int, FormatArg::Int}))
            text = StringHelper::format(fmt, static_cast<int>(secs / 60), static_cast<int>(secs % 60));
        else
            text = std::to_string(secs / 60) + ":" + std::to_string(secs % 60);
        if (text.size() > 63) text.resize(63);
        label->setString(text);
    }
    eng::Node* button = NodeHelper::GetChildByNameRecursion(m_root, "Button_freecoin");
    if (button) {
        if (secs > 0) {
            // One pulse takes 0.8 s and the step runs each 0.5 s, so a due button starts a pulse
            // just when none is running; restarting would cut it short.
            button->stopActionByTag(kPulseTag);
        } else if (!button->getActionByTag(kPulseTag)) {
            auto* pulse = eng::RepeatForever::create(eng::Sequence::create(eng::ScaleTo::create(0.3f, 1.1f),
                                                                           eng::DelayTime::create(0.3f),
                                                                           eng::ScaleTo::create(0.2f, 1.0f)));
            pulse->setTag(kPulseTag);
            button->runAction(pulse);
        }
    }
    const bool ready = secs == 0 && !shown(m_hall, "Panel_conloginRoot") && !shown(m_hall, "Panel_lSUI") &&
                       !shown(m_hall, "NoticeUi");
    setVisible(button, ready);
    setVisible(info ? NodeHelper::GetChildByNameRecursion(info, "Image_freecoinbg1") : nullptr, !ready);
    if (eng::Node* open =
            info ? NodeHelper::GetChildByNameRecursion(info, "Button_freecoinbg_open") : nullptr) {
        open->setVisible(ready);
        setVisible(NodeHelper::GetChildByNameRecursion(info, "Button_freecoinbg"), !ready);
    }
}

void HallOnlineGift::openDialog() {
    if (!m_hall) return;
    eng::Node* dialog = NodeHelper::GetChildByNameRecursion(m_hall, "Panel_online_gift");
    if (!dialog) {
        dialog = callService(ServiceRegistry::get().hall.createHallDialog, std::string("Panel_online_gift"));
        if (!dialog) return;
        dialog->setVisible(false);
        // Named so that the next tap finds this dialog again.
        dialog->setName("Panel_online_gift");
        m_hall->addChild(dialog);
    }
    if (m_onOpen) m_onOpen(dialog);
    if (auto* ui = dynamic_cast<UIBase*>(dialog))
        ui->open();
    else
        dialog->setVisible(true);
}
