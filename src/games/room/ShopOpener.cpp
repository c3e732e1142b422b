/*
 * Opens the shop on a host node, creating it on first use and finding it again later among the
 * host's children. Position, tag, z order and switch animation are therefore applied only at
 * creation, while the channel code and the opening are handled on later calls too.
 */
#include "games/room/ShopOpener.h"

#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "ui/UIBase.h"

namespace room {

eng::Node* openShop(const ShopPlacement& placement) {
    eng::Node* host = placement.host;
    if (!host) return nullptr;
    HallServices& hall = ServiceRegistry::get().hall;
    eng::Node* mall = host->getChildByName("Panel_mall");
    if (!mall) {
        mall = callService(hall.createMallUI);
        if (!mall) return nullptr;
        const eng::Size area =
            placement.centreInWindow ? eng::Director::getInstance()->getWinSize() : host->getContentSize();
        const eng::Vec2 centre(area.width / 2, area.height / 2);
        if (auto* dialog = dynamic_cast<UIBase*>(mall)) {
            dialog->setSwitchAnimType(placement.switchAnim);
            dialog->setDestPos(centre);
        }
        mall->setPosition(centre);
        // The look-up above relies on this name; without it each call would create another shop.
        mall->setName("Panel_mall");
        if (placement.tag >= 0) mall->setTag(placement.tag);
        host->addChild(mall, placement.zOrder);
    }
    if (placement.channelCode && callService(hall.getNeedPayChannel))
        callService(hall.setChannelCode, placement.channelCode);
    // A shop that is not a UIBase has no open method to call here, so it is just made visible.
    if (auto* dialog = dynamic_cast<UIBase*>(mall))
        dialog->open();
    else
        mall->setVisible(true);
    return mall;
}

}  // namespace room
