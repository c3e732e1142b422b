/*
 * Plays a scripted session through the real user interface, one frame() call at a time: guest
 * login, hall, an optional purchase, hall dialogs, then one or more games, each followed by the
 * way back to the hall. m_step holds the current step; enter() moves to the next and restarts its
 * clock and frame count, while pass() and fail() end the run. The step helpers return true when
 * their work is done and false both for "not yet" and after a fail(), so frame() looks at m_done
 * as well. install() comes before the first frame, because it sets the trace hooks and starts the
 * first step's clock.
 */
#include "app/RoadPlayer.h"

#include <rapidjson/document.h>

#include <chrono>
#include <cmath>

#include "app/FishingVisit.h"
#include "core/DataManager.h"
#include "core/DeviceManager.h"
#include "core/FishingEntry.h"
#include "core/GoodsManager.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Touch.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "games/banker/BettingRoom.h"
#include "games/banker/HBullFightScene.h"
#include "games/banker/RoomPorts.h"
#include "games/table/ReelSlotController.h"
#include "games/table/TableDialogs.h"
#include "games/table/TableScenes.h"
#include "games/table/ThreeCardsScene.h"
#include "hall/ConLoginGiftUI.h"
#include "hall/LotteryUI.h"
#include "hall/MailUI.h"
#include "hall/MallUI.h"
#include "hall/PayManager.h"
#include "hall/PaySuccUI.h"
#include "hall/PayTypeSelectUi.h"
#include "lobby/AccountSystemUi.h"
#include "lobby/HallScene.h"
#include "lobby/MainMenuScene.h"
#include "lobby/StartUpdates.h"
#include "net/CHttpHelper.h"
#include "net/MsgHelper.h"
#include "platform/JavaHost.h"
#include "proto/KConnectProto.h"
#include "proto/Layout.h"
#include "ui/LoadingUI.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/UpdateResUI.h"

namespace {
constexpr int kProcCommand = 96;
constexpr int kMillion = 1000000;
constexpr int kHallMap = 1;
// Frames the hall is given for its first messages, and between two slides of the carousel.
constexpr int kSettleFrames = 30;
constexpr int kSlideFrames = 40;
// The three-card table's hall card and the room the road takes.
constexpr int kThreeCardsGame = 700;
constexpr int kThreeCardsRoom = 701;
// The reel slot's and the golden miner's hall cards and the rooms the road takes.
constexpr int kReelSlotGame = 1200;
constexpr int kReelSlotRoom = 1201;
constexpr int kMinerGame = 900;
constexpr int kMinerRoom = 901;

// The steady clock cannot jump when the system time is changed, so a step's time limit measures
// only time that really passed.
double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

eng::Scene* running() {
    return eng::Director::getInstance()->getRunningScene();
}

// What an answered post is called in the trace: the form's command, else the URL's last path piece.
std::string postName(const std::string& url, const CHttpHelper::Form& form) {
    // The query is cut off before the last slash is looked for, so a slash inside a parameter does
    // no harm: "/api/list.php?x=a/b" gives "list.php". A URL without a slash is returned whole.
    auto cmd = form.find("cmd");
    if (cmd != form.end()) return cmd->second;
    std::string path = url.substr(0, url.find('?'));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Looks in order for a failure and its reason, a ret_code field of the answer itself, and a
// ret_code inside the answer's "json" text. If none of these is found, the result is "?".
std::string answerCode(bool ok, const CHttpHelper::Form& answer) {
    if (!ok) {
        auto error = answer.find("error");
        return "failed (" + (error == answer.end() ? std::string() : error->second) + ")";
    }
    auto code = answer.find("ret_code");
    if (code != answer.end()) return code->second;
    auto json = answer.find("json");
    if (json == answer.end()) return "?";
    rapidjson::Document doc;
    doc.Parse(json->second.c_str(), json->second.size());
    // The object test must precede HasMember, which is valid only on an object. Only a string
    // counts: {"ret_code":"0"} gives "0", while {"ret_code":0} gives "?".
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("ret_code") || !doc["ret_code"].IsString())
        return "?";
    return doc["ret_code"].GetString();
}
}  // namespace

RoadPlayer::RoadPlayer(RoadOptions options, LineSink sink)
    : m_options(std::move(options)), m_sink(std::move(sink)) {}

// The callbacks taken down here capture `this` and sit in objects that outlive the player, so they
// have to go before its members do. The packet observer is found by the target that install()
// registered it with.
RoadPlayer::~RoadPlayer() {
    if (m_fileListener) eng::EventDispatcher::getInstance().removeEventListener(m_fileListener);
    MsgHelper::setSendTrace(nullptr);
    CHttpHelper::setTrace(nullptr);
    LoadingUI::setLockTrace(nullptr);
    TableGameScene::setTraceSink(nullptr);
    CReelSlotController::GetInstance()->SetStateObserver(nullptr);
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
}

// The binding table is built once, on the first call. A number is looked up within one direction's
// union only, so the same number can name one class when sent and another when received. An
// unknown number gives "", and the trace then shows the bare number.
std::string RoadPlayer::commandName(unsigned cmd, bool fromClient) {
    static const std::vector<CSProto::Binding> bindings = CSProto::Bindings();
    const char* side = fromClient ? "packc" : "packs";
    for (const CSProto::Binding& b : bindings)
        if (b.id == cmd && b.unionName == side) return b.className;
    return "";
}

// Call once, before the first frame(). The clock of the first step starts at the very end, so the
// time spent here does not count against it.
void RoadPlayer::install() {
    if (!m_options.directory.empty()) MainMenuScene::setDirectoryOverride(m_options.directory);
    // A purchase needs a pay plug-in on the device: the scripted one that pays, unless the Java
    // side's script names others.
    if (m_options.buyGoods >= 0 && DM::DeviceManager::getInstance()->getPluginsName().empty())
        platform::JavaHost::getInstance().setResult(platform::JavaHost::kDeviceManagerClass, "getPluginsName",
                                                    "()Ljava/lang/String;", std::string("alipay"));
    MsgHelper::setSendTrace([this](unsigned cmd) {
        const std::string name = commandName(cmd, true);
        m_sink("send " + std::to_string(cmd) + (name.empty() ? "" : " " + name));
    });
    LoadingUI::setLockTrace(
        [this](const std::string& key, bool held) { m_sink("lock " + key + (held ? " on" : " off")); });
    CHttpHelper::setTrace([this](const std::string& url, const CHttpHelper::Form& form, bool ok,
                                 const CHttpHelper::Form& answer) {
        m_sink("http " + postName(url, form) + " -> " + answerCode(ok, answer));
    });
    // Kept in a member because the dispatcher is given its address: the function must live as long
    // as the registration, which the destructor ends before the members are destroyed.
    m_onPacket = [this](const KConnectProto::packs&, const CSProto::packs& packet) {
        const std::string name = commandName(packet.cmd, false);
        m_sink("recv " + std::to_string(packet.cmd) + (name.empty() ? "" : " " + name));
    };
    MsgDispatcher::getInstance()->addObserver(this, &m_onPacket, kProcCommand, MsgDispatcher::kAnyCommand);
    banker::setRoomTraceSink([this](const std::string& line) { m_sink(line); });
    // The arcade games' lines as they come; the three-card table's results get their prefix while a
    // hand is played.
    TableGameScene::setTraceSink([this](const std::string& line) { m_sink(line); });
    // Each file an update places, below the writable root (the versioned folder first).
    m_fileListener = eng::EventDispatcher::getInstance().addCustomEventListener(
        "update_file_succ", [this](eng::EventCustom& event) {
            // The event may carry no list or an empty one. Only the first path is reported,
            // whatever else the list holds.
            const auto* files = event.get<std::vector<std::string>>();
            if (!files || files->empty()) return;
            std::string path = files->front();
            const std::string root = eng::FileUtils::getInstance().getWritablePath(false);
            // rfind with position 0 is a prefix test. With the root "/data/", "/data/v1/a.png" is
            // shown as "v1/a.png"; a path outside the root is shown whole.
            if (!root.empty() && path.rfind(root, 0) == 0) path = path.substr(root.size());
            m_sink("update: file " + path);
        });
    m_stepStart = nowSeconds();
}

// Called in each frame of the login step and writes only when something changed since the last
// call. On a scene other than the start screen it does nothing.
void RoadPlayer::traceUpdate(eng::Scene* scene) {
    auto* menu = dynamic_cast<MainMenuScene*>(scene);
    if (!menu) return;
    const int status = menu->getStatus();
    // The menu tells only its present status, so the outcome is read from the change: kUpdateRes
    // followed by kLogin is a success, kUpdateRes followed by another status a failure.
    if (status != m_menuStatus) {
        if (status == MainMenuScene::kUpdateRes)
            m_sink("update: the resources are checked");
        else if (m_menuStatus == MainMenuScene::kUpdateRes && status == MainMenuScene::kLogin)
            m_sink("update: resources up to date, logging in");
        else if (m_menuStatus == MainMenuScene::kUpdateRes) {
            const std::string why =
                "the resource update failed" +
                (StartUpdates::lastFailure().empty() ? std::string() : " at " + StartUpdates::lastFailure());
            m_sink("update: " + why);
            // No login follows a failed update: the road stops here, saying why.
            if (m_options.loginGuest && !m_done) fail(why);
        } else if (status == MainMenuScene::kUpdateGame)
            m_sink("update: a new package is offered");
        m_menuStatus = status;
    }
    auto* dialog = dynamic_cast<UpdateResUI*>(menu->getChildByTag(MainMenuScene::kPackageDialogTag));
    if (!dialog || !dialog->isVisible()) return;
    auto textOf = [dialog](const char* name) {
        auto* text = NodeHelper::find<eng::ui::Text>(dialog->getCurrentPanel(), name);
        return text ? text->getString() : std::string();
    };
    // A missing label counts as an empty text. The same text is printed once however many frames
    // it stands, and each change gives a new line. The last text is kept when the dialog closes,
    // so reopening it with the same text prints nothing.
    const std::string shown = textOf("Label_title") + " " + textOf("Label_leftcontent");
    if (shown == m_updateShown) return;
    m_updateShown = shown;
    m_sink("update: dialog " + shown);
}

// fail() puts these names into its report, so a step added to the enum needs its case here, or it
// is reported as "?".
const char* RoadPlayer::stepName(Step step) {
    switch (step) {
        case Step::StartScreen:
            return "start screen";
        case Step::Login:
            return "guest login to the hall";
        case Step::Hall:
            return "hall";
        case Step::Shop:
            return "buying in the shop";
        case Step::Chooser:
            return "choosing the pay plug-in";
        case Step::Paying:
            return "the payment and its credit";
        case Step::Collect:
            return "collecting the coins";
        case Step::AfterPurchase:
            return "the hall after the purchase";
        case Step::HallDialog:
            return "the hall bar's dialog";
        case Step::FishingHallBack:
            return "the card hall";
        case Step::Card:
            return "tapping the card";
        case Step::Game:
            return "the game's scene";
        case Step::RoomRound:
            return "a round of the betting room";
        case Step::RoomList:
            return "the three-card room list";
        case Step::TableHand:
            return "a hand at the three-card table";
        case Step::RoomChooser:
            return "the reel slot's room chooser";
        case Step::MinerRoomList:
            return "the golden miner's room list";
        case Step::ReelSpin:
            return "a spin of the reel slot";
        case Step::MinerRound:
            return "a round of the golden miner";
        case Step::BackToHall:
            return "back to the hall";
        case Step::Done:
            return "done";
    }
    return "?";
}

// An empty line changes the step silently. The frame count starts at 0 and frame() raises it
// before running the step, so a step sees 1 in its first frame, which is the frame after this
// call.
void RoadPlayer::enter(Step step, const std::string& line) {
    if (!line.empty()) m_sink("road: " + line);
    m_step = step;
    m_stepStart = nowSeconds();
    m_framesInStep = 0;
}

// Only records the failure: m_step stays at the step that failed, and the caller has to stop by
// itself with a return or break. frame() returns false from then on.
void RoadPlayer::fail(const std::string& why) {
    m_failedStep = stepName(m_step);
    m_sink("road: failed at step \"" + m_failedStep + "\": " + why);
    m_done = true;
    m_passed = false;
}

void RoadPlayer::pass() {
    m_sink("road: played to the end");
    m_step = Step::Done;
    m_done = true;
    m_passed = true;
}

// Reports each message box once while it stays visible. Only direct children of the running scene
// are looked at; a box deeper in the tree is not noticed.
void RoadPlayer::watchBoxes() {
    eng::Scene* scene = running();
    if (!scene) return;
    // Collects the boxes visible in this frame and replaces m_boxesSeen at the end. A box that has
    // gone is thereby forgotten, and if it comes back it is reported again. The kept pointers are
    // only compared, never followed, as their boxes may be gone.
    std::set<const eng::Node*> present;
    for (eng::Node* child : scene->getChildren()) {
        auto* box = dynamic_cast<MsgBoxUI*>(child);
        if (!box || !box->isVisible()) continue;
        present.insert(box);
        if (m_boxesSeen.count(box)) continue;
        m_sink("box " + box->getRichContent());
        // The road opens no box but the room's exit box it answers at once: any other box stops
        // the step it came up in, with its text. The reel slot's room chooser is a box too, the one
        // its card opens; a betting room shows its round's top winner on its own.
        const bool chooser = m_step == Step::RoomChooser && box->getTag() == MsgBoxUI::kSceneSelectTag;
        const bool topWinner = box->getTag() == MsgBoxUI::kBigWinnerTag;
        // The play functions set m_ownBox before they press its button, so an exit box still on
        // screen in the next frame is not taken for a stranger. Without a guest login, boxes are
        // traced but do not stop the run.
        if (!m_done && m_options.loginGuest && box != m_ownBox && !chooser && !topWinner)
            fail("box \"" + box->getRichContent() + "\"");
    }
    m_boxesSeen = present;
}

// Works over many frames: it slides the carousel one card at a time until the wanted card is
// current, waits for the slide to land and then taps. True means that the tap was injected, not
// that the game opened.
bool RoadPlayer::tapCard() {
    HallScene* hall = HallScene::GetCurInstance();
    if (!hall) return false;
    const std::vector<int>& tags = hall->getCardTags();
    int wanted = -1;
    // The last six digits of a card's tag are its scene: a tag of 2001101 leaves 1101. If several
    // cards match, the last one is taken.
    for (size_t i = 0; i < tags.size(); ++i)
        if (tags[i] % kMillion == m_options.openGame) wanted = static_cast<int>(i);
    if (wanted < 0) {
        fail("the hall has no card of scene " + std::to_string(m_options.openGame));
        return false;
    }
    if (hall->getCurCardIndex() != wanted) {
        // Slides on frames 40, 80 and so on, always towards the wanted card. Sliding in each frame
        // would start the next slide before the last had landed.
        if (m_framesInStep % kSlideFrames == 0) hall->slideCards(wanted > hall->getCurCardIndex());
        return false;
    }
    // Taps only on the last frame of a 40-frame beat. If the slide at frame 40 reaches the card,
    // the tap comes at frame 79; if the card was current from the start, at frame 39.
    if (m_framesInStep % kSlideFrames != kSlideFrames - 1) return false;  // let the last slide land
    auto* panel = NodeHelper::find<eng::ui::Widget>(hall->getRootWidget(), "Panel_cards");
    if (!panel) return false;
    const eng::Size size = panel->getContentSize();
    // The touch goes to the middle of the card panel, not to a card widget, which is why the
    // wanted card must be the current one first.
    eng::TouchInjector::tap(panel->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2)));
    return true;
}

// Chooses what comes after the hall: waiting dialogs first, then the game, and the end of the run
// if there is neither. It is called again after the purchase and after each dialog, so it decides
// only by what is still left in the options.
void RoadPlayer::afterHall() {
    if (!m_options.hallDialogs.empty()) {
        m_dialogStage = 0;
        enter(Step::HallDialog, "");
        return;
    }
    if (m_options.openGame < 0) {
        pass();
        return;
    }
    if (HallScene::GetCurInstance() && HallScene::GetCurInstance()->getCardCount() == 0) {
        // The fishing hall: its more-games button leads to the hall with the game cards.
        auto* more =
            NodeHelper::find<eng::ui::Widget>(HallScene::GetCurInstance()->getRootWidget(), "Button_gd");
        if (!more || !NodeHelper::IsShow(more) || !eng::ui::simulateClick(more)) {
            fail("the hall offers no game cards");
            return;
        }
        enter(Step::FishingHallBack, "more games tapped");
        return;
    }
    enter(Step::Card, "");
}

// True means the hall step must keep waiting. The gift is clicked while idle, reported when
// claimed, and still waited for after it has gone while the hall holds back its coins. Only then
// is the coin count in the hall's trace line right.
bool RoadPlayer::claimStreakGift() {
    HallScene* hall = HallScene::GetCurInstance();
    auto* gift =
        hall ? dynamic_cast<ConLoginGiftUI*>(NodeHelper::GetChildByNameRecursion(hall, "Panel_conloginRoot"))
             : nullptr;
    if (!gift || !gift->isVisible()) {
        // Gone: its coins are counted once the hall lets its label go.
        return hall && m_streakClaimed && hall->isCoinHeld(HallScene::kConLoginHold);
    }
    // Clicked again in each frame until the gift leaves its idle state, so a click that came too
    // early costs nothing. m_streakClaimed keeps the trace to one line.
    if (gift->getStatus() == ConLoginGiftUI::kIdle && !m_streakClaimed) {
        if (auto* claim = NodeHelper::find<eng::ui::Widget>(gift->getRootWidget(), "Button_comget"))
            eng::ui::simulateClick(claim);
    } else if (gift->getStatus() == ConLoginGiftUI::kClaimed && !m_streakClaimed) {
        m_streakClaimed = true;
        m_sink("road: pop-up Panel_conloginRoot claimed");
    }
    return true;
}

// Handles the front entry of hallDialogs in stages: tap the bar button, press the claim, wait for
// the coins and close, then wait until it is gone. True only after the last; frame() then removes
// the entry.
bool RoadPlayer::playHallDialog() {
    HallScene* hall = HallScene::GetCurInstance();
    // While another scene covers the hall nothing is tapped; the stage waits, and only the step's
    // time limit ends it.
    if (!hall || running() != hall) return false;
    const std::string panel = m_options.hallDialogs.front();
    ++m_dialogFrames;
    auto* dialog = dynamic_cast<UIBase*>(hall->getSubUi().findDialog(panel));
    switch (m_dialogStage) {
        case 0: {  // the bar button
            // A button is found by position: entry i of the static table belongs to button i of
            // the bar. The second bound guards against a bar that shows fewer buttons than the
            // table has entries.
            eng::ui::Widget* button = nullptr;
            for (size_t i = 0; i < HallSubUI::entries().size(); ++i)
                if (panel == HallSubUI::entries()[i].dialog && i < hall->getSubUi().getButtons().size()) {
                    button = hall->getSubUi().getButtons()[i];
                    break;
                }
            if (!button || !eng::ui::simulateClick(button)) {
                fail("the hall bar has no button for " + panel);
                return false;
            }
            m_sink("road: bar button of " + panel + " tapped");
            m_dialogStage = 1;
            m_dialogFrames = 0;
            return false;
        }
        case 1: {  // the claim control, once the dialog is up and has its first answers
            if (!dialog || !dialog->isVisible() || dialog->isOpening() || m_dialogFrames < kSettleFrames)
                return false;
            eng::Node* root = dialog->getRootWidget();
            eng::ui::Widget* claim = nullptr;
            if (auto* mail = dynamic_cast<MailUI*>(dialog)) {
                // A mail's reward button sits inside its row, so the first mail is opened if it is
                // not yet expanded. The button is looked up in the same frame, so the row has to
                // expand within the click. An empty list is waited on, not failed.
                eng::ui::ListView* list = mail->getList();
                if (!list || list->getItems().empty()) return false;
                eng::ui::Widget* row = list->getItems().front();
                if (MailUI::infoOf(row) && MailUI::infoOf(row)->status != MailUI::kExpanded)
                    eng::ui::simulateClick(row);
                claim = NodeHelper::find<eng::ui::Widget>(row, "Button_getreward");
            } else {
                // Dialogs name their claim button differently. The first of these names that
                // exists and shows is taken; a hidden one is set back to null so that the check
                // below does not accept it.
                for (const char* name : {"Button_start", "Button_getreward", "Button_gaincoin",
                                         "Button_reward", "Button_get", "Button_fcget", "Button_vipget"}) {
                    claim = NodeHelper::find<eng::ui::Widget>(root, name);
                    if (claim && NodeHelper::IsShow(claim)) break;
                    claim = nullptr;
                }
            }
            if (!claim || !NodeHelper::IsShow(claim) || !eng::ui::simulateClick(claim)) {
                fail(panel + " offers nothing to claim");
                return false;
            }
            m_sink("road: " + panel + " claim pressed");
            m_dialogStage = 2;
            m_dialogFrames = 0;
            return false;
        }
        case 2: {  // the coin effect: the hall holds its label until the coins landed
            if (m_dialogFrames < kSettleFrames) return false;
            if (auto* lottery = dynamic_cast<LotteryUI*>(dialog); lottery && lottery->isBusy()) return false;
            for (int tag : {HallScene::kLotteryHold, HallScene::kRewardHold, HallScene::kCashCowHold,
                            HallScene::kRankHold, HallScene::kRecommendHold, HallScene::kCommentHold})
                if (hall->isCoinHeld(tag)) return false;
            auto* coins = dynamic_cast<eng::ui::Text*>(hall->getNode(2));
            m_sink("road: hall shows " + (coins ? coins->getString() : std::string("?")) + " after " + panel);
            // The balance was read before the dialog closes, and stage 3 then waits for it to be
            // gone, so the next dialog or card is not tapped beneath it.
            if (dialog && dialog->isVisible()) dialog->close();
            m_dialogStage = 3;
            m_dialogFrames = 0;
            return false;
        }
        default:
            return !dialog || !dialog->isVisible();
    }
}

// False covers three cases: the shop is still opening, the click was not taken, or fail() was
// called. The first two are tried again in the next frame.
bool RoadPlayer::tapGoods() {
    const GoodsManager::GoodsInfo* goods = GoodsManager::getInstance()->getGoodsInfo(m_options.buyGoods);
    if (!goods) {
        fail("the shop has no goods " + std::to_string(m_options.buyGoods));
        return false;
    }
    eng::Scene* scene = running();
    MallUI* mall = nullptr;
    if (scene)
        mall = dynamic_cast<MallUI*>(NodeHelper::GetChildByConditionRecursion(
            scene, [](eng::Node* n) { return dynamic_cast<MallUI*>(n) != nullptr; }));
    if (!mall || mall->isOpening()) return false;
    // A cell is recognised by the title it shows, as its name gives only its kind. If two goods
    // had the same title, the first visible cell found would be tapped.
    eng::Node* cell = NodeHelper::GetChildByConditionRecursion(mall, [goods](eng::Node* n) {
        if (n->getName() != "Goods_button1" && n->getName() != "Goods_button2" &&
            n->getName() != "Panel_celldef")
            return false;
        auto* title = NodeHelper::find<eng::ui::Text>(n, "Label_title");
        return NodeHelper::IsShow(n) && title && title->getString() == goods->title;
    });
    auto* widget = dynamic_cast<eng::ui::Widget*>(cell);
    if (!widget) {
        fail("the shop shows no cell for goods " + std::to_string(m_options.buyGoods));
        return false;
    }
    m_sink("road: shop cell \"" + goods->title + "\" (" + MallUI::priceText(*goods) + ")");
    return eng::ui::simulateClick(widget);
}

// Moves to the next step by itself, because there are two ways on: a button pressed in a chooser,
// or no chooser at all. That is why frame() ignores the result.
bool RoadPlayer::tapPayButton() {
    eng::Scene* scene = running();
    if (!scene) return false;
    PayChooserBase* chooser = nullptr;
    // If several choosers are visible, the last in child order is used.
    for (eng::Node* child : scene->getChildren())
        if (auto* c = dynamic_cast<PayChooserBase*>(child); c && c->isVisible()) chooser = c;
    if (!chooser) {
        // A goods paid directly: the order went out without a chooser.
        if (m_framesInStep > kSettleFrames) enter(Step::Paying, "paying without a chooser");
        return false;
    }
    if (chooser->isOpening()) return false;
    auto* button =
        dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByConditionRecursion(chooser, [](eng::Node* n) {
            // A prefix test, so "paybutton" followed by anything matches. The first visible one in
            // the tree is pressed, whichever plug-in it stands for.
            return dynamic_cast<eng::ui::Button*>(n) && n->getName().rfind("paybutton", 0) == 0 &&
                   NodeHelper::IsShow(n);
        }));
    if (!button) {
        fail("the chooser offers no pay plug-in");
        return false;
    }
    if (!eng::ui::simulateClick(button)) return false;
    enter(Step::Paying, "pay plug-in chosen in " + chooser->getDescription());
    return true;
}

// Waits for the dialog, then writes its contents and returns true once. The instance can exist
// without being on screen, hence the tests for a parent and for visibility.
bool RoadPlayer::tracePaySucc() {
    PaySuccUI* dialog = PaySuccUI::getInstance();
    if (!dialog || !dialog->getParent() || !dialog->isVisible()) return false;
    m_sink("road: payment-success dialog");
    eng::Node* root = dialog->getRootWidget();
    if (eng::Node* info = NodeHelper::GetChildByNameRecursion(root, "Panel_info")) {
        for (eng::Node* row : info->getChildren()) {
            if (!row->isVisible()) continue;
            auto* title = NodeHelper::find<eng::ui::Text>(row, "Label_title");
            auto* content = NodeHelper::find<eng::ui::Text>(row, "Label_content");
            m_sink("paysucc row: " + (title ? title->getString() : std::string()) + " " +
                   (content ? content->getString() : std::string()));
        }
    }
    for (const char* name : {"Label_rankinfo", "Label_coininfo"})
        if (auto* line = NodeHelper::find<eng::ui::Text>(root, name))
            m_sink("paysucc line: " + line->getString());
    // The total comes from the dialog's data and not from a label, so it can be held against the
    // texts above it.
    m_sink("paysucc total: " + std::to_string(dialog->getPaySucc().totalCoin));
    return true;
}

// Returns true while the run goes on. At most one step is handled per call: a step entered here
// first runs in the next frame.
bool RoadPlayer::frame() {
    if (m_done) return false;
    if (!m_started) {
        m_started = true;
        m_sink("road: start-up done");
    }
    ++m_framesInStep;
    // Comes before the step, so that a box that came up unexpectedly stops the run before anything
    // is tapped beneath it. It can call fail(), hence the second look at m_done.
    watchBoxes();
    if (m_done) return false;
    eng::Scene* scene = running();
    const bool inHall = scene && scene->getTag() == SceneTag::kHall;
    switch (m_step) {
        case Step::StartScreen: {
            auto* menu = dynamic_cast<MainMenuScene*>(scene);
            if (!menu) break;
            if (!m_options.loginGuest) break;  // only the trace: the run ends by its frames or seconds
            auto* dialog = dynamic_cast<AccountSystemUi*>(menu->getChildByTag(AccountSystemUi::kTag));
            eng::ui::Widget* button = nullptr;
            if (dialog && dialog->isVisible() && dialog->getUiType() == AccountSystemUi::kLogin)
                button = dynamic_cast<eng::ui::Widget*>(
                    NodeHelper::GetChildByNameDesc(dialog, "..Panel_login/..Button_guest"));
            // The guest button of an open login dialog is preferred; otherwise the start screen's
            // own button is used. Neither is pressed until the menu is idle, so a tap cannot fall
            // into a running update or login.
            if (!button)
                button = NodeHelper::find<eng::ui::Widget>(menu->getRootWidget(), "Button_startgame");
            if (!button || !NodeHelper::IsShow(button) || menu->getStatus() != MainMenuScene::kIdle) break;
            if (eng::ui::simulateClick(button)) enter(Step::Login, "guest login tapped");
            break;
        }
        case Step::Login:
            traceUpdate(scene);
            if (!inHall) break;
            // Remembered by address, so that FishingHallBack can tell the hall it left from the
            // one that replaces it, and the fishing visit knows where to return to.
            m_hallSeen = scene;
            enter(Step::Hall, "in the hall");
            break;
        case Step::Hall:
            if (m_framesInStep < kSettleFrames) break;
            if (claimStreakGift()) break;
            m_sink("road: hall shows " + DataManager::getInstance()->getName() + " with " +
                   std::to_string(DataManager::getInstance()->getCoin()) + " coins");
            if (m_options.buyGoods >= 0 && !m_bought) {
                // Set before the click and never cleared. The road passes through this step again
                // for each further game, and would otherwise buy again.
                m_bought = true;
                // The hall bar's shop button.
                auto* shop = HallScene::GetCurInstance()
                                 ? NodeHelper::find<eng::ui::Widget>(
                                       HallScene::GetCurInstance()->getRootWidget(), "Button_mall")
                                 : nullptr;
                if (!shop || !NodeHelper::IsShow(shop) || !eng::ui::simulateClick(shop)) {
                    fail("the hall bar offers no shop button");
                    break;
                }
                enter(Step::Shop, "shop button tapped");
                break;
            }
            afterHall();
            break;
        case Step::Shop:
            if (tapGoods()) enter(Step::Chooser, "goods " + std::to_string(m_options.buyGoods) + " tapped");
            break;
        case Step::Chooser:
            tapPayButton();
            break;
        case Step::Paying:
            if (tracePaySucc()) enter(Step::Collect, "");
            break;
        case Step::Collect:
            // Tests for equality so that the button is pressed exactly once. From the next frame
            // on, the dialog losing its parent shows that it has closed.
            if (m_framesInStep == kSettleFrames) {
                auto* ok =
                    NodeHelper::find<eng::ui::Widget>(PaySuccUI::getInstance()->getRootWidget(), "Button_ok");
                if (ok) eng::ui::simulateClick(ok);
            }
            if (m_framesInStep > kSettleFrames && !PaySuccUI::getInstance()->getParent()) {
                m_sink("road: hall shows " + std::to_string(DataManager::getInstance()->getCoin()) +
                       " coins after the purchase");
                enter(Step::AfterPurchase, "");
            }
            break;
        case Step::AfterPurchase:
            afterHall();
            break;
        case Step::HallDialog:
            if (!playHallDialog()) break;
            // Removed before afterHall() is asked, which would otherwise start the same dialog
            // again.
            m_options.hallDialogs.erase(m_options.hallDialogs.begin());
            afterHall();
            break;
        case Step::FishingHallBack:
            // The hall being left carries the same tag, so a different scene address is required,
            // along with at least one card.
            if (inHall && scene != m_hallSeen && HallScene::GetCurInstance() &&
                HallScene::GetCurInstance()->getCardCount() > 0) {
                m_hallSeen = scene;
                enter(Step::Card, "in the card hall");
            }
            break;
        case Step::Card:
            if (!inHall) break;
            if (tapCard()) {
                // Three games put a room choice between card and scene; other cards lead straight
                // to Step::Game.
                Step next = Step::Game;
                if (m_options.openGame == kThreeCardsGame) next = Step::RoomList;
                if (m_options.openGame == kReelSlotGame) next = Step::RoomChooser;
                if (m_options.openGame == kMinerGame) next = Step::MinerRoomList;
                enter(next, "card " + std::to_string(m_options.openGame) + " tapped");
            }
            break;
        case Step::RoomChooser:
            if (tapReelSlotRoom())
                enter(Step::Game, "room chooser: room " + std::to_string(kReelSlotRoom) + " tapped");
            break;
        case Step::MinerRoomList:
            if (tapMinerRoom())
                enter(Step::Game, "room list: room " + std::to_string(kMinerRoom) + " tapped");
            break;
        case Step::RoomList:
            if (tapTableRoom())
                enter(Step::Game, "room list: room " + std::to_string(kThreeCardsRoom) + " tapped");
            break;
        case Step::Game:
            if (m_options.openGame == FishingVisit::kFishingSceneId) {
                // The fishing game runs on its own link: its visit plays the room and leaves through
                // the game's own exit, straight back to the hall (no warp).
                if (!m_fishing && BY_InScene() && !inHall) {
                    m_fishing = std::make_unique<FishingVisit>("", m_sink);
                    m_fishing->adopt(dynamic_cast<eng::Scene*>(m_hallSeen));
                }
                // Each frame counts as one fixed animation interval, so the visit's limit runs in
                // game time. The whole visit stays within this one step, so with a guest login
                // stepSeconds of real time limits it as well.
                if (m_fishing && m_fishing->step(eng::Director::getInstance()->getAnimationInterval())) {
                    // Read before reset() destroys the visit. Destroying it also takes down its
                    // trace hook.
                    const bool ok = m_fishing->succeeded();
                    m_fishing.reset();
                    if (!ok) {
                        fail("the fishing room");
                        break;
                    }
                    enter(Step::BackToHall, "left the fishing game");
                }
                break;
            }
            // The old scene can still be running for some frames after the tap, so the hall and
            // the start screen are waited out.
            if (!scene || inHall || dynamic_cast<MainMenuScene*>(scene)) break;
            if (dynamic_cast<ThreeCardsScene*>(scene)) {
                m_tableStage = 0;
                m_tableResult = false;
                m_tableShown.clear();
                // For the length of the hand the sink also sets m_tableResult, which is how
                // playTableHand() learns that a result came. It puts the common sink back when it
                // leaves the table.
                TableGameScene::setTraceSink([this](const std::string& line) {
                    m_tableResult = true;
                    m_sink("table: result " + line);
                });
                enter(Step::TableHand, "game scene ThreeCardsScene up, playing a hand");
                break;
            }
            if (dynamic_cast<ReelSlotScene*>(scene)) {
                m_arcadeStage = 0;
                m_spinEnd = 0;
                // Followed as the states are set: a spin without a win passes ShowResult within
                // one state change, between two frames.
                CReelSlotController::GetInstance()->SetStateObserver([this](int state) {
                    // Counts only after the start button was pressed, and only the first end of
                    // the spin; 0 stands for none yet. Later state changes cannot overwrite it.
                    if (m_arcadeStage == 1 && m_spinEnd == 0 &&
                        (state == CReelSlotController::ShowResult || state == CReelSlotController::Error))
                        m_spinEnd = state;
                });
                enter(Step::ReelSpin, "game scene ReelSlotScene up, playing a spin");
                break;
            }
            if (dynamic_cast<GoldenMinerScene*>(scene)) {
                m_arcadeStage = 0;
                enter(Step::MinerRound, "game scene GoldenMinerScene up, playing a round");
                break;
            }
            if (auto* room = dynamic_cast<banker::BettingRoom*>(scene)) {
                m_roomBet = false;
                // No room status has been seen yet, so playRoomRound() takes the first one as a
                // change.
                m_roomStatus = -1;
                m_roomLeft = "left the room through its exit box";
                enter(Step::RoomRound, "game scene " + room->roomName() + " up, playing a round");
                break;
            }
            enter(Step::BackToHall, "game scene " + scene->getDescription() + " up, going back");
            // Only asks for the warp. The hall appears in some later frame, which BackToHall waits
            // for.
            MsgHelper::SendWarpMsg(kHallMap, 0, "");
            break;
        case Step::RoomRound:
            if (playRoomRound()) enter(Step::BackToHall, m_roomLeft);
            break;
        case Step::TableHand:
            if (playTableHand()) enter(Step::BackToHall, "left the table through its exit frame");
            break;
        case Step::ReelSpin:
            if (playReelSpin()) enter(Step::BackToHall, "left the reel slot through its quit box");
            break;
        case Step::MinerRound:
            if (playMinerRound()) enter(Step::BackToHall, "left the golden miner from its balance panel");
            break;
        case Step::BackToHall:
            if (!inHall) break;
            if (m_options.moreGames.empty()) {
                pass();
                break;
            }
            // The next game goes through Step::Hall again, with its settle time and card search.
            // The purchase is not repeated, and the finished dialogs are no longer in the list.
            m_options.openGame = m_options.moreGames.front();
            m_options.moreGames.erase(m_options.moreGames.begin());
            m_hallSeen = scene;
            enter(Step::Hall, "back in the hall, next card " + std::to_string(m_options.openGame));
            break;
        case Step::Done:
            break;
    }
    // Checked after the step, so a step that moved on in this frame has a fresh clock and cannot
    // time out. Without a guest login there is no limit, since nothing is expected to progress.
    if (!m_done && m_options.loginGuest && nowSeconds() - m_stepStart > m_options.stepSeconds)
        fail("no progress in time");
    return !m_done;
}

// Taps one bet, waits for the next round's betting and leaves. With the bet in round 7, the frames
// of round 7 wait, and the first frame of round 8 that takes bets goes to the exit.
bool RoadPlayer::playRoomRound() {
    auto* room = dynamic_cast<banker::BettingRoom*>(eng::Director::getInstance()->getRunningScene());
    if (!room) {
        fail("the betting room went away during its round");
        return false;
    }
    // Each status the room moves through restarts the step's time limit.
    if (room->roomStatus() != m_roomStatus) {
        m_roomStatus = room->roomStatus();
        // A full round may last longer than stepSeconds. With the restart, the limit applies to
        // each status alone and catches only a room that stands still.
        m_stepStart = nowSeconds();
    }
    // Guards the exit as well as the bet: the room is left only during betting.
    if (!room->takesBets()) return false;
    if (!m_roomBet) {
        m_roomBet = true;
        m_betRound = room->roomRound();
        if (!eng::ui::simulateClick(room->firstAreaButton())) {
            fail("the first area of " + room->roomName() + " takes no tap");
            return false;
        }
        m_sink("road: tapped the first area of round " + std::to_string(m_betRound));
        return false;
    }
    if (room->roomRound() == m_betRound) return false;
    // The next round's betting: leave through the exit box.
    auto* scene = eng::Director::getInstance()->getRunningScene();
    if (!eng::ui::simulateClick(room->wayOut())) {
        fail(room->roomName() + " has no way out");
        return false;
    }
    // The bull fight leaves through its own quit panel.
    if (auto* bull = dynamic_cast<HBullFightScene*>(scene)) {
        // The panel must be open as soon as the click on the way out returns, because its button
        // is pressed in the same frame.
        if (!eng::ui::simulateClick(bull->quitButton())) {
            fail("the bull fight's quit panel did not open");
            return false;
        }
        m_roomLeft = "left the bull fight through its quit panel";
        return true;
    }
    auto* box = dynamic_cast<MsgBoxUI*>(scene->getChildByTag(MsgBoxUI::kExitTag));
    if (!box) {
        fail("the exit box did not open");
        return false;
    }
    // Has to come before the press: watchBoxes() may still see the box in the next frame and would
    // fail the run on a box it does not know.
    m_ownBox = box;
    box->pressButton(MsgBoxUI::kOk);
    return true;
}

bool RoadPlayer::tapTableRoom() {
    HallScene* hall = HallScene::GetCurInstance();
    if (!hall) return false;
    auto* list = dynamic_cast<ThreeCardsSessionUI*>(hall->getChildByName("CardSessionUi"));
    if (!list || !list->isVisible() || list->isOpening()) return false;
    // The list may be up before its rooms are. The settle time comes before the search, because a
    // room not found then is a failure and not a reason to wait.
    if (m_framesInStep < kSettleFrames) return false;
    // The private panel is tried first, and a panel that is not showing is skipped. In either one,
    // a room's button is found by its tag, which is the room number.
    for (const char* panelName : {"Panel_session_private", "Panel_session"}) {
        eng::Node* panel = list->findNode(panelName);
        if (!panel || !NodeHelper::IsShow(panel)) continue;
        auto* room =
            dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByTagRecursion(panel, kThreeCardsRoom));
        if (room && eng::ui::simulateClick(room)) return true;
    }
    fail("the room list has no room " + std::to_string(kThreeCardsRoom));
    return false;
}

// Goes through ready, look, call, result and leave, one stage after the other. The clock is not
// restarted in between, so the whole hand has to fit into stepSeconds.
bool RoadPlayer::playTableHand() {
    auto* table = dynamic_cast<ThreeCardsScene*>(running());
    if (!table) {
        fail("the three-card table went away during its hand");
        return false;
    }
    // Only phase and own status decide whether a new line is written. The longer description may
    // change in other ways without filling the trace.
    const std::string shown = StringHelper::format("phase %d, own status %d", table->getPhase(),
                                                   static_cast<int>(table->getStatus()));
    if (shown != m_tableShown) {
        m_tableShown = shown;
        m_sink("table: " + table->describe());
    }
    // Accepts a button only if it shows, takes touches and is not greyed out. When it returns
    // false the stage stays, and the press is tried again in the next frame.
    auto press = [](eng::ui::Widget* button) {
        return button && NodeHelper::IsShow(button) && button->isTouchEnabled() && button->isBright() &&
               eng::ui::simulateClick(button);
    };
    switch (m_tableStage) {
        case 0:  // ready
            if (m_framesInStep < kSettleFrames) return false;
            if (table->getStatus() == ThreeCardsScene::kNotReady && press(table->getButton(9))) {
                m_sink("road: ready pressed");
                m_tableStage = 1;
            } else if (table->getStatus() != ThreeCardsScene::kNotReady) {
                m_tableStage = 1;
            }
            return false;
        case 1:  // a look at the own cards once the deal is over and the turn is the player's
            if (table->getPhase() != 4 || !table->isHandRunning() ||
                table->getActiveSeat() != table->getSelfSeat())
                return false;
            if (press(table->getButton(4))) {
                m_sink("road: looked at the own cards");
                m_tableStage = 2;
            }
            return false;
        case 2:  // one call
            // Waits until the table itself has marked the player as having looked, so the call is
            // not pressed on the strength of the tap alone.
            if (!(table->getSelfFlags() & zjh::kLooked)) return false;
            if (press(table->getButton(2))) {
                m_sink("road: called once");
                m_tableStage = 3;
            }
            return false;
        case 3:  // the result, then the next hand's state
            // A result line alone is not enough: the balance must be closed and the hand over, or
            // the exit would fall into the end of the hand.
            if (!m_tableResult || table->isBalanceShown() || table->isHandRunning()) return false;
            if (table->getStatus() != ThreeCardsScene::kNotReady &&
                table->getStatus() != ThreeCardsScene::kWaitNext)
                return false;
            m_sink("road: the table is ready for the next hand: " + table->describe());
            m_tableStage = 4;
            return false;
        default: {
            table->showExitFrame();
            eng::Node* frame = table->findNode("Panel_exit_1");
            auto* leave = frame ? dynamic_cast<eng::ui::Widget*>(
                                      NodeHelper::GetChildByNameRecursion(frame, "Button_exit_hall"))
                                : nullptr;
            if (!leave || !eng::ui::simulateClick(leave)) {
                fail("the table's exit frame has no way to the hall");
                return false;
            }
            // Without this, lines from a game played later would still be printed as results of
            // the table.
            TableGameScene::setTraceSink([this](const std::string& line) { m_sink(line); });
            return true;
        }
    }
}

// The chooser is a message box on the running scene, told apart by its tag; watchBoxes() lets it
// pass during this step. Its room button is found by the room number as tag.
bool RoadPlayer::tapReelSlotRoom() {
    eng::Scene* scene = running();
    auto* chooser =
        scene ? dynamic_cast<MsgBoxUI*>(scene->getChildByTag(MsgBoxUI::kSceneSelectTag)) : nullptr;
    if (!chooser || !chooser->isVisible() || chooser->isOpening()) return false;
    if (m_framesInStep < kSettleFrames) return false;
    auto* room = dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByTagRecursion(chooser, kReelSlotRoom));
    if (room && NodeHelper::IsShow(room) && eng::ui::simulateClick(room)) return true;
    fail("the room chooser has no room " + std::to_string(kReelSlotRoom));
    return false;
}

bool RoadPlayer::tapMinerRoom() {
    HallScene* hall = HallScene::GetCurInstance();
    if (!hall) return false;
    auto* list = dynamic_cast<GoldenMinerSessionUI*>(hall->getChildByName("GoldenMinerSessionUi"));
    if (!list || !list->isVisible() || list->isOpening()) return false;
    if (m_framesInStep < kSettleFrames) return false;
    // Same pattern as the three-card list: the button's tag is the room number, and a missing room
    // after the settle time fails the run.
    auto* room = dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByTagRecursion(list, kMinerRoom));
    if (room && eng::ui::simulateClick(room)) return true;
    fail("the room list has no room " + std::to_string(kMinerRoom));
    return false;
}

bool RoadPlayer::playReelSpin() {
    auto* slot = dynamic_cast<ReelSlotScene*>(running());
    if (!slot) {
        fail("the reel slot went away during its spin");
        return false;
    }
    CReelSlotController* flow = CReelSlotController::GetInstance();
    switch (m_arcadeStage) {
        case 0: {  // the start button once the first round is offered
            // The click is held back until the controller offers a round, and a missing button
            // counts as a failure only from then on.
            if (m_framesInStep < kSettleFrames || flow->GetGameState() != CReelSlotController::NextRound)
                return false;
            eng::Node* panel = flow->Find("Panel_startbutton");
            auto* start =
                dynamic_cast<eng::ui::Widget*>(panel ? panel->getChildByName("Button_start") : nullptr);
            if (!start || !eng::ui::simulateClick(start)) {
                fail("the reel slot offers no start button");
                return false;
            }
            // From here on the observer set in frame() records how the spin ends; states set
            // before this are not counted.
            m_arcadeStage = 1;
            return false;
        }
        case 1:  // the spin's result, whatever its win (the state change seen as it happened)
            if (m_spinEnd == CReelSlotController::Error) {
                // Removed before the run ends, as it is on the normal way out, so no state change
                // reaches a player that no longer follows the spin.
                flow->SetStateObserver(nullptr);
                fail("the spin ended in the error state (refused, or no result in time)");
                return false;
            }
            if (m_spinEnd == CReelSlotController::ShowResult) m_arcadeStage = 2;
            return false;
        default: {  // then the next round, which lasts until a tap
            // The result has been seen but may still be on show; the quit box is asked for only
            // when the next round is offered.
            if (flow->GetGameState() != CReelSlotController::NextRound) return false;
            flow->SetStateObserver(nullptr);
            flow->OnExitGame(false);
            MsgBoxUI* box = nullptr;
            // Searched right after OnExitGame(), so the box has to be a child of the scene by
            // then. If there are several, the last one is taken.
            for (eng::Node* child : slot->getChildren())
                if (auto* b = dynamic_cast<MsgBoxUI*>(child); b && b->getTag() == MsgBoxUI::kExitTag) box = b;
            if (!box) {
                fail("the quit box did not open");
                return false;
            }
            m_ownBox = box;
            box->pressButton(MsgBoxUI::kOk);
            return true;
        }
    }
}

// Starts the round, then grabs with the rope until the balance panel offers its way back to the
// hall. Returns true once that button has been clicked.
bool RoadPlayer::playMinerRound() {
    auto* miner = dynamic_cast<GoldenMinerScene*>(running());
    if (!miner) {
        fail("the golden miner went away during its round");
        return false;
    }
    auto shown = [miner](const char* name) {
        eng::Node* node = miner->findNode(name);
        return node && NodeHelper::IsShow(node) ? dynamic_cast<eng::ui::Widget*>(node) : nullptr;
    };
    switch (m_arcadeStage) {
        case 0:  // the start panel
            if (m_framesInStep < kSettleFrames) return false;
            if (eng::ui::Widget* start = shown("gamestart")) eng::ui::simulateClick(start);
            // Moves on even if no start panel was showing, in which case the round is taken to be
            // running already.
            m_arcadeStage = 1;
            return false;
        case 1: {  // a grab whenever the rope swings, until the balance panel
            // Tested before the rope, so that a finished round is left at once and no further grab
            // is tried.
            if (eng::ui::Widget* back = shown("Button_backtohall")) {
                eng::ui::simulateClick(back);
                return true;
            }
            eng::Node* rope = miner->getRope();
            // A grab needs a rope that is swinging, found by its running action, and a grab still
            // left. The null test comes before the rope is used.
            if (!miner->isGrabbing() && rope && rope->getActionByTag(GoldenMinerScene::kSwingTag) &&
                miner->getGrabsLeft() > 0) {
                // Aimed as a player aims: the tap waits for the rope to point at an item within its
                // reach (within 4 s, one full swing); without one, at once.
                const float aim = minerAim(miner);
                // Within 1.5 degrees is close enough: for an aim of 30, a tap goes out between
                // 28.5 and 31.5. The frames count from the start of the step, so from frame 240 on
                // a grab no longer waits for its aim.
                if (!std::isnan(aim) && std::fabs(rope->getRotation() - aim) > 1.5f && m_framesInStep < 240)
                    return false;
                auto* area = dynamic_cast<eng::ui::Widget*>(miner->findNode("Panel_toucharea"));
                if (area) eng::ui::simulateClick(area);
                // The line is written only if the tap really started a grab. Otherwise the next
                // frame tries again.
                if (miner->isGrabbing())
                    m_sink("road: grab at " + std::to_string(static_cast<int>(rope->getRotation())) +
                           " degrees");
            }
            return false;
        }
        default:
            return false;
    }
}

// Gives the rope angle for the first item, in child order, that the clip can reach; it looks for
// neither the nearest nor the most valuable. NAN means there is no such item or a node is missing,
// and the caller then grabs without aiming.
float RoadPlayer::minerAim(GoldenMinerScene* miner) {
    eng::Node* rope = miner->getRope();
    eng::Node* clip = miner->findNode("Image_clip");
    eng::Node* field = miner->getItemField();
    if (!rope || !clip || !field || !rope->getParent()) return NAN;
    const eng::Vec2 pivot = rope->getParent()->convertToWorldSpace(rope->getPosition());
    // How far the clip hangs from the rope's origin at rest. It is added to the reach below,
    // because the distance to an item is measured from the pivot.
    const float restDepth = std::fabs(clip->getPositionY());
    for (eng::Node* item : field->getChildren()) {
        const eng::Size size = item->getContentSize();
        const eng::Vec2 centre = item->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
        // Vector from pivot to item. Straight down, (0, -100), gives an angle of 0; down and to
        // the left, (-100, -100), gives 45; down and to the right gives -45.
        const eng::Vec2 d = centre - pivot;
        // Rotation turns clockwise from straight down.
        const float angle = std::atan2(-d.x, -d.y) * 180.f / static_cast<float>(M_PI);
        // Items at 57 degrees or more to either side are left out, whatever their distance.
        if (std::fabs(angle) >= 57.f) continue;
        const float reach = static_cast<float>(GoldenMinerScene::reachAt(angle)) + restDepth;
        // The item at (-100, -100) is about 141 away. A reach of 120 with a rest depth of 30 makes
        // 150 and takes it; with a rest depth of 20 the 140 falls short, and the next item is
        // tried.
        if (reach >= std::sqrt(d.x * d.x + d.y * d.y)) return angle;
    }
    return NAN;
}
