// Fills the lobby's slots of the service registry.
#pragma once

#include <string>
#include <vector>

#include "core/ServiceRegistry.h"
#include "ui/UIBase.h"

void registerLobbyStandIns();

// The feature bar's dialogs whose own subsystem is not built yet (activities, mail, tasks...): an
// empty dialog under the bar's panel name that records each opening, registered as the hall's
// dialog maker when none is set. It keeps the coin callbacks the hall gives it, so the hall's coin
// effects can be driven as the real dialog would.
class HallDialogStandIn : public UIBase {
public:
    static HallDialogStandIn* create(const std::string& panelName);
    std::string getDescription() const override { return "HallDialogStandIn"; }
    void open() override;
    // Panel names in the order their dialogs were opened; reset clears it.
    static std::vector<std::string>& openings();
    const GainCoinCallbacks& getCoinCallbacks() const { return m_coinCallbacks; }
    void setCoinCallbacks(const GainCoinCallbacks& callbacks) { m_coinCallbacks = callbacks; }

private:
    GainCoinCallbacks m_coinCallbacks;
};
