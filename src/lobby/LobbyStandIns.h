// Fills the lobby's slots of the service registry.
#pragma once

#include <string>
#include <vector>

#include "ui/UIBase.h"

void registerLobbyStandIns();

// The feature bar's dialogs whose own subsystem is not built yet (activities, mail, tasks...): an
// empty dialog under the bar's panel name that records each opening, registered as the hall's
// dialog maker when none is set.
class HallDialogStandIn : public UIBase {
public:
    static HallDialogStandIn* create(const std::string& panelName);
    std::string getDescription() const override { return "HallDialogStandIn"; }
    void open() override;
    // Panel names in the order their dialogs were opened; reset clears it.
    static std::vector<std::string>& openings();
};
