// The clipping node: its children show only where its stencil node has pixels whose alpha passes
// the threshold (or only where it has none, when inverted). Headless: the stencil, the threshold
// and the inverted flag are kept; the stencil is not a child but enters, exits and is visited with
// the clipping node, in the clipping node's space.
#pragma once

#include "engine/Node.h"

namespace eng {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    bool init() override;
    bool init(Node* stencil);
    ~ClippingNode() override;
    std::string getDescription() const override { return "ClippingNode"; }

    // Retained.
    void setStencil(Node* stencil);
    Node* getStencil() const { return _stencil; }
    // 0..1; 1 (the default) keeps every stencil pixel.
    void setAlphaThreshold(float threshold) { _alphaThreshold = threshold; }
    float getAlphaThreshold() const { return _alphaThreshold; }
    void setInverted(bool inverted) { _inverted = inverted; }
    bool isInverted() const { return _inverted; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;
    void visit() override;
    ClippingNode() = default;

private:
    Node* _stencil = nullptr;
    float _alphaThreshold = 1.f;
    bool _inverted = false;
};

}  // namespace eng
