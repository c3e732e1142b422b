/*
 * Draws the ring's light on the item panels and plays the sounds that go with it. collect() comes
 * first: it gathers the panels and gives their codes to the ring. During a run the runner reports
 * each step, the ring works out the trail and light() applies it to the panels. The id of the
 * looping sound is kept here, so that one loop at a time can be stopped later.
 */
#include "games/banker/RingShow.h"

#include <algorithm>
#include <cstdint>

#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Node.h"
#include "games/banker/LightRing.h"
#include "games/banker/LightRunner.h"
#include "games/banker/RoomNodes.h"

namespace banker {

namespace {
using nodes::blink;
using nodes::show;

const eng::Color3B kWhite{255, 255, 255};
const eng::Color3B kGrey{163, 163, 163};
}  // namespace

// The look, ring and runner are held by reference and have to outlive the show.
RingShow::RingShow(eng::Node* host, const RingLook& look, LightRing& ring, LightRunner& runner, int loopTag)
    : m_host(host), m_look(look), m_ring(ring), m_runner(runner), m_loopTag(loopTag) {}

void RingShow::collect(eng::Node* items) {
    std::vector<int> codes;
    if (items)
        for (eng::Node* panel : items->getChildren()) {
            eng::Node* image = panel->getChildByName("Image_item");
            // A panel without an image still adds an entry, which keeps code positions and panel
            // indexes equal.
            codes.push_back(image ? image->getTag() : -1);
            m_panels.push_back(panel);
            if (m_look.frame) show(panel->getChildByName(m_look.frame), false);
            if (m_look.firstLitAtStart)
                if (eng::Node* hl = panel->getChildByName("Image_hl"))
                    hl->setOpacity(m_panels.size() == 1 ? 255 : 0);
        }
    m_ring.setCodes(std::move(codes));
    highlight(0, true, 1);
}

void RingShow::light(const std::vector<std::pair<int, int>>& lit, bool clearOthers) {
    for (eng::Node* panel : m_panels) {
        eng::Node* hl = panel->getChildByName("Image_hl");
        // A room marks lit items in one of two ways: by showing their frame, or by tinting the
        // item image white and the others grey.
        eng::Node* frame = m_look.framesLit && m_look.frame ? panel->getChildByName(m_look.frame) : nullptr;
        eng::Node* item = m_look.framesLit ? nullptr : panel->getChildByName("Image_item");
        // Panels are matched by tag here but by index in panelAt(), so each panel's tag must equal
        // its place in the child order for both to mean the same item.
        auto it = std::find_if(lit.begin(), lit.end(),
                               [panel](const auto& p) { return p.first == panel->getTag(); });
        if (it != lit.end()) {
            if (hl) {
                hl->setVisible(true);
                hl->setOpacity(static_cast<uint8_t>(it->second));
            }
            show(frame, true);
            if (item) item->setColor(kWhite);
        } else if (clearOthers) {
            show(hl, false);
            show(frame, false);
            if (item) item->setColor(kGrey);
        }
    }
}

void RingShow::highlight(int position, bool forward, int length) {
    light(m_ring.trail(position, forward, length), true);
}

void RingShow::startRun(std::function<bool()> mayStop, std::function<void()> runOver) {
    // The step count serves as the trail length, so the trail grows from the first step until the
    // ring's limit of 4. The light runs backwards, so a forward trail lies behind it: at step 3
    // with the head on 5, positions 5, 6 and 7 get 255, 191 and 127.
    m_runner.startRun(
        std::move(mayStop), [this](int head, int steps) { highlight(head, true, steps); },
        std::move(runOver));
    if (m_look.startSound) eng::Audio::getInstance().playEffect(m_look.startSound);
    auto* loop = eng::Sequence::create(
        {eng::DelayTime::create(m_look.loopDelay), eng::CallFunc::create([this] {
             if (m_look.loopSound)
                 m_loopSound = static_cast<int>(eng::Audio::getInstance().playEffect(m_look.loopSound, true));
         })});
    // Until the delay is over there is no sound id for stopLoop() to use. A start that is still
    // waiting is cancelled through this tag on the host.
    loop->setTag(m_loopTag);
    m_host->runAction(loop);
}

void RingShow::playLoop(const char* sound) {
    // Only one id is kept, so the old loop has to stop before its id is overwritten.
    stopLoop();
    m_loopSound = static_cast<int>(eng::Audio::getInstance().playEffect(sound, true));
}

void RingShow::stopLoop() {
    if (m_loopSound >= 0) eng::Audio::getInstance().stopEffect(static_cast<unsigned>(m_loopSound));
    m_loopSound = -1;
}

void RingShow::splash(int position, float seconds, int times, int tag) {
    eng::Node* panel = panelAt(position);
    if (!panel) return;
    if (eng::Node* hl = panel->getChildByName("Image_hl")) {
        // A blink still running under the tag is ended first, so two never change the same node
        // together.
        hl->stopActionByTag(tag);
        hl->runAction(blink(seconds, times, false, tag));
    }
    if (eng::Node* frame = m_look.frame ? panel->getChildByName(m_look.frame) : nullptr) {
        frame->stopActionByTag(tag);
        frame->runAction(blink(seconds, times, true, tag));
    }
}

eng::Node* RingShow::panelAt(int position) const {
    return position >= 0 && position < static_cast<int>(m_panels.size())
               ? m_panels[static_cast<size_t>(position)]
               : nullptr;
}

}  // namespace banker
