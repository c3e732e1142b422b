/*
 * Builds the hall from the layout of the current UI type, fills in the player's name, VIP level
 * and coins, and leads a tapped game through a resource check to its room list or warp. init()
 * binds the buttons, cards and server messages; onEnter() then registers the pop-ups with
 * HallEventTriggerManager, which opens them through the functions given here. Coin rewards share
 * one scheme: a start callback holds the coin label, an end callback flies the coins and counts
 * up, and a delayed step releases the hold and shows DataManager's amount. Callbacks that may
 * outlive the hall carry a weak pointer to m_alive and test it first.
 */
#include "lobby/HallScene.h"

#include <cmath>

#include "core/AccountKey.h"
#include "core/DataManager.h"
#include "core/DebugHelper.h"
#include "core/DeviceManager.h"
#include "core/FishingEntry.h"
#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/GoodsManager.h"
#include "core/HallEventTriggerManager.h"
#include "core/Log.h"
#include "core/PluginLoader.h"
#include "core/ProcessSettings.h"
#include "core/ResManager.h"
#include "core/Saturate.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/KeyCodes.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/Timeline.h"
#include "engine/UserDefault.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "lobby/AccountSystemUi.h"
#include "lobby/LobbyUi.h"
#include "lobby/VerifyCodeUI.h"
#include "net/AssetsDownloader.h"
#include "net/LinkUi.h"
#include "net/MsgHelper.h"
#include "proto/CSProto.h"
#include "proto/KConnectProto.h"
#include "ui/CustomActions.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"
#include "ui/UIBase.h"
#include "ui/UpdateResUI.h"

namespace {
// First key of the observers initMsg() adds; the second is the message number.
constexpr int kProcCommand = 96;
constexpr int kMillion = 1000000;
constexpr int kCoinType = 2;
constexpr int kVipType = 7;
constexpr int kRatingType = 25;
constexpr int kFishingMap = 1101;
constexpr int kFishingMoreGamesBit = 36;
// Longest time a coin hold lasts when its effect never reports an end.
constexpr float kHoldFallbackSeconds = 10.f;
// Time between the start of the coin flight and the release of the hold. updateCoin() cuts it to a
// whole second, so the count-up of 1 s is over 0.025 s before the final amount is set.
constexpr float kGainEffectSeconds = 1.025f;

std::string layoutForType() {
    switch (CurrentGameUiType) {
        case 5:
            return "publish/HallUi05.csb";
        case 1:
            return "publish/HallUi01.csb";
        case 2:
            return "publish/HallUi02.csb";
        case 3:
            return "publish/HallUi03.csb";
        default:
            return "publish/HallUi_1_new.csb";
    }
}

// Takes a finished mask, not a bit number. The masks are built with 1LL because bits such as 33,
// 35, 36 and 38 do not fit into a 32-bit int.
bool funcOff(long long bit) {
    return DataManager::getInstance()->disableFuncMask(bit);
}

long long playerCoin() {
    return DataManager::getInstance()->getCoin();
}

eng::Vec2 worldCentre(eng::Node* node) {
    if (!node) return eng::Vec2(0, 0);
    const eng::Size size = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
}

void setOpacityOf(eng::Node* node, int opacity) {
    if (node) node->setOpacity(static_cast<uint8_t>(opacity));
}
}  // namespace

HallScene* HallScene::s_instance = nullptr;

HallScene* HallScene::create() {
    return eng::createRef<HallScene>();
}

HallScene* HallScene::GetCurInstance() {
    return s_instance;
}

HallScene::HallScene() {
    updateDesignResolutionSize(false);
    s_instance = this;
}

HallScene::~HallScene() {
    *m_alive = false;
    // The dispatcher was given raw pointers to the callbacks in m_callbacks, so the observers have
    // to go before that member is destroyed.
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
    eng::Director::getInstance()->getEventDispatcher()->removeListenersForOwner(this);
    // When another hall was constructed before this one is destroyed, s_instance already names the
    // newer one and has to stay.
    if (s_instance == this) s_instance = nullptr;
}

bool HallScene::init() {
    if (!Scene::init()) return false;
    // Qualified because HallScene::setName() writes the player's name label and does not name the
    // node.
    eng::Node::setName("HallScene");
    m_rootWidget = NodeHelper::CreateWidgetFromFile((layoutForType()).c_str());
    if (!m_rootWidget) {
        Log::log(4, "HallScene: layout %s missing", layoutForType().c_str());
        // A missing layout still gives a hall: with an empty root the lookups below find nothing
        // and their parts are skipped.
        m_rootWidget = eng::ui::Widget::create();
        if (!m_rootWidget) return false;
    }
    const float winHeight = eng::Director::getInstance()->getWinSize().height;
    // Centres the layout vertically: a window 1136 high and a layout 960 high give an offset of
    // 88. A layout taller than the window gets a negative offset and overhangs equally at top and
    // bottom.
    m_rootWidget->setPosition(eng::Vec2(0, (winHeight - m_rootWidget->getContentSize().height) * 0.5f));
    setTag(SceneTag::kHall);
    if (DebugHelper::getInstance()->isReturnMain()) {
        if (auto* back = eng::ui::Text::create("RETURN", "", 25)) {
            back->setName("Label_return");
            back->setAnchorPoint(eng::Vec2(0.5f, 1.f));
            back->setPosition(eng::Vec2(320, m_rootWidget->getContentSize().height));
            back->setLocalZOrder(10);
            back->setBright(true);
            back->setTouchEnabled(true);
            back->addTouchEventListener([](eng::Ref*, eng::ui::Widget::TouchEventType type) {
                if (type == eng::ui::Widget::TouchEventType::ENDED) SM::LinkUi::get().logout();
            });
            m_rootWidget->addChild(back);
        }
    }
    // The shine mask: the two mask pictures become the stencil of the panel's contents.
    if (eng::Node* shine = NodeHelper::GetChildByNameRecursion(m_rootWidget, "Panel_shine")) {
        auto* left =
            dynamic_cast<eng::ui::ImageView*>(NodeHelper::GetChildByNameRecursion(shine, "Image_maskl"));
        auto* right =
            dynamic_cast<eng::ui::ImageView*>(NodeHelper::GetChildByNameRecursion(shine, "Image_maskr"));
        // Both pictures are needed; with one missing the panel keeps its plain, unclipped
        // contents.
        if (left && right) {
            eng::Node* stencil = eng::Node::create();
            for (eng::ui::ImageView* image : {left, right}) {
                eng::Sprite* sprite = eng::Sprite::create(image->getFileName());
                if (!sprite) continue;
                sprite->setPosition(image->getPosition());
                sprite->setAnchorPoint(image->getAnchorPoint());
                stencil->addChild(sprite);
                // Taken out before the children are copied below, so the mask picture becomes part
                // of the stencil and not of the clipped contents.
                image->removeFromParent();
            }
            if (eng::ClippingNode* clip = eng::ClippingNode::create(stencil)) {
                clip->setAlphaThreshold(0.01f);
                // A copy of the list, since moving a child changes the panel's own list during the
                // loop.
                std::vector<eng::Node*> children = shine->getChildren();
                for (eng::Node* child : children) {
                    // The extra reference keeps the child alive between leaving the panel and
                    // joining the clip node, and removal without cleanup keeps its running
                    // actions.
                    child->retain();
                    child->removeFromParentAndCleanup(false);
                    clip->addChild(child);
                    child->release();
                }
                shine->addChild(clip);
            }
        }
    }
    initBtns();
    if (eng::Node* portrait = NodeHelper::GetChildByNameRecursion(m_rootWidget, "Panel_portaitdef"))
        portrait->setLocalZOrder(-2);
    if (auto* mask = NodeHelper::find<eng::ui::Widget>(m_rootWidget, "Panel_mask"))
        NodeHelper::InitMinePortaitNode(mask);
    initGameEntries();
    if (eng::Node* pictures = NodeHelper::GetChildByNameRecursion(m_rootWidget, "Panel_randonimage")) {
        (void)pictures;
        // The delay comes first, so the layout's own picture stays for 10 s before the first
        // change. The cross-fade in rotatePicture() takes 1.5 s and is long over when the next one
        // starts.
        auto* rotate = eng::RepeatForever::create(eng::Sequence::create(
            {eng::DelayTime::create(10.f), eng::CallFunc::create([this] { rotatePicture(); })}));
        if (rotate) runAction(rotate);
    }
    initMsg();
    // Mode 0 takes the rating button away at once from a player whose stored state says it is
    // done.
    commentUiOperation(0);
    initData();
    // The hall owns m_alive, so the weak pointer expires with the hall and tells the callback not
    // to touch it.
    std::weak_ptr<bool> alive = m_alive;
    eng::Director::getInstance()->getEventDispatcher()->addKeyListener(
        [this, alive](eng::KeyCode code, bool pressed) {
            // Acts on the release of the key, so one press gives one reaction.
            if (alive.expired() || pressed) return;
            if (code != eng::KeyCode::KEY_BACK && static_cast<int>(code) != 21) return;
            // An open room list takes the back key for itself; the exit question comes when none
            // is showing.
            eng::Node* list = getChildByName("CardSessionUi");
            if (list && list->isVisible()) {
                // Closed as its own close button would (its closing restores the hall's music).
                if (auto* dialog = dynamic_cast<UIBase*>(list))
                    dialog->close();
                else
                    list->setVisible(false);
                return;
            }
            existGame();
        },
        this);
    addChild(m_rootWidget);
    initSubUI();
    initOnlineGift();
    loadIcon();
    initEditView();
    return true;
}

void HallScene::loadIcon() {
    const std::string name = GameText::getInstance()->getText("com_icon_name");
    if (name.empty()) return;
    const std::string path = eng::FileUtils::getInstance().fullPathForFilename(name);
    // Handed to DeviceManager just when the file was found but the texture cache could not load
    // it.
    if (path.empty() || eng::TextureCache::getInstance()->addImage(path)) return;
    DM::DeviceManager::getInstance()->loadFileByPlatform(path);
}

// ---- player panel ----

eng::Node* HallScene::getNode(int n) {
    auto it = m_nodeCache.find(n);
    if (it != m_nodeCache.end()) return it->second;
    // The index is the argument of getNode(): 0 name, 1 VIP level, 2 coins, 3 the sending panel.
    // The range test below has to grow with this list.
    static const char* const names[] = {"Label_name", "AtlasLabel_vip", "Label_coin", "Panel_sending"};
    if (n < 0 || n > 3) return nullptr;
    eng::Node* node = NodeHelper::GetChildByNameRecursion(m_rootWidget, names[n]);
    // A failed lookup is cached as null too, so a node added to the layout after the first call is
    // not found through here.
    m_nodeCache[n] = node;
    return node;
}

void HallScene::setName(const char* name) {
    // A null name shows as empty, and a long one is shortened by the helper with a limit of 12.
    if (auto* label = dynamic_cast<eng::ui::Text*>(getNode(0)))
        label->setString(StringHelper::DealUTF8StringWithMaxLen(name ? name : "", 12));
}

void HallScene::setVip(int level) {
    // The layouts differ in the type of this label, so the atlas is tried first and plain text
    // second.
    if (auto* atlas = dynamic_cast<eng::ui::TextAtlas*>(getNode(1)))
        atlas->setString(std::to_string(level));
    else if (auto* text = dynamic_cast<eng::ui::Text*>(getNode(1)))
        text->setString(std::to_string(level));
}

void HallScene::initData() {
    DataManager* player = DataManager::getInstance();
    setName(player->getName().c_str());
    setCoin(playerCoin());
    setVip(player->getVip());
}

// ---- coins ----

void HallScene::setCoin(long long coins) {
    auto* label = dynamic_cast<eng::ui::Text*>(getNode(2));
    if (!label) return;
    if (coins < 0) coins = 0;
    // Exactly 100000 still shows its digits. Above that the amount is given in ten thousands:
    // 250000 reaches the format as 25.0.
    if (coins > 100000) {
        // The text table's format takes the amount only when it holds exactly one floating
        // conversion; otherwise the plain number is shown.
        const std::string format = lobby::gameText("fruit_coin_format");
        const std::string shown =
            StringHelper::FormatOne(format.c_str(), static_cast<double>(coins) / 10000.0);
        label->setString(shown.empty() ? StringHelper::Lltoa(coins) : StringHelper::CutUTF8(shown, 31));
    } else {
        label->setString(StringHelper::Lltoa(coins));
    }
}

void HallScene::updateCoin(bool animate, float seconds, long long value) {
    // -1 stands for the amount DataManager holds now, so a caller without its own number passes
    // -1.
    if (value == -1) value = playerCoin();
    if (!animate) {
        setCoin(value);
        return;
    }
    eng::Node* label = getNode(2);
    if (!label) return;
    // An earlier count-up would go on writing to the same label, so it is stopped before a new
    // amount is set or counted to.
    label->stopActionByTag(kCountUpTag);
    // The fraction is cut off: 1.025 counts for 1 s, while 0.5 becomes 0 and the amount is set at
    // once without counting.
    const int whole = static_cast<int>(seconds);
    if (whole <= 0) {
        setCoin(value);
        return;
    }
    // Counts from the amount a reward started from (shown in plain digits) up to the new one, in
    // ten thousands above 10000.
    if (auto* text = dynamic_cast<eng::ui::Text*>(label))
        text->setString(StringHelper::Lltoa(std::max(0LL, m_shownCoin)));
    ScrollNumberTo* count = ScrollNumberTo::create(whole, value);
    if (!count) return;
    count->setUnit(10000, lobby::gameText("fruit_coin_format"));
    count->setTag(kCountUpTag);
    label->runAction(count);
}

// True when no effect holds the label and no payment result is being waited for. onAttributes()
// asks this before it shows a new coin amount, so a server change does not appear ahead of the
// effect that presents it.
bool HallScene::needAutoUpdateCoin() const {
    for (const auto& [tag, held] : m_coinHolds)
        if (held) return false;
    return !DataManager::getInstance()->getWaitPaySuccEnd();
}

bool HallScene::isCoinHeld(int holdTag) const {
    // Looked up with find, so asking about a tag that was never held answers false without adding
    // an entry.
    auto it = m_coinHolds.find(holdTag);
    return it != m_coinHolds.end() && it->second;
}

void HallScene::initCoin() {
    // onEnter() can run more than once for one hall, and the name keeps it from making a second
    // copy.
    if (NodeHelper::GetChildByNameRecursion(this, "Image_coinfg")) return;
    auto* coin = NodeHelper::find<eng::ui::Widget>(m_rootWidget, "Image_coin");
    if (!coin) return;
    eng::ui::Widget* copy = coin->clone();
    if (!copy) return;
    copy->setPosition(worldCentre(coin));
    copy->setName("Image_coinfg");
    copy->setVisible(false);
    // Above the dialogs, which this class adds at 100 to 106.
    addChild(copy, 110);
}

void HallScene::onGainCoinStart(int holdTag) {
    // The prize panel runs the same effect without holding the label, so server changes still show
    // meanwhile.
    const bool holds = holdTag != kPrizePanelHold;
    if (holds) m_coinHolds[holdTag] = true;
    // The hold tag is also the tag of an action on the scene. One action per tag exists at a time:
    // this fallback first, then the finish step that replaces it when the effect reports its end.
    stopActionByTag(holdTag);
    auto* fallback = eng::Sequence::create(
        {eng::DelayTime::create(kHoldFallbackSeconds), eng::CallFunc::create([this, holdTag, holds] {
             if (holds) m_coinHolds[holdTag] = false;
         })});
    fallback->setTag(holdTag);
    runAction(fallback);
    // Remembers the amount before the reward; the end callback counts up from here.
    m_shownCoin = playerCoin();
}

void HallScene::flyCoins(int holdTag, eng::Node* from) {
    eng::Node* target =
        m_rootWidget ? NodeHelper::GetChildByNameRecursion(m_rootWidget, "Image_coin") : nullptr;
    // Without a source or a coin picture there is nowhere to fly, but the callers still go on to
    // update the amount.
    if (!from || !target) return;
    // The tasks dialog names the point its coins leave from.
    eng::Node* start = from;
    if (holdTag == kRewardHold)
        if (eng::Node* fly = NodeHelper::GetChildByNameRecursion(from, "Panel_coinfly")) start = fly;
    // The gifts that pop up over the hall always fly; the bar's dialogs only while they are shown.
    const bool always = holdTag == kOnlineGiftHold || holdTag == kConLoginHold || holdTag == kPrizePanelHold;
    // A bar dialog closed before its reward arrived has no visible place for the coins to start
    // from.
    if (!always && !NodeHelper::IsShow(from)) return;
    const eng::Size a = start->getContentSize();
    // Centres are taken in each node's own space and converted to world space, because the two
    // nodes have different parents.
    const eng::Size b = target->getContentSize();
    NodeHelper::ShowCoinAnim(start->convertToWorldSpace(eng::Vec2(a.width / 2, a.height / 2)),
                             target->convertToWorldSpace(eng::Vec2(b.width / 2, b.height / 2)));
}

// A win sets the label at once, as 0.5 s cuts down to no count-up, and keeps the hold until
// onLotteryEnd() or the fallback. A loss has no coins to fly, so the hold ends here and the
// delayed chat lines are let go.
void HallScene::onLotteryResult(bool won) {
    if (won) {
        updateCoin(true, 0.5f, playerCoin());
        // The later count-up in onLotteryEnd() then starts from the amount the label shows now.
        m_shownCoin = playerCoin();
        return;
    }
    stopActionByTag(kLotteryHold);
    m_coinHolds[kLotteryHold] = false;
    m_chatBar.dealDelayMsg();
}

void HallScene::onLotteryEnd(eng::Node* from) {
    flyCoins(kLotteryHold, from);
    updateCoin(true, kGainEffectSeconds, -1);
    // Removes the fallback started by onGainCoinStart(); the finish step below takes over its tag
    // and its duty to release the hold.
    stopActionByTag(kLotteryHold);
    auto* finish =
        eng::Sequence::create({eng::DelayTime::create(kGainEffectSeconds), eng::CallFunc::create([this] {
                                   // Cleared before dealDelayMsg(), because the chat bar's held
                                   // test, set in initEditView(), reads this very entry.
                                   m_coinHolds[kLotteryHold] = false;
                                   updateCoin(false, 0, -1);
                                   m_chatBar.dealDelayMsg();
                               })});
    finish->setTag(kLotteryHold);
    runAction(finish);
}

void HallScene::onGainCoinEnd(int holdTag, eng::Node* from, long long amount) {
    const bool holds = holdTag != kPrizePanelHold;
    flyCoins(holdTag, from);
    // Counts from the remembered amount to that amount plus the reward: 5000 and a reward of 300
    // count up to 5300. The saturating sum keeps huge amounts from wrapping round to negative.
    updateCoin(true, kGainEffectSeconds, core::saturatingAdd(m_shownCoin, amount));
    // The rating dialog closes with its effect: the dialog the coins fly from (its claim button).
    eng::RefPtr<UIBase> closing;
    if (holdTag == kCommentHold)
        for (eng::Node* n = from; n && !closing; n = n->getParent()) closing = dynamic_cast<UIBase*>(n);
    stopActionByTag(holdTag);
    auto* finish = eng::Sequence::create(
        {eng::DelayTime::create(kGainEffectSeconds), eng::CallFunc::create([this, holdTag, holds, closing] {
             if (holds) m_coinHolds[holdTag] = false;
             // Replaces the computed sum with DataManager's amount, which also brings in changes
             // that were kept off the label during the hold.
             updateCoin(false, 0, -1);
             if (closing) closing->close();
         })});
    finish->setTag(holdTag);
    runAction(finish);
}

GainCoinCallbacks HallScene::coinCallbacksFor(const std::string& panelName) {
    // Links a dialog's node name to its hold. The two cash cow panels share one, so a start from
    // either replaces the other's fallback.
    static const std::map<std::string, int> holds{{"Panel_reward", kRewardHold},
                                                  {"Panel_comment", kCommentHold},
                                                  {"Panel_cashcow", kCashCowHold},
                                                  {"Panel_newcashcow", kCashCowHold},
                                                  {"Panel_rank", kRankHold},
                                                  {"Panel_recommend", kRecommendHold},
                                                  {"Panel_online_gift", kOnlineGiftHold},
                                                  {"Panel_conloginRoot", kConLoginHold},
                                                  {"HallPrizePanel", kPrizePanelHold}};
    GainCoinCallbacks callbacks;
    // The callbacks are kept by dialogs and not by the hall, so each tests whether the hall still
    // exists before it calls a member.
    std::weak_ptr<bool> alive = m_alive;
    // The lottery reports its result and its end separately, so it gets three callbacks of its own
    // and is not in the table.
    if (panelName == "Panel_lottery") {
        callbacks.start = [this, alive] {
            if (!alive.expired()) onGainCoinStart(kLotteryHold);
        };
        callbacks.lotteryResult = [this, alive](bool won) {
            if (!alive.expired()) onLotteryResult(won);
        };
        callbacks.lotteryEnd = [this, alive](eng::Node* from, bool) {
            if (!alive.expired()) onLotteryEnd(from);
        };
        return callbacks;
    }
    auto it = holds.find(panelName);
    // A panel without a hold gets empty callbacks.
    if (it == holds.end()) return callbacks;
    const int tag = it->second;
    callbacks.start = [this, alive, tag] {
        if (!alive.expired()) onGainCoinStart(tag);
    };
    callbacks.end = [this, alive, tag](eng::Node* from, long long amount) {
        if (!alive.expired()) onGainCoinEnd(tag, from, amount);
    };
    return callbacks;
}

// ---- feature bar, online gift, chat bar ----

void HallScene::initSubUI() {
    m_subUi.init(m_rootWidget, [this](const std::string& panel) { return coinCallbacksFor(panel); });
}

void HallScene::initOnlineGift() {
    // Runs on each opening of the gift dialog, so one that is reused gets its coin callbacks
    // again.
    m_onlineGift.init(this, m_rootWidget, [this](eng::Node* dialog) {
        callService(ServiceRegistry::get().hall.setGainCoinCallbacks, dialog,
                    coinCallbacksFor("Panel_online_gift"));
    });
}

void HallScene::initEditView() {
    // The chat bar gets a test and not a value, so the hold is read when a line arrives.
    m_chatBar.init(this, m_rootWidget, [this] { return isCoinHeld(kLotteryHold); });
}

// ---- account, quick-start and rating buttons ----

void HallScene::initBtns() {
    DataManager* player = DataManager::getInstance();
    if (eng::Node* panel = NodeHelper::GetChildByNameRecursion(m_rootWidget, "Panel_accountbtn")) {
        // The game's own accounts only: no login plug-in and no authentication channel.
        panel->setVisible(PluginLoader::getInstance()->getLoginPluginName().empty() &&
                          player->getAuthChannel() == 0);
        if (eng::Node* effect = NodeHelper::GetChildByNameRecursion(panel, "Panel_effect")) {
            eng::Sprite* anim = NodeHelper::CreateFrameAnim("publish/accountSystem/to_login_000", 7, 0.1f,
                                                            nullptr, 1000000000u, ".png", false);
            if (anim) {
                anim->setScale(1.f);
                anim->setAnchorPoint(eng::Vec2(0, 0));
                anim->setPosition(eng::Vec2(0, 0));
                effect->addChild(anim, 1000);
            }
        }
        if (auto* bind = NodeHelper::find<eng::ui::Widget>(panel, "Button_bindaccount")) {
            // A phone number of 0 offers binding and a positive one offers the password, so at
            // most one of the two buttons shows. Both are decided here, when the hall is built.
            bind->setVisible(player->getPhoneNumber() == 0);
            bind->addTouchEventListener([](eng::Ref*, eng::ui::Widget::TouchEventType type) {
                if (type == eng::ui::Widget::TouchEventType::ENDED)
                    AccountSystemUi::ShowAccountUi(AccountSystemUi::kBinding, "");
            });
        }
        if (auto* password = NodeHelper::find<eng::ui::Widget>(panel, "Button_setpassword")) {
            password->setVisible(player->getPhoneNumber() > 0);
            // The phone number is read again at the tap, so a number stored after the hall was
            // built is the one passed on.
            password->addTouchEventListener([](eng::Ref*, eng::ui::Widget::TouchEventType type) {
                if (type == eng::ui::Widget::TouchEventType::ENDED)
                    AccountSystemUi::ShowAccountUi(
                        AccountSystemUi::kSetPwd,
                        std::to_string(DataManager::getInstance()->getPhoneNumber()));
            });
        }
    }
    if (auto* quick = NodeHelper::find<eng::ui::Widget>(m_rootWidget, "Button_quickstart")) {
        quick->setVisible(false);
        std::weak_ptr<bool> alive = m_alive;
        quick->addTouchEventListener([alive](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type != eng::ui::Widget::TouchEventType::ENDED || alive.expired()) return;
            eng::Audio::getInstance().playEffect("music/com_enter.ogg");
            auto* timelines = eng::TimelineManager::getInstance();
            if (!timelines->getTimeline(kLayoutName, "quickstart")) return;
            // The quick-start message is sent from the timeline's callback and not at the tap. The
            // hall may be gone by then, hence the weak pointer.
            timelines->playTimeline(kLayoutName, "quickstart", [alive] {
                if (!alive.expired()) MsgHelper::SendQuickStartMsg();
            });
        });
    }
}

// Mode 0 hides the rating button once the player's state is past 1; mode 1 presses it from code.
// Other values do nothing, and so does a layout without the button.
void HallScene::commentUiOperation(int press) {
    if (!m_rootWidget) return;
    eng::Node* buttons = m_rootWidget->getChildByName("Panel_buttons");
    // The direct child is tried first; the recursive search covers layouts that nest the panel
    // deeper.
    if (!buttons) buttons = NodeHelper::GetChildByNameRecursion(m_rootWidget, "Panel_buttons");
    if (!buttons) return;
    eng::Node* found = buttons->getChildByName("Button_comment");
    if (!found) found = NodeHelper::GetChildByNameRecursion(buttons, "Button_comment");
    auto* comment = dynamic_cast<eng::ui::Widget*>(found);
    if (!comment) return;
    DataManager* player = DataManager::getInstance();
    if (press == 0) {
        // The state read unsigned: a negative one counts as rated too.
        if (comment->isVisible() && static_cast<unsigned>(player->getRatingState()) > 1)
            comment->setVisible(false);
    } else if (press == 1) {
        // Runs the button's own tap listener, so the prompt opens by the same way as a real tap.
        // The handler of message 931 sets the flag just before it calls this.
        if (player->getRatingPromptHandled() && comment->isVisible())
            comment->runTouchPhase(eng::ui::Widget::TouchEventType::ENDED);
    }
}

// ---- enter and exit ----

void HallScene::onEnter() {
    // Set again on each entry, since the constructor's call runs once and another scene may have
    // changed the resolution in between.
    updateDesignResolutionSize(false);
    Scene::onEnter();
    initCoin();
    eng::Audio::getInstance().playBackgroundMusic("music/com_bg1.mp3", true);
    // Switched on while the hall is on stage; onExit() switches it off again.
    DataManager::getInstance()->setNeedDealBackDown(true);
    // Registered before OnHallEnter() below, so the manager already knows how to open and close
    // the pop-ups when it is told of the entry.
    registerPopupTriggers();
    DataManager* player = DataManager::getInstance();
    // Just for a type 5 build that currently shows the type 0 hall, with the panel allowed and bit
    // 38 not switched off.
    if (BuildGameUiType == 5 && CurrentGameUiType == 0 && player->getHallPrizePanelAllowed() &&
        !player->disableFuncMask(1LL << 38))
        openHallPrizePanel(nullptr);
    HallEventTriggerManager::getInstance()->OnHallEnter();
}

void HallScene::onExit() {
    HallEventTriggerManager::getInstance()->OnHallExit();
    Scene::onExit();
    // With this flag set, openConLoginGiftUI() completes its event at once, so coming back to the
    // hall does not bring that dialog up again unless the flag is cleared elsewhere.
    DataManager::getInstance()->setAwardConLoginGift(true);
    eng::Audio::getInstance().stopBackgroundMusic();
    DataManager::getInstance()->setNeedDealBackDown(false);
    // An effect cut off by leaving must not keep the coin label blocked when the hall is entered
    // again.
    for (auto& [tag, held] : m_coinHolds) held = false;
}

void HallScene::registerPopupTriggers() {
    auto* queue = HallEventTriggerManager::getInstance();
    // Entry i is the panel the close function of kPopupEvents[i] removes, so both lists have to
    // keep the same order and length.
    static const char* const panels[] = {"Panel_lSUI", "Panel_conloginRoot", "VerifyCodeUI", "NoticeUi"};
    for (int i = 0; i < 4; ++i) {
        const std::string event = kPopupEvents[i];
        const std::string panel = panels[i];
        std::weak_ptr<bool> alive = m_alive;
        queue->RegisterHallEventTrigger(
            event,
            [this, alive, event](HallEventTriggerManager::CloseCallback done) {
                if (alive.expired()) return;
                m_opened.push_back(event);
                // Each open function is handed done and calls it with the event name when its
                // pop-up is over or is not wanted. An event no branch knows is completed at once.
                if (event == "openVerifyCodeUI")
                    openVerifyCodeUI(done);
                else if (event == "openLimitedSaleUI")
                    openLimitedSaleUI(done);
                else if (event == "openConLoginGiftUI")
                    openConLoginGiftUI(done);
                else if (event == "openAnnouncementUI")
                    openAnnouncementUI(done);
                else if (done)
                    done(event);
            },
            [this, alive, panel] {
                if (!alive.expired()) closePanelUI(panel);
            });
    }
}

namespace {
// The completion of a pop-up's event when its dialog is closed or hidden.
void finishOnClose(eng::Node* dialog, HallEventTriggerManager::CloseCallback done, const std::string& event) {
    if (auto* ui = dynamic_cast<UIBase*>(dialog))
        ui->addEventCallback([done, event](UIBase::Event e) {
            if ((e == UIBase::kClosed || e == UIBase::kHidden) && done) done(event);
        });
}

void openUnlessShown(eng::Node* dialog) {
    // A dialog already on screen is left alone, so its opening does not start over.
    if (dialog->isVisible()) return;
    if (auto* ui = dynamic_cast<UIBase*>(dialog))
        ui->open();
    else
        dialog->setVisible(true);
}
}  // namespace

void HallScene::openLimitedSaleUI(HallEventTriggerManager::CloseCallback done) {
    const std::string event = "openLimitedSaleUI";
    eng::Node* dialog = NodeHelper::GetChildByNameRecursion(this, "Panel_lSUI");
    if (!dialog) {
        dialog = callService(ServiceRegistry::get().hall.createHallDialog, std::string("Panel_lSUI"));
        if (!dialog) {
            // Without a dialog no close event can follow, so the completion is reported here.
            if (done) done(event);
            return;
        }
        dialog->setName("Panel_lSUI");
        dialog->setVisible(false);
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        if (auto* ui = dynamic_cast<UIBase*>(dialog))
            ui->setDestPos(eng::Vec2(win.width / 2, win.height / 2));
        // Attached just when the dialog is made; attaching it again on reuse would report one
        // closing twice.
        finishOnClose(dialog, done, event);
        addChild(dialog, 100);
    }
    openUnlessShown(dialog);
}

void HallScene::openConLoginGiftUI(HallEventTriggerManager::CloseCallback done) {
    const std::string event = "openConLoginGiftUI";
    // A gift already marked as awarded needs no dialog, so the event ends here.
    if (DataManager::getInstance()->isAwardConLoginGift()) {
        if (done) done(event);
        return;
    }
    eng::Node* dialog = NodeHelper::GetChildByNameRecursion(this, "Panel_conloginRoot");
    if (!dialog) {
        HallServices& hall = ServiceRegistry::get().hall;
        dialog = callService(hall.createHallDialog, std::string("Panel_conloginRoot"));
        if (!dialog) {
            if (done) done(event);
            return;
        }
        dialog->setName("Panel_conloginRoot");
        dialog->setVisible(false);
        if (auto* ui = dynamic_cast<UIBase*>(dialog)) ui->setSwitchAnimType(UIBase::kNone);
        // Given before the dialog opens, so a reward claimed at once already finds its callbacks.
        callService(hall.setGainCoinCallbacks, dialog, coinCallbacksFor("Panel_conloginRoot"));
        finishOnClose(dialog, done, event);
        addChild(dialog, 102);
    }
    openUnlessShown(dialog);
}

void HallScene::openAnnouncementUI(HallEventTriggerManager::CloseCallback done) {
    const std::string event = "openAnnouncementUI";
    DataManager* player = DataManager::getInstance();
    if (!player->getNeedShowNotice()) {
        if (done) done(event);
        return;
    }
    if (!getChildByName("NoticeUi")) {
        HallServices& hall = ServiceRegistry::get().hall;
        eng::Node* dialog = callService(hall.createHallDialog, std::string("NoticeUi"));
        if (dialog) {
            dialog->setName("NoticeUi");
            addChild(dialog, 105);
            const eng::Size win = eng::Director::getInstance()->getWinSize();
            dialog->setPosition(eng::Vec2(win.width / 2, win.height / 2));
            if (auto* ui = dynamic_cast<UIBase*>(dialog)) {
                ui->setDestPos(eng::Vec2(win.width / 2, win.height / 2));
                ui->open();
            }
            // This dialog reports its end through the close-callback service, where the other
            // created dialogs use finishOnClose().
            callService(hall.setCloseCallback, dialog, [done, event] {
                if (done) done(event);
            });
        } else if (done) {
            done(event);
        }
    }
    // Cleared even when no dialog could be made, so a later call completes its event without
    // trying again.
    player->setNeedShowNotice(false);
}

void HallScene::openHallPrizePanel(HallEventTriggerManager::CloseCallback done) {
    // onEnter() calls this with no completion, so the panel opens outside the manager's queue;
    // finishOnClose() tests done for that case.
    eng::Node* dialog = getChildByName("HallPrizePanel");
    if (!dialog) {
        HallServices& hall = ServiceRegistry::get().hall;
        dialog = callService(hall.createHallDialog, std::string("HallPrizePanel"));
        if (!dialog) return;
        dialog->setName("HallPrizePanel");
        dialog->setVisible(false);
        finishOnClose(dialog, done, "HallPrizePanel");
        callService(hall.setGainCoinCallbacks, dialog, coinCallbacksFor("HallPrizePanel"));
        addChild(dialog, 106);
    }
    openUnlessShown(dialog);
}

void HallScene::openVerifyCodeUI(HallEventTriggerManager::CloseCallback done) {
    const char* const event = "openVerifyCodeUI";
    // State 0 is the one that asks for the code; any other ends the event at once.
    if (DataManager::getInstance()->getVerifyCodeState() != 0) {
        if (done) done(event);
        return;
    }
    if (getChildByName("VerifyCodeUI")) return;
    VerifyCodeUI* dialog = VerifyCodeUI::create();
    if (!dialog) {
        if (done) done(event);
        return;
    }
    dialog->setName("VerifyCodeUI");
    addChild(dialog, 106);
    dialog->open();
    dialog->initUiByServerData();
    dialog->setCloseCallback([done, event] {
        if (done) done(event);
    });
}

void HallScene::closePanelUI(const std::string& name) {
    // Removed for good and not just hidden, so the next opening builds a fresh dialog. A missing
    // panel is ignored.
    if (eng::Node* panel = NodeHelper::GetChildByNameRecursion(this, name))
        panel->removeFromParentAndCleanup(true);
}

void HallScene::initMsg() {
    MsgDispatcher* dispatcher = MsgDispatcher::getInstance();
    auto observe = [&](int command, std::function<void(const CSProto::packs&)> handler) {
        auto callback = std::make_unique<MsgDispatcher::Callback>(
            [handler](const KConnectProto::packs&, const CSProto::packs& packet) { handler(packet); });
        // The dispatcher receives a raw pointer while m_callbacks owns the object, which therefore
        // has to stay there until the destructor removes the observers.
        dispatcher->addObserver(this, callback.get(), kProcCommand, command);
        m_callbacks.push_back(std::move(callback));
    };
    observe(302, [this](const CSProto::packs& p) { onAttributes(p); });
    observe(919, [this](const CSProto::packs& p) {
        setName(std::string(p.Body<CSProto::CMD_MODIFY_NICKSC>().nick.View()).c_str());
    });
    observe(101, [this](const CSProto::packs&) {
        if (eng::Node* sending = getNode(3)) sending->setVisible(false);
        hideEnterSceneAlert();
    });
    observe(922, [](const CSProto::packs& p) {
        const int goods = p.Body<CSProto::CMD_ADV_ALIPAY_GIFTPKGSC>().goodsId;
        // Goods id 0, or one GoodsManager does not know, opens nothing.
        if (goods == 0 || !GoodsManager::getInstance()->getGoodsInfo(goods)) return;
        // Stored before the event is pushed, so the id is in place when the sale dialog opens.
        DataManager::getInstance()->setLimitedSaleGoodsId(goods);
        HallEventTriggerManager::getInstance()->PushHallEvent("openLimitedSaleUI");
    });
    observe(931, [this](const CSProto::packs&) {
        DataManager::getInstance()->setRatingPromptHandled(true);
        commentUiOperation(1);
    });
    observe(204, [this](const CSProto::packs& p) {
        // Arriving on another map leaves the alert to its own timer or to message 101.
        if (p.Body<CSProto::CMD_WARPSC>().mapId == kFishingMap) hideEnterSceneAlert();
    });
    observe(2200, [this](const CSProto::packs&) {
        onFunctionSwitches();
        m_subUi.onFunctionSwitches();
        m_chatBar.onFunctionSwitches();
    });
    observe(904, [this](const CSProto::packs& p) { m_chatBar.onChat(p.Body<CSProto::CMD_CHATSC>()); });
    observe(912, [this](const CSProto::packs&) { m_subUi.refreshBadges(); });
    observe(902, [this](const CSProto::packs&) { m_onlineGift.step(); });
}

void HallScene::onAttributes(const CSProto::packs& packet) {
    const auto& change = packet.Body<CSProto::CMD_ATT_CHANGESC>();
    // Changes of other objects come with the same message and must not alter this player's panel.
    if (change.objId != static_cast<uint32_t>(DataManager::getInstance()->getObjId())) return;
    const unsigned count =
        std::min<unsigned>(change.attributes.count, decltype(change.attributes)::kCapacity);
    for (unsigned i = 0; i < count; ++i) {
        const CSProto::PROPERTY& property = change.attributes.items[i];
        if (property.type == kVipType) setVip(static_cast<int>(property.value));
        // While a reward effect holds the label this amount is not shown; the effect's finish step
        // reads the coins afresh.
        if (property.type == kCoinType && needAutoUpdateCoin()) setCoin(property.value);
        if (property.type == kRatingType) {
            DataManager::getInstance()->setRatingState(static_cast<int>(property.value));
            // Run after the state is stored, because mode 0 reads it back from DataManager.
            commentUiOperation(0);
        }
    }
}

void HallScene::onFunctionSwitches() {
    // The type 5 hall has no cards; its switch concerns one button.
    if (CurrentGameUiType == 5) {
        if (eng::Node* more = NodeHelper::GetChildByNameRecursion(m_rootWidget, "Button_gd"))
            more->setVisible(!funcOff(1LL << kFishingMoreGamesBit));
        return;
    }
    eng::Node* panel = NodeHelper::GetChildByNameRecursion(m_rootWidget, "Panel_cards");
    // In the list layouts initCardList() has already removed the unused items, so just the plain
    // card panel is laid out again.
    if (!panel || dynamic_cast<eng::ui::ListView*>(panel)) return;
    // initCards() skips hidden children, so each card has to be visible first; otherwise one whose
    // function was switched back on would stay hidden.
    for (eng::Node* card : panel->getChildren()) card->setVisible(true);
    initCards();
}

void HallScene::existGame() {
    const std::string plugin = PluginLoader::getInstance()->getLoginPluginName();
    if (!plugin.empty()) {
        auto* loader = PluginLoader::getInstance();
        platform::Plugin* handle = loader->loadPlugin(plugin, false, "");
        // The plug-in leads the exit when it takes over the logout; otherwise the exit box.
        if (handle && loader->pluginLogout(handle)) return;
    }
    MsgBoxUI* box = MsgBoxUI::createExitConfirmBox();
    if (!box) return;
    box->setButtonCallback([](MsgBoxUI::ButtonIndex button) {
        DataManager* player = DataManager::getInstance();
        if (button == MsgBoxUI::kOk) {
            eng::Director::getInstance()->end();
        } else if (button == MsgBoxUI::kVipUpgrade) {
            // Offers goods that fit the missing experience: with a goal of 1000 and 400 reached,
            // the search is for 600.
            MsgBoxUI::createCellMallBox(GoodsManager::getInstance()->getSuitableInfo(player->getMaxVipExp() -
                                                                                     player->getCurVipExp()));
        }
    });
    box->open();
}

// ---- game entries ----

void HallScene::initGameEntries() {
    if (BuildGameUiType == 5) {
        if (auto* button = NodeHelper::find<eng::ui::Widget>(m_rootWidget, "Button_buyuhall")) {
            button->setVisible(true);
            button->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
                if (type != eng::ui::Widget::TouchEventType::ENDED) return;
                // Set before the warp, so a hall built afterwards takes the type 5 layout from
                // layoutForType().
                CurrentGameUiType = BuildGameUiType;
                openScene(1);
            });
        }
    }
    if (CurrentGameUiType == 5) {
        initFishingButtons();
    } else if (CurrentGameUiType >= 1 && CurrentGameUiType <= 3) {
        initCardList();
    } else {
        // The card hall starts with room type 1; the type 5 buttons set 2 or 3 themselves before
        // they warp.
        BY_SetRoomType(1);
        initCards();
    }
}

void HallScene::initFishingButtons() {
    // Returns the button, or null when the layout lacks it, so the caller can go on to adjust it.
    auto bind = [this](const char* name, std::function<void()> action) {
        auto* button = NodeHelper::find<eng::ui::Widget>(m_rootWidget, name);
        if (!button) return static_cast<eng::ui::Widget*>(nullptr);
        button->addTouchEventListener([action](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::ENDED) action();
        });
        return button;
    };
    bind("Button_jd", [this] {
        // The room type goes first, because both buttons open the same map and differ just in this
        // value.
        BY_SetRoomType(3);
        openScene(kFishingMap);
    });
    bind("Button_lg", [this] {
        BY_SetRoomType(2);
        openScene(kFishingMap);
    });
    bind("Button_jj", [] { lobby::toastKey("buyu_level_limit"); });
    eng::ui::Widget* more = bind("Button_gd", [this] {
        MsgHelper::SendBuyuMoreGameClickEvent();
        // Type 0 selects the default layout for the hall built next.
        CurrentGameUiType = 0;
        openScene(1);
    });
    if (more) {
        more->setVisible(!funcOff(1LL << kFishingMoreGamesBit));
        // The shift is relative to the present position, so it belongs here, where it runs once
        // per hall. onFunctionSwitches() changes the visibility alone, since repeating the shift
        // would push the buttons lower each time.
        if (!more->isVisible() && BuildGameUiVersion == 7) {
            for (const char* name : {"Button_jd", "Button_lg", "Button_jj"}) {
                if (eng::Node* node = NodeHelper::GetChildByNameRecursion(m_rootWidget, name))
                    node->setPositionY(node->getPositionY() - (std::string(name) == "Button_jd" ? 90 : 110));
            }
        }
    }
}

void HallScene::initCardList() {
    auto* list = NodeHelper::find<eng::ui::ListView>(m_rootWidget, "Panel_cards");
    if (!list) return;
    std::vector<eng::ui::Widget*> hidden;
    for (eng::ui::Widget* item : list->getItems()) {
        if (!item->isVisible()) {
            // Collected now and removed after the loop, since removing an item would change the
            // list being walked.
            hidden.push_back(item);
            continue;
        }
        const int tag = item->getTag();
        item->setTouchEnabled(true);
        item->addTouchEventListener([this, tag](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::ENDED) openScene(tag);
        });
    }
    // The index is looked up for each item anew, because each removal moves the later ones up.
    for (eng::ui::Widget* item : hidden) list->removeItem(list->getIndex(item));
}

int HallScene::cardGameCode(int tag) {
    return cardGameCodeOf(tag, tag);
}

int HallScene::cardGameCodeOf(int value, int cardTag) {
    // The millions of a tag say how many trailing digits of the scene id to drop. Tag 1000300 has
    // power 1, so 300 becomes game code 30; tag 1101 has power 0 and stays 1101. With that same
    // card, a value of 305 also gives 30, so it counts as the same game.
    const int power = cardTag / kMillion;
    return static_cast<int>((value % kMillion) / std::pow(10.0, power));
}

int HallScene::cardFuncBit(int gameCode) {
    static const std::map<int, int> bits{{30, 2},   {35, 35}, {50, 3},  {70, 6},  {90, 24},  {101, 0},
                                         {120, 33}, {201, 1}, {601, 4}, {801, 7}, {1101, 32}};
    auto it = bits.find(gameCode);
    // -1 marks a game without a switch, which is never turned off. Bit 0 is a real one, so callers
    // have to test for >= 0.
    return it == bits.end() ? -1 : it->second;
}

// The centre card stands at full size with its tag picture showing and its mask clear; a side card
// is scaled to kSideScale, with no tag and a dimming mask.
void HallScene::styleCard(eng::Node* card, bool centre) {
    setOpacityOf(NodeHelper::GetChildByNameRecursion(card, "Image_tag"), centre ? 255 : 0);
    card->setScale(centre ? 1.f : kSideScale);
    setOpacityOf(NodeHelper::GetChildByNameRecursion(card, "Image_mask"), centre ? 0 : kSideMaskOpacity);
}

void HallScene::initCards() {
    auto* panel = NodeHelper::find<eng::ui::Widget>(m_rootWidget, "Panel_cards");
    if (!panel) return;
    const eng::Size size = panel->getContentSize();
    eng::Vec2 position(0, size.height / 2);
    // Runs again after each change of the function switches, so both lists are rebuilt from the
    // start and stay in step: m_cardTags[i] belongs to m_cards[i].
    m_cards.clear();
    m_cardTags.clear();
    for (eng::Node* child : panel->getChildren()) {
        if (!child->isVisible()) continue;
        eng::Node* mask = NodeHelper::GetChildByNameRecursion(child, "Image_mask");
        // The game's tag sits on the mask picture inside the card, not on the card itself.
        const int tag = mask ? mask->getTag() : 0;
        const int bit = cardFuncBit(cardGameCode(tag));
        if (bit >= 0 && funcOff(1LL << bit)) {
            child->setVisible(false);
            continue;
        }
        child->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(tag)));
        m_cards.push_back(child);
    }
    // The middle slot is one spacing from the left edge, so a single card starts there and not at
    // 0.
    if (m_cards.size() == 1) position.x += kCardSpacing;
    for (size_t i = 0; i < m_cards.size(); ++i) {
        eng::Node* card = m_cards[i];
        styleCard(card, m_cards.size() < 2 || i == 1);
        card->setPosition(position);
        card->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        // The panel handles the touches for taps and swipes alike, so the cards must not catch
        // them.
        if (auto* widget = dynamic_cast<eng::ui::Widget*>(card)) widget->setTouchEnabled(false);
        m_cardTags.push_back(static_cast<int>(reinterpret_cast<intptr_t>(card->getUserData())));
        position.x += kCardSpacing;
    }
    panel->setTouchEnabled(true);
    panel->addTouchEventListener(
        [this](eng::Ref*, eng::ui::Widget::TouchEventType type) { onCardsTouch(static_cast<int>(type)); });
    m_cardCount = static_cast<int>(m_cards.size());
    // A first choice that holds when no card matches below: -1 without cards, 0 for one card, else
    // the second.
    m_curCardIndex = m_cardCount == 0 ? -1 : (m_cardCount == 1 ? 0 : 1);
    int last = eng::UserDefault::getInstance().getIntegerForKey(getAccountKey("iLastMapID").c_str(), -1);
    // With no stored map the middle card is taken: of 5 cards, index 2. Without cards the value
    // stays -1 and matches nothing.
    if (last == -1 && m_cardCount > 0) last = m_cardTags[m_cardCount / 2];
    centreCardOf(last);
    updateLackresStatus();
}

void HallScene::centreCardOf(int value) {
    int found = -1;
    for (size_t j = 0; j < m_cards.size(); ++j) {
        // The stored value is cut with each card's own power, so any room of a game leads to that
        // game's card. The first match wins.
        if (cardGameCode(m_cardTags[j]) == cardGameCodeOf(value, m_cardTags[j])) {
            found = static_cast<int>(j);
            break;
        }
    }
    // An unknown map leaves the layout and the index as initCards() set them.
    if (found < 0) return;
    auto* panel = NodeHelper::GetChildByNameRecursion(m_rootWidget, "Panel_cards");
    const float height = panel ? panel->getContentSize().height : 0.f;
    for (size_t i = 0; i < m_cards.size(); ++i) {
        eng::Node* card = m_cards[i];
        // The chosen card lands one spacing from the left. With index 2 chosen, card 1 stands at
        // 0, card 2 at one spacing and card 3 at two.
        card->setPosition(eng::Vec2(kCardSpacing * (static_cast<int>(i) - found + 1), height / 2));
        card->setLocalZOrder(card->getTag() == found ? 1 : 0);
        styleCard(card, static_cast<int>(i) == found);
        for (eng::Node* child : card->getChildren())
            if (child->getName().find("Image_content") != std::string::npos &&
                !child->getChildren().empty()) {
                // This runs again after each change of the switches, and without the stop a second
                // blink would be added to the first.
                child->stopActionByTag(kSplashEyeTag);
                if (eng::Action* blink = NodeHelper::CreateSplashEyeAnim(child)) {
                    blink->setTag(kSplashEyeTag);
                    child->runAction(blink);
                }
            }
    }
    m_curCardIndex = found;
}

void HallScene::onCardsTouch(int type) {
    auto* panel = NodeHelper::find<eng::ui::Widget>(m_rootWidget, "Panel_cards");
    if (!panel) return;
    const eng::Size size = panel->getContentSize();
    const float w = size.width, h = size.height;
    const eng::Rect band(0, 20, w, h - 40);
    // The middle half takes taps that enter a game and the outer quarters take taps that slide: on
    // a panel 600 wide, 150 to 450 is the centre. The side areas are also shorter, three quarters
    // of the height.
    const eng::Rect centre(w * 0.25f, 20, w * 0.5f, h - 40);
    const eng::Rect left(0, h * 0.125f, w * 0.25f, h * 0.75f);
    const eng::Rect right(w * 0.75f, h * 0.125f, w * 0.25f, h * 0.75f);
    using T = eng::ui::Widget::TouchEventType;
    const T event = static_cast<T>(type);
    if (event == T::BEGAN) {
        m_touchStart = panel->convertToNodeSpace(panel->getTouchBeganPosition());
        m_pressed = centre.containsPoint(m_touchStart);
        return;
    }
    if (event == T::MOVED) {
        const eng::Vec2 now = panel->convertToNodeSpace(panel->getTouchMovePosition());
        // Leaving the centre, or moving 10 or more along either axis, ends the press. It is not
        // restored when the finger comes back.
        if (centre.containsPoint(m_touchStart) &&
            (!centre.containsPoint(now) || std::fabs(now.x - m_touchStart.x) >= 10 ||
             std::fabs(now.y - m_touchStart.y) >= 10))
            m_pressed = false;
        return;
    }
    // A cancelled touch neither slides nor enters.
    if (event != T::ENDED) {
        m_pressed = false;
        return;
    }
    const bool pressed = m_pressed;
    m_pressed = false;
    const eng::Vec2 end = panel->convertToNodeSpace(panel->getTouchEndPosition());
    const float dx = end.x - m_touchStart.x, dy = end.y - m_touchStart.y;
    // A swipe needs more than 20 across and more across than up or down. With dx -30 and dy 10 the
    // next card comes; a positive dx brings the previous one.
    if (band.containsPoint(m_touchStart) && std::fabs(dx) > 20 && std::fabs(dx) > std::fabs(dy)) {
        slideCards(dx <= 0);
        return;
    }
    // The squared distance must stay below 160, about 12.6 units. A move of 9 by 9 gives 162 and
    // is no tap, though neither axis reached 10.
    if (pressed && dx * dx + dy * dy < 160 && centre.containsPoint(m_touchStart) &&
        centre.containsPoint(end)) {
        if (m_curCardIndex < 0 || m_curCardIndex >= static_cast<int>(m_cardTags.size())) return;
        eng::Audio::getInstance().playEffect("music/com_enter.ogg");
        // Drops the millions, which are just for the game code: 1000300 enters scene 300.
        const int id = m_cardTags[m_curCardIndex] % kMillion;
        auto* timelines = eng::TimelineManager::getInstance();
        if (timelines->getTimeline(kLayoutName, "card_selected")) {
            std::weak_ptr<bool> alive = m_alive;
            // With the timeline present the scene opens from its callback, when the hall may
            // already be gone; without it the scene opens directly.
            timelines->playTimeline(kLayoutName, "card_selected", [this, alive, id] {
                if (!alive.expired()) openScene(id);
            });
        } else {
            openScene(id);
        }
        return;
    }
    if (left.containsPoint(m_touchStart) && left.containsPoint(end))
        slideCards(false);
    else if (right.containsPoint(m_touchStart) && right.containsPoint(end))
        slideCards(true);
}

void HallScene::slideCards(bool next) {
    // Both ends stop here, before the panel's touch is switched off. An empty hall has index -1
    // and count 0, so it returns for either direction.
    if (!next && m_curCardIndex <= 0) return;
    if (next && m_curCardIndex >= m_cardCount - 1) return;
    const int b = m_curCardIndex + (next ? 1 : -1);
    auto* panel = NodeHelper::find<eng::ui::Widget>(m_rootWidget, "Panel_cards");
    const float height = panel ? panel->getContentSize().height : 0.f;
    for (size_t i = 0; i < m_cards.size(); ++i) {
        eng::Node* card = m_cards[i];
        const bool centre = static_cast<int>(i) == b;
        const eng::Vec2 target(kCardSpacing * (static_cast<int>(i) - b + 1), height / 2);
        // Each card moves in two steps of 0.25 s by way of this midpoint, with the z-order set
        // between them. Fades and scaling take 0.5 s, the same as the whole move.
        const eng::Vec2 mid((card->getPositionX() + target.x) / 2, (card->getPositionY() + target.y) / 2);
        std::vector<eng::FiniteTimeAction*> steps{
            eng::MoveTo::create(0.25f, mid),
            eng::CallFunc::create([card, b] { card->setLocalZOrder(card->getTag() == b ? 1 : 0); }),
            eng::MoveTo::create(0.25f, target)};
        // The centre card's sequence gives the panel its touch back when the move is done.
        if (centre && panel)
            steps.push_back(eng::CallFunc::create([panel] { panel->setTouchEnabled(true); }));
        card->runAction(eng::Sequence::create(steps));
        if (eng::Node* tagImage = NodeHelper::GetChildByNameRecursion(card, "Image_tag"))
            tagImage->runAction(centre ? static_cast<eng::Action*>(eng::FadeIn::create(0.5f))
                                       : static_cast<eng::Action*>(eng::FadeOut::create(0.5f)));
        const float scale = centre ? 1.f : kSideScale;
        if (card->getScale() != scale) card->runAction(eng::ScaleTo::create(0.5f, scale));
        const int opacity = centre ? 0 : kSideMaskOpacity;
        if (eng::Node* mask = NodeHelper::GetChildByNameRecursion(card, "Image_mask");
            mask && mask->getOpacity() != opacity)
            mask->runAction(eng::FadeTo::create(0.5f, static_cast<uint8_t>(opacity)));
    }
    // The index changes at once, while the cards are still moving.
    m_curCardIndex = b;
    // No second slide can start from positions that are still changing.
    if (panel) panel->setTouchEnabled(false);
}

// Marks the cards whose game files are missing. Called after a layout and again after a finished
// download, as nothing else refreshes the marks.
void HallScene::updateLackresStatus() {
    for (size_t i = 0; i < m_cards.size(); ++i)
        if (eng::Node* lack = NodeHelper::GetChildByNameRecursion(m_cards[i], "Image_lackres"))
            lack->setVisible(!ResManager::getInstance()->hasRes(m_cardTags[i] % kMillion));
}

void HallScene::openScene(int id) {
    // A scene whose files are up to date is entered straight away; otherwise the download's end
    // callback does the entering.
    if (!ResManager::getInstance()->needUptRes(id)) {
        runEnterStep(id);
        return;
    }
    // A second tap while the game's update runs starts nothing more.
    if (!m_updatingScenes.insert(id).second) return;
    updateSceneRes(id);
}

void HallScene::updateSceneRes(int id) {
    // One dialog serves the updates of all scenes, so an existing one is reset and used again.
    auto* dialog = dynamic_cast<UpdateResUI*>(NodeHelper::GetChildByNameRecursion(this, kUpdateDialogName));
    if (!dialog) {
        dialog = UpdateResUI::create(UpdateResUI::UP_SENCE);
        if (dialog) {
            dialog->setName(kUpdateDialogName);
            dialog->setSwitchAnimType(UIBase::kNone);
            const eng::Size& win = eng::Director::getInstance()->getWinSize();
            dialog->setPosition(eng::Vec2(win.width / 2, win.height / 2));
            addChild(dialog, kUpdateDialogZOrder);
        }
    }
    if (dialog) {
        dialog->setTitle(GameText::getInstance()->getText("game_update_updating"));
        dialog->setLText("0/?");
        dialog->setRText("0%");
        dialog->setProcessbar(0.f, false);
        // Shown by the first progress report of the download.
        dialog->setVisible(false);
    }

    AssetsDownloader* downloader = AssetsDownloader::craete();
    downloader->m_isAllZip = false;
    downloader->m_isMd5List = true;
    downloader->setUrlRoot(ResManager::getInstance()->getResUptUrl(id));
    std::weak_ptr<bool> alive = m_alive;

    downloader->m_endCallback = [this, alive, id](AssetsDownloader* self) {
        // The files are in place whether or not the hall still stands.
        if (alive.expired()) {
            ResManager::getInstance()->downloadSucc(id);
            self->release();
            return;
        }
        // Taken off the list first, so the scene can be updated again later.
        m_updatingScenes.erase(id);
        hideCheckResAlert();
        runEnterStep(id);
        ResManager::getInstance()->downloadSucc(id);
        // Asks ResManager for each card anew, so it has to come after downloadSucc().
        updateLackresStatus();
        self->release();
        closeUpdateDialog();
    };
    downloader->m_errorCallback = [this, alive, id](AssetsDownloader* self, const std::string& what) {
        Log::log(3, "HallScene: resource update of scene %d failed at %s: %s", id, what.c_str(),
                 self->lastErrorCause().c_str());
        // With the hall gone there is no dialog or alert to put right; just the reference remains
        // to be given back.
        if (alive.expired()) {
            self->release();
            return;
        }
        onSceneUpdateFailed(id);
        self->release();
    };
    downloader->m_fileProgressCallback = [alive](AssetsDownloader*, int done, int total) {
        if (alive.expired()) return;
        // Looked up on each report and not captured, because the dialog may have been removed
        // while the download goes on.
        UpdateResUI* ui = runningUpdateDialog();
        if (!ui) return;
        ui->setLText(StringHelper::format("%d/%d", done, total));
        ui->setProcessbar(0.f, false);
    };
    downloader->m_progressCallback = [this, alive](AssetsDownloader*, int64_t received, int64_t total,
                                                   int percent) {
        if (alive.expired()) return;
        UpdateResUI* ui = runningUpdateDialog();
        if (!ui) return;
        // Only changed whole percents are reported, so the (0, total) report of a transfer is
        // usually merged into its first one: any report with a known size opens the dialog.
        if (!ui->isVisible() && total > 0) {
            ui->open();
            // The dialog takes over from the alert shown when the download began.
            hideCheckResAlert();
        }
        ui->setRText(StringHelper::format("%d%%", percent));
        ui->setProcessbar(static_cast<float>(percent), received > 0);
    };

    downloader->retain();  // released by the success or the failure callback
    if (!downloader->startDownload()) {
        Log::log(3, "HallScene: resource update of scene %d could not start", id);
        // A download that did not start is treated as having no callback to come, so the reference
        // is given back here and the failure handled directly.
        downloader->release();
        onSceneUpdateFailed(id);
        return;
    }
    // Stays until the first report with a known size, the end or the failure.
    showCheckResAlert();
}

void HallScene::onSceneUpdateFailed(int id) {
    // Without this openScene() would take the failed update for a running one and ignore further
    // taps.
    m_updatingScenes.erase(id);
    ToastUI::getInstance()->addMsgByGameText("game_update_fail");
    hideCheckResAlert();
    closeUpdateDialog();
}

UpdateResUI* HallScene::runningUpdateDialog() {
    // Searches the scene on stage and needs no hall, so the file progress callback can use it
    // without capturing one.
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    return dynamic_cast<UpdateResUI*>(NodeHelper::GetChildByNameRecursion(scene, kUpdateDialogName));
}

void HallScene::closeUpdateDialog() {
    if (UpdateResUI* ui = runningUpdateDialog()) ui->close();
}

// The last step on the way into a game, reached with its files in place. Some ids open a room
// choice, a session list or the live app on the client; the rest ask the server for a warp.
// m_entered records which way was taken.
void HallScene::runEnterStep(int id) {
    switch (id) {
        case 300:
        case 500:
        case 1200:
            m_entered.push_back("rooms " + std::to_string(id));
            if (MsgBoxUI* rooms = MsgBoxUI::createSceneSelect(id)) rooms->open();
            break;
        case 700:
            m_entered.push_back("tc");
            openSessionList("CardSessionUi", ServiceRegistry::get().games.createThreeCardsSessionUI);
            break;
        case 900:
            m_entered.push_back("gm");
            openSessionList("GoldenMinerSessionUi", ServiceRegistry::get().games.createGoldenMinerSessionUI);
            break;
        case 9000:
            m_entered.push_back("live");
            DM::DeviceManager::getInstance()->openLiveApp();
            break;
        default:
            m_entered.push_back("warp " + std::to_string(id));
            // The message carries the id in 16 signed bits, so an id sent this way must not exceed
            // 32767.
            MsgHelper::SendWarpMsg(static_cast<int16_t>(id), 0, "");
            // Stays until message 101, a warp to the fishing map or its own timer hides it.
            showEnterSceneAlert();
            break;
    }
}

void HallScene::openSessionList(const char* name, const std::function<eng::Node*()>& make) {
    eng::Node* list = getChildByName(name);
    // Built once and then kept under the hall, so the event callback below is attached a single
    // time.
    if (!list) {
        list = callService(make);
        if (!list) return;
        list->setName(name);
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        list->setPosition(eng::Vec2(win.width / 2, win.height / 2));
        if (auto* dialog = dynamic_cast<UIBase*>(list)) {
            dialog->setDestPos(list->getPosition());
            // While a room list is open its game's music plays and toasts take the games' look.
            const std::string music =
                std::string(name) == "GoldenMinerSessionUi" ? "music/GoldenMiner/bg.mp3" : "music/back1.mp3";
            // The music path is captured by value, because the callback runs long after this call
            // has returned.
            dialog->addEventCallback([music](UIBase::Event event) {
                if (event == UIBase::kOpened) {
                    ToastUI::getInstance()->setImgType(1);
                    eng::Audio::getInstance().playBackgroundMusic(music, true);
                } else if (event == UIBase::kClosed) {
                    // Closing brings back the track and toast look of the hall, which is why the
                    // back key closes the list instead of just hiding it.
                    eng::Audio::getInstance().playBackgroundMusic("music/com_bg1.mp3", true);
                    ToastUI::getInstance()->setImgType(0);
                }
            });
        }
        addChild(list, 100);
    }
    if (auto* dialog = dynamic_cast<UIBase*>(list))
        dialog->open();
    else
        list->setVisible(true);
}

void HallScene::showEnterSceneAlert() {
    eng::Node* alert = NodeHelper::GetChildByNameRecursion(m_rootWidget, "Panel_enterscenealert");
    if (!alert) return;
    alert->setVisible(true);
    // A timer left from an earlier call would hide the alert too soon.
    alert->stopActionByTag(kEnterAlertTag);
    auto* hide = eng::Sequence::create({eng::DelayTime::create(kEnterAlertSeconds), eng::Hide::create()});
    hide->setTag(kEnterAlertTag);
    alert->runAction(hide);
}

void HallScene::hideEnterSceneAlert() {
    eng::Node* alert = NodeHelper::GetChildByNameRecursion(m_rootWidget, "Panel_enterscenealert");
    if (!alert) return;
    // The timer is stopped along with the alert, so it has nothing left to do when the alert is
    // shown next.
    alert->stopActionByTag(kEnterAlertTag);
    alert->setVisible(false);
}

void HallScene::showCheckResAlert() {
    // Unlike the enter alert this one has no timer, so each path of the resource update has to
    // hide it itself.
    if (eng::Node* alert = NodeHelper::GetChildByNameRecursion(m_rootWidget, "Panel_checkresalert"))
        alert->setVisible(true);
}

void HallScene::hideCheckResAlert() {
    if (eng::Node* alert = NodeHelper::GetChildByNameRecursion(m_rootWidget, "Panel_checkresalert"))
        alert->setVisible(false);
}

void HallScene::rotatePicture() {
    eng::Node* panel = NodeHelper::GetChildByNameRecursion(m_rootWidget, "Panel_randonimage");
    // With fewer than two pictures there is nothing to change to.
    if (!panel || panel->getChildrenCount() < 2) return;
    const auto& children = panel->getChildren();
    eng::Node* current = nullptr;
    for (eng::Node* child : children)
        if (child->isVisible()) {
            current = child;
            break;
        }
    // The cast makes a negative random number a large positive one, so the remainder is a valid
    // index either way.
    size_t index = static_cast<size_t>(eng::Random::nextInt()) % children.size();
    // Drawing the picture already shown moves on to its neighbour: with 3 pictures, a draw of 2
    // while 2 shows gives (2 + 1) % 3 = 0.
    if (children[index] == current) index = (index + 1) % children.size();
    eng::Node* next = children[index];
    if (current) current->runAction(eng::Sequence::create({eng::FadeOut::create(1.5f), eng::Hide::create()}));
    // Made transparent before it becomes visible, so it does not flash at full strength ahead of
    // the fade.
    next->setOpacity(0);
    next->setVisible(true);
    next->runAction(eng::FadeIn::create(1.5f));
}
