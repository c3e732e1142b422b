/*
 * Runs a prize draw from the tap to the icon landing in the history strip. onStart sends the
 * request, onDrawAnswer stores the prize in m_prize, and lotteryStart schedules the whole
 * highlight run at once as delayed actions. The last light leads to onLanded, lotteryHisUpdate
 * shifts the strip and sends a copy of the award flying, and onFlyEnd frees the button and reports
 * to the hall. m_busy marks a draw in progress, while m_currentCell carries the landing cell over
 * to the next run. The award table must be loaded before prizes can be turned into cells.
 */
#include "hall/LotteryUI.h"

#include <stdlib.h>

#include <algorithm>

#include "core/CsvTable.h"
#include "core/DataManager.h"
#include "core/GoodsManager.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Easing.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "net/MsgHelper.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {
constexpr int kInfo = 915;
constexpr int kDraw = 916;
// Seconds between two lights; gaps() moves between these two limits in steps of kGapStep.
constexpr float kFirstGap = 0.32f;
constexpr float kShortestGap = 0.08f;
constexpr float kGapStep = 0.04f;
// Runs longer than this get a stretch at constant speed between speeding up and slowing down.
constexpr int kLongRun = 13;
// A single key serves all draws, as m_busy holds back a second request.
constexpr long long kDrawClaim = 0;

eng::Node* panelHl(const LotteryUI* ui) {
    return ui->node("Panel_hl");
}
}  // namespace

LotteryUI* LotteryUI::create() {
    return eng::createRef<LotteryUI>();
}

bool LotteryUI::init() {
    if (!initDialog("publish/LotteryUi_1_new.csb")) return false;
    initUI();
    return true;
}

void LotteryUI::setCoinCallbacks(const GainCoinCallbacks& callbacks) {
    m_start = callbacks.start;
    m_onResult = callbacks.lotteryResult;
    m_onLottery = callbacks.lotteryEnd;
}

void LotteryUI::open() {
    stampChannel("007");
    // close switches this flag on again, so an open without its close would leave it off.
    setNeedPayChannel(false);
    UIBase::open();
}

void LotteryUI::close() {
    setNeedPayChannel(true);
    UIBase::close();
}

void LotteryUI::initUI() {
    // The order matters: the strip's size and the history cells need the cell size, the history
    // cells also need the award table with its icons, and the blink started last needs the draws
    // left.
    inithistItemInfo();
    initHLInfo();
    initScollViewSize();
    initAwardMapCode();
    initComInfo();
    initHisLotteryInfo();
    getLotteryReult();
    addLotteryEvent();
    initHint();
    lotteryAction(false);
}

void LotteryUI::inithistItemInfo() {
    if (eng::Node* def = node("Panel_def")) m_cellSize = def->getContentSize();
}

void LotteryUI::initHLInfo() {
    eng::Node* panel = panelHl(this);
    if (!panel) return;
    // Counted once before the loop; each swap removes one child and adds one, so the number stays
    // right.
    const int n = static_cast<int>(panel->getChildrenCount());
    for (int tag = 1; tag <= n; ++tag) {
        auto* image = dynamic_cast<eng::ui::ImageView*>(panel->getChildByTag(tag));
        if (!image) continue;
        eng::Sprite* sprite = NodeHelper::CreateSprite(image);
        if (!sprite) continue;
        // Additive blending adds the light's colour to what lies beneath instead of covering it.
        sprite->setBlendFunc(eng::BlendFunc::ADDITIVE);
        sprite->setVisible(false);
        panel->removeChild(image);
        panel->addChild(sprite);
    }
}

void LotteryUI::initScollViewSize() {
    calScollViewSize(DataManager::getInstance()->getAstDrawHis_arraylen());
}

void LotteryUI::calScollViewSize(int n) {
    // Twenty cells 90 wide give an inner width of 1800 to scroll over.
    if (auto* strip = find<eng::ui::ScrollView>("ScrollView_hisLottery"))
        strip->setInnerContainerSize(eng::Size(static_cast<float>(n) * m_cellSize.width, m_cellSize.height));
}

std::string LotteryUI::getConfig() {
    // Sorted by level, so the last match below is the highest level not above the player's: with
    // rows for 0, 3 and 6, VIP 4 gets the file of 3. Without a match the name stays empty and no
    // award table is loaded.
    std::map<int, std::string> byLevel;
    for (const CsvTable::Row& row : CsvTable::read("config/lotteryVipMap.csv")) {
        if (row.size() < 2) continue;
        std::string file = row[1];
        StringHelper::Trim(file);
        byLevel[std::atoi(row[0].c_str())] = file;
    }
    const int vip = DataManager::getInstance()->getVip();
    std::string chosen;
    for (const auto& [level, file] : byLevel)
        if (level <= vip) chosen = file;
    return chosen;
}

void LotteryUI::initAwardMapCode() {
    m_awardMap.clear();
    const std::string file = getConfig();
    if (file.empty()) return;
    for (const CsvTable::Row& row : CsvTable::read(file)) {
        // The columns are prize type, amount, cell code and icon path; shorter rows are skipped.
        if (row.size() < 4) continue;
        const int type = std::atoi(row[0].c_str());
        const long long amount = std::atoll(row[1].c_str());
        const int code = std::atoi(row[2].c_str());
        std::string icon = row[3];
        StringHelper::Trim(icon);
        loadTextureByUrl(code, amount, icon);
        // emplace keeps the first amount when a type lists the same code twice.
        m_awardMap[type].emplace(code, amount);
    }
}

eng::Node* LotteryUI::awardCell(int code) const {
    eng::Node* awards = node("Panel_award");
    if (!awards) return nullptr;
    // A direct child wins over a deeper node with the same tag.
    if (eng::Node* direct = awards->getChildByTag(code)) return direct;
    return NodeHelper::GetChildByTagRecursion(awards, code);
}

void LotteryUI::loadTextureByUrl(int code, long long amount, const std::string& icon) {
    eng::Node* cell = awardCell(code);
    if (!cell) return;
    // An icon file that does not exist leaves the layout's picture in place; the title is set
    // either way.
    if (auto* image = dynamic_cast<eng::ui::ImageView*>(childOf(cell, "Image_icon")))
        if (!icon.empty() && eng::FileUtils::getInstance().isFileExist(icon)) image->loadTexture(icon);
    setText(childOf(cell, "Label_title"), StringHelper::CoinConvertBase(amount, true));
}

int LotteryUI::convertDrawRetToCode(const CSProto::PROPERTY& prize) const {
    // Type and amount must both match a table row exactly, otherwise the prize goes to the
    // fallback cell 6.
    auto type = m_awardMap.find(prize.type);
    if (type == m_awardMap.end()) return kFallbackCell;
    std::vector<int> codes;
    for (const auto& [code, amount] : type->second)
        if (amount == prize.value) codes.push_back(code);
    if (codes.empty()) return kFallbackCell;
    // Several cells may hold the same prize, so one is picked at random: with codes 2 and 9 and r
    // = 7, 7 % 2 = 1 picks 9. Two calls for one prize can differ, so the target found in
    // lotteryStart has to be passed on, not computed again.
    const long r = ::lrand48();
    const int code = codes[static_cast<size_t>(r) % codes.size()];
    // Only the ring's cells can be landed on.
    eng::Node* panel = panelHl(this);
    const int n = panel ? static_cast<int>(panel->getChildrenCount()) : 0;
    return code >= 1 && code <= n ? code : kFallbackCell;
}

void LotteryUI::initComInfo() {
    m_drawsLeft = DataManager::getInstance()->getLeftLotteryTimes();
    setText(node("AtlasLabel_timeleft"), StringHelper::Itoa(m_drawsLeft, false, false));
}

void LotteryUI::initHint() {
    setText(node("Label_hint"), text("lotteryui_eLcost"));
    setText(node("Label_refreshtitle"), text("lotteryui_timesleft_title"));
}

void LotteryUI::initHisLotteryInfo() {
    auto* strip = find<eng::ui::ScrollView>("ScrollView_hisLottery");
    auto* def = find<eng::ui::Widget>("Panel_def");
    if (!strip || !def) return;
    strip->removeAllChildren();
    const auto& history = DataManager::getInstance()->getAstDrawHis();
    // The stored count and the list's size may differ; the smaller one keeps history[i - 1] in
    // range.
    const int count =
        std::min<int>(DataManager::getInstance()->getAstDrawHis_arraylen(), static_cast<int>(history.size()));
    for (int i = 1; i <= count; ++i) {
        eng::ui::Widget* cell = def->clone();
        if (!cell) continue;
        cell->setVisible(true);
        if (auto* award = dynamic_cast<eng::ui::Widget*>(awardCell(convertDrawRetToCode(history[i - 1])))) {
            if (eng::ui::Widget* icon = award->clone()) {
                icon->setPosition(eng::Vec2(m_cellSize.width * 0.5f, m_cellSize.height * 0.5f - 10));
                icon->setScale(m_iconScale);
                cell->addChild(icon);
            }
        }
        // Tags count from 1 at the head of the history; lotteryHisUpdate relies on them to find
        // the oldest cell.
        cell->setTag(i);
        cell->setPosition(eng::Vec2(static_cast<float>(i - 1) * m_cellSize.width, 0));
        strip->addChild(cell);
    }
}

void LotteryUI::getLotteryReult() {
    observe(
        kDraw, [this](const CSProto::packs& p) { onDrawAnswer(p.Body<CSProto::CMD_PLAY_PRIZEDRAWSC>()); },
        false);
    observe(
        kInfo,
        [this](const CSProto::packs& p) {
            const auto& info = p.Body<CSProto::CMD_PRIZEDRAW_CURINFOSC>();
            DataManager::getInstance()->setLeftLotteryTimes(info.drawsLeft);
            DataManager::getInstance()->setTotalDrawTimes(info.totalDraws);
            // m_drawsLeft is a copy of the stored number and has to be refreshed after it changes.
            initComInfo();
        },
        false);
}

void LotteryUI::addLotteryEvent() {
    onRelease(node("Button_start"), [this] { onStart(); });
}

void LotteryUI::setStartTouchable(bool touchable) {
    if (auto* button = find<eng::ui::Widget>("Button_start")) button->setTouchEnabled(touchable);
}

void LotteryUI::onStart() {
    if (m_drawsLeft <= 0) {
        lotteryAction(true);
        initTimesUseUpBox();
    } else if (!m_busy) {
        m_busy = true;
        // The draw's own busy flag and guard keep the button; the claim makes its answer count once.
        beginClaim(kDrawClaim, nullptr, kGuardSeconds);
        runStart();
        lotteryAction(true);
        setStartTouchable(false);
        MsgHelper::SendLotteryStart();
    }
    // Scheduled whichever branch ran: after 15 s the button and the busy flag are released even if
    // no answer came.
    after(
        kGuardSeconds,
        [this] {
            setStartTouchable(true);
            m_busy = false;
        },
        kGuardTag);
}

void LotteryUI::lotteryAction(bool stop) {
    eng::Node* light = node("Image_hightlight");
    if (!light) return;
    if (stop || m_drawsLeft == 0) {
        light->stopActionByTag(kBlinkTag);
        light->setOpacity(0);
        return;
    }
    // A blink still running is left alone, so repeated calls do not restart its 1.2 s cycle.
    if (eng::Action* running = light->getActionByTag(kBlinkTag); running && !running->isDone()) return;
    light->setOpacity(255);
    eng::Action* blink = eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(0.2f), eng::FadeTo::create(0.3f, 255),
                              eng::DelayTime::create(0.2f), eng::FadeTo::create(0.5f, 100)));
    blink->setTag(kBlinkTag);
    light->runAction(blink);
}

void LotteryUI::onDrawAnswer(const CSProto::CMD_PLAY_PRIZEDRAWSC& answer) {
    // An answer that settles no claim is dropped before it can change the draws left or start a
    // run.
    if (!answerClaim(kDrawClaim)) return;
    m_prize = answer.prize;
    m_succeeded = answer.result == 1;
    if (m_onResult) m_onResult(m_succeeded);
    if (m_succeeded) {
        DataManager* player = DataManager::getInstance();
        int left = player->getLeftLotteryTimes();
        // The stored count falls when the answer arrives, not at the tap, and this step does not
        // take it below zero.
        if (left > 0) --left;
        player->setLeftLotteryTimes(left);
        lotteryStart(m_prize);
        initComInfo();
    } else {
        m_busy = false;
        setStartTouchable(true);
    }
}

int LotteryUI::litCells(int current, int target, int cellCount, int rounds) {
    // The run goes downward through the cells and wraps from 1 to cellCount. From 3 to 10 in a
    // ring of 12 with one round: 12 - 7 = 5, plus 12 because the target is not below the start,
    // plus 1 for the starting cell, gives 18 lights. That is one turn of 12 and then 3, 2, 1, 12,
    // 11, 10. Equal cells also get the extra turn.
    int steps = rounds * cellCount + (current - target);
    if (current - target <= 0) steps += cellCount;
    return steps + 1;
}

std::vector<float> LotteryUI::gaps(int total) {
    // For 18 lights the first six gaps shrink from 0.28 to 0.08 s, the next six stay at 0.08 and
    // the last six grow from 0.12 to 0.32. A run of 13 or fewer has no constant part: it shrinks
    // up to index total / 2 and grows from there.
    std::vector<float> out;
    float g = kFirstGap;
    const auto shrink = [&g] { g = g > kShortestGap ? g - kGapStep : kShortestGap; };
    const auto grow = [&g] { g = g < kFirstGap ? g + kGapStep : kFirstGap; };
    for (int i = 0; i < total; ++i) {
        if (total > kLongRun) {
            if (i <= 5)
                shrink();
            else if (i <= total - 7)
                g = kShortestGap;
            else
                grow();
        } else {
            if (i <= total / 2)
                shrink();
            else
                grow();
        }
        out.push_back(g);
    }
    return out;
}

void LotteryUI::lotteryStart(const CSProto::PROPERTY& prize) {
    eng::Node* panel = panelHl(this);
    const int n = panel ? static_cast<int>(panel->getChildrenCount()) : 0;
    const int target = convertDrawRetToCode(prize);
    // Without a ring there is nothing to light, so the landing follows at once and the draw still
    // comes to its end.
    if (!panel || n == 0) {
        onLanded(target);
        return;
    }
    const double r = static_cast<double>(::lrand48());
    // lrand48 stays below 2^31, so the fraction is below 1 and rounds is 1, 2 or 3.
    const int rounds = static_cast<int>(1.0 + 3.0 * r * (1.0 / 2147483648.0));
    // The last step of a run leaves its cell lit. Starting the next run on that cell puts it out,
    // since the first light ends with Hide.
    int cell = m_currentCell;
    const int total = litCells(cell, target, n, rounds);
    const std::vector<float> gapList = gaps(total);
    float t = 0;
    for (int i = 0; i < total; ++i) {
        if (cell < 1) cell = n;
        if (eng::Node* light = panel->getChildByTag(cell)) {
            if (i < total - 1) {
                light->runAction(eng::Sequence::create(eng::DelayTime::create(t), eng::Show::create(),
                                                       eng::DelayTime::create(0.2f), eng::Hide::create()));
            } else {
                // Four blinks of 0.4 s each, so onLanded follows 1.6 s after the last light
                // appears.
                light->runAction(eng::Sequence::create(
                    eng::DelayTime::create(t), eng::Show::create(),
                    eng::Repeat::create(
                        eng::Sequence::create(eng::FadeOut::create(0.2f), eng::FadeIn::create(0.2f)), 4),
                    eng::CallFunc::create([this, target] { onLanded(target); })));
            }
        } else if (i == total - 1) {
            // A missing last cell must not swallow the landing, or the draw would end only by the
            // guard; a timer calls it when the light would have appeared.
            after(t, [this, target] { onLanded(target); });
        }
        --cell;
        // t is the running sum of the gaps, so each light's delay counts from the start of the
        // run; the gap after the last light has no effect.
        t += gapList[static_cast<size_t>(i)];
    }
}

void LotteryUI::onLanded(int target) {
    // Comes first: a full history loses its end entry, or the count grows, before the new prize is
    // put at the head.
    lotteryHisUpdate(target, m_prize.type);
    m_currentCell = target;
    DataManager::getInstance()->setAstDrawHisAtHead(m_prize);
}

void LotteryUI::lotteryHisUpdate(int code, int type) {
    (void)type;
    DataManager* player = DataManager::getInstance();
    // Taken before anything changes. The cells still carry their old tags when the oldest is
    // looked up below, because the tags rise only after the 0.5 s move, so tag h is the last cell.
    const int h = player->getAstDrawHis_arraylen();
    auto* strip = find<eng::ui::ScrollView>("ScrollView_hisLottery");
    auto* def = find<eng::ui::Widget>("Panel_def");
    if (strip) strip->scrollToLeft(0.4f, true);
    m_newHistoryCell = nullptr;
    if (strip && def) {
        // Every cell moves one place right, the new one into the first place (left empty when the
        // cell template cannot be copied, so the cells still stand at their draws' places).
        for (eng::Node* child :
             std::vector<eng::Node*>(strip->getChildren().begin(), strip->getChildren().end())) {
            child->runAction(eng::Sequence::create(
                eng::MoveBy::create(0.5f, eng::Vec2(m_cellSize.width, 0)),
                eng::CallFuncN::create([](eng::Node* moved) { moved->setTag(moved->getTag() + 1); })));
        }
        if (eng::ui::Widget* cell = def->clone()) {
            cell->setVisible(true);
            cell->setPosition(eng::Vec2(-m_cellSize.width, 0));
            // Starts one cell left of the strip's first place with tag 0; its move ends at x = 0
            // with tag 1, in line with the older cells.
            cell->setTag(0);
            strip->addChild(cell);
            cell->runAction(eng::Sequence::create(
                eng::MoveBy::create(0.5f, eng::Vec2(m_cellSize.width, 0)),
                eng::CallFuncN::create([](eng::Node* moved) { moved->setTag(moved->getTag() + 1); })));
            m_newHistoryCell = cell;
        }
    }
    eng::Node* awards = node("Panel_award");
    auto* award = dynamic_cast<eng::ui::Widget*>(awardCell(code));
    m_flyingIcon = nullptr;
    // Without a copy of the award the draw ends at once (below), as without an award cell.
    eng::ui::Widget* icon = awards && award ? award->clone() : nullptr;
    if (icon) {
        awards->addChild(icon);
        m_flyingIcon = icon;
        // The flight takes 0.7 s against 0.5 s for the strip's shift, so the new cell is in place
        // when onFlyEnd hands it the icon.
        icon->runAction(eng::Spawn::create(
            eng::ScaleTo::create(0.6f, m_iconScale),
            eng::Sequence::create(
                eng::MoveTo::create(0.7f, eng::Vec2(m_cellSize.width * 0.5f, m_cellSize.height * 0.5f - 10)),
                eng::CallFunc::create([this, code] { onFlyEnd(code); }))));
    }
    // With 20 prizes the last cell and the last entry go and the count stays 20; with 7 the count
    // becomes 8 and the strip grows by one cell.
    if (h > kHistoryLimit - 1) {
        if (strip)
            if (eng::Node* oldest = strip->getChildByTag(h)) strip->removeChild(oldest);
        player->removeAstDrawHisEnd();
    } else {
        player->setAstDrawHis_arraylen(h + 1);
        initScollViewSize();
    }
    // Placed last so that the strip and the count are settled before the draw ends.
    if (!m_flyingIcon) onFlyEnd(code);
}

void LotteryUI::onFlyEnd(int code) {
    if (m_flyingIcon) {
        // This reference keeps the icon alive between leaving the award panel and joining the
        // history cell.
        eng::RefPtr<eng::Node> icon = m_flyingIcon;
        m_flyingIcon = nullptr;
        icon->removeFromParent();
        if (m_newHistoryCell) {
            icon->setPosition(eng::Vec2(m_cellSize.width * 0.5f, m_cellSize.height * 0.5f - 10));
            m_newHistoryCell->addChild(icon.get());
        }
    }
    // Released before the callback, which therefore finds the dialog ready for another draw.
    m_busy = false;
    setStartTouchable(true);
    if (m_onLottery) m_onLottery(awardCell(code), m_prize.type == 1);
    lotteryAction(m_drawsLeft <= 0);
}

void LotteryUI::initTimesUseUpBox() {
    auto* model = find<eng::ui::Widget>("Panel_timnes_useup");
    eng::Node* frame = node("Panel_frame");
    if (!model || !frame) return;
    eng::ui::Widget* box = model->clone();
    if (!box) return;
    box->setVisible(true);
    box->setName("TimesUseUpBox");
    frame->addChild(box);
    DataManager* player = DataManager::getInstance();
    const int vip = player->getVip();
    const int top = player->getMaxVipLv();
    // Experience still missing for the next level, not below 0: with 500 required and 420 reached,
    // need is 80, and at VIP 3 of 10 the text names level 4.
    const int need = std::max(0, player->getMaxVipExp() - player->getCurVipExp());
    std::string hint = formatText(60, "lotteryui_useup_hint", player->getTotalDrawTimes());
    show(childOf(box, "Panel_ownvip"), vip >= 1 && vip < top);
    show(childOf(box, "Panel_comuphint"), vip == 0);
    show(childOf(box, "Label_title1"), vip == 0);
    show(childOf(box, "Label_title"), vip >= 1);
    const eng::Color3B white(255, 255, 255);
    int tag = 0;
    // Three cases: level 0 replaces the hint with its own text, a level from 1 to below the top
    // extends it with the upgrade text, and the top level, or a negative one, keeps the plain hint
    // and loses the upgrade button.
    if (vip == 0) {
        hint = text("lotteryui_useupc_novip_comhint");
        if (eng::Node* panel = childOf(box, "Panel_comuphint"))
            NodeHelper::getInstance()->quickCreateText(panel, eng::Vec2(0, 0),
                                                       text("lotteryui_comvipup_hint"), white, 26, tag, 0);
    } else if (vip >= top || vip < 0) {
        show(childOf(box, "Image_line"), false);
        show(childOf(box, "Button_upvip"), false);
        if (eng::Node* label = childOf(box, "Label_hint")) label->setPositionY(167);
    } else {
        hint += text("lotteryui_useupc_viphint");
        if (eng::Node* panel = childOf(box, "Panel_ownvip"))
            NodeHelper::getInstance()->quickCreateText(
                panel, eng::Vec2(0, 0),
                formatText(64, "lotteryui_ownvipup_hint", std::min(top, vip + 1), need), white, 26, tag, 0);
    }
    setText(childOf(box, "Label_hint"), hint);
    onRelease(childOf(box, "Button_colsebtn"), [this] { closeTimesUseUpBox(); });
    // need is copied when the box opens, while the goods that fit it are looked up at the tap.
    onRelease(childOf(box, "Button_upvip"), [this, need] {
        const GoodsManager::GoodsInfo* goods = GoodsManager::getInstance()->getSuitableInfo(need);
        closeTimesUseUpBox();
        MsgBoxUI::createCellMallBox(goods);
    });
}

void LotteryUI::closeTimesUseUpBox() {
    eng::Node* frame = node("Panel_frame");
    eng::Node* box = frame ? frame->getChildByName("TimesUseUpBox") : nullptr;
    // Removal as an action happens after the touch callback, so the button being handled is not
    // destroyed while its own callback runs.
    if (box) box->runAction(eng::RemoveSelf::create());
}
