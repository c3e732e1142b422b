/*
 * Runs one round of the picture captcha, from picking to verdict. The puzzle itself lives in
 * DataManager, while this object holds the picks, the input switch and the widgets. Building the
 * window finds the widgets, hooks up the two server answers and starts an empty round; picture
 * downloads need a separate call to initUiByServerData. A tap stores a candidate index and
 * reshuffles the cards until the fourth one sends the digest. The verdict then ends the session,
 * fetches a new puzzle, restarts the round or plays the reward and closes. Callbacks that may come
 * late hold a weak pointer to m_alive and test it before using the window.
 */
#include "lobby/VerifyCodeUI.h"

#include <cstdio>

#include "core/DataManager.h"
#include "core/FileHelper.h"
#include "core/GameText.h"
#include "core/Log.h"
#include "core/StringHelper.h"
#include "core/TalkingDataHelper.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "net/CommonMsgHelper.h"
#include "net/MsgHelper.h"
#include "ui/LoadingUI.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"

namespace {

constexpr int kProcCommand = 96;
constexpr int kRefresh = 1911;
constexpr int kCommit = 1912;
constexpr int kShuffleSwaps = 100;
constexpr int kBlinkTag = 1;
constexpr int kSpinTag = 2;
// Indexed by VerifyState, so the order matters: ahead takes box0, current takes box2 and done
// takes box1.
constexpr const char* kBoxPictures[] = {"publish/verifyCode/ver_code_box0.png",
                                        "publish/verifyCode/ver_code_box2.png",
                                        "publish/verifyCode/ver_code_box1.png"};

// A text the table lacks becomes "" instead of null, because callers build std::string from the
// result or pass it on as a format.
const char* gameText(const std::string& key) {
    const char* text = GameText::getInstance()->getText(key.c_str());
    return text ? text : "";
}

// A table format with one int; the plain number when the format does not take exactly that.
std::string formatNumber(const char* key, int value) {
    // The format comes from a table, so its placeholders are checked before use; one that expects
    // a string or a second argument would otherwise read something that was not passed.
    const char* fmt = gameText(key);
    if (!StringHelper::FormatTakes(fmt, {FormatArg::Int})) return std::to_string(value);
    return StringHelper::format(fmt, value);
}

// A received text up to its terminating zero (the length on the wire may count it).
template <class T>
std::string plainText(const T& text) {
    const std::string_view view = text.View();
    return std::string(view.substr(0, view.find('\0')));
}

// Works on bytes, so a multi-byte character becomes several escapes: the byte 0xE4 gives "%E4".
// The loop variable is unsigned because a negative char would make the shift index kHex out of
// range.
std::string percentEncode(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Accepts null and returns null when the item has no picture, so callers test only the result.
eng::ui::ImageView* picture(eng::Node* item) {
    return item ? NodeHelper::find<eng::ui::ImageView>(item, "item_img") : nullptr;
}

eng::Director* director() {
    return eng::Director::getInstance();
}

}  // namespace

VerifyCodeUI::VerifyCodeUI() = default;

// The window holds the only shared_ptr to the flag, so its destruction makes the weak copies in
// pending callbacks expire, and that expiry is what they test.
VerifyCodeUI::~VerifyCodeUI() {
    *m_alive = false;
}

VerifyCodeUI* VerifyCodeUI::create() {
    return eng::createRef<VerifyCodeUI>();
}

// The order counts: the layout must be loaded before widgets can be found by name, and initMsg
// comes after initItems because it ends by resetting the round, which works on the two item lists.
bool VerifyCodeUI::init() {
    if (!Layout::init()) return false;
    initWithFile(kLayout);
    initBtns();
    initItems();
    initMsg();
    setSwitchAnimType(kNone);
    return true;
}

void VerifyCodeUI::initBtns() {
    if (auto* reset = NodeHelper::find<eng::ui::Widget>(this, "Button_reset"))
        reset->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::ENDED) resetUiState();
        });
    if (auto* change = NodeHelper::find<eng::ui::Widget>(this, "Button_change"))
        change->addTouchEventListener([this](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::ENDED) requestChangeVerifyCode(true);
        });
}

// Collects the cards of both rows in index order. A card missing from the layout is skipped, so
// the lists can be shorter than kTopCount and kBottomCount and later code goes by their size.
void VerifyCodeUI::initItems() {
    auto* top = NodeHelper::find<eng::ui::Widget>(this, "top_items");
    auto* bottom = NodeHelper::find<eng::ui::Widget>(this, "select_item");
    if (!top || !bottom) NodeHelper::logOnce("VerifyCodeUI: no top_items or select_item");
    char name[32];
    for (int i = 0; i < kTopCount && top; ++i) {
        std::snprintf(name, sizeof name, "items_%d", i);
        auto* item = NodeHelper::find<eng::ui::Widget>(top, name);
        if (!item) continue;
        // The tag encodes row and index, and a failed download uses it to find the word to report.
        item->setTag(kTopTagBase + i);
        if (eng::Node* flag = NodeHelper::GetChildByNameRecursion(item, "item_selectedflag")) {
            // The blink runs on the flags of all top boxes from the start; setCodeItemState only
            // shows or hides the flag.
            auto* blink = eng::RepeatForever::create(
                eng::Sequence::create(eng::FadeIn::create(0.5f), eng::FadeOut::create(0.5f)));
            blink->setTag(kBlinkTag);
            flag->runAction(blink);
        }
        m_topItems.push_back(item);
    }
    for (int i = 0; i < kBottomCount && bottom; ++i) {
        std::snprintf(name, sizeof name, "items_%d", i);
        auto* item = NodeHelper::find<eng::ui::Widget>(bottom, name);
        if (!item) continue;
        item->setTag(kBottomTagBase + i);
        // Moves the anchor to the centre without moving the card on screen, so that the shuffle
        // folds it about its middle instead of an edge. With anchor (0, 0) and size 100 x 80 the
        // position shifts by (50, 40).
        const eng::Vec2 anchor = item->getAnchorPoint();
        const eng::Size size = item->getContentSize();
        item->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        item->setPosition(item->getPosition() +
                          eng::Vec2((0.5f - anchor.x) * size.width, (0.5f - anchor.y) * size.height));
        item->setTouchEnabled(true);
        // The listener captures the candidate index, not the place on screen, so a card keeps its
        // meaning wherever a shuffle puts it.
        item->addTouchEventListener([this, i](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            if (type == eng::ui::Widget::TouchEventType::ENDED) onVerifyInputEvent(i);
        });
        m_bottomItems.push_back(item);
    }
}

void VerifyCodeUI::initMsg() {
    const CSProto::PhraseGameData& data = DataManager::getInstance()->getVerifyCodeGameData();
    int tag = 0;
    if (auto* task = NodeHelper::find<eng::ui::Widget>(this, "task_panel"))
        NodeHelper::getInstance()->quickCreateText(task, eng::Vec2(0, 0), gameText("verifycode_task"),
                                                   eng::Color3B::WHITE, 22, tag, 0.f);
    if (auto* award = NodeHelper::find<eng::ui::Widget>(this, "awards_panel"))
        NodeHelper::getInstance()->quickCreateText(award, eng::Vec2(0, 0),
                                                   formatNumber("verifycode_award", data.award),
                                                   eng::Color3B::WHITE, 22, tag, 0.f);
    if (auto* limit = NodeHelper::find<eng::ui::Text>(this, "limit_tips"))
        limit->setString(formatNumber("verifycode_changelimit_tip", data.changeNumber));

    // The dispatcher is given the addresses of these callbacks, so they are members rather than
    // locals and are filled in before being registered.
    m_onRefresh = [this](const KConnectProto::packs&, const CSProto::packs& packet) {
        onRefreshAnswer(packet);
    };
    m_onResult = [this](const KConnectProto::packs&, const CSProto::packs& packet) {
        onVerifyResultEvent(packet.Body<CSProto::CMD_CHINESEPHRASE_FINALCOMMITSC>().result);
    };
    MsgDispatcher::getInstance()->addObserver(this, &m_onRefresh, kProcCommand, kRefresh);
    MsgDispatcher::getInstance()->addObserver(this, &m_onResult, kProcCommand, kCommit);
    resetUiState();
}

void VerifyCodeUI::close() {
    UIBase::close();
    runAction(eng::RemoveSelf::create(true));
    if (m_closeCallback) m_closeCallback();
}

// ---- Picking ----

void VerifyCodeUI::resetUiState() {
    // Starts the same puzzle again from the first pick. Input is switched on here, but the shuffle
    // at the end turns it off until the cards have settled.
    m_inputEnabled = true;
    m_pickCount = 0;
    m_picks.fill(0);
    updateUiShowState();
    randVerifyItemPosition();
}

// The pick count is also the index of the box being filled: with two picks made, boxes 0 and 1 are
// done, box 2 is current and box 3 is ahead.
void VerifyCodeUI::updateUiShowState() {
    for (int i = 0; i < kTopCount; ++i)
        setCodeItemState(i, i > m_pickCount ? kAhead : (i == m_pickCount ? kCurrent : kDone));
}

void VerifyCodeUI::setCodeItemState(int index, int state) {
    // The caller loops over kTopCount even when fewer boxes were found, so the index is checked
    // here; the state check keeps the kBoxPictures lookup in range.
    if (index < 0 || index >= static_cast<int>(m_topItems.size()) || state < 0 || state > kDone) return;
    eng::ui::Widget* item = m_topItems[index];
    eng::Node* flag = NodeHelper::GetChildByNameRecursion(item, "item_selectedflag");
    if (flag) flag->setVisible(state == kCurrent);
    if (auto* bg = NodeHelper::find<eng::ui::ImageView>(item, "item_bg"))
        bg->loadTexture(kBoxPictures[state]);
}

// Starts from the identity order and swaps random pairs, which keeps it a permutation whatever the
// random numbers are. order[k] names the card whose place card k takes: with order[2] = 5, card 2
// goes to where card 5 stood.
void VerifyCodeUI::randVerifyItemPosition() {
    std::array<int, kBottomCount> order{};
    for (int i = 0; i < kBottomCount; ++i) order[i] = i;
    for (int n = 0; n < kShuffleSwaps; ++n) {
        const int a = static_cast<int>(eng::Random::nextInt() % kBottomCount);
        const int b = static_cast<int>(eng::Random::nextInt() % kBottomCount);
        if (a != b) std::swap(order[a], order[b]);
    }
    m_lastShuffle = order;
    m_inputEnabled = false;
    // With no cards there is no animation whose end could switch input back on, so it is done at
    // once.
    if (m_bottomItems.empty()) {
        m_inputEnabled = true;
        return;
    }
    // The places are copied before any card moves, since each target must be a position from
    // before this shuffle.
    std::vector<eng::Vec2> before;
    for (eng::ui::Widget* item : m_bottomItems) before.push_back(item->getPosition());
    const int count = static_cast<int>(m_bottomItems.size());
    for (int k = 0; k < count; ++k) {
        // Falls back to the card's own place when fewer cards were found than the order covers,
        // which keeps the lookup in "before" in range.
        const int to = order[k] < count ? order[k] : k;
        eng::ui::Widget* item = m_bottomItems[k];
        // Ends a shuffle still in progress, including its final step that would switch input on
        // too early.
        item->stopAllActions();
        // The card narrows to zero width, jumps to its new place while invisible and widens again,
        // 0.3 seconds each way. Input returns after about 0.6 seconds, when the sequences end.
        item->runAction(eng::Sequence::create(eng::ScaleTo::create(kShuffleHalf, 0.f, 1.f),
                                              eng::Place::create(before[to]),
                                              eng::ScaleTo::create(kShuffleHalf, 1.f, 1.f),
                                              eng::CallFunc::create([this] { m_inputEnabled = true; })));
    }
}

void VerifyCodeUI::onVerifyInputEvent(int index) {
    if (!m_inputEnabled || index < 0 || index >= kBottomCount) return;
    // The count runs from 0 to 3 and is not raised on the fourth pick, so this write stays inside
    // the four entries.
    m_picks[m_pickCount] = index;
    // The fourth pick skips the shuffle, whose last step would turn input back on while the answer
    // is being sent.
    if (m_pickCount == 3) {
        if (isVerifyCompleted()) onVerifyCompletedEvent();
        return;
    }
    ++m_pickCount;
    updateUiShowState();
    randVerifyItemPosition();
}

// Joins the words in tap order with no separator, so the same four words tapped in another order
// give a different digest. Picks of 5, 0, 7, 2 hash word 5, then 0, 7 and 2. Padding zeros are cut
// first, as they would change the hash.
std::string VerifyCodeUI::answerDigest() const {
    const auto& words = DataManager::getInstance()->getVerifyCodeGameData().candidates;
    std::string answer;
    for (int pick : m_picks)
        if (pick >= 0 && pick < static_cast<int>(words.kCapacity))
            answer.append(plainText(words.items[pick].word));
    unsigned char digest[16];
    // Room for 32 hex digits and the terminating zero.
    char hex[33] = {};
    FileHelper::CalcFileMd5(answer.data(), static_cast<unsigned long>(answer.size()), digest, hex);
    return std::string(hex, 32);
}

void VerifyCodeUI::onVerifyCompletedEvent() {
    LoadingUI::GetInstance()->lock(kCommitLock, gameText("verifycode_commit_tip"), kLockMs);
    // Stops further taps from overwriting the picks; resetUiState brings input back.
    m_inputEnabled = false;
    MsgHelper::SendVerifyCodeCommit(answerDigest());
}

// ---- Verdicts and new puzzles ----

void VerifyCodeUI::onVerifyResultEvent(int result) {
    TalkingDataHelper::getInstance()->onEvent("OnVerifyCodeResult", {{"result", std::to_string(result)}});
    DataManager::getInstance()->setVerifyCodeState(result);
    if (LoadingUI::hasInstance()) LoadingUI::GetInstance()->unlock(kCommitLock);
    std::weak_ptr<bool> alive = m_alive;
    // The verdict is acted on only after the player presses a button in the message box. The box
    // may outlast this window, so the branches that use it test the flag first; logging out for 1
    // and 2 does not need the window. Codes without a case only show their text.
    showCodeVerifyMessage(result, [this, alive](int code) {
        switch (code) {
            case 1:
            case 2:
                CommonMsgHelper::logoutToMainScene();
                break;
            case 4:
                // The server's verdict already calls for a new puzzle, so the player is not asked
                // to confirm.
                if (!alive.expired()) requestChangeVerifyCode(false);
                break;
            case 5:
                if (!alive.expired()) resetUiState();
                break;
            case 6:
                if (!alive.expired()) showVerifySuccessAnim();
                break;
            default:
                break;
        }
    });
}

void VerifyCodeUI::showCodeVerifyMessage(int code, std::function<void(int)> callback) {
    MsgBoxUI* box = MsgBoxUI::create();
    if (!box) return;
    box->setTitle(gameText("alert_title"));
    box->setRichContent(gameText("verifycode_result_tip" + std::to_string(code)), 28);
    // The follow-up step hangs on a button press, so a tap on the background must not dismiss the
    // box. OK and Cancel both run the callback, so cancelling does not avoid a verdict.
    box->setCloseWhenClickBg(false);
    box->setButtonCallback([code, callback](MsgBoxUI::ButtonIndex button) {
        if (callback && (button == MsgBoxUI::kOk || button == MsgBoxUI::kCancel)) callback(code);
    });
    box->open();
}

void VerifyCodeUI::requestChangeVerifyCode(bool ask) {
    const CSProto::PhraseGameData& data = DataManager::getInstance()->getVerifyCodeGameData();
    // A refusal known from the puzzle data is shown locally with the text of code 3, and no
    // request is sent.
    if (data.changeAllowed == 0) {
        showCodeVerifyMessage(3);
        return;
    }
    if (!ask) {
        sendChangeVerifyCodeMsg();
        return;
    }
    MsgBoxUI* box = MsgBoxUI::create();
    if (!box) return;
    box->setTitle(gameText("alert_title"));
    box->setRichContent(formatNumber("verifycode_changecode_tip", data.changeNumber), 28);
    std::weak_ptr<bool> alive = m_alive;
    box->setButtonCallback([this, alive](MsgBoxUI::ButtonIndex button) {
        if (button == MsgBoxUI::kOk && !alive.expired()) sendChangeVerifyCodeMsg();
    });
    box->open();
}

void VerifyCodeUI::sendChangeVerifyCodeMsg() {
    // The lock name must match the one released in onRefreshAnswer.
    LoadingUI::GetInstance()->lock(kRefreshLock, gameText("verifycode_load_tip"), kLockMs);
    MsgHelper::SendChangeVerifyCode();
}

void VerifyCodeUI::onRefreshAnswer(const CSProto::packs& packet) {
    if (LoadingUI::hasInstance()) LoadingUI::GetInstance()->unlock(kRefreshLock);
    const auto& answer = packet.Body<CSProto::CMD_CHINESEPHRASE_REFRESHSC>();
    // A refusal shows its text and leaves the current puzzle and the picks as they are.
    if (answer.result != 0) {
        showCodeVerifyMessage(answer.result);
        return;
    }
    DataManager::getInstance()->setVerifyCodeState(0);
    // The new puzzle is stored before the calls below, because the downloads read it from
    // DataManager. The picks are then cleared, since they index the old candidates.
    DataManager::getInstance()->setVerifyCodeGameData(answer.captcha);
    initUiByServerData();
    resetUiState();
}

// Flies coins from the window to the coin display of the running scene and counts its label up. If
// the coin picture, the target or the label is missing, the window just closes.
void VerifyCodeUI::showVerifySuccessAnim() {
    eng::Scene* scene = director()->getRunningScene();
    eng::Node* coin = NodeHelper::GetChildByNameRecursion(this, "coin_img");
    eng::Node* target = scene ? NodeHelper::GetChildByNameRecursion(scene, "Image_coinfg") : nullptr;
    auto* label = scene ? NodeHelper::find<eng::ui::Text>(scene, "Label_coin") : nullptr;
    if (!coin || !target || !label) {
        close();
        return;
    }
    const eng::Size coinSize = coin->getContentSize();
    const eng::Size targetSize = target->getContentSize();
    const eng::Vec2 from =
        coin->convertToWorldSpace(eng::Vec2(coinSize.width / 2, coinSize.height / 2)) - eng::Vec2(30, 0);
    const eng::Vec2 to = target->convertToWorldSpace(eng::Vec2(targetSize.width / 2, targetSize.height / 2));
    NodeHelper::ShowCoinAnim(from, to);
    const long long coins = DataManager::getInstance()->getCoin();
    const long long reward = DataManager::getInstance()->getVerifyCodeGameData().award;
    // The stored balance is taken to include the award already, so the count starts below it: with
    // 1500 coins and an award of 200 the label runs from 1300 to 1500.
    NodeHelper::updateCoin(label, true, kSuccessSeconds, coins - reward, coins);
    // The delayed step runs on the scene, not on this window, so these references keep the label
    // and the window alive until it fires.
    eng::RefPtr<eng::ui::Text> keepLabel(label);
    eng::RefPtr<VerifyCodeUI> keepSelf(this);
    scene->runAction(eng::Sequence::create(
        eng::DelayTime::create(kSuccessSeconds), eng::CallFunc::create([keepLabel, keepSelf, coins] {
            NodeHelper::updateCoin(keepLabel.get(), false, 0.f, coins, coins);
            keepSelf->close();
        })));
}

// ---- Pictures ----

std::string VerifyCodeUI::getImageUrl(const std::string& base, const std::string& word) {
    // For "ab_cd" the result is base + "ab/ab_cd.png". A word with no "_" or with two, such as
    // "abcd" or "a_b_c", gives "".
    const size_t cut = word.find('_');
    if (cut == std::string::npos || word.find('_', cut + 1) != std::string::npos) return "";
    return base + percentEncode(word.substr(0, cut)) + "/" + percentEncode(word) + ".png";
}

void VerifyCodeUI::initUiByServerData() {
    const CSProto::PhraseGameData& data = DataManager::getInstance()->getVerifyCodeGameData();
    const std::string base = plainText(data.pictureBase);
    char name[32];
    for (int i = 0; i < static_cast<int>(m_topItems.size()); ++i) {
        // The name depends on the slot, not on the word, so pictures of a new puzzle replace the
        // files of the previous one.
        std::snprintf(name, sizeof name, "TopCodeImage_%d", i);
        downloadCodeImage(m_topItems[i], name, getImageUrl(base, plainText(data.targets.items[i].word)));
    }
    for (int i = 0; i < static_cast<int>(m_bottomItems.size()); ++i) {
        std::snprintf(name, sizeof name, "BottomCodeImage_%d", i);
        downloadCodeImage(m_bottomItems[i], name,
                          getImageUrl(base, plainText(data.candidates.items[i].word)));
    }
}

void VerifyCodeUI::downloadCodeImage(eng::ui::Widget* item, const std::string& name, const std::string& url) {
    if (eng::ui::ImageView* img = picture(item)) {
        // Clears a spin left from an earlier download, so that two do not add up when a new puzzle
        // arrives.
        img->stopAllActions();
        img->loadTexture(kLoadingPicture);
        // 360000 degrees in 1000 seconds is one turn per second.
        auto* spin = eng::RotateBy::create(1000.f, 360000.f);
        spin->setTag(kSpinTag);
        img->runAction(spin);
    }
    // The request holds a reference to the card, so the card can still be used when the answer
    // arrives after the window has gone.
    eng::RefPtr<eng::ui::Widget> target(item);
    std::weak_ptr<bool> alive = m_alive;
    eng::HttpRequest request;
    request.url = url;
    request.tag = name;
    request.callback = [this, alive, target](const eng::HttpResponse& response) {
        Log::log(Log::kInfo, "HttpRequestComplete HTTP Status Code: %ld, tag = %s, target = %p",
                 response.statusCode, response.tag.c_str(), static_cast<void*>(target.get()));
        // An empty body counts as a failure even when the request succeeded. Reporting it calls a
        // member, hence the flag test; the success path below uses only the card.
        if (!response.succeed || response.body.empty()) {
            if (!alive.expired()) onCodeImageDownloadFailEvent(target.get(), response.statusCode);
            return;
        }
        const std::string file = eng::FileUtils::getInstance().getWritablePath(true) + response.tag + ".png";
        if (!eng::FileUtils::getInstance().writeFileAtomically(response.body, file)) return;
        eng::ui::ImageView* img = picture(target.get());
        if (!img) return;
        img->stopAllActions();
        // Stopping the spin leaves the picture at whatever angle it had reached.
        img->setRotation(0.f);
        // The file name is reused between puzzles, so the cached texture under that key must go or
        // the old picture would be shown again.
        eng::TextureCache::getInstance()->removeTextureForKey(file);
        img->loadTexture(file);
    };
    eng::HttpClient::getInstance().send(std::move(request));
}

// Turns the card's tag back into row and index: 20003 is bottom card 3, so candidate 3 is reported
// along with the HTTP status.
void VerifyCodeUI::onCodeImageDownloadFailEvent(eng::Node* target, long status) {
    if (!target) return;
    const auto& data = DataManager::getInstance()->getVerifyCodeGameData();
    const int tag = target->getTag();
    if (tag >= kTopTagBase && tag < kTopTagBase + kTopCount) {
        const int i = tag - kTopTagBase;
        // Pictures are requested for each card found, even beyond the words the puzzle holds; a
        // slot past the count has no word to report.
        if (i < static_cast<int>(data.targets.count))
            MsgHelper::SendVerifyCodePicNotFound(static_cast<int32_t>(status),
                                                 plainText(data.targets.items[i].word));
    } else if (tag >= kBottomTagBase && tag < kBottomTagBase + kBottomCount) {
        const int i = tag - kBottomTagBase;
        if (i < static_cast<int>(data.candidates.count))
            MsgHelper::SendVerifyCodePicNotFound(static_cast<int32_t>(status),
                                                 plainText(data.candidates.items[i].word));
    }
}
