/*
 * Connects the hall's screens to code that knows them only through the service registry.
 * registerHallServices() fills the registry's hall slots with small lambdas that forward to the
 * purchase manager, the payment-success dialog and the chat scenes, or that build a dialog and
 * return it as a plain node. Slots that take such a node cast it back to the class they need
 * before using it. createHallDialog() maps panel names to dialogs, and the slot of the same name
 * wraps it, adding the shop and a log line.
 */
#include "hall/HallRegistration.h"

#include "core/DataManager.h"
#include "core/Log.h"
#include "core/ServiceRegistry.h"
#include "hall/ActivityUI.h"
#include "hall/CashCowUI.h"
#include "hall/ChatRoomScenes.h"
#include "hall/CommentUI.h"
#include "hall/ConLoginGiftUI.h"
#include "hall/GMUI.h"
#include "hall/HallPrizePanel.h"
#include "hall/LimitedSaleUI.h"
#include "hall/LotteryUI.h"
#include "hall/MailUI.h"
#include "hall/MallUI.h"
#include "hall/OnlineGiftUI.h"
#include "hall/PayManager.h"
#include "hall/PaySuccUI.h"
#include "hall/RankUI.h"
#include "hall/RecommendUI.h"
#include "hall/RewardUI.h"
#include "hall/VipUI.h"

// Names are compared exactly, case included. "Panel_mall" is not among them: asked for here it
// gives null, and only the registry slot opens the shop.
eng::Node* createHallDialog(const std::string& name) {
    if (name == "Panel_lottery") return LotteryUI::create();
    if (name == "Panel_mail") return MailUI::create();
    if (name == "Panel_conloginRoot") {
        ConLoginGiftUI* gift = ConLoginGiftUI::create();
        // The day count is handed over before the caller gets the dialog, so the caller needs no
        // knowledge of its class; a null dialog skips this and is returned as it is.
        if (gift) gift->setConLoginDays(DataManager::getInstance()->getConLoginDays());
        return gift;
    }
    if (name == "Panel_lSUI") return LimitedSaleUI::create();
    if (name == "NoticeUi") return AnouncementUI::create();
    if (name == "Panel_activity") return ActivityUI::create();
    if (name == "HallPrizePanel") return HallPrizePanel::create();
    if (name == "Panel_online_gift") return OnlineGiftUI::create();
    if (name == "Panel_cashcow") return CashCowUI::create();
    if (name == "Panel_newcashcow") return CashCowNewUI::create();
    if (name == "Panel_comment") return CommentUI::create();
    if (name == "Panel_reward") return RewardUI::create();
    if (name == "Panel_vip") return VipUI::create();
    if (name == "Panel_rank") return RankUI::create();
    if (name == "Panel_recommend") return RecommendUI::create();
    if (name == "Panel_download") return DownloadUI::create();
    return nullptr;
}

// Run this after whatever else fills setGainCoinCallbacks, since the handler found there is kept
// as the fallback; the other slots are simply overwritten.
void registerHallServices() {
    HallServices& hall = ServiceRegistry::get().hall;
    hall.createPayManager = [] { PayManager::getInstance(); };
    hall.pay = [](const GoodsManager::GoodsInfo& goods) { PayManager::getInstance()->pay(goods); };
    hall.getNeedPayChannel = [] { return PayManager::getInstance()->getNeedPayChannel() ? 1 : 0; };
    hall.setChannelCode = [](const char* code) { PayManager::getInstance()->setChannelCode(code); };
    hall.setNeedPayChannel = [](bool need) { PayManager::getInstance()->setNeedPayChannel(need); };
    hall.isChinaMobile = [] { return PayManager::getInstance()->isChinaMobile(); };
    hall.isChinaUnicom = [] { return PayManager::getInstance()->isChinaUnicom(); };
    hall.isChinaTelecom = [] { return PayManager::getInstance()->isChinaTelecom(); };
    hall.createMallUI = []() -> eng::Node* { return MallUI::create(); };
    hall.createGMUI = [](long long id, const std::string& name, int vip,
                         const std::string& text) -> eng::Ref* { return GMUI::create(id, name, vip, text); };
    hall.createRankUI = []() -> eng::Node* { return RankUI::create(); };
    hall.rankSwitchSubPanel = [](eng::Node* node, int panel, int page, bool refresh) {
        // Null or a node of another class fails the cast, and the call does nothing.
        if (auto* rank = dynamic_cast<RankUI*>(node)) rank->switchSubPanel(panel, page, refresh);
    };
    hall.rankSetCloseCallBack = [](eng::Node* node, std::function<void()> onClose) {
        if (auto* rank = dynamic_cast<RankUI*>(node)) rank->setCloseCallBack(std::move(onClose));
    };
    hall.paySuccSetPaySucc = [](const PaySuccInfo& info) {
        PaySuccUI::PaySucc succ;
        // The ints become unsigned: values {5, 7} give gains {5, 7}, but -1 would turn into
        // 4294967295.
        for (int value : info.values) succ.gains.push_back(static_cast<uint32_t>(value));
        succ.rank = info.value;
        succ.coinInfo = info.first;
        succ.totalCoin = info.second;
        PaySuccUI::getInstance()->setPaySucc(succ);
    };
    hall.paySuccSetStartGainCoinCallback = [](std::function<void()> fn) {
        PaySuccUI::getInstance()->setStartGainCoinCallback(std::move(fn));
    };
    hall.paySuccRunStartGainCoinCallback = [] { PaySuccUI::getInstance()->runStartGainCoinCallback(); };
    hall.paySuccSetEventCallBack = [](std::function<void()> fn) {
        PaySuccUI::getInstance()->setEventCallBack(std::move(fn));
    };
    hall.paySuccSetGainCoinEndCallback = [](std::function<void(eng::Node*, long long)> fn) {
        PaySuccUI::getInstance()->setGainCoinEndCallback(std::move(fn));
    };
    hall.paySuccGetCoinBeforeCharge = [] { return PaySuccUI::getInstance()->getCoinBeforeCharge(); };
    hall.paySuccSetCoinBeforeCharge = [](long long coins) {
        PaySuccUI::getInstance()->setCoinBeforeCharge(coins);
    };
    hall.paySuccClose = [] { PaySuccUI::getInstance()->close(); };
    hall.paySuccDialog = []() -> eng::Node* { return PaySuccUI::getInstance(); };
    // The hall's dialogs by panel name: the shop (embedded without its backdrop), the bar's service
    // dialogs and the pop-ups. A name the hall has no dialog for is logged and opens nothing.
    hall.createHallDialog = [](const std::string& name) -> eng::Node* {
        if (name == "Panel_mall") {
            MallUI* mall = MallUI::create();
            if (mall) mall->isModalDialog(false);
            return mall;
        }
        // Inside the lambda this name means the free function above, not the slot being filled, so
        // there is no recursion.
        if (eng::Node* dialog = createHallDialog(name)) return dialog;
        Log::log(Log::kWarn, "hall: no dialog named \"%s\"", name.c_str());
        return nullptr;
    };
    // The capture copies the present handler before the slot is overwritten, so the lambda calls
    // the earlier one and not itself. Registering twice only lengthens the chain and changes
    // nothing for reward dialogs.
    hall.setGainCoinCallbacks = [earlier = hall.setGainCoinCallbacks](eng::Node* dialog,
                                                                      const GainCoinCallbacks& callbacks) {
        if (auto* reward = dynamic_cast<HallRewardDialog*>(dialog))
            reward->setCoinCallbacks(callbacks);
        else if (earlier)
            earlier(dialog, callbacks);
    };
    hall.setCloseCallback = [](eng::Node* dialog, std::function<void()> onClose) {
        // Only the notice dialog takes a close callback here; for other dialogs onClose is dropped
        // without being called.
        if (auto* notice = dynamic_cast<AnouncementUI*>(dialog)) notice->setCloseCallback(std::move(onClose));
    };
    hall.chatRoomScene = []() -> eng::Scene* { return ChatRoomScene::getInstance(); };
    hall.newChatRoomScene = []() -> eng::Scene* { return NewChatRoomScene::getInstance(); };
}
