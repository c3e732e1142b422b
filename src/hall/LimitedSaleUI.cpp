/*
 * Offers one goods item in a dialog whose pay button starts the purchase and then removes the
 * dialog; init looks the item up and onPay uses it.
 */
#include "hall/LimitedSaleUI.h"

#include "core/DataManager.h"
#include "engine/Actions.h"

LimitedSaleUI* LimitedSaleUI::create() {
    return eng::createRef<LimitedSaleUI>();
}

bool LimitedSaleUI::init() {
    if (!initDialog("publish/LimitedSaleUi_1_new.csb")) return false;
    m_goods = GoodsManager::getInstance()->getGoodsInfo(DataManager::getInstance()->getLimitedSaleGoodsId());
    onRelease(node("Button_pay"), [this] { onPay(); });
    setSwitchAnimType(kNone);
    return true;
}

void LimitedSaleUI::onPay() {
    // Without goods the tap only closes; otherwise the channel stamp comes before the pay call.
    if (m_goods) {
        HallServices& hall = ServiceRegistry::get().hall;
        if (callService(hall.getNeedPayChannel) != 0) stampChannel("011");
        callService(hall.pay, *m_goods);
    }
    // Closed without the closing transition (the hall hears it hidden), and gone after this touch.
    UIBase::setVisible(false);
    runAction(eng::RemoveSelf::create());
}
