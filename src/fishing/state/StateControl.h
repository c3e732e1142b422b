// The play scene's state machine: an invisible layer (z-order 1) that once per frame runs the
// handler of the room state's scene state while the pending flag is set, and applies a treasure
// betting status that arrived before the guess button existed.
//
//   state | entered by                                   | handler (leaves to -1 unless noted)
//   ------+----------------------------------------------+-----------------------------------------
//    -1   | every handler when done; the first value     | none
//     0   | "pk_result", "dd_end", "dp_end"              | sceneStateInit (only in scene 1)
//     1   | entering the play scene; back to the screen  | sceneStateSetupUser (waits for 3 flags)
//     2   | "guess_pearl_step1"                          | none (stays)
//     3   | nothing                                      | sceneStateGate (does nothing)
//     5   | nothing                                      | sceneStatePalace
//     6   | "dd_step1"                                   | sceneStateDD
//     7   | "dp_step1"                                   | sceneStateDP
#pragma once

#include "fishing/play/PlayLayers.h"

class StateControl : public eng::Layer {
public:
    ENG_CREATE_FUNC(StateControl)
    bool init() override;
    void update(float dt) override;

    static void sceneStateInit();
    static void sceneStateSetupUser();
    static void sceneStateGate() {}
    static void sceneStatePalace();
    static void sceneStateDD();
    static void sceneStateDP();
    // One per-frame step (update without a layer, for the room state's own tests).
    static void step();
};
