// The layout panel: a widget container with an optional clipping of its children (touches outside a
// clipping panel do not reach the widgets inside it), a background colour (none, solid or a
// gradient, with its opacity), a background picture (stretchable with cap insets) and a layout
// type: absolute (children stay where they are put), vertical or horizontal box.
//
// Box layouts place the widget children in child order. Vertical: from the top down, each child's
// top edge at the previous child's bottom edge minus its own top margin (the first at the panel's
// top minus its top margin); across, by its gravity: left (the default) at its left margin, right at
// the width minus its right margin, centre in the middle shifted by (left - right margin). Horizontal:
// from the left, each child's left edge at the previous child's right edge plus its left margin;
// vertically top (the default) at the height minus the top margin, bottom at the bottom margin, or
// centred. Sizes are content size times scale. The layout is redone in the visit after a change, or
// at once with forceDoLayout.
#pragma once

#include <string>

#include "engine/Sprite.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class Layout : public Widget {
public:
    enum class Type { ABSOLUTE, VERTICAL, HORIZONTAL, RELATIVE };
    enum class ClippingType { STENCIL, SCISSOR };
    enum class BackGroundColorType { NONE, SOLID, GRADIENT };

    static Layout* create();
    bool init() override;
    ~Layout() override;
    std::string getDescription() const override;

    // ---- Background picture ----
    void setBackGroundImage(const std::string& fileName, TextureResType type = TextureResType::LOCAL);
    const std::string& getBackGroundImageFile() const { return _backGroundImageFileName; }
    TextureResType getBackGroundImageResType() const { return _bgImageTexType; }
    void removeBackGroundImage();
    // The picture's sprite, or null without a picture.
    Sprite* getBackGroundImage() const { return _backGroundImage; }
    Size getBackGroundImageTextureSize() const { return _backGroundImageTextureSize; }
    void setBackGroundImageScale9Enabled(bool enabled) { _backGroundScale9Enabled = enabled; }
    bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const Rect& capInsets) { _backGroundImageCapInsets = capInsets; }
    const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
    void setBackGroundImageColor(const Color3B& color);
    const Color3B& getBackGroundImageColor() const { return _backGroundImageColor; }
    void setBackGroundImageOpacity(uint8_t opacity);
    uint8_t getBackGroundImageOpacity() const { return _backGroundImageOpacity; }

    // ---- Background colour ----
    void setBackGroundColorType(BackGroundColorType type) { _colorType = type; }
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    // The solid colour.
    void setBackGroundColor(const Color3B& color) { _cColor = color; }
    const Color3B& getBackGroundColor() const { return _cColor; }
    // The gradient's two colours.
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
        _gStartColor = startColor;
        _gEndColor = endColor;
    }
    const Color3B& getBackGroundStartColor() const { return _gStartColor; }
    const Color3B& getBackGroundEndColor() const { return _gEndColor; }
    void setBackGroundColorOpacity(uint8_t opacity) { _cOpacity = opacity; }
    uint8_t getBackGroundColorOpacity() const { return _cOpacity; }
    void setBackGroundColorVector(const Vec2& vector) { _alongVector = vector; }
    const Vec2& getBackGroundColorVector() const { return _alongVector; }

    // ---- Clipping ----
    virtual void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }
    bool isClippingEnabled() const { return _clippingEnabled; }
    void setClippingType(ClippingType type) { _clippingType = type; }
    ClippingType getClippingType() const { return _clippingType; }
    // The panel's rectangle in world space.
    Rect getClippingRect() const;

    // ---- Layout ----
    virtual void setLayoutType(Type type);
    Type getLayoutType() const { return _layoutType; }
    void requestDoLayout() { _doLayoutDirty = true; }
    bool isLayoutDirty() const { return _doLayoutDirty; }
    void forceDoLayout();
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visit() override;
    Layout() = default;

protected:
    virtual void doLayout();
    void onSizeChanged() override;
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* model) override;
    // A child joined: its percent size and position follow this panel.
    void childAdded(Node* child);

    Sprite* _backGroundImage = nullptr;  // a protected child, or null
    std::string _backGroundImageFileName;
    TextureResType _bgImageTexType = TextureResType::LOCAL;
    Size _backGroundImageTextureSize;
    bool _backGroundScale9Enabled = false;
    Rect _backGroundImageCapInsets;
    Color3B _backGroundImageColor = Color3B::WHITE;
    uint8_t _backGroundImageOpacity = 255;

    BackGroundColorType _colorType = BackGroundColorType::NONE;
    Color3B _cColor = Color3B::WHITE;
    Color3B _gStartColor = Color3B::WHITE;
    Color3B _gEndColor = Color3B::WHITE;
    Vec2 _alongVector{0.f, -1.f};
    uint8_t _cOpacity = 255;

    bool _clippingEnabled = false;
    ClippingType _clippingType = ClippingType::STENCIL;
    Type _layoutType = Type::ABSOLUTE;
    bool _doLayoutDirty = true;
};

// The vertical and horizontal box panels.
class VBox : public Layout {
public:
    static VBox* create();
    static VBox* create(const Size& size);
    bool init() override;
    std::string getDescription() const override { return "VBox"; }

protected:
    Widget* createCloneInstance() const override { return VBox::create(); }
};

class HBox : public Layout {
public:
    static HBox* create();
    static HBox* create(const Size& size);
    bool init() override;
    std::string getDescription() const override { return "HBox"; }

protected:
    Widget* createCloneInstance() const override { return HBox::create(); }
};

}  // namespace eng::ui
