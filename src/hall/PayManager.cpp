/*
 * Takes a purchase from the choice of goods to the reported charge, in steps linked by server
 * answers and plug-in callbacks. pay() sends the order request or hands over to a chooser; the
 * answer arrives in onGetPayOrder(), which turns it into a string map for channelPay(), and that
 * opens a web page, the card form or a plug-in. Plug-in and card results meet in onPayEnd(), where
 * the order id is matched with the charge notice through two lists, because either may come first.
 * Web payments return from channelPay() without a callback to onPayEnd().
 */
#include "hall/PayManager.h"

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/AccountKey.h"
#include "core/CFunctionCfgManager.h"
#include "core/DataManager.h"
#include "core/DeviceManager.h"
#include "core/FileHelper.h"
#include "core/GameText.h"
#include "core/JniHelper.h"
#include "core/Log.h"
#include "core/PluginLoader.h"
#include "core/TalkingDataHelper.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "hall/Iap19PayUI.h"
#include "hall/PayTypeSelectUi.h"
#include "hall/WebUi.h"
#include "net/GameUpdater.h"
#include "net/MsgHelper.h"
#include "net/PackageInstall.h"
#include "ui/LoadingUI.h"
#include "ui/MsgBoxUI.h"
#include "ui/ToastUI.h"
#include "ui/UpdateResUI.h"

namespace {
constexpr int kProcCommand = 96;
constexpr int kOrderAnswer = 1601;
constexpr int kChargeNotice = 910;
constexpr int kPrepaidAnswer = 1604;
constexpr int kReceiptAnswer = 1801;
constexpr long long kSingleDirectPayBit = 0x40000000LL;
// Separate keys for two waits: this one runs from the order request to its answer, kChannelPayLock
// from the start of a plug-in to its result.
constexpr const char* kPayLock = "pay";
constexpr const char* kChannelPayLock = "channelPay";
constexpr const char* kPrepaidPlugin = "19pay";

bool isWebChannel(const std::string& name) {
    return name == "commwappayweixin" || name == "commwappayalipay" || name == "commwappayunionpay";
}

// A server text as the C string it holds (up to its first zero).
std::string textOf(std::string_view view) {
    // Without a zero, find() gives npos and substr() takes the whole view.
    return std::string(view.substr(0, view.find('\0')));
}

// A missing key gives an empty string and, unlike operator[], adds no entry; callers that run atoi
// on the result then get 0.
std::string valueOf(const PayManager::OrderRecord& order, const std::string& key) {
    auto it = order.find(key);
    return it == order.end() ? std::string() : it->second;
}

std::string text(const char* key) {
    const char* value = GameText::getInstance()->getText(key);
    return value ? value : "";
}

eng::Scene* runningScene() {
    return eng::Director::getInstance()->getRunningScene();
}

// Accepts an address that starts with either prefix in any letter case, has at least one character
// after it, and holds no space, control character or DEL. The bare prefix fails because its size
// equals n. Bytes above 0x7F pass.
bool isHttpAddress(const std::string& url) {
    auto starts = [&](const char* prefix) {
        const std::size_t n = std::char_traits<char>::length(prefix);
        if (url.size() <= n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    if (!starts("http://") && !starts("https://")) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

void lockFor(const char* key) {
    LoadingUI::GetInstance()->lock(key, "", PayManager::kLockMs, nullptr);
}

void unlock(const char* key) {
    // Asking hasInstance() first avoids creating the loading UI just to release a lock on it.
    if (LoadingUI::hasInstance()) LoadingUI::GetInstance()->unlock(key);
}
}  // namespace

const char* const PayManager::ChannleCode[11] = {"001", "002", "003", "004", "005", "006",
                                                 "007", "008", "009", "010", "011"};

PayManager* PayManager::getInstance() {
    static PayManager instance;
    return &instance;
}

PayManager::PayManager() {
    // The callbacks are members because registerObservers() hands out their addresses; they are
    // filled in before it runs.
    m_onOrder = [this](const KConnectProto::packs& g, const CSProto::packs& p) { onGetPayOrder(g, p); };
    m_onCharged = [this](const KConnectProto::packs&, const CSProto::packs& p) {
        onChargeSucc(p.Body<CSProto::CMD_NOTIFY_CHARGESUCCSC>());
    };
    m_onPrepaid = [this](const KConnectProto::packs&, const CSProto::packs& p) {
        onPrepaidAnswer(p.Body<CSProto::CMD_PAYCENTER_PREPAID_CARD_DOPAYSC>());
    };
    // Receipt answers are taken and dropped; no state here depends on them.
    m_onReceipt = [](const KConnectProto::packs&, const CSProto::packs&) {};
    registerObservers();
    m_authListener = eng::EventDispatcher::getInstance().addCustomEventListener(
        "connect_auth_succ", [](eng::EventCustom&) {}, this);
}

PayManager::~PayManager() {
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
    if (m_authListener != eng::kNoListener)
        eng::EventDispatcher::getInstance().removeEventListener(m_authListener);
}

// Removing this target's observers first keeps a repeated call, such as the one from
// resetForTest(), from registering the same callbacks twice.
void PayManager::registerObservers() {
    MsgDispatcher* dispatcher = MsgDispatcher::getInstance();
    dispatcher->deleteAllObserverByTarget(this);
    dispatcher->addObserver(this, &m_onCharged, kProcCommand, kChargeNotice);
    dispatcher->addObserver(this, &m_onOrder, kProcCommand, kOrderAnswer);
    dispatcher->addObserver(this, &m_onPrepaid, kProcCommand, kPrepaidAnswer);
    dispatcher->addObserver(this, &m_onReceipt, kProcCommand, kReceiptAnswer);
}

void PayManager::resetForTest() {
    m_channelCode.clear();
    m_needPayChannel = true;
    m_payEndCallback = nullptr;
    m_succOrderIds.clear();
    m_requestOrderIds.clear();
    m_lastOrder.clear();
    m_pendingPrepaidOrder.clear();
    registerObservers();
}

// ---- Starting a purchase ---------------------------------------------------------------------

void PayManager::pay(const GoodsManager::GoodsInfo& goods) {
    pay(goods.id, goods.requiredPlugin.c_str());
}

// The cast also covers a null chooser, since dynamic_cast of a null pointer gives null. The items
// are filled in and the animation is set before open().
void PayManager::openChooser(eng::Node* chooser, int goodsId, int animType) {
    auto* dialog = dynamic_cast<PayChooserBase*>(chooser);
    eng::Scene* scene = runningScene();
    if (!dialog || !scene) return;
    scene->addChild(dialog, kChooserZOrder);
    // A chooser lives for one choice.
    dialog->addEventCallback([dialog](UIBase::Event event) {
        if (event == UIBase::kClosed) dialog->removeFromParent();
    });
    dialog->updatePayItems(goodsId);
    dialog->setSwitchAnimType(animType);
    dialog->open();
}

// An empty plug-in name is resolved in a fixed order: a special chooser listed among the goods'
// plug-ins, then a sole plug-in if the function mask agrees, then the package update, then the
// general chooser. Only a named or a sole plug-in reaches the order request at the end; the other
// routes return before it.
void PayManager::pay(int goodsId, const char* pluginName) {
    std::string plugin = pluginName ? pluginName : "";
    if (plugin.empty()) {
        const GoodsManager::GoodsPayInfo* infos = GoodsManager::getInstance()->getGoodsPayInfos(goodsId);
        // An empty plug-in list is treated like missing pay info, so one pointer test covers both
        // below.
        if (infos && infos->payPlugins.empty()) infos = nullptr;
        if (infos) {
            for (const std::string& name : infos->payPlugins) {
                // The first special name in list order wins: with "x", "ysdkpayselect",
                // "ucpayselect" the YSDK chooser opens and the third name is not looked at.
                if (name != "ucpayselect" && name != "ysdkpayselect") continue;
                if (name == "ucpayselect")
                    openChooser(UcPayTypeSelectUi::create(), goodsId, UIBase::kNone);
                else
                    openChooser(YSDKTypeSelectUi::create(), goodsId, UIBase::kNone);
                unlock(kPayLock);
                return;
            }
        }
        // A sole plug-in leaves nothing to choose, so its name is used directly when the mask call
        // returns true. Goods with two or more go on to the else branch.
        if (infos && infos->payPlugins.size() == 1 &&
            DataManager::getInstance()->disableFuncMask(kSingleDirectPayBit)) {
            plugin = infos->payPlugins.front();
        } else {
            const std::string apkUrl = CFunctionCfgManager::getInstance()->getFullApkUpdateUrl();
            DM::DeviceManager* device = DM::DeviceManager::getInstance();
            const std::string plugins = device->getPluginsName();
            const std::string userPlugin = device->getUserPluginName();
            Log::log(Log::kDebug, "mallApkUrl = %s", apkUrl.c_str());
            Log::log(Log::kDebug, "getPluginsName = %s", plugins.c_str());
            Log::log(Log::kDebug, "getUserPluginName = %s", userPlugin.c_str());
            // The update is offered only when an address is known and the device reports neither
            // kind of plug-in name; a single non-empty name is enough to go on to the chooser.
            if (!apkUrl.empty() && plugins.empty() && userPlugin.empty()) {
                payApkUpdate(apkUrl);
                return;
            }
            openChooser(PayTypeSelectUi::create(), goodsId, UIBase::kScale);
            return;
        }
    }
    Log::log(Log::kInfo, "[PayManager] pay:goodsId : %d", goodsId);
    // The channel code goes out as it stands, so a selling screen must set it before this call. It
    // is not cleared afterwards, and the next order carries it again unless it is replaced.
    MsgHelper::SendGetPayOrder(plugin, m_channelCode, goodsId);
    lockFor(kPayLock);
}

// The download decision is made in the button callback, which may run after this function has
// returned, so the address is captured by value.
void PayManager::payApkUpdate(std::string url) {
    MsgBoxUI* box = MsgBoxUI::createUpdateBox(MsgBoxUI::kTypeUpdateOnly, text("mallapk_update_tip"));
    if (!box) return;
    box->setButtonCallback([url](MsgBoxUI::ButtonIndex index) {
        if (index != MsgBoxUI::kUpdate) return;
        GameUpdater* updater = GameUpdater::getInstance();
        if (!updater->isSupportUpdateGame()) {
            ToastUI::getInstance()->addMsg("Can't support update game in this platform.", eng::Vec2(0, 0), 42,
                                           eng::Color3B(255, 255, 255));
            return;
        }
        // The digest the package must match is the one the platform side announced (DataManager);
        // without one the address goes to the browser and nothing is fetched.
        const std::string digest = DataManager::getInstance()->getInstallApkMd5();
        if (!PackageInstall::isDigest(digest)) {
            PackageInstall::start(url, "", digest, nullptr);
            return;
        }
        if (updater->isRunning()) {
            // One download at a time: the running one keeps its owner and its dialog.
            Log::log(Log::kWarn, "[PayManager] a package download is already running");
            return;
        }
        // The progress goes up before the download starts, so that the finish callback finds a
        // dialog to close even if it comes at once. That callback ignores its argument and closes
        // the dialog whatever the result.
        showDownloadProgress();
        PackageInstall::start(url, DM::DeviceManager::getInstance()->getUpdateApkPath(), digest,
                              [](bool) { closeDownloadProgress(); });
    });
    box->open();
}

void PayManager::showDownloadProgress() {
    eng::Scene* scene = runningScene();
    if (!scene) return;
    UpdateResUI* progress = UpdateResUI::create(UpdateResUI::UP_APK);
    if (!progress) return;
    // Shown in place: no transition.
    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    const eng::Vec2 centre(win.width / 2, win.height / 2);
    progress->setSwitchAnimType(UIBase::kNone);
    progress->setDestPos(centre);
    progress->setPosition(centre);
    progress->setVisible(false);
    progress->open();
    // No pointer to the dialog is kept; closeDownloadProgress() finds it by this tag alone.
    progress->setTag(kDownloadTag);
    scene->addChild(progress, kDownloadZOrder);
}

// Searches the scene running at the time of the call and loops until no child has the tag, so
// several dialogs would all go. Without a scene nothing happens.
void PayManager::closeDownloadProgress() {
    if (eng::Scene* scene = runningScene())
        while (eng::Node* progress = scene->getChildByTag(kDownloadTag)) scene->removeChild(progress);
}

// ---- The order ---------------------------------------------------------------------------------

PayManager::OrderRecord PayManager::buildOrderRecord(const CSProto::CMD_PAYCENTER_GEN_ORDERSC& answer) {
    // Numbers are stored as text because the record is a map of strings, and channelPay() turns
    // them back with atoi. Goods not found in the table leave title and content empty, and the
    // order still goes on.
    OrderRecord order;
    const GoodsManager::GoodsInfo* goods = GoodsManager::getInstance()->getGoodsInfo(answer.goodsId);
    order["pay_goodstitile"] = goods ? goods->title : "";
    order["pay_goodscontent"] = goods ? goods->getContent() : "";
    order["pay_goodsprice"] = std::to_string(answer.price);
    order["pay_goodsid"] = std::to_string(answer.goodsId);
    order["pay_chargeplatform"] = std::to_string(answer.chargePlatform);
    order["pay_paycode"] = textOf(answer.payCode.View());
    order["pay_appid"] = textOf(answer.pluginAppId.View());
    order["pay_gamename"] = DM::DeviceManager::getInstance()->getAppName();
    order["pay_innerorderid"] = textOf(answer.innerOrderId.View());
    order["pay_privateinfo"] = textOf(answer.privateInfo.View());
    for (const CSProto::OptionPara& option : answer.options) {
        // Option 137, for example, is stored as "pay_optionpara_137", the key under which
        // channelPay() looks for the web address. If a key is repeated, the last value stays.
        std::string key = "pay_optionpara_" + std::to_string(option.key);
        if (key.size() > 127) key.resize(127);
        order[key] = textOf(option.value.View());
    }
    return order;
}

void PayManager::onGetPayOrder(const KConnectProto::packs&, const CSProto::packs& game) {
    // Released before any check, so that a stopped or ignored order also ends the wait begun in
    // pay().
    unlock(kPayLock);
    const auto& answer = game.Body<CSProto::CMD_PAYCENTER_GEN_ORDERSC>();
    // A nonzero stop or the app-store platform ends the order here, before a record is built.
    if (answer.stop != 0 || answer.chargePlatform == kAppStorePlatform) return;
    // Without its id an order can be neither credited nor reconciled: nothing is paid for it.
    if (textOf(answer.innerOrderId.View()).empty()) {
        Log::log(Log::kWarn, "[PayManager] onGetPayOrder : order without an id ignored");
        return;
    }
    OrderRecord order = buildOrderRecord(answer);
    // Only the keys: the values are order data.
    for (const auto& entry : order)
        Log::log(Log::kDebug, "[PayManager] onGetPayOrder : TProductInfo [%s] :", entry.first.c_str());
    channelPay(order);
}

// The platform number in the record decides the channel, through the plug-in name the goods table
// gives for it. Web names are handled first and return; the other names lead to the card form or a
// loaded plug-in.
void PayManager::channelPay(OrderRecord& order) {
    GoodsManager* goods = GoodsManager::getInstance();
    const int platform = std::atoi(valueOf(order, "pay_chargeplatform").c_str());
    const std::string name = goods->getPluginNameByChargePlatform(platform);
    if (isWebChannel(name)) {
        // Option 139 says how to open the page and option 137 gives its address. A mode other than
        // the two known ones opens nothing.
        const std::string mode = valueOf(order, "pay_optionpara_139");
        const std::string url = valueOf(order, "pay_optionpara_137");
        if (mode != "browser" && mode != "innerpage") return;
        // The address comes from the order answer and goes to the browser or the in-app page, so
        // its form is checked before either gets it.
        if (!isHttpAddress(url)) {
            Log::log(Log::kWarn, "[PayManager] channelPay : web address refused, order %s",
                     valueOf(order, "pay_innerorderid").c_str());
            return;
        }
        if (mode == "browser") {
            DM::DeviceManager::getInstance()->openUrl(url);
        } else {
            WebUi::openPayPage(url, valueOf(order, "pay_optionpara_136"));
        }
        return;
    }
    const std::string payCode = valueOf(order, "pay_paycode");
    const std::string platformText = valueOf(order, "pay_chargeplatform");
    const std::string innerOrderId = valueOf(order, "pay_innerorderid");
    const int goodsId = std::atoi(valueOf(order, "pay_goodsid").c_str());
    const std::string plugin = goods->getPluginNameByChargePlatform(std::atoi(platformText.c_str()));
    // A platform without a plug-in name ends here, before m_lastOrder is replaced.
    if (plugin.empty()) return;
    Log::log(Log::kInfo, "[PayManager] channelPay : order %s", innerOrderId.c_str());
    // Stored before the form or plug-in starts, so getLastOrder() already gives this order while
    // it is being paid. Web orders return earlier and leave the previous record in place.
    m_lastOrder = order;
    if (plugin == kPrepaidPlugin) {
        // The card's order waits for its answer once the card is sent (prepaidCardSent).
        if (Iap19PayUI* form = Iap19PayUI::create()) {
            if (eng::Scene* scene = runningScene()) scene->addChild(form, kChooserZOrder);
            form->setSwitchAnimType(UIBase::kScale);
            form->setPayInfo(order);
            form->open();
        }
    } else {
        lockFor(kChannelPayLock);
        PluginLoader* loader = PluginLoader::getInstance();
        if (platform::Plugin* p = loader->loadPlugin(plugin, true, "")) {
            Log::log(Log::kInfo, "[PayManager] channelPay : pay start ");
            // The callback copies the strings it needs, because these locals are gone if the
            // result comes later; capturing this works because the manager is a static singleton.
            // The plug-in reports only a code and a message, so the inner order id is passed as
            // the outer one too.
            loader->pluginPay(p, order,
                              [this, plugin, platformText, payCode, goodsId, innerOrderId](
                                  int code, const std::string& msg) {
                                  Log::log(Log::kInfo, "[PayManager] %s : pay end,  result = %d, msg = %s",
                                           plugin.c_str(), code, msg.c_str());
                                  onPayEnd(code, std::atoi(platformText.c_str()), payCode.c_str(), goodsId,
                                           innerOrderId.c_str(), innerOrderId.c_str());
                              });
        }
    }
    // Reached for the card form and for plug-ins. Web channels and unknown platforms have returned
    // by now, so no purchase request is reported for them.
    TalkingDataHelper::getInstance()->login();
    TalkingDataHelper::getInstance()->onEventRequestPurchase(payCode);
}

// Ends a payment attempt. Null strings count as empty and a result of 0 is success; any other code
// only writes the log and releases the lock. On success the server is told first, then analytics,
// and then the order id is matched with the charge notice.
void PayManager::onPayEnd(int resCode, int chargePlatform, const char* payCode, int goodsId,
                          const char* outerOrderId, const char* innerOrderId) {
    const std::string code = payCode ? payCode : "";
    const std::string outer = outerOrderId ? outerOrderId : "";
    const std::string inner = innerOrderId ? innerOrderId : "";
    Log::log(Log::kInfo,
             "[PayManager] onPayEnd : resCode = %d, chargePlatform = %d, goodsId = %d, innerOrderID = %s",
             resCode, chargePlatform, goodsId, inner.c_str());
    // Released before the result is tested, so a failed payment ends the wait as well. Card orders
    // pass here too, although channelPay() takes this lock only for plug-ins.
    unlock(kChannelPayLock);
    if (resCode != 0) return;
    GoodsManager* goodsTable = GoodsManager::getInstance();
    const GoodsManager::GoodsInfo* goods = goodsTable->getGoodsInfo(goodsId);
    // Goods missing from the table do not stop the report: the server still gets the goods id, and
    // analytics gets quantity 0 and price 0.
    const int quantity = goods ? goods->creditedAmount() : 0;
    const double price = goods ? static_cast<double>(goods->priceYuan) : 0.0;
    const std::string paymentType = goodsTable->getPluginNameByChargePlatform(chargePlatform);
    MsgHelper::SendChare_succ(chargePlatform, goodsId, outer, inner);
    // The request is reported before any success for the same order. If the notice came first,
    // onChargeSucc() only stored the id, and the success is reported below, after this call.
    TalkingDataHelper::getInstance()->onChargeRequest(inner, code, price, "CNY", quantity, paymentType);
    Log::log(Log::kInfo, "[PayManager] on charge end: order %s, payment type is %s", inner.c_str(),
             paymentType.c_str());
    // If the notice for order "A1" has already come, its id is in m_succOrderIds: it is taken out
    // and the success reported now. Otherwise "A1" waits in m_requestOrderIds until onChargeSucc()
    // finds it. Erasing the match keeps it from being used a second time.
    auto it = std::find(m_succOrderIds.begin(), m_succOrderIds.end(), inner);
    if (it != m_succOrderIds.end()) {
        m_succOrderIds.erase(it);
        TalkingDataHelper::getInstance()->onChargeSuccess(inner);
        Log::log(Log::kInfo, "[PayManager] on charge succ, order id is:%s", inner.c_str());
    } else {
        remember(m_requestOrderIds, inner);
        Log::log(Log::kInfo, "[PayManager] on charge end, m_requestOrderIds push :%s", inner.c_str());
    }
}

// New ids go to the end and the oldest leave from the front: with 201 entries, 201 - 200 = 1 is
// erased. An id dropped this way can no longer be matched with its other half.
void PayManager::remember(std::vector<std::string>& list, const std::string& orderId) {
    list.push_back(orderId);
    if (list.size() > kMaxPendingOrders)
        list.erase(list.begin(), list.begin() + (list.size() - kMaxPendingOrders));
}

// The counterpart of the matching in onPayEnd(): a notice whose payment has already ended reports
// the success at once, while an early one leaves its id in m_succOrderIds for onPayEnd() to find.
void PayManager::onChargeSucc(const CSProto::CMD_NOTIFY_CHARGESUCCSC& notice) {
    const std::string orderId = textOf(notice.orderId.View());
    if (orderId.empty()) return;  // names no order
    auto it = std::find(m_requestOrderIds.begin(), m_requestOrderIds.end(), orderId);
    if (it != m_requestOrderIds.end()) {
        m_requestOrderIds.erase(it);
        TalkingDataHelper::getInstance()->onChargeSuccess(orderId);
        Log::log(Log::kInfo, "[PayManager] on charge succ, order id is:%s", orderId.c_str());
    } else {
        remember(m_succOrderIds, orderId);
        Log::log(Log::kInfo, "[PayManager] on charge succ, m_succOrderIds push :%s", orderId.c_str());
    }
}

// A copy separate from m_lastOrder, which another purchase may replace before the card's answer
// arrives.
void PayManager::prepaidCardSent(const OrderRecord& order) {
    m_pendingPrepaidOrder = order;
}

void PayManager::onPrepaidAnswer(const CSProto::CMD_PAYCENTER_PREPAID_CARD_DOPAYSC& answer) {
    // Only the order whose card was sent is ended, once, whatever was ordered since.
    if (m_pendingPrepaidOrder.empty()) {
        Log::log(Log::kWarn, "[PayManager] prepaid answer without a pending prepaid order ignored");
        return;
    }
    // The order is taken out before onPayEnd() runs. A moved-from map is valid but not guaranteed
    // empty, and emptiness is the sign that nothing is waiting, so clear() is needed for a second
    // answer to be ignored.
    const OrderRecord order = std::move(m_pendingPrepaidOrder);
    m_pendingPrepaidOrder.clear();
    const std::string orderId = valueOf(order, "pay_innerorderid");
    // Only the result is read from the answer; pay code, goods id and order id come from the
    // stored record. The platform is looked up from the plug-in name, the reverse of the lookup in
    // channelPay().
    onPayEnd(answer.result, GoodsManager::getInstance()->getChargePlatformByPluginName(kPrepaidPlugin),
             valueOf(order, "pay_paycode").c_str(), std::atoi(valueOf(order, "pay_goodsid").c_str()),
             orderId.c_str(), orderId.c_str());
    // A failed card has already been through onPayEnd() for its log entry; only the success box is
    // skipped.
    if (answer.result != 0) return;
    if (MsgBoxUI* box = MsgBoxUI::create()) {
        box->setTitle(text("alert_title"));
        box->setRichContent(text("19paysuccess_hint"), 28);
        box->open();
    }
}

// Sends the purchase backup stored for the current account to be verified. Returns 1 when a
// request went out and 0 when the flag is unset, the type is missing (read as -1) or one of the
// three strings is empty. The stored values are not erased here, so a later call can send them
// again.
int PayManager::verifyIapByLocal() {
    eng::UserDefault& settings = eng::UserDefault::getInstance();
    if (!settings.getBoolForKey(getAccountKey("iapBackupPrefix_has"), false)) return 0;
    const int type = settings.getIntegerForKey(getAccountKey("iapBackupPrefix_type"), -1);
    if (type == -1) return 0;
    const std::string order = settings.getStringForKey(getAccountKey("iapBackupPrefix_order"), "");
    const std::string pi = settings.getStringForKey(getAccountKey("iapBackupPrefix_PI"), "");
    const std::string data = settings.getStringForKey(getAccountKey("iapBackupPrefix_data"), "");
    if (order.empty() || pi.empty() || data.empty()) return 0;
    MsgHelper::SendVerifyIAPOrder(type, order, pi, data);
    ToastUI::getInstance()->addMsgByGameText("verify_iap_alert");
    return 1;
}

bool PayManager::isChinaMobile() const {
    return isChinaMobileJNI();
}

bool PayManager::isChinaUnicom() const {
    return isChinaUnicomJNI();
}

bool PayManager::isChinaTelecom() const {
    return isChinaTelecomJNI();
}

// The first match wins, and 0 means that none of the three checks answered true. The codes do not
// follow the order of the tests: China Telecom is 3 but is asked before China Unicom, which is 2.
int PayManager::getOperaterType() const {
    if (isChinaMobile()) return 1;
    if (isChinaTelecom()) return 3;
    if (isChinaUnicom()) return 2;
    return 0;
}
