// The text widgets: Text (a TTF or system-font label; a font name that is an existing file is a TTF
// font), TextAtlas (digits and signs drawn from a char-map picture of equal cells) and TextBMFont (a
// bitmap-font label). Each shows one engine Label (its virtual renderer, a protected child); the
// content size follows the label unless a text area is set (Text) or the widget does not adapt.
#pragma once

#include <string>

#include "engine/Label.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class Text : public Widget {
public:
    enum class Type { SYSTEM, TTF };

    static Text* create();
    static Text* create(const std::string& textContent, const std::string& fontName, float fontSize);
    bool init() override;
    bool init(const std::string& textContent, const std::string& fontName, float fontSize);
    std::string getDescription() const override { return "Label"; }

    void setString(const std::string& text);
    const std::string& getString() const;
    // UTF-8 characters.
    int getStringLength() const;
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    Type getType() const { return _type; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const;
    // A text area above 0 x 0 wraps the text and fixes the size.
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const { return _textAreaSize; }
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;
    void enableOutline(const Color4B& color, int outlineSize = 1);
    void enableShadow(const Color4B& color = Color4B::BLACK, const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    void disableEffect();
    void setTouchScaleChangeEnabled(bool enabled) { _touchScaleChangeEnabled = enabled; }
    bool isTouchScaleChangeEnabled() const { return _touchScaleChangeEnabled; }
    Size getAutoRenderSize() const;
    Label* getLabelRenderer() const { return _labelRenderer; }

    Size getVirtualRendererSize() const override;
    Node* getVirtualRenderer() override { return _labelRenderer; }
    Text() = default;

protected:
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    Widget* createCloneInstance() const override { return Text::create(); }
    void copySpecialProperties(const Widget* model) override;
    void makeLabel();
    void labelChanged();

    Label* _labelRenderer = nullptr;  // a protected child
    std::string _fontName = "Arial";
    float _fontSize = 10.f;
    Type _type = Type::SYSTEM;
    Size _textAreaSize;
    bool _touchScaleChangeEnabled = false;
    float _normalScaleValueX = 1.f, _normalScaleValueY = 1.f;
};

class TextAtlas : public Widget {
public:
    static TextAtlas* create();
    // startCharMap: the character of the picture's first cell (its first byte counts).
    static TextAtlas* create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap);
    bool init() override;
    std::string getDescription() const override { return "LabelAtlas"; }

    void setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                     int itemHeight, const std::string& startCharMap);
    void setString(const std::string& value);
    const std::string& getString() const;
    int getStringLength() const;
    const std::string& getCharMapFile() const { return _charMapFileName; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }
    const std::string& getStartCharMap() const { return _startCharMap; }
    // Null until setProperty.
    Label* getLabelRenderer() const { return _labelAtlasRenderer; }

    Size getVirtualRendererSize() const override;
    Node* getVirtualRenderer() override { return _labelAtlasRenderer; }
    TextAtlas() = default;

protected:
    void onSizeChanged() override;
    Widget* createCloneInstance() const override { return TextAtlas::create(); }
    void copySpecialProperties(const Widget* model) override;

    Label* _labelAtlasRenderer = nullptr;  // a protected child
    std::string _stringValue;
    std::string _charMapFileName;
    int _itemWidth = 0;
    int _itemHeight = 0;
    std::string _startCharMap;
};

class TextBMFont : public Widget {
public:
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& fntFile);
    bool init() override;
    std::string getDescription() const override { return "TextBMFont"; }

    void setFntFile(const std::string& fileName);
    const std::string& getFntFile() const { return _fntFileName; }
    void setString(const std::string& value);
    const std::string& getString() const { return _stringValue; }
    int getStringLength() const;
    Label* getLabelRenderer() const { return _labelBMFontRenderer; }

    Size getVirtualRendererSize() const override;
    Node* getVirtualRenderer() override { return _labelBMFontRenderer; }
    TextBMFont() = default;

protected:
    void onSizeChanged() override;
    Widget* createCloneInstance() const override { return TextBMFont::create(); }
    void copySpecialProperties(const Widget* model) override;

    Label* _labelBMFontRenderer = nullptr;  // a protected child; null until a font file is set
    std::string _fntFileName;
    std::string _stringValue;
};

// Number of UTF-8 characters (a byte that does not start a character is not counted).
int utf8Length(const std::string& text);

}  // namespace eng::ui
