// Fuzz target for the reel slot's configuration readers: the common JSON file, the reel strips, the
// pay lines and the exchange goods (four parts of the input separated by a 0x1e byte), then the
// values the game derives from them; and a frame-animation holder's JSON text (a fifth part).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "games/table/ReelSlotConfig.h"
#include "games/table/ReelSlotDataManager.h"
#include "games/table/ReelSlotScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    size_t at = 0;
    while (parts.size() < 4) {
        const size_t next = text.find('\x1e', at);
        if (next == std::string::npos) break;
        parts.push_back(text.substr(at, next - at));
        at = next + 1;
    }
    parts.push_back(text.substr(at));
    parts.resize(5);

    CReelSlotDataManager* store = CReelSlotDataManager::GetInstance();
    store->ResetDataManger();
    store->SetData(CReelSlotDataManager::MapId, parts[0].size() % 2 ? 1201 : 1202);
    CReelSlotConfig* config = CReelSlotConfig::GetInstance();
    config->LoadConfigTexts(parts[0], parts[1], parts[2], parts[3]);
    config->GetBetNumByCurrentMoney();
    config->GetLineUnlockVipLevel();
    for (int reel = 0; reel < 6; ++reel) {
        config->GetRollerLineItems(reel);
        for (int state = 0; state < 6; ++state) config->GetRollerActionTime(reel, state, state % 2 == 0);
    }
    for (int line = -1; line < 32; ++line) config->GetAwardLineInfo(line);
    for (const auto& goods : config->GetExchangeGoods()) config->GetExchangeGoods(goods.id);

    eng::ui::Layout* root = eng::ui::Layout::create();
    eng::ui::Layout* holder = eng::ui::Layout::create();
    eng::ui::Text* settings = eng::ui::Text::create();
    if (root && holder && settings) {
        holder->setName("Animation_fuzz");
        settings->setName("AnimationConfig");
        settings->setString(parts[4]);
        holder->addChild(settings);
        root->addChild(holder);
        ReelSlotScene::ProcessAnimationNode(root);
        root->removeAllChildren();
    }
    store->ResetDataManger();
    return 0;
}
