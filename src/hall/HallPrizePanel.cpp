/*
 * Sends the gift request when the button is tapped, and on a granted answer springs the button,
 * reports the coins and closes.
 */
#include "hall/HallPrizePanel.h"

#include "engine/Actions.h"
#include "engine/Easing.h"
#include "engine/ui/Widget.h"
#include "net/MsgHelper.h"

namespace {
constexpr int kVersionGift = 2300;
constexpr long long kGiftClaim = 0;
}  // namespace

HallPrizePanel* HallPrizePanel::create() {
    return eng::createRef<HallPrizePanel>();
}

bool HallPrizePanel::init() {
    if (!initDialog("publish/HallPrizePanel.csb")) return false;
    coverWindow();
    initButton();
    return true;
}

void HallPrizePanel::initButton() {
    onRelease(node("Button_get"), [this] {
        runStart();
        // The claim is counted before the request goes out, so that answerClaim can match the
        // answer to it.
        countClaim(kGiftClaim);
        CSProto::packc packet{};
        packet.cmd = kVersionGift;
        MsgHelper::SendProcMsg(packet);
    });
    observe(
        kVersionGift,
        [this](const CSProto::packs& p) {
            // An answer without a counted claim is ignored.
            if (!answerClaim(kGiftClaim)) return;
            const auto& answer = p.Body<CSProto::CMD_GET_BUYUHALL_VERSION_GIFTSC>();
            if (answer.result == 0) {
                showGetAwardAnim();
                // The amount comes from the server's answer, not from the panel. A refusal pays
                // nothing and closes after a second.
                runEnd(node("Button_get"), answer.coinsGained);
            } else {
                after(1.f, [this] { close(); });
            }
        },
        true);
}

void HallPrizePanel::showGetAwardAnim() {
    auto* button = find<eng::ui::Widget>("Button_get");
    // Closing hangs on the button's animation, so without a button it happens at once.
    if (!button) {
        close();
        return;
    }
    button->setBright(false);
    // Stops further taps while the animation runs.
    button->setEnabled(false);
    button->runAction(eng::Sequence::create(eng::EaseElasticOut::create(eng::ScaleTo::create(1.5f, 1.0f)),
                                            eng::CallFunc::create([this] { close(); })));
}
