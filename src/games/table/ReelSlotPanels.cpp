// The reel slot's ties of the layout to the data store and to the player's hands: labels that
// follow stored values, the bet chooser with its two endless wheel pickers, the top menu, help
// pages, shop and exchange-shop openers, the quit box and the portrait row with its big-win
// animation.
#include <algorithm>
#include <cstdlib>

#include "core/GameText.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "games/table/ExchangeUi.h"
#include "games/table/ReelSlotConfig.h"
#include "games/table/ReelSlotController.h"
#include "games/table/ReelSlotDataManager.h"
#include "games/table/ReelSlotLineLayer.h"
#include "games/table/TableNodes.h"
#include "hall/MallUI.h"
#include "net/MsgHelper.h"
#include "ui/CustomActions.h"
#include "ui/MsgBoxUI.h"
#include "ui/NodeHelper.h"
#include "ui/ToastUI.h"
#include "ui/UIBase.h"
#include "ui/WebImage.h"

namespace {

using Data = CReelSlotDataManager;
using TouchType = eng::ui::Widget::TouchEventType;
// Marks the settling move of a wheel, so that a new one can replace it.
constexpr int kPickerMoveTag = 110;
// The wheel code also has this distance in its literals: 25 is half of it, 50 the step and 150
// three steps. They have to change together.
constexpr float kPickerSpacing = 50.f;

Data* store() {
    return CReelSlotDataManager::GetInstance();
}

using table::gameText;
using table::onTouch;
using table::setText;

void toast(const std::string& message) {
    // Without a toast instance the message is dropped.
    if (ToastUI* t = ToastUI::getInstance())
        t->addMsg(message.c_str(), eng::Vec2::ZERO, 30, eng::Color3B::WHITE);
}

void buttonClick() {
    CReelSlotController::GetInstance()->PlaySound("soundid_buttonclick", false, false);
}

}  // namespace

// One wheel picker: the configured values with the last three repeated before and the first three
// after, 50 units apart, endless by a jump of one full turn at either limit.
struct CReelSlotController::Picker {
    // The fixed window that takes the touches; inner is the strip of numbers that moves inside it.
    eng::ui::Widget* panel = nullptr;
    eng::Node* inner = nullptr;
    // In strip order: the text at index i sits 50 * i above the strip's origin.
    std::vector<eng::ui::Text*> texts;
    // The height in the panel at which a number counts as chosen.
    int centre = 0;
    // The limits of the strip's y: at upper the first real value is centred, at lower the last
    // one.
    float lower = 0.f, upper = 0.f;
    float touchY = 0.f;
    // The last drag step; its sign decides which way the wheel settles on release.
    int lastStep = 0;
    std::function<void(int)> onSelect;

    int value(eng::ui::Text* t) const { return std::atoi(t->getString().c_str()); }
    // The choice is not stored apart: it is the first enlarged text. 0 means that none is
    // enlarged, and the confirm button takes that as no choice.
    int selection() const {
        for (eng::ui::Text* t : texts)
            if (t->getScale() > 1.f) return value(t);
        return 0;
    }
    void highlight() {
        const float y = inner->getPositionY();
        for (eng::ui::Text* t : texts) {
            const float at = t->getPositionY() + y;
            // Both ends belong to the window: with centre 100, texts at 75 and at 125 are both
            // enlarged when the strip rests midway, and selection() then returns the lower one.
            const bool on = at >= static_cast<float>(centre - 25) && at <= static_cast<float>(centre + 25);
            t->setScale(on ? 1.2f : 1.f);
            t->setColor(on ? eng::Color3B::WHITE : eng::Color3B::GRAY);
            if (on && onSelect) onSelect(value(t));
        }
    }
    // Centres a value without calling onSelect, so the caller has to refresh the total itself. A
    // value that is not in the list leaves the strip where it was and nothing enlarged.
    void select(int wanted) {
        float y = panel->getContentSize().height / 2;
        for (eng::ui::Text* t : texts) {
            const bool match = t->getTag() == 1 && value(t) == wanted;
            // y has dropped by 50 per text, so the match at index i lands exactly on the centre.
            // The first value is tagged at both ends of the turn, and its later copy wins because
            // it is met last.
            if (match) inner->setPosition(eng::Vec2(0, y));
            y -= kPickerSpacing;
        }
        for (eng::ui::Text* t : texts) {
            const bool on = t->getTag() == 1 && value(t) == wanted;
            t->setScale(on ? 1.2f : 1.f);
            t->setColor(on ? eng::Color3B::WHITE : eng::Color3B::GRAY);
        }
    }
    // Moves the strip by s. Beyond a limit it goes to the copy of the same number one turn away.
    // Example with five values and a panel 200 high: the limits are -250 and -50; dragging below
    // -250 jumps to 0, where the leading copy of the last value is centred, and going above -50
    // jumps to -300, the trailing copy of the first.
    void scrollBy(float s, bool animated) {
        float y = inner->getPositionY() + s;
        bool jumped = false;
        if (s < 0 && y < lower) {
            y = upper + kPickerSpacing;
            jumped = true;
        } else if (s > 0 && y > upper) {
            y = lower - kPickerSpacing;
            jumped = true;
        }
        // A jump is not animated, as a glide would show the whole strip rushing past. The
        // highlight follows at once here, but only at the end of an animated move.
        if (!animated || jumped) {
            inner->setPositionY(y);
            highlight();
            return;
        }
        if (y == inner->getPositionY()) return;
        // Two moves at once would both write the strip's position.
        inner->stopActionByTag(kPickerMoveTag);
        eng::Action* move = inner->runAction(eng::Sequence::create(
            eng::MoveTo::create(0.2f, eng::Vec2(0, y)), eng::CallFunc::create([this] { highlight(); })));
        if (move) move->setTag(kPickerMoveTag);
    }
};

// Prepares the loaded layout: additive blending for the glow images, the award line layer and the
// portrait sprites. It adds nodes at each call, so it belongs once to a layout. It has to run
// before SetupUiDataHandler, whose first portrait refresh looks for the sprites named here.
void CReelSlotController::UpdateCommonUiView() {
    auto additive = [](eng::Node* node) {
        if (auto* image = dynamic_cast<eng::ui::ImageView*>(node))
            if (eng::Sprite* sprite = image->getImageRenderer())
                sprite->setBlendFunc(eng::BlendFunc::ADDITIVE);
    };
    if (eng::Node* stars = Find("Panel_star_light"))
        for (eng::Node* child : stars->getChildren()) additive(child);
    if (eng::Node* result = Find("Panel_result"))
        for (eng::Node* panel : result->getChildren())
            for (eng::Node* child : panel->getChildren()) {
                const std::string& name = child->getName();
                // The length test keeps size() - 4 from wrapping round on a shorter name.
                if (name.size() >= 4 && name.compare(name.size() - 4, 4, "_add") == 0) additive(child);
            }
    if (eng::Node* panel = Find("Panel_itemline")) {
        if (CReelSlotLineLayer* layer = CReelSlotLineLayer::create()) {
            layer->setPosition(eng::Vec2(3, 0));
            panel->addChild(layer, 0);
            // The panel keeps the layer as its child; this pointer is only valid as long as the
            // panel is.
            m_lineLayer = layer;
        }
    }
    if (eng::Node* infos = Find("Panel_playerinfos"))
        for (eng::Node* cell : infos->getChildren())
            if (auto* mask = dynamic_cast<eng::ui::Widget*>(
                    NodeHelper::GetChildByNameRecursion(cell, "Panel_portaitmask")))
                if (WebImageSprite* sprite = NodeHelper::CreatePortait(mask))
                    sprite->setName("WebSpritePortait");
}

// Binds the same three buttons in the normal and the chat panel. A press on start begins a timer:
// letting go before it ends starts a single spin, holding on until it ends starts auto play.
void CReelSlotController::bindStartButtons() {
    for (const char* panelName : {"Panel_startbutton", "Panel_chatstartbutton"}) {
        eng::Node* panel = Find(panelName);
        if (!panel) continue;
        if (auto* start = dynamic_cast<eng::ui::Widget*>(panel->getChildByName("Button_start"))) {
            start->setTouchEnabled(true);
            start->addTouchEventListener([this, start](eng::Ref*, TouchType type) {
                if (type == TouchType::BEGAN) {
                    start->runAction(eng::Sequence::create(
                        eng::DelayTime::create(CReelSlotConfig::GetInstance()->GetAutoStartHoldTime()),
                        eng::CallFunc::create([this, start] {
                            // Ends the timer sequence before the state handlers run.
                            start->stopAllActions();
                            ChangeGameState(Running, kAuto);
                        })));
                    PlaySound("soundid_gamestart", false, false);
                } else if (type == TouchType::ENDED) {
                    start->stopAllActions();
                    // After a hold has started a round the state is no longer NextRound, so the
                    // release that follows does not start a single spin on top of it.
                    if (m_state == NextRound) ChangeGameState(Running, kSingle);
                }
            });
        }
        onTouch(panel->getChildByName("Button_freestart"), TouchType::ENDED, [this] {
            ChangeGameState(Running, kFree);
            PlaySound("soundid_gamestart", false, false);
        });
        // Reacts to the press, not the release, so the stop takes effect at once.
        onTouch(panel->getChildByName("Button_stop"), TouchType::BEGAN, [this] {
            OnSpinStop();
            buttonClick();
        });
    }
}

// Builds the bet chooser. Opening it copies the stored line count and bet to the wheels, turning
// the wheels changes only the shown total, and nothing reaches the store until confirm or maximum
// bet is pressed.
void CReelSlotController::bindBetOption() {
    eng::Node* option = Find("Panel_betoption");
    if (!option) return;
    auto sub = [option](const char* name) { return NodeHelper::GetChildByNameRecursion(option, name); };
    eng::Node* confirm = sub("Button_betconfirm");
    eng::Node* total = confirm ? NodeHelper::GetChildByNameRecursion(confirm, "Label_betdata") : nullptr;
    auto makePicker = [](eng::Node* node, const std::vector<int>& values) -> std::shared_ptr<Picker> {
        auto* panel = dynamic_cast<eng::ui::Widget*>(node);
        eng::Node* inner = panel ? panel->getChildByName("Panel_inner") : nullptr;
        // Without its strip or without values a wheel does not exist; the code below takes a null
        // picker as the choice 0.
        if (!inner || values.empty()) return nullptr;
        auto picker = std::make_shared<Picker>();
        picker->panel = panel;
        picker->inner = inner;
        // The texts are built anew, so what the layout holds in the strip has to go first.
        inner->removeAllChildren();
        const int n = static_cast<int>(values.size());
        std::vector<int> padded;
        // For the values 1 to 5 this gives 3 4 5 1 2 3 4 5 1 2 3. The double modulo keeps the
        // index in range when a list has fewer than three values and i starts below zero.
        for (int i = n - 3; i < n + 3 + n; ++i)
            padded.push_back(values[static_cast<size_t>(((i % n) + n) % n)]);
        padded.resize(static_cast<size_t>(n + 6));
        for (size_t i = 0; i < padded.size(); ++i) {
            eng::ui::Text* t = eng::ui::Text::create();
            if (!t) continue;
            t->setString(std::to_string(padded[i]));
            t->setFontSize(25);
            t->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            t->setTouchEnabled(false);
            t->setPosition(
                eng::Vec2(inner->getContentSize().width / 2, kPickerSpacing * static_cast<float>(i)));
            // Tag 1 marks the texts that select() may choose: the real values and the first copy
            // after them.
            t->setTag(i >= 3 && static_cast<int>(i) <= n + 3 ? 1 : 0);
            inner->addChild(t);
            picker->texts.push_back(t);
        }
        // The distance from the first text to the last: n + 6 texts have n + 5 gaps.
        const float height = kPickerSpacing * static_cast<float>(n + 5);
        inner->setContentSize(eng::Size(inner->getContentSize().width, height));
        inner->setPositionY((panel->getContentSize().height - height) / 2);
        picker->centre = static_cast<int>(panel->getContentSize().height / 2);
        // Three steps in from either end of the strip, past the repeated values. With centre 100
        // and height 500 the limits are -250 and -50, four steps apart for five values.
        picker->lower = static_cast<float>(picker->centre) - height + 150.f;
        picker->upper = static_cast<float>(picker->centre) - 150.f;
        return picker;
    };
    std::shared_ptr<Picker> lines =
        makePicker(sub("Panel_listview_lineselect"), CReelSlotConfig::GetInstance()->GetLineNumList());
    std::shared_ptr<Picker> bets =
        makePicker(sub("Panel_listview_betselect"), CReelSlotConfig::GetInstance()->GetBetNumList());
    // Weak: each picker keeps this call, which must not keep the pickers.
    std::weak_ptr<Picker> weakLines = lines, weakBets = bets;
    auto refreshTotal = [weakLines, weakBets, total](int) {
        if (!total) return;
        const auto l = weakLines.lock();
        const auto b = weakBets.lock();
        // The cast comes before the product, so a large line count times a large bet is multiplied
        // in 64 bits.
        setText(total,
                std::to_string(static_cast<long long>(l ? l->selection() : 0) * (b ? b->selection() : 0)));
    };
    for (const auto& picker : {lines, bets}) {
        if (!picker) continue;
        picker->onSelect = refreshTotal;
        const bool isLines = picker == lines;
        picker->panel->setTouchEnabled(true);
        // The panel's listener owns its picker.
        picker->panel->addTouchEventListener([p = picker, isLines](eng::Ref*, TouchType type) {
            // While the lines are locked the line wheel only shows the tip and does not turn; the
            // bet wheel is not affected.
            if (isLines && store()->GetData(Data::LinesLocked) == 1) {
                const int level = CReelSlotConfig::GetInstance()->GetLineUnlockVipLevel();
                const std::string format = gameText("reelslot_linelock_tip");
                // The text comes from a table, so its placeholder is checked before the level is
                // formatted into it. A text that does not take one integer is replaced by the bare
                // number.
                toast(StringHelper::FormatTakes(format.c_str(), {FormatArg::Int})
                          ? StringHelper::format(format.c_str(), level)
                          : std::to_string(level));
                return;
            }
            const float ratio = CReelSlotConfig::GetInstance()->GetNumberPickerTouchSpeedRatio();
            switch (type) {
                case TouchType::BEGAN:
                    p->touchY = p->panel->getTouchBeganPosition().y;
                    p->lastStep = 0;
                    break;
                case TouchType::MOVED: {
                    const float y = p->panel->getTouchMovePosition().y;
                    // The finger's way is divided by the ratio: 30 units at ratio 2 turn the wheel
                    // by 15. A ratio of 0 holds it still instead of dividing by zero.
                    const double travel = ratio != 0.f ? (y - p->touchY) / static_cast<double>(ratio) : 0.0;
                    // Clamped before the cast, because converting a double outside the int range
                    // is undefined.
                    const int step = static_cast<int>(std::clamp(travel, -1e6, 1e6));
                    p->scrollBy(static_cast<float>(step), false);
                    p->lastStep = step;
                    // Each step is measured from the last event, not from the start of the touch.
                    p->touchY = y;
                    break;
                }
                // Release and cancel both end here, so an interrupted drag settles as well.
                default: {
                    const int r = static_cast<int>(p->inner->getPositionY());
                    // The wheel comes to rest on a multiple of 50, in the direction of the last
                    // drag. At -130 the remainder is -30: after a downward drag or a plain tap it
                    // moves by -20 to -150, after an upward drag by 30 to -100.
                    const int d = r % 50;
                    if (d != 0)
                        p->scrollBy(
                            p->lastStep < 1 ? static_cast<float>(std::abs(d) - 50) : static_cast<float>(-d),
                            true);
                    break;
                }
            }
        });
    }
    option->setVisible(false);
    onTouch(Find("Button_betinfo"), TouchType::ENDED, [this, option, lines, bets, refreshTotal] {
        buttonClick();
        // In free play the chooser stays closed, so the stake cannot be changed there.
        if (m_playMode == kFree) return;
        if (eng::Node* lock = NodeHelper::GetChildByNameRecursion(option, "Image_lockflag"))
            lock->setVisible(store()->GetData(Data::LinesLocked) == 1);
        if (lines) lines->select(static_cast<int>(store()->GetData(Data::LineCount)));
        if (bets) bets->select(static_cast<int>(store()->GetData(Data::LineBet)));
        // select() does not report its choice, so the total is worked out here.
        refreshTotal(0);
        option->setVisible(true);
    });
    onTouch(sub("Panel_close_betoption"), TouchType::BEGAN, [option] {
        buttonClick();
        option->setVisible(false);
    });
    if (eng::Node* maxBet = sub("Button_maxbet")) {
        const std::vector<int> lineList = CReelSlotConfig::GetInstance()->GetLineNumList();
        const std::vector<int> betList = CReelSlotConfig::GetInstance()->GetBetNumList();
        // The last entry of each list counts as its largest; an empty list gives 0.
        const long long lastLine = lineList.empty() ? 0 : lineList.back();
        const long long lastBet = betList.empty() ? 0 : betList.back();
        setText(NodeHelper::GetChildByNameRecursion(maxBet, "Label_betdata"),
                std::to_string(lastLine * lastBet));
        onTouch(maxBet, TouchType::ENDED, [option, lastLine, lastBet] {
            buttonClick();
            option->setVisible(false);
            store()->SetData(Data::LineCount, lastLine, false, true);
            store()->SetData(Data::LineBet, lastBet, false, true);
        });
    }
    onTouch(confirm, TouchType::ENDED, [option, lines, bets] {
        buttonClick();
        option->setVisible(false);
        const int l = lines ? lines->selection() : 0;
        const int b = bets ? bets->selection() : 0;
        // A missing wheel or one without a chosen number leaves the stored bet as it was, though
        // the chooser has already closed.
        if (l == 0 || b == 0) return;
        store()->SetData(Data::LineCount, l, false, true);
        store()->SetData(Data::LineBet, b, false, true);
    });
}

void CReelSlotController::bindMenus() {
    onTouch(Find("Button_recharge"), TouchType::ENDED, [this] {
        buttonClick();
        OpenMall();
    });
    eng::Node* menu = Find("Panel_top_menu");
    auto sub = [menu](const char* name) {
        return menu ? NodeHelper::GetChildByNameRecursion(menu, name) : nullptr;
    };
    // The open menu takes touches over its whole panel, so a tap beside the buttons closes it.
    // Closed, it must not take them, or it would cover what lies below.
    auto showMenu = [menu, sub](bool shown) {
        for (const char* name : {"Button_back", "Button_help"})
            if (eng::Node* n = sub(name)) n->setVisible(shown);
        if (auto* w = dynamic_cast<eng::ui::Widget*>(menu)) w->setTouchEnabled(shown);
    };
    onTouch(menu, TouchType::ENDED, [showMenu] {
        buttonClick();
        showMenu(false);
    });
    // Brings the layout to the closed state, whatever it was saved with.
    showMenu(false);
    onTouch(sub("Button_menu"), TouchType::ENDED, [showMenu] {
        buttonClick();
        showMenu(true);
    });
    onTouch(sub("Button_exchange"), TouchType::ENDED, [this] {
        buttonClick();
        OpenExchangeUi();
    });
    onTouch(sub("Button_back"), TouchType::ENDED, [this, showMenu] {
        buttonClick();
        showMenu(false);
        OnExitGame(false);
    });
    onTouch(sub("Button_help"), TouchType::ENDED, [this, showMenu] {
        buttonClick();
        showMenu(false);
        if (eng::Node* help = Find("Panel_help")) help->setVisible(true);
    });
    if (eng::Node* close = Find("Button_closehelp"))
        onTouch(close, TouchType::ENDED, [close] {
            buttonClick();
            // The button hides the node it sits in, while the help button shows Panel_help by
            // name.
            if (close->getParent()) close->getParent()->setVisible(false);
        });
    if (auto* pages = dynamic_cast<eng::ui::PageView*>(Find("PageView_help"))) {
        eng::Node* parent = pages->getParent();
        // Exactly the marker of the current page is bright; with page 1 showing, marker 1 is
        // bright and 0 and 2 are dark.
        auto brighten = [parent](ssize_t current) {
            for (int i = 0; i < 3; ++i)
                if (auto* b = dynamic_cast<eng::ui::Widget*>(
                        parent ? NodeHelper::GetChildByNameRecursion(
                                     parent, StringHelper::format("Button_page_%d", i))
                               : nullptr))
                    b->setBright(i == current);
        };
        pages->addEventListener([pages, brighten](eng::Ref*, eng::ui::PageView::EventType) {
            buttonClick();
            brighten(pages->getCurrentPageIndex());
        });
        pages->scrollToPage(0, 0.f);
        // Sets the first marker directly, without relying on a page event from the scroll above.
        brighten(0);
    }
}

void CReelSlotController::SetupUiEventHandler() {
    if (eng::Node* kick = Find("Panel_kickout")) {
        kick->setVisible(false);
        // The controller outlives the scene, so idle time from an earlier visit is cleared here.
        m_idleTime = 0.f;
        onTouch(kick, TouchType::ENDED, [this, kick] {
            kick->setVisible(false);
            m_idleTime = 0.f;
        });
    }
    bindStartButtons();
    bindBetOption();
    bindMenus();
}

// Ties a balance to its panel, and the balance that pays the stake also to the chat panel: coins
// in the coin room, diamonds in the other. For a bonus currency the second name is empty and is
// skipped.
void CReelSlotController::bindCoinPanel(const char* panelName, int id, const std::string& glyph) {
    for (const char* name :
         {panelName,
          id == Data::Coin || (!store()->IsNormalMap() && id == Data::Diamond) ? "Panel_chatcoininfo" : ""}) {
        eng::Node* panel = *name ? Find(name) : nullptr;
        if (!panel) continue;
        setText(NodeHelper::GetChildByNameRecursion(panel, "BitmapLabel_cointype"), glyph);
        eng::Node* value = NodeHelper::GetChildByNameRecursion(panel, "BitmapLabel_value");
        if (!value) continue;
        // The handler keeps a bare pointer to the label. It has to be gone from the store, which
        // ResetDataManger sees to, before the value changes again after the layout is destroyed.
        store()->RegisterDataHandler(
            static_cast<Data::ReelSlotDataId>(id),
            [this, value](int64_t v) {
                if (auto* bm = dynamic_cast<eng::ui::TextBMFont*>(value)) {
                    // A roll still running would go on writing its old target over the new value.
                    bm->stopAllActions();
                    // Auto play sets the number at once; otherwise it rolls for 2 seconds. Both
                    // use the short form above nine digits.
                    if (m_playMode == kAuto) {
                        bm->setString(FormatShortNumber(v, 9));
                    } else if (NumberChangeAction* roll = NumberChangeAction::create(2, v, "", 9, false, 0)) {
                        roll->setTag(GetStringHashId("NumberChangeAction"));
                        bm->runAction(roll);
                    }
                } else {
                    setText(value, FormatShortNumber(v, 9));
                }
            },
            true);
    }
}

// Registers the labels with the store, and each handler runs once straight away to fill its label.
// MapId has to be stored before this, because the currencies and their glyphs are chosen here
// once. Registering adds and does not replace, so a second call without ResetDataManger would
// update each label twice.
void CReelSlotController::SetupUiDataHandler() {
    store()->RegisterDataHandler(
        Data::PlayersChanged, [this](int64_t) { refreshPortraits(); }, true);
    for (int i = 0; i < 4; ++i) {
        eng::Node* label = Find(StringHelper::format("BitmapLabel_award_%d", i));
        if (!label) continue;
        store()->RegisterDataHandler(
            static_cast<Data::ReelSlotDataId>(Data::PoolValue0 + i),
            [label](int64_t v) {
                label->stopAllActions();
                // Read when the pool changes, so a new roll time has to be stored before the pool
                // value it is meant for.
                const int seconds = static_cast<int>(store()->GetData(Data::PoolRollTime));
                if (NumberChangeAction* roll = NumberChangeAction::create(
                        seconds, v, std::string("  ") + store()->GetSupperMoneyFlag(), 0, false, 0))
                    label->runAction(roll);
            },
            true);
    }
    if (eng::Node* win = Find("BitmapLabel_winnum"))
        store()->RegisterDataHandler(
            Data::RoundWinShown, [win](int64_t v) { setText(win, FormatShortNumber(v, 0)); }, true);
    const std::string stakeGlyph = store()->GetNormalMoneyFlag();
    const std::string bonusGlyph = store()->GetSupperMoneyFlag();
    // The first panel shows the currency of the stake, the second that of the bonus wins.
    if (store()->IsNormalMap()) {
        bindCoinPanel("Panel_coininfo_0", Data::Coin, stakeGlyph);
        bindCoinPanel("Panel_coininfo_1", Data::Diamond, bonusGlyph);
        if (eng::Node* help = Find("Panel_help_coin")) help->removeAllChildren();
    } else {
        bindCoinPanel("Panel_coininfo_0", Data::Diamond, stakeGlyph);
        bindCoinPanel("Panel_coininfo_1", Data::GoldLeaf, bonusGlyph);
    }
    for (const char* name : {"Label_betcount", "Label_chatbetcount"})
        if (eng::Node* label = Find(name))
            store()->RegisterDataHandler(
                Data::LineCount,
                [label](int64_t v) {
                    setText(label, FormatShortNumber(v, 0) + gameText("reelslot_line_name"));
                },
                true);
    for (const char* name : {"Label_betline", "Label_chatbetline"})
        if (eng::Node* label = Find(name))
            store()->RegisterDataHandler(
                Data::LineBet, [label](int64_t v) { setText(label, FormatShortNumber(v, 0)); }, true);
    for (const char* panelName : {"Panel_startbutton", "Panel_chatstartbutton"}) {
        eng::Node* panel = Find(panelName);
        eng::Node* label =
            panel ? NodeHelper::GetChildByNameRecursion(panel, "BitmapLabel_freenum") : nullptr;
        if (label)
            store()->RegisterDataHandler(
                Data::FreePlayCount, [label](int64_t v) { setText(label, FormatShortNumber(v, 0)); }, true);
    }
    if (eng::Node* vip = Find("AtlasLabel_vip"))
        store()->RegisterDataHandler(
            Data::VipLevel, [vip](int64_t v) { setText(vip, FormatShortNumber(v, 0)); }, true);
}

// Fills the cells with the players in ascending object id. With players 12 (no address) and 40
// (with one) and three cells, cell 0 shows the default picture, cell 1 loads its image and cell 2
// is blank. Players beyond the last cell are not shown.
void CReelSlotController::refreshPortraits() {
    eng::Node* infos = Find("Panel_playerinfos");
    if (!infos) return;
    const std::map<int, std::string> players = store()->GetPlayerInfos();
    auto it = players.begin();
    const size_t cells = infos->getChildrenCount();
    for (size_t k = 0; k < cells; ++k) {
        eng::Node* cell =
            NodeHelper::GetChildByNameRecursion(infos, StringHelper::format("Panel_portaitinfo_%zu", k));
        // A missing cell uses up no player; the next cell gets that one.
        if (!cell) continue;
        auto* sprite =
            dynamic_cast<WebImageSprite*>(NodeHelper::GetChildByNameRecursion(cell, "WebSpritePortait"));
        eng::Node* def = NodeHelper::GetChildByNameRecursion(cell, "Panel_portaitdef");
        if (it != players.end()) {
            if (sprite) sprite->setVisible(true);
            if (def) def->setVisible(it->second.empty());
            if (sprite && !it->second.empty()) sprite->startDownload(it->second.c_str());
            // PlayBigWinAnimation finds a player's cell by this tag. An empty cell has 0, which is
            // why that function refuses the id 0.
            cell->setTag(it->first);
            ++it;
        } else {
            if (sprite) sprite->setVisible(false);
            if (def) def->setVisible(false);
            cell->setTag(0);
        }
    }
}

// The back key and the menu button get the same box, so the argument is not used. Only the OK
// button sends the request to leave.
void CReelSlotController::OnExitGame(bool) {
    MsgBoxUI* box = MsgBoxUI::createExitMsgBox();
    if (!box) return;
    box->setButtonCallback([](MsgBoxUI::ButtonIndex index) {
        if (index == MsgBoxUI::kOk) MsgHelper::SendWarpMsg(1, 0, "");
    });
    box->open();
}

void CReelSlotController::OpenMall() {
    if (!m_root) return;
    const int tab = store()->IsNormalMap() ? 0 : 1;
    // A scene with its own opener takes over completely; the shop below is then not created.
    if (m_mallOpener) {
        m_mallOpener(m_root, tab);
        return;
    }
    // The shop stays a child of the root under this name, so later calls open the same one again.
    eng::Node* mall = NodeHelper::GetChildByNameRecursion(m_root, "Panel_mall");
    if (!mall) {
        mall = callService(ServiceRegistry::get().hall.createMallUI);
        if (!mall) return;
        const eng::Vec2 centre(m_root->getContentSize().width / 2, m_root->getContentSize().height / 2);
        mall->setName("Panel_mall");
        mall->setPosition(centre);
        if (auto* dialog = dynamic_cast<UIBase*>(mall)) {
            // Without a switch animation the shop appears in place, so its position and its
            // destination are the same point.
            dialog->setSwitchAnimType(UIBase::kNone);
            dialog->setDestPos(centre);
        }
        if (auto* shop = dynamic_cast<MallUI*>(mall)) shop->switchSubPanel(tab);
        m_root->addChild(mall, 100);
    }
    HallServices& hall = ServiceRegistry::get().hall;
    // The channel is set before the shop opens, and only when the hall asks for one.
    if (callService(hall.getNeedPayChannel)) callService(hall.setChannelCode, "009");
    if (auto* dialog = dynamic_cast<UIBase*>(mall)) dialog->open();
}

void CReelSlotController::OpenExchangeUi() {
    if (!m_root) return;
    // Reused by name like the shop in OpenMall. The much higher order of 10000 puts it above that
    // one, which has 100.
    auto* shop = dynamic_cast<ExchangeUi*>(NodeHelper::GetChildByNameRecursion(m_root, "Panel_exchangeui"));
    if (!shop) {
        shop = ExchangeUi::create();
        if (!shop) return;
        const eng::Vec2 centre(m_root->getContentSize().width / 2, m_root->getContentSize().height / 2);
        shop->setName("Panel_exchangeui");
        shop->setSwitchAnimType(UIBase::kNone);
        shop->setPosition(centre);
        shop->setDestPos(centre);
        m_root->addChild(shop, 10000);
    }
    shop->open();
}

// Shows the win animation on the portrait of a player in view; for a player without a cell nothing
// happens.
void CReelSlotController::PlayBigWinAnimation(int objectId) {
    eng::Node* infos = Find("Panel_playerinfos");
    if (!infos || objectId == 0) return;
    eng::Node* cell = nullptr;
    for (eng::Node* child : infos->getChildren())
        if (child->getTag() == objectId) cell = child;
    // As long as an animation with this name sits on the cell, another big win adds no second one.
    // The check depends on the name given below.
    if (!cell || cell->getChildByName("big_win_animation")) return;
    eng::Sprite* anim = NodeHelper::CreateFrameAnim("publish/reelslot/ui/slot_main_peo_mov0", 5, 0.2f,
                                                    nullptr, 2, ".png", true);
    if (!anim) return;
    anim->setScale(1.f);
    anim->setAnchorPoint(eng::Vec2::ZERO);
    anim->setPosition(eng::Vec2(-15, -15));
    anim->setName("big_win_animation");
    cell->addChild(anim, 1000);
}
