// Text labels: TTF and system-font labels, char-map atlas labels (a strip of equal glyph cells from
// a start character) and bitmap-font labels (.fnt). Headless: nothing is drawn; the text is laid out
// into lines with deterministic metrics, and the content size follows from them.
//
// Metrics (points):
// - TTF and system font: each UTF-8 character advances font size x 0.5 when it is ASCII and font
//   size x 1.0 otherwise; the line height is font size x 1.2 (setLineHeight overrides it).
// - Char map: each byte advances the item width; the line height is the item height. No wrapping.
// - Bitmap font: each character advances its "xadvance" from the .fnt file plus the kerning with the
//   character before it; characters the font lacks advance 0; the line height is the file's
//   "lineHeight". Without a readable .fnt file: 16 per character, line height 32.
// Layout: "\n" starts a new line. With a width (setDimensions / setWidth / setMaxLineWidth above 0)
// TTF, system-font and bitmap-font lines are broken greedily: a character that would pass the width
// starts a new line, at the last space of the line when there is one (that space is dropped), else
// at the character itself; a line always keeps at least one character. Content size: the width when
// set, else the widest line; the height when set, else lines x line height (0 x 0 for empty text).
// Alignment, colour, outline and shadow are recorded; they do not change the metrics.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/Node.h"
#include "engine/Texture2D.h"

namespace eng {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    enum class Type { TTF, SYSTEM_FONT, CHAR_MAP, BMFONT };

    // Null when the font file cannot be found.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // Glyph of character c is cell (c - startChar) of the picture, row by row. The label exists even
    // when the picture is missing (getTexture() is then null).
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                    int startChar);
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    // An empty system-font label ("Arial", 12).
    static Label* create();

    Type getLabelType() const { return _type; }

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    // Number of UTF-8 characters.
    int getStringLength() const;

    // Font: the TTF file, the system font name, the char-map picture or the .fnt file.
    const std::string& getFontName() const { return _fontName; }
    // Switches to a TTF font of that file and size; false (label unchanged) when the file is missing.
    bool setTTFFont(const std::string& fontFile, float fontSize);
    // Switches to a system font of that name (keeping the font size of a TTF or system label).
    void setSystemFontName(const std::string& font);
    // Switches to a char map or a bitmap font (rules as for the create functions).
    void setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startChar);
    void setBMFontFilePath(const std::string& fntFile);
    // TTF and system fonts.
    const std::string& getSystemFontName() const { return _fontName; }
    void setSystemFontSize(float size) { setFontSize(size); }
    float getSystemFontSize() const { return _fontSize; }
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    // Char map.
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }
    int getStartChar() const { return _startChar; }
    Texture2D* getTexture() const { return _texture; }
    // Bitmap font: whether the .fnt file was read.
    bool isBMFontLoaded() const { return _bmLoaded; }

    void setDimensions(float width, float height);
    Size getDimensions() const { return Size(_width, _height); }
    void setWidth(float width) { setDimensions(width, _height); }
    void setHeight(float height) { setDimensions(_width, height); }
    float getWidth() const { return _width; }
    float getHeight() const { return _height; }
    void setMaxLineWidth(float width) { setWidth(width); }
    float getMaxLineWidth() const { return _width; }

    void setAlignment(TextHAlignment h) { _hAlignment = h; }
    void setAlignment(TextHAlignment h, TextVAlignment v) {
        _hAlignment = h;
        _vAlignment = v;
    }
    void setHorizontalAlignment(TextHAlignment h) { _hAlignment = h; }
    void setVerticalAlignment(TextVAlignment v) { _vAlignment = v; }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }

    void setTextColor(const Color4B& color) { _textColor = color; }
    const Color4B& getTextColor() const { return _textColor; }

    // Outline size below 1 leaves the outline off.
    void enableOutline(const Color4B& color, int outlineSize = -1);
    bool isOutlineEnabled() const { return _outlineEnabled; }
    const Color4B& getOutlineColor() const { return _outlineColor; }
    int getOutlineSize() const { return _outlineSize; }
    void enableShadow(const Color4B& color = Color4B::BLACK, const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    bool isShadowEnabled() const { return _shadowEnabled; }
    const Color4B& getShadowColor() const { return _shadowColor; }
    const Size& getShadowOffset() const { return _shadowOffset; }
    int getShadowBlurRadius() const { return _shadowBlur; }
    // Turns outline and shadow off.
    void disableEffect();

    // Line height of the layout; setLineHeight replaces the font's own (0 restores it).
    float getLineHeight() const;
    void setLineHeight(float height);

    // The laid-out lines, their widths and the x offset of each line inside the content width
    // (by the horizontal alignment).
    int getStringNumLines() const { return static_cast<int>(_lines.size()); }
    const std::vector<std::string>& getLines() const { return _lines; }
    const std::vector<float>& getLineWidths() const { return _lineWidths; }
    float getLineOffsetX(int line) const;
    // Advance of one UTF-8 character (given as its bytes) after the previous character (0 for none).
    float advanceOf(const std::string& character, uint32_t previous) const;

protected:
    Label() = default;
    ~Label() override;
    bool initLabel(Type type, const std::string& text, const std::string& font, float fontSize);
    bool loadBMFont(const std::string& fntFile);
    // Releases the char-map picture and forgets the bitmap-font metrics.
    void dropAtlasFont();
    void relayout();

private:
    Type _type = Type::SYSTEM_FONT;
    std::string _text;
    std::string _fontName;
    float _fontSize = 12;
    int _itemWidth = 0, _itemHeight = 0, _startChar = 0;
    Texture2D* _texture = nullptr;  // retained (char map)
    bool _bmLoaded = false;
    float _bmLineHeight = 32;
    std::map<uint32_t, float> _bmAdvances;
    std::map<std::pair<uint32_t, uint32_t>, float> _bmKerning;

    float _width = 0, _height = 0;
    float _lineHeightOverride = 0;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    Color4B _textColor = Color4B::WHITE;
    bool _outlineEnabled = false;
    Color4B _outlineColor;
    int _outlineSize = 0;
    bool _shadowEnabled = false;
    Color4B _shadowColor = Color4B::BLACK;
    Size _shadowOffset;
    int _shadowBlur = 0;

    std::vector<std::string> _lines;
    std::vector<float> _lineWidths;
};

}  // namespace eng
