/*
 * Turns the outcome of a placed bet into a toast or the recharge box. showBetOutcome picks the
 * message, and the two toast functions write the amount in full or in whole ten thousands. Texts
 * passed to format are first checked with FormatTakes, since a wrong placeholder would make
 * printf-style formatting read the wrong argument.
 */
#include "games/banker/BetToasts.h"

#include <string>

#include "core/GameText.h"
#include "core/GoodsManager.h"
#include "core/StringHelper.h"
#include "games/banker/RoomNodes.h"
#include "ui/MsgBoxUI.h"

namespace banker {

namespace {
const char* text(const char* key) {
    return GameText::getInstance()->getText(key);
}
}  // namespace

void showMinimumToast(long long minCoins) {
    // The division drops the remainder: 123456 is shown as 12.
    if (minCoins > 99999)
        nodes::toast(StringHelper::FormatOne(text("bet_coin_not_enough_alert_w"), minCoins / 10000));
    else
        nodes::toast(StringHelper::FormatOne(text("bet_coin_not_enough_alert"), minCoins));
}

void showLimitToast(int limit, int vip) {
    std::string limitText;
    const char* wan = text("unit_wan_format");
    // 100000 itself is written in full; 250000 becomes 25, in the unit text if that takes one
    // integer and as a bare number if not.
    if (limit > 100000)
        limitText = StringHelper::FormatTakes(wan, {FormatArg::Int})
                        ? StringHelper::format(wan, limit / 10000)
                        : std::to_string(limit / 10000);
    else
        limitText = std::to_string(limit);
    if (vip < 1) {
        nodes::toast(StringHelper::FormatOne(text("commom_movethan_bet_limit_alert_not_vip"), limitText));
        return;
    }
    const char* f = text("commom_movethan_bet_limit_alert_vip");
    if (StringHelper::FormatTakes(f, {FormatArg::Int, FormatArg::String}))
        nodes::toast(StringHelper::format(f, vip, limitText.c_str()));
}

bool showBetOutcome(BetBook::AddOutcome outcome, long long amount, long long minCoins, int limit, int vip) {
    switch (outcome) {
        case BetBook::AddOutcome::BelowMinimum:
            showMinimumToast(minCoins);
            return false;
        case BetBook::AddOutcome::NeedsRecharge:
            MsgBoxUI::showQuickRechargeMsgBox(amount, GoodsManager::kMoney);
            return true;
        case BetBook::AddOutcome::PlacedAtLimit:
            showLimitToast(limit, vip);
            return false;
        default:
            return false;
    }
}

}  // namespace banker
