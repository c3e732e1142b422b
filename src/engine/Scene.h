// Scene (the root of what the director runs), Layer (a full-window container) and LayerColor (a
// coloured rectangle: colour, opacity and size). All three fill the window's design size by default.
#pragma once

#include "engine/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    std::string getDescription() const override;
    Scene() = default;
};

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    std::string getDescription() const override;
    Layer() = default;
};

class LayerColor : public Layer {
public:
    // Transparent black, window-sized.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);
    std::string getDescription() const override;

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);
    LayerColor() = default;
};

}  // namespace eng
