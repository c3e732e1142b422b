/*
 * Turns a list of symbols into a strip of cells and scrolls it with action sequences queued on the
 * strip. setSequece has to come first, as toReel and toStop move nothing without enough entries.
 * Both work out where to continue from the strip's current y, so either can cut into a movement
 * under way. Scrolling shares one action tag, through which a new movement replaces the old.
 * Scroll and stop callbacks are queued between the moves and so keep step with the window.
 * Blinking runs on the single cells under a separate tag, independent of the scrolling.
 */
#include "ui/Reel.h"

#include <algorithm>
#include <cmath>

#include "engine/Actions.h"
#include "engine/ui/ImageView.h"

namespace {

// Null for a value outside the enum, which picturesOf turns into a pair of empty strings.
const char* symbolName(Reel::ReelType type) {
    switch (type) {
        case Reel::SEVEN_BLUE:
            return "7blue";
        case Reel::SEVEN_RED:
            return "7red";
        case Reel::AGAIN:
            return "again";
        case Reel::BELL:
            return "bell";
        case Reel::LYCHEE:
            return "lychee";
        case Reel::MELON:
            return "melon";
        case Reel::THREE_KINGDOM:
            return "threekingdom";
    }
    return nullptr;
}

// With an empty list IN_SET fails for every symbol and NOT_IN_SET passes for every symbol.
bool conditionHolds(const Reel::ReelResult& condition, Reel::ReelType symbol) {
    const bool inSet =
        std::find(condition.types.begin(), condition.types.end(), symbol) != condition.types.end();
    switch (condition.kind) {
        case Reel::ReelResult::IN_SET:
            return inSet;
        case Reel::ReelResult::NOT_IN_SET:
            return !inSet;
        default:
            return true;  // any symbol
    }
}

}  // namespace

std::pair<std::string, std::string> Reel::picturesOf(ReelType type) {
    const char* name = symbolName(type);
    if (!name) return {};
    return {std::string("publish/reels/reel_") + name + ".png",
            std::string("publish/reels/reeldark_") + name + ".png"};
}

Reel* Reel::create() {
    return eng::createRef<Reel>();
}

bool Reel::init() {
    if (!Layout::init()) return false;
    // Relies on enum values without gaps. layout() takes its file names from this map, so init has
    // to run before setSequece.
    for (int t = SEVEN_BLUE; t <= THREE_KINGDOM; ++t)
        m_pictures[static_cast<ReelType>(t)] = picturesOf(static_cast<ReelType>(t));
    // The window shows three cells and nothing of the strip around them.
    setClippingEnabled(true);
    return true;
}

void Reel::setSequece(const std::vector<ReelType>& sequence) {
    m_sequence = sequence;
    // Five symbols A B C D E become A B C D E A B C, giving n = 8 and m = 5.
    for (size_t i = 0; i < 3 && i < sequence.size(); ++i) m_sequence.push_back(sequence[i]);
    layout();
}

void Reel::layout() {
    // The old strip goes with its queued actions, so a stop callback still pending on it never
    // runs.
    if (m_strip) {
        m_strip->stopAllActions();
        removeChild(m_strip);
        m_strip = nullptr;
    }
    m_spinning = false;
    m_stopped = false;
    m_stopIndex = 0;
    m_cellHeight = 0.f;
    m_strip = eng::ui::VBox::create();
    if (!m_strip) return;
    m_strip->setTag(kStripTag);
    m_strip->setAnchorPoint(eng::Vec2(0, 0));
    float width = 0.f;
    // The top cell shows the last entry, the bottom cell the first.
    for (size_t i = m_sequence.size(); i-- > 0;) {
        auto found = m_pictures.find(m_sequence[i]);
        const std::pair<std::string, std::string> files =
            found != m_pictures.end() ? found->second : std::pair<std::string, std::string>{};
        auto* normal = eng::ui::ImageView::create(files.first);
        auto* dark = eng::ui::ImageView::create(files.second);
        auto* cell = eng::ui::Layout::create();
        if (!normal || !dark || !cell) continue;
        normal->setTag(kNormalPictureTag);
        normal->setAnchorPoint(eng::Vec2(0, 0));
        dark->setTag(kDarkPictureTag);
        dark->setAnchorPoint(eng::Vec2(0, 0));
        dark->setVisible(false);
        // The tag is the index in m_sequence, not the order of insertion; getCell depends on it.
        cell->setTag(static_cast<int>(i));
        cell->setContentSize(normal->getContentSize());
        eng::ui::LinearLayoutParameter parameter;
        parameter.gravity = eng::ui::LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL;
        cell->setLayoutParameter(parameter);
        cell->addChild(normal);
        cell->addChild(dark);
        m_strip->addChild(cell);
        width = std::max(width, normal->getContentSize().width);
        // One height serves the whole strip, so the scroll arithmetic needs pictures of equal
        // height.
        if (m_cellHeight <= 0.f) m_cellHeight = normal->getContentSize().height;
    }
    m_strip->setContentSize(eng::Size(width, m_cellHeight * static_cast<float>(m_sequence.size())));
    m_strip->setPosition(eng::Vec2(0, 0));
    m_strip->forceDoLayout();
    addChild(m_strip);
    setContentSize(eng::Size(width, m_cellHeight * 3));
}

// Indices count the copies too: with m = 5, a stop at 4 shows cells 4, 5 and 6, and cell 5 is a
// different node from cell 0.
eng::Node* Reel::getCell(int index) const {
    return m_strip ? m_strip->getChildByTag(index) : nullptr;
}

// The callback and the range are checked when the action runs, so a callback set during a spin
// takes effect at the next cell.
eng::FiniteTimeAction* Reel::scrollCall(int index) {
    return eng::CallFunc::create([this, index] {
        if (!m_onScroll || index < 0 || index >= static_cast<int>(m_sequence.size())) return;
        m_onScroll(this, index, m_sequence[static_cast<size_t>(index)], false);
    });
}

void Reel::addActions(std::vector<eng::FiniteTimeAction*>& actions, int cellHeight, int firstStep, int from,
                      int to, float t, float dt) {
    bool first = true;
    for (int k = from; k < to; ++k) {
        const float duration = t * static_cast<float>(first ? firstStep : cellHeight);
        actions.push_back(eng::MoveTo::create(duration, eng::Vec2(0, -static_cast<float>(cellHeight) * k)));
        // With the strip at -cellHeight x k, cell k + 1 is the middle one in the window.
        actions.push_back(scrollCall(k + 1));
        t += dt;
        first = false;
    }
}

void Reel::runForever() {
    const int n = static_cast<int>(m_sequence.size());
    const int h = static_cast<int>(m_cellHeight);
    if (!m_strip || n <= 3 || h <= 0) return;
    std::vector<eng::FiniteTimeAction*> lap;
    // For n = 8 the targets are k = 1 to 5. At height 100 each move takes 0.0006 x 100 = 0.06
    // seconds.
    addActions(lap, h, h, 1, n - 2, kSecondsPerPoint, 0.f);
    lap.push_back(eng::Place::create(eng::Vec2(0, 0)));
    eng::Action* spin = eng::RepeatForever::create(eng::Sequence::create(lap));
    spin->setTag(kSpinActionTag);
    // The finishing lap of toReel has this same tag and calls this method as its last step, so it
    // is removed before the endless spin starts.
    m_strip->stopActionByTag(kSpinActionTag);
    m_strip->runAction(spin);
}

void Reel::toReel() {
    const int n = static_cast<int>(m_sequence.size());
    if (!m_strip || n <= 3 || m_cellHeight <= 0.f) return;
    m_strip->stopActionByTag(kSpinActionTag);
    m_spinning = true;
    m_stopped = false;
    const float y = m_strip->getPositionY();
    if (y == 0.f) {
        runForever();
        return;
    }
    // Finish the lap in progress, then spin for ever from the start of the strip.
    const int h = static_cast<int>(m_cellHeight);
    // At y = -250 and height 100, current is 2, next is 3 and firstStep is 50, so the partial move
    // takes 0.03 seconds and keeps the usual speed. At position m no move is left, just the jump
    // and the restart.
    const int current = static_cast<int>(-y / m_cellHeight);
    const int next = current + 1;
    const float firstStep = y + m_cellHeight * static_cast<float>(next);
    std::vector<eng::FiniteTimeAction*> lap;
    addActions(lap, h, static_cast<int>(std::lround(firstStep)), next, n - 2, kSecondsPerPoint, 0.f);
    lap.push_back(eng::Place::create(eng::Vec2(0, 0)));
    lap.push_back(eng::CallFunc::create([this] { runForever(); }));
    eng::Action* finish = eng::Sequence::create(lap);
    finish->setTag(kSpinActionTag);
    m_strip->runAction(finish);
}

// Chooses the target first, then queues every step to it. Another toStop or toReel before the last
// step discards the queue, including its stop callback.
void Reel::toStop(const std::vector<ReelResult>& conditions, bool notify) {
    const int n = static_cast<int>(m_sequence.size());
    const int m = n - 3;
    if (!m_strip || m <= 0 || m_cellHeight <= 0.f) {
        // Nothing to stop on: the reel simply stands.
        if (m_strip) m_strip->stopActionByTag(kSpinActionTag);
        m_spinning = false;
        return;
    }
    m_strip->stopActionByTag(kSpinActionTag);
    const float h = m_cellHeight;
    std::vector<eng::FiniteTimeAction*> moves;

    // The cell now at the bottom; the end of a lap is the start of the next one.
    float y = std::min(0.f, m_strip->getPositionY());
    int e = static_cast<int>(-y / h);
    if (e >= m) {
        y = 0.f;
        e = 0;
        moves.push_back(eng::Place::create(eng::Vec2(0, 0)));
    }

    int travel = notify ? 5 : 1;
    for (int i = 0; i < m; ++i) {
        // Tries each of the m positions once, in the order the strip passes them. As p stays below
        // m, p + row stays within the n entries.
        const int p = (e + travel + i) % m;
        bool holds = true;
        for (const ReelResult& condition : conditions) {
            const int row = std::clamp(condition.row, 0, 2);
            if (!conditionHolds(condition, m_sequence[static_cast<size_t>(p + row)])) {
                holds = false;
                break;
            }
        }
        if (holds) {
            travel += i;
            break;
        }
    }
    // With m = 5, e = 2 and notify, the search starts at 7 % 5 = 2. If 2 fails and 3 passes,
    // travel is 6 and the index 8 % 5 = 3.
    m_stopIndex = (e + travel) % m;

    int position = e;
    int left = travel;
    // Queues one cell of travel, wrapping at m: in the example above the targets are 3, 4, 5, 1,
    // 2, 3. The scroll call precedes the jump, so it names cell m + 1, not cell 1.
    auto stepTo = [&](float duration) {
        ++position;
        moves.push_back(eng::MoveTo::create(duration, eng::Vec2(0, -h * static_cast<float>(position))));
        moves.push_back(scrollCall(position + 1));
        --left;
        if (position == m) {
            moves.push_back(eng::Place::create(eng::Vec2(0, 0)));
            position = 0;
        }
    };
    const float remaining = y + h * static_cast<float>(e + 1);
    // Between two cells, the first step covers just the rest of the current one, yet counts as a
    // full step of travel.
    if (y != -h * static_cast<float>(e)) stepTo(kSecondsPerPoint * remaining);
    float perPoint = kSecondsPerPoint;
    while (left > 0) {
        stepTo(perPoint * h);
        // At height 100 the steps take 0.06, 0.062, 0.064 seconds and so on.
        perPoint += kSlowdownPerStep;
    }
    moves.push_back(eng::CallFunc::create([this, notify, m] {
        // Cleared before the callback, so that a callback calling toReel leaves the reel marked as
        // spinning.
        m_spinning = false;
        if (!notify || !m_onStop) return;
        std::vector<ReelType> shown;
        for (int j = 0; j < 3; ++j) shown.push_back(m_sequence[static_cast<size_t>((m_stopIndex + j) % m)]);
        m_onStop(this, shown);
    }));
    eng::Action* stop = eng::Sequence::create(moves);
    stop->setTag(kSpinActionTag);
    m_strip->runAction(stop);
    // Set once the stop is planned, not when the strip rests: getStopTypes() gives the final
    // symbols during the slowdown already.
    m_stopped = true;
}

std::vector<Reel::ReelType> Reel::getStopTypes() const {
    std::vector<ReelType> types;
    if (!m_stopped) return types;
    for (int j = 0; j < 3; ++j) {
        const size_t index = static_cast<size_t>(m_stopIndex + j);
        if (index < m_sequence.size()) types.push_back(m_sequence[index]);
    }
    return types;
}

void Reel::showCell(eng::Node* cell, bool dark) {
    if (!cell) return;
    if (eng::Node* normal = cell->getChildByTag(kNormalPictureTag)) normal->setVisible(!dark);
    if (eng::Node* darkPicture = cell->getChildByTag(kDarkPictureTag)) darkPicture->setVisible(dark);
}

void Reel::setCellsStatus(bool dark) {
    if (!m_strip) return;
    // Running blinks are not stopped; their next switch overrides what is set here.
    for (eng::Node* cell : m_strip->getChildren()) showCell(cell, dark);
}

void Reel::showCellSplashAnim(int index, unsigned times) {
    eng::Node* cell = getCell(index);
    if (!cell) return;
    // With times 0 nothing follows this, and the cell keeps the picture it had.
    cell->stopActionByTag(kSplashActionTag);
    auto show = [this, cell](bool dark) {
        return eng::CallFunc::create([this, cell, dark] { showCell(cell, dark); });
    };
    eng::Action* blink = nullptr;
    if (times == kSplashForever) {
        blink = eng::RepeatForever::create(
            eng::Sequence::create(show(false), eng::DelayTime::create(kSplashInterval), show(true),
                                  eng::DelayTime::create(kSplashInterval)));
    } else if (times > 0) {
        // Waits first and ends on the normal picture; 3 rounds take 3 x 0.4 = 1.2 seconds.
        blink =
            eng::Repeat::create(eng::Sequence::create(eng::DelayTime::create(kSplashInterval), show(true),
                                                      eng::DelayTime::create(kSplashInterval), show(false)),
                                times);
    }
    if (!blink) return;
    blink->setTag(kSplashActionTag);
    cell->runAction(blink);
}

void Reel::clearCellSplashAnim(int index) {
    clearCellSplashAnim(getCell(index));
}

void Reel::clearCellSplashAnim(eng::Node* cell) {
    if (!cell) return;
    cell->stopActionByTag(kSplashActionTag);
    // The blink may have been stopped in its dark phase, so the normal picture is put back.
    showCell(cell, false);
}

void Reel::clearAllSplashAnim() {
    if (!m_strip) return;
    // This also brightens cells darkened through setCellsStatus.
    for (eng::Node* cell : m_strip->getChildren()) clearCellSplashAnim(cell);
}
