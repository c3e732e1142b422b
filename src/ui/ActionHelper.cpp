/*
 * Turns an action type into a sequence that ends with the caller's step, and finds a named
 * timeline in the layout file for the current pay type; neither keeps state here.
 */
#include "ui/ActionHelper.h"

#include <string>
#include <vector>

#include "core/DeviceManager.h"
#include "engine/Easing.h"
#include "engine/FileUtils.h"

// The position counts just for the two move types; the scale types ignore it, and a type without a
// case adds no move.
eng::Sequence* ActionHelper::CreateAction(int type, const eng::Vec2& position, eng::FiniteTimeAction* then) {
    std::vector<eng::FiniteTimeAction*> steps;
    switch (type) {
        case kMoveIn:
            steps.push_back(eng::EaseBackInOut::create(eng::MoveTo::create(0.5f, position)));
            break;
        case kMoveOut:
            steps.push_back(eng::EaseBackIn::create(eng::MoveTo::create(0.5f, position)));
            break;
        case kScaleIn:
            steps.push_back(eng::EaseBackIn::create(eng::ScaleTo::create(0.35f, 1.f)));
            break;
        case kScaleOut:
            steps.push_back(eng::EaseBackIn::create(eng::ScaleTo::create(0.35f, 0.f)));
            break;
        default:
            break;
    }
    if (then) steps.push_back(then);
    // A sequence needs a step: with neither a move nor an end step it waits no time.
    if (steps.empty()) steps.push_back(eng::DelayTime::create(0.f));
    return eng::Sequence::create(steps);
}

eng::TimelineAction* ActionHelper::GetActionByName(const char* file, const char* name) {
    if (!file || !name) return nullptr;
    std::string chosen = file;
    const int payType = DM::DeviceManager::getInstance()->getPayType();
    // The last dot splits the name, so with pay type 2 "shop.x" becomes "shop_2.x"; a name without
    // a dot has no variant.
    size_t dot = chosen.rfind('.');
    if (payType > 0 && dot != std::string::npos) {
        std::string variant = chosen.substr(0, dot) + "_" + std::to_string(payType) + chosen.substr(dot);
        if (eng::FileUtils::getInstance().isFileExist("publish/" + variant)) chosen = variant;
    }
    eng::TimelineManager* timelines = eng::TimelineManager::getInstance();
    eng::TimelineAction* action = timelines->getTimeline(chosen, name);
    // The file is loaded only when the first lookup misses; a second miss gives null.
    if (!action && timelines->loadFile("publish/" + chosen)) action = timelines->getTimeline(chosen, name);
    return action;
}
