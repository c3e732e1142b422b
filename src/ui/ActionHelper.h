// The dialogs' open and close moves, and the editor timelines of a layout file by name (with the
// pay-type variant of the file when it exists).
#pragma once

#include "engine/Actions.h"
#include "engine/Timeline.h"
#include "engine/Types.h"

class ActionHelper {
public:
    enum ActionType {
        kMoveIn = 0,    // move to the position in 0.5 s, back-in-out
        kMoveOut = 1,   // move to the position in 0.5 s, back-in
        kScaleIn = 2,   // scale to 1 in 0.35 s, back-in
        kScaleOut = 3,  // scale to 0 in 0.35 s, back-in
        kNoneOpen = 4,  // no move
        kNoneClose = 5,
    };

    // The move of the type, then `then` (may be null).
    static eng::Sequence* CreateAction(int type, const eng::Vec2& position, eng::FiniteTimeAction* then);
    // The timeline `name` of "publish/" + file (its "_<pay type>" variant when present), or null.
    static eng::TimelineAction* GetActionByName(const char* file, const char* name);
};
