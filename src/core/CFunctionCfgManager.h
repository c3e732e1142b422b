// Channel function switches from "config/functionCfg_<pay type>.ini": whether the in-app shop is on
// for this channel (a channel section wins over the pay-type section) and the web address of the
// full package offered instead.
#pragma once

#include <string>

class CFunctionCfgManager {
public:
    static CFunctionCfgManager* getInstance();

    bool enableMallFunction();
    // "mall_apk_url" of the pay-type section with the channel id in its "%s"; "" when it is missing
    // or holds other conversions.
    std::string getFullApkUpdateUrl();

    static std::string fileName();  // "config/functionCfg_<pay type>.ini"

private:
    CFunctionCfgManager() = default;
};
