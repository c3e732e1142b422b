// Light sweeps: a band of light that glides over a picture again and again, clipped to the
// picture's own shape. BlendAnim2 is a clipping node whose stencil is the highlighted widget and
// whose content is a moving strip of three light sprites drawn with a multiplying blend; its type
// picks the direction, one or two lights and whether the strip glides back or jumps. BlendAnim is
// the older sweep widget: a content node, a stencil node and one light moving up and down (type 1)
// or two mirrored lights moving sideways (type 2).
#pragma once

#include "engine/ClippingNode.h"
#include "engine/Sprite.h"
#include "engine/ui/Layout.h"

class BlendAnim2 : public eng::ClippingNode {
public:
    enum Type {
        kNone = 0,
        kRightJump = 1,   // one light along x, from (-2W, 0) to (0, 0), jumping back
        kLeftJump = 2,    // from (0, 0) to (-2W, 0)
        kRightGlide = 3,  // as 1, gliding back
        kUpJump = 4,      // along y, from (0, -2H) to (0, 0)
        kDownJump = 5,    // from (0, 0) to (0, -2H)
        kUpGlide = 6,     // as 4, gliding back
        kTwoInward = 7,   // two half-width lights moving towards each other's side
        kTwoOutward = 8,  // the other way
        kTwoInwardGlide = 9,
    };
    static constexpr int kContainerTag = 100;
    static constexpr int kContainerZOrder = 100;

    static BlendAnim2* create();
    ~BlendAnim2() override;
    std::string getDescription() const override { return "BlendAnim2"; }

    void setBrendNode(eng::Sprite* light, bool rotated);
    void setType(int type);
    int getType() const { return m_type; }
    void setSpeedBase(float seconds) { m_speedBase = seconds; }
    float getSpeedBase() const { return m_speedBase; }
    // Builds and starts the sweep (nothing while one runs).
    void runBrendAction(float pause);
    void stopBrendAction();
    bool isRunning() const { return m_running; }
    // The light strips of the running sweep (one, or two for types 7 to 9).
    std::vector<eng::Node*> getStrips() const;

private:
    eng::Node* makeStrip(float w, float h, bool alongX, bool mirrored) const;
    eng::Node* makeCell(float w, float h, eng::Node* strip) const;

    int m_type = kNone;
    eng::Sprite* m_light = nullptr;  // retained
    float m_speedBase = 0.005f;
    bool m_rotated = false;
    bool m_running = false;
};

class BlendAnim : public eng::ui::Layout {
public:
    static BlendAnim* create(int type, eng::Node* content, eng::Node* stencil, eng::Sprite* light);
    using eng::ui::Layout::init;
    bool init(int type, eng::Node* content, eng::Node* stencil, eng::Sprite* light);
    std::string getDescription() const override { return "BlendAnim"; }
    // Starts the light(s); the speed is points per second and the action tag.
    void startAction(int speed);

private:
    int m_type = 1;
    eng::Node* m_clip = nullptr;
};
