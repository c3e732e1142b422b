/*
 * Arranges the widget children of a panel as a vertical or horizontal box and looks after its
 * background picture. Changes to children, size or type only raise a dirty flag; the next visit,
 * or forceDoLayout, runs doLayout once for all of them. The picture is a protected child, so it
 * stays out of the child list that doLayout walks. VBox and HBox are panels that choose their type
 * in init.
 */
#include "engine/ui/Layout.h"

#include "engine/SpriteFrameCache.h"

namespace eng::ui {

Layout* Layout::create() {
    return createRef<Layout>();
}

bool Layout::init() {
    if (!Widget::init()) return false;
    // A panel keeps the size it is given. It starts empty and anchored at its bottom left corner,
    // the origin from which doLayout measures.
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    return true;
}

Layout::~Layout() = default;

std::string Layout::getDescription() const {
    return "Layout";
}

// ---- Background picture ----

void Layout::setBackGroundImage(const std::string& fileName, TextureResType type) {
    if (fileName.empty()) return;
    // The sprite is made with the first picture and reused for later ones.
    if (!_backGroundImage) {
        _backGroundImage = Sprite::create();
        addProtectedChild(_backGroundImage);
    }
    _backGroundImageFileName = fileName;
    _bgImageTexType = type;
    if (type == TextureResType::PLIST)
        _backGroundImage->setSpriteFrame(fileName);
    else
        _backGroundImage->setTexture(fileName);
    _backGroundImageTextureSize = _backGroundImage->getContentSize();
    // Colour and opacity live in fields, so values set before there was a picture take effect
    // here.
    _backGroundImage->setColor(_backGroundImageColor);
    _backGroundImage->setOpacity(_backGroundImageOpacity);
    _backGroundImage->setPosition(_contentSize.width / 2.f, _contentSize.height / 2.f);
}

void Layout::removeBackGroundImage() {
    if (!_backGroundImage) return;
    Sprite* image = _backGroundImage;
    // The field is cleared before the removal, which may free the sprite, so that it cannot be
    // reached through the panel meanwhile.
    _backGroundImage = nullptr;
    removeProtectedChild(image);
    _backGroundImageFileName.clear();
    _backGroundImageTextureSize = Size::ZERO;
}

void Layout::setBackGroundImageColor(const Color3B& color) {
    _backGroundImageColor = color;
    if (_backGroundImage) _backGroundImage->setColor(color);
}

void Layout::setBackGroundImageOpacity(uint8_t opacity) {
    _backGroundImageOpacity = opacity;
    if (_backGroundImage) _backGroundImage->setOpacity(opacity);
}

// Worked out from the current transform on each call, so ask again after the panel or a parent has
// moved.
Rect Layout::getClippingRect() const {
    return RectApplyAffineTransform(Rect(0, 0, _contentSize.width, _contentSize.height),
                                    getNodeToWorldTransform());
}

// ---- Children ----

void Layout::childAdded(Node* child) {
    // The base class has already run by now. A child that did not end up directly under this panel
    // is left alone, as its size must not follow this one.
    if (!child || child->getParent() != this) return;
    if (auto* w = dynamic_cast<Widget*>(child)) w->updateSizeAndPosition(_contentSize);
    _doLayoutDirty = true;
}

void Layout::addChild(Node* child) {
    Widget::addChild(child);
    childAdded(child);
}

void Layout::addChild(Node* child, int localZOrder) {
    Widget::addChild(child, localZOrder);
    childAdded(child);
}

void Layout::addChild(Node* child, int localZOrder, int tag) {
    Widget::addChild(child, localZOrder, tag);
    childAdded(child);
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
    Widget::addChild(child, localZOrder, name);
    childAdded(child);
}

void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    // The remaining children of a box have to close the gap.
    _doLayoutDirty = true;
}

void Layout::removeAllChildren() {
    Widget::removeAllChildren();
    _doLayoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    _doLayoutDirty = true;
}

void Layout::onSizeChanged() {
    Widget::onSizeChanged();
    if (_backGroundImage) _backGroundImage->setPosition(_contentSize.width / 2.f, _contentSize.height / 2.f);
    // Box positions are measured from the panel's height and width, so a new size makes them
    // stale.
    _doLayoutDirty = true;
}

// ---- Layout ----

void Layout::setLayoutType(Type type) {
    _layoutType = type;
    _doLayoutDirty = true;
}

void Layout::forceDoLayout() {
    _doLayoutDirty = true;
    doLayout();
}

void Layout::visit() {
    // A hidden panel returns with the flag still raised, so its layout is done when it is next
    // shown.
    if (!isShownSelf()) return;
    if (_doLayoutDirty) doLayout();
    Widget::visit();
}

void Layout::doLayout() {
    // Lowered before the placing, so that a change made while children are moved raises it again
    // and gets another pass.
    _doLayoutDirty = false;
    using G = LinearLayoutParameter::LinearGravity;
    // The other types place nothing: their children stay where they were put.
    if (_layoutType == Type::VERTICAL) {
        float top = _contentSize.height;
        for (Node* child : getChildren()) {
            auto* w = dynamic_cast<Widget*>(child);
            // Plain nodes take no room and keep their position. Hidden widgets do take room, since
            // visibility is not tested.
            if (!w) continue;
            const auto& p = w->getLayoutParameter();
            float cw = w->getContentSize().width * w->getScaleX();
            float ch = w->getContentSize().height * w->getScaleY();
            Vec2 ap = w->getAnchorPoint();
            // The anchor turns an edge into a position. With top 100, a child 20 high, anchor 0.5
            // and margins 5 above and 3 below, y is 100 - 5 - 10 = 85, and the next top is 85 - 10
            // - 3 = 72.
            float y = top - p.margin.top - (1.f - ap.y) * ch;
            float x = p.margin.left + ap.x * cw;
            // Other gravities keep the left placement. Centred in a width of 200, a child 40 wide
            // with anchor 0 and no margins gets x = 100 - 20 = 80.
            if (p.gravity == G::RIGHT)
                x = _contentSize.width - p.margin.right - (1.f - ap.x) * cw;
            else if (p.gravity == G::CENTER_HORIZONTAL)
                x = _contentSize.width / 2.f - (0.5f - ap.x) * cw + p.margin.left - p.margin.right;
            w->setPosition(Vec2(x, y));
            top = y - ap.y * ch - p.margin.bottom;
        }
    } else if (_layoutType == Type::HORIZONTAL) {
        float left = 0.f;
        for (Node* child : getChildren()) {
            auto* w = dynamic_cast<Widget*>(child);
            if (!w) continue;
            const auto& p = w->getLayoutParameter();
            float cw = w->getContentSize().width * w->getScaleX();
            float ch = w->getContentSize().height * w->getScaleY();
            Vec2 ap = w->getAnchorPoint();
            // Mirrors the vertical case. A first child 40 wide with anchor 0.5, left margin 10 and
            // right margin 5 gets x = 30, and the next one starts from 30 + 20 + 5 = 55.
            float x = left + p.margin.left + ap.x * cw;
            float y = _contentSize.height - p.margin.top - (1.f - ap.y) * ch;
            if (p.gravity == G::BOTTOM)
                y = p.margin.bottom + ap.y * ch;
            else if (p.gravity == G::CENTER_VERTICAL)
                y = _contentSize.height / 2.f - (0.5f - ap.y) * ch + p.margin.bottom - p.margin.top;
            w->setPosition(Vec2(x, y));
            left = x + (1.f - ap.x) * cw + p.margin.right;
        }
    }
}

// ---- Copy ----

Widget* Layout::createCloneInstance() const {
    return Layout::create();
}

void Layout::copySpecialProperties(const Widget* model) {
    auto* layout = dynamic_cast<const Layout*>(model);
    if (!layout) return;
    // The picture is loaded last of the background settings, and only if the model has one; colour
    // and opacity are already in the fields by then.
    setBackGroundImageScale9Enabled(layout->_backGroundScale9Enabled);
    setBackGroundImageCapInsets(layout->_backGroundImageCapInsets);
    setBackGroundImageColor(layout->_backGroundImageColor);
    setBackGroundImageOpacity(layout->_backGroundImageOpacity);
    if (!layout->_backGroundImageFileName.empty())
        setBackGroundImage(layout->_backGroundImageFileName, layout->_bgImageTexType);
    _colorType = layout->_colorType;
    _cColor = layout->_cColor;
    _gStartColor = layout->_gStartColor;
    _gEndColor = layout->_gEndColor;
    _cOpacity = layout->_cOpacity;
    _alongVector = layout->_alongVector;
    _clippingEnabled = layout->_clippingEnabled;
    _clippingType = layout->_clippingType;
    _layoutType = layout->_layoutType;
    // The type was written straight to its field, without the setter that would raise the flag.
    _doLayoutDirty = true;
}

// ---- Boxes ----

VBox* VBox::create() {
    return createRef<VBox>();
}

VBox* VBox::create(const Size& size) {
    VBox* box = create();
    if (box) box->setContentSize(size);
    return box;
}

bool VBox::init() {
    if (!Layout::init()) return false;
    // Set in init, so that both create forms produce a vertical box.
    setLayoutType(Type::VERTICAL);
    return true;
}

HBox* HBox::create() {
    return createRef<HBox>();
}

HBox* HBox::create(const Size& size) {
    HBox* box = create();
    if (box) box->setContentSize(size);
    return box;
}

bool HBox::init() {
    if (!Layout::init()) return false;
    setLayoutType(Type::HORIZONTAL);
    return true;
}

}  // namespace eng::ui
