/*
 * Sets up the full-window nodes and the coloured rectangle. The factories without arguments go
 * through createRef and the virtual init, while the coloured ones call initWithColor themselves.
 * All forms of LayerColor end in the three-argument initWithColor, which runs the Layer setup
 * before it applies colour and size.
 */
#include "engine/Scene.h"

#include "engine/Director.h"

namespace eng {

namespace {

void fillWindow(Node* node) {
    // The anchor is the middle of the node, but it is left out of positioning.
    node->setIgnoreAnchorPointForPosition(true);
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    node->setContentSize(Director::getInstance()->getWinSize());
}

}  // namespace

Scene* Scene::create() {
    return createRef<Scene>();
}

bool Scene::init() {
    if (!Node::init()) return false;
    fillWindow(this);
    return true;
}

std::string Scene::getDescription() const {
    return "Scene";
}

Layer* Layer::create() {
    return createRef<Layer>();
}

bool Layer::init() {
    if (!Node::init()) return false;
    fillWindow(this);
    return true;
}

std::string Layer::getDescription() const {
    return "Layer";
}

LayerColor* LayerColor::create() {
    return createRef<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color) {
    // createRef would call init() and lose the colour, so its steps are written out here:
    // autorelease on success, delete on failure.
    LayerColor* layer = new (std::nothrow) LayerColor();
    if (layer && layer->initWithColor(color)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    LayerColor* layer = new (std::nothrow) LayerColor();
    if (layer && layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerColor::init() {
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // The qualified call avoids virtual dispatch: a plain init() would reach LayerColor::init and
    // recurse without end. It also sets the window size, so the requested size has to be set after
    // it.
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    // Alpha becomes the node's opacity: (255, 0, 0, 128) gives pure red at opacity 128.
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

std::string LayerColor::getDescription() const {
    return "LayerColor";
}

void LayerColor::changeWidth(float width) {
    setContentSize(Size(width, _contentSize.height));
}

void LayerColor::changeHeight(float height) {
    setContentSize(Size(_contentSize.width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height) {
    setContentSize(Size(width, height));
}

}  // namespace eng
