// A frame animation: sprite frames, each shown for its delay units times the delay per unit, played
// a number of loops, optionally putting the sprite's original frame back when it ends. Run it on a
// sprite with Animate (Actions.h).
#pragma once

#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/SpriteFrame.h"

namespace eng {

class Animation : public Ref {
public:
    struct Frame {
        SpriteFrame* spriteFrame = nullptr;  // retained by the animation
        float delayUnits = 1.0f;
    };

    static Animation* create();
    // Frames of one unit each; null entries are skipped. loops below 1 count as 1.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit = 0.0f, unsigned loops = 1);
    ~Animation() override;

    void addSpriteFrame(SpriteFrame* frame, float delayUnits = 1.0f);
    // The whole picture of a file as one frame; false (nothing added) when the file cannot be loaded.
    bool addSpriteFrameWithFile(const std::string& filename);
    const std::vector<Frame>& getFrames() const { return _frames; }

    void setDelayPerUnit(float delay) { _delayPerUnit = delay; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    float getTotalDelayUnits() const { return _totalDelayUnits; }
    // Seconds of one loop.
    float getDuration() const { return _totalDelayUnits * _delayPerUnit; }
    void setLoops(unsigned loops) { _loops = loops < 1 ? 1 : loops; }
    unsigned getLoops() const { return _loops; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }

    Animation* clone() const;

protected:
    Animation() = default;

private:
    std::vector<Frame> _frames;
    float _delayPerUnit = 0.0f;
    float _totalDelayUnits = 0.0f;
    unsigned _loops = 1;
    bool _restoreOriginalFrame = false;
};

}  // namespace eng
