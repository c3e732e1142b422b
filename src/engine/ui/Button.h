// The button: a widget with a normal, a pressed and a disabled picture and an optional title label
// (text, font, size, colour). Touch is on from creation. The picture shown follows the state:
// pressed while highlighted (the normal one when no pressed picture was given, zoomed by the zoom
// scale when the pressed action is on), disabled when not bright (the normal one when no disabled
// picture was given), normal otherwise. Its content size is the normal picture's unless it is
// stretchable (scale 9, cap insets) or does not adapt to its content.
#pragma once

#include <string>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class Button : public Widget {
public:
    enum class Renderer { NORMAL, PRESSED, DISABLED };

    static Button* create();
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "",
                          TextureResType texType = TextureResType::LOCAL);
    bool init() override;
    bool init(const std::string& normalImage, const std::string& selectedImage,
              const std::string& disableImage, TextureResType texType);
    std::string getDescription() const override { return "Button"; }

    void loadTextures(const std::string& normal, const std::string& selected,
                      const std::string& disabled = "", TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& selected, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);
    const std::string& getNormalFile() const { return _normalFileName; }
    const std::string& getPressedFile() const { return _clickedFileName; }
    const std::string& getDisabledFile() const { return _disabledFileName; }
    Sprite* getRendererNormal() const { return _buttonNormalRenderer; }
    Sprite* getRendererClicked() const { return _buttonClickedRenderer; }
    Sprite* getRendererDisabled() const { return _buttonDisabledRenderer; }
    const Size& getNormalTextureSize() const { return _normalTextureSize; }
    // Which picture is shown now.
    Renderer getShownRenderer() const { return _shown; }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets) { _capInsets = capInsets; }
    const Rect& getCapInsets() const { return _capInsets; }

    void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return _pressedActionEnabled; }
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    // ---- Title ----
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const;
    void setTitleFontName(const std::string& fontName);
    std::string getTitleFontName() const;
    void setTitleAlignment(TextHAlignment h, TextVAlignment v = TextVAlignment::CENTER);
    // The title's label (created on first use of a title setter), or null.
    Label* getTitleRenderer() const { return _titleRenderer; }
    Label* getTitleLabel() const { return _titleRenderer; }

    Size getVirtualRendererSize() const override;
    Node* getVirtualRenderer() override;
    // Told each change of the press state: true for the normal state, false for pressed or disabled.
    void addPressStateListener(std::function<void(bool normal)> listener) {
        _pressStateListener = std::move(listener);
    }
    Button() = default;

protected:
    std::function<void(bool)> _pressStateListener;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() const override { return Button::create(); }
    void copySpecialProperties(const Widget* model) override;
    void loadInto(Sprite* sprite, const std::string& file, TextureResType texType);
    void showRenderer(Renderer which);
    void ensureTitle();

    Sprite* _buttonNormalRenderer = nullptr;  // protected children
    Sprite* _buttonClickedRenderer = nullptr;
    Sprite* _buttonDisabledRenderer = nullptr;
    Label* _titleRenderer = nullptr;
    std::string _normalFileName, _clickedFileName, _disabledFileName;
    TextureResType _normalTexType = TextureResType::LOCAL, _pressedTexType = TextureResType::LOCAL,
                   _disabledTexType = TextureResType::LOCAL;
    bool _normalLoaded = false, _pressedLoaded = false, _disabledLoaded = false;
    Size _normalTextureSize;
    bool _scale9Enabled = false;
    Rect _capInsets;
    bool _pressedActionEnabled = false;
    float _zoomScale = 0.1f;
    Renderer _shown = Renderer::NORMAL;
    // Title settings kept apart so a copy can rebuild the label.
    std::string _titleText;
    std::string _titleFontName = "Arial";
    float _titleFontSize = 14.f;
    Color3B _titleColor = Color3B::WHITE;
};

}  // namespace eng::ui
