// The light ring's show in the fruit, shark and car rooms: the item panels of "Panel_items", the
// lights drawn on them, the run with its start and loop sounds, the loop sound's id and the blink of
// the item the light stopped on. The room's description (RingLook) names the frame of an item and
// the sounds; the ring and its runner stay the room's.
//
//   banker::RingShow m_show{this, desc.ring, m_ring, m_runner, kTagLoopStart};
//   m_show.collect(named("Panel_items"));              // the items, the light on the first
//   m_show.startRun([this] { return m_status == kResultKnown; }, [this] { toStopRooling(); });
//   m_show.splash(m_ring.position(), 0.5f, 3, kTagBlink);
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "games/banker/RoomDescription.h"

namespace eng {
class Node;
}

namespace banker {

class LightRing;
class LightRunner;

class RingShow {
public:
    RingShow(eng::Node* host, const RingLook& look, LightRing& ring, LightRunner& runner, int loopTag);

    // The children of items in ring order: their codes (the tag of "Image_item", -1 without one)
    // go to the ring, the frames hide, and the light stands on position 0.
    void collect(eng::Node* items);
    // Lights the given (position tag, opacity) pairs; clearOthers takes the light off the rest.
    void light(const std::vector<std::pair<int, int>>& lit, bool clearOthers);
    // The trail of the given length ahead of or behind the position, the rest cleared.
    void highlight(int position, bool forward, int length);
    // The run: each step draws the trail; the start sound at once and the loop sound after the
    // description's delay, under the loop tag on the host.
    void startRun(std::function<bool()> mayStop, std::function<void()> runOver);
    // The looping sound: a new one, its stop, and forgetting its id when the sounds stopped anyway.
    void playLoop(const char* sound);
    void stopLoop();
    void forgetLoop() { m_loopSound = -1; }
    bool looping() const { return m_loopSound >= 0; }
    // The light and the frame of a position blink times (the frame shown first), under tag.
    void splash(int position, float seconds, int times, int tag);

    // The item panel at a ring position, or null.
    eng::Node* panelAt(int position) const;
    const std::vector<eng::Node*>& panels() const { return m_panels; }

private:
    eng::Node* m_host;
    const RingLook& m_look;
    LightRing& m_ring;
    LightRunner& m_runner;
    int m_loopTag;
    std::vector<eng::Node*> m_panels;
    int m_loopSound = -1;
};

}  // namespace banker
