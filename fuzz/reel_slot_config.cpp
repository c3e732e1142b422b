// Fuzz target for the reel slot's configuration readers: the common JSON file, the reel strips, the
// pay lines and the exchange goods (four parts of the input separated by a 0x1e byte), then the
// values the game derives from them; and a frame-animation holder's JSON text (a fifth part). The
// configuration then drives what it tunes: the reels built from its strips spin for some frames of
// a spin and stop on stops taken from the input, the award-line layer lays out and draws pay lines
// picked by the input, and the winning items wobble.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "games/table/ReelSlotConfig.h"
#include "games/table/ReelSlotController.h"
#include "games/table/ReelSlotDataManager.h"
#include "games/table/ReelSlotLineLayer.h"
#include "games/table/ReelSlotScene.h"

namespace {

// A layout of the parts the reels and the line layer use: the reel panel with its template holder
// (an item template for every id a strip can name that is small) and the five reels, and the line
// panel.
eng::ui::Layout* reelLayout() {
    eng::ui::Layout* root = eng::ui::Layout::create();
    eng::ui::Layout* reels = eng::ui::Layout::create();
    eng::ui::Layout* holder = eng::ui::Layout::create();
    eng::ui::Layout* lines = eng::ui::Layout::create();
    if (!root || !reels || !holder || !lines) return nullptr;
    reels->setName("Panel_reelitems");
    holder->setName("roller");
    lines->setName("Panel_itemline");
    root->addChild(reels);
    root->addChild(lines);
    reels->addChild(holder);
    for (int id = -1; id <= 9; ++id)
        if (eng::ui::ImageView* item = eng::ui::ImageView::create()) {
            item->setName("item_" + std::to_string(id));
            holder->addChild(item);
        }
    for (int reel = 0; reel < 5; ++reel)
        if (eng::ui::Layout* widget = eng::ui::Layout::create()) {
            widget->setName("roller_" + std::to_string(reel));
            reels->addChild(widget);
        }
    return root;
}

// One spin of the reels on the configuration: stops and pay lines from the input's bytes, frames of
// a varying step until reel 4 has stopped (or a bounded number of frames), then the line show.
void spin(const std::string& bytes) {
    eng::ui::Layout* root = reelLayout();
    if (!root) return;
    root->retain();
    CReelSlotController* flow = CReelSlotController::GetInstance();
    CReelSlotDataManager* store = CReelSlotDataManager::GetInstance();
    flow->OnScentInit(root);
    flow->OnSpinStart();
    auto byte = [&bytes](size_t i) {
        return bytes.empty() ? 0 : static_cast<uint8_t>(bytes[i % bytes.size()]);
    };
    for (int reel = 0; reel < 5; ++reel)
        store->SetRollerLineStopItemIndex(reel, byte(static_cast<size_t>(reel)));
    std::vector<CReelSlotDataManager::AwardLineInfo> awarded;
    for (size_t i = 5; i < 5u + byte(5) % 6u; ++i)
        awarded.push_back({static_cast<int>(byte(i)) - 8, static_cast<int>(byte(i + 1)) - 2});
    store->SetAwardLineInfo(awarded);
    for (int frame = 0; frame < 600 && flow->GetRoller(4).state != CReelSlotController::Stopped; ++frame) {
        const float dt = frame % 7 == 0 ? 0.5f : 1.f / 30.f;
        flow->OnSceneUpdate(dt);
        if (frame == 20) flow->OnSpinStop();
    }
    if (CReelSlotLineLayer* layer = flow->GetLineLayer()) {
        layer->SetLinesInfo(awarded, 5.f, 0.1f, 0.2f, 0.7f, nullptr);
        for (int frame = 0; frame < 8; ++frame) {
            layer->OnUpdate(0.1f);
            layer->draw();
        }
        layer->StopLineAnimation();
    }
    for (const auto& line : awarded) flow->PlayRollerItemAnimation(line.line, line.count);
    flow->OnSceneDestroyed(root);
    root->release();
    store->ClearRollerLineStopItem();
}

}  // namespace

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
    spin(parts[4]);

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
