// Stand-in for the reel slot's exchange shop until the game's own exists: the three requests the
// shop sends, each under a loading lock of its own name for at most 10 s.
#pragma once

#include <string>

#include "engine/Scene.h"

class ExchangeUi : public eng::Layer {
public:
    static constexpr int kLockMs = 10000;

    static ExchangeUi* create();
    bool init() override;
    std::string getDescription() const override { return "ExchangeUi"; }

    // The sale history (2100) and the player's purchase log (2102), bare heads.
    void sendGetSaleHisMessage();
    void sendQueryBuyLogMessage();
    // A purchase (2101) of count of the goods, with the contact text.
    void sendDoBuyMessage(int goodsId, int count, const std::string& contact);
};
