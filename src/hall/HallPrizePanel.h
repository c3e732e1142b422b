// The hall's version-gift panel ("HallPrizePanel"): a full-screen panel whose one button claims the
// gift (game command 2300); a granted answer springs the button, hands its coins to the hall and
// closes; a refusal closes after 1 s. Answers count only while the panel is shown.
#pragma once

#include "hall/HallRewardDialog.h"

class HallPrizePanel : public HallRewardDialog {
public:
    static HallPrizePanel* create();
    bool init() override;
    std::string getDescription() const override { return "HallPrizePanel"; }
    void showGetAwardAnim();

private:
    void initButton();
};
