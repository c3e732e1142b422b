// Label layout with deterministic metrics.
#include "engine/Label.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sstream>

#include "engine/FileUtils.h"
#include "engine/TextureCache.h"

namespace eng {

namespace {

constexpr float kBMFallbackAdvance = 16.0f;
constexpr float kBMFallbackLineHeight = 32.0f;

// One character: its original bytes, for rebuilding the line's text, and its code point, for
// looking up metrics and finding spaces and line breaks.
struct Glyph {
    std::string bytes;
    uint32_t code = 0;
};

// Splits UTF-8 text into characters; a bad or cut sequence counts as one character per byte.
std::vector<Glyph> splitUtf8(const std::string& text) {
    std::vector<Glyph> out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t len = 1;
        uint32_t code = lead;
        // The lead byte gives the sequence's length, and its low bits are the top bits of the code
        // point.
        if (lead >= 0xF0 && lead < 0xF8) {
            len = 4;
            code = lead & 0x07;
        } else if (lead >= 0xE0) {
            len = lead < 0xF0 ? 3 : 1;
            code = lead & 0x0F;
        } else if (lead >= 0xC0) {
            len = 2;
            code = lead & 0x1F;
        }
        if (len > 1) {
            bool ok = i + len <= text.size();
            for (size_t k = 1; ok && k < len; ++k) {
                const auto c = static_cast<unsigned char>(text[i + k]);
                if ((c & 0xC0) != 0x80) ok = false;
                // Each following byte adds six bits. The bytes C3 A9 give 0x03, then (0x03 << 6) |
                // 0x29 = 0xE9.
                code = (code << 6) | (c & 0x3F);
            }
            // Only the lead byte is consumed, so the bytes after it are read again as characters
            // of their own.
            if (!ok) {
                len = 1;
                code = lead;
            }
        }
        out.push_back(Glyph{text.substr(i, len), code});
        i += len;
    }
    return out;
}

// Reads key=value pairs of one .fnt line ("char id=65 xadvance=12 ...").
std::map<std::string, std::string> fntPairs(const std::string& line) {
    // For "char id=65 xadvance=12" the text before the first '=' is "char id"; cutting at its last
    // space leaves "id". The scan goes on behind the value, so the next key is "xadvance".
    std::map<std::string, std::string> kv;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i);
        size_t space = key.find_last_of(' ');
        if (space != std::string::npos) key = key.substr(space + 1);
        size_t v = eq + 1;
        std::string value;
        // A quoted value may contain spaces. When the closing quote is absent, the value runs to
        // the end of the line and the scan ends.
        if (v < line.size() && line[v] == '"') {
            size_t close = line.find('"', v + 1);
            if (close == std::string::npos) close = line.size();
            value = line.substr(v + 1, close - v - 1);
            i = close + 1;
        } else {
            size_t end = line.find(' ', v);
            if (end == std::string::npos) end = line.size();
            value = line.substr(v, end - v);
            i = end;
        }
        kv[key] = value;
    }
    return kv;
}

// A missing key reads as 0, and so does a value that does not start with a number.
float toFloat(const std::map<std::string, std::string>& kv, const char* key) {
    auto it = kv.find(key);
    return it == kv.end() ? 0.0f : std::strtof(it->second.c_str(), nullptr);
}

}  // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    // The file is checked first, so a missing font gives null instead of a label with other
    // metrics.
    if (fontFile.empty() || !FileUtils::getInstance().isFileExist(fontFile)) return nullptr;
    auto* l = new (std::nothrow) Label();
    if (l && l->initLabel(Type::TTF, text, fontFile, fontSize)) {
        l->setAlignment(hAlignment, vAlignment);
        l->setDimensions(dimensions.width, dimensions.height);
        // The label is handed out autoreleased, so a caller that keeps it must retain it or add it
        // to a parent.
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment,
                                   TextVAlignment vAlignment) {
    // Unlike the TTF variant, the font name is not checked against any file.
    auto* l = new (std::nothrow) Label();
    if (l && l->initLabel(Type::SYSTEM_FONT, text, font, fontSize)) {
        l->setAlignment(hAlignment, vAlignment);
        l->setDimensions(dimensions.width, dimensions.height);
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                int startChar) {
    auto* l = new (std::nothrow) Label();
    if (l && l->initLabel(Type::CHAR_MAP, std::string(), charMapFile, 0)) {
        // The label starts empty and gets its cell sizes and texture here. If the image yields no
        // texture the label is still returned, with the layout taken from the cell sizes alone.
        l->setCharMap(charMapFile, itemWidth, itemHeight, startChar);
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth) {
    auto* l = new (std::nothrow) Label();
    // The result is ignored on purpose of the layout: with an unusable file the label still works
    // with the fallback metrics.
    if (l) l->loadBMFont(fntFile);
    if (l && l->initLabel(Type::BMFONT, std::string(), fntFile, 0)) {
        l->setAlignment(hAlignment);
        // Written directly, without a layout, because setString below lays out any non-empty text
        // with this width.
        l->_width = static_cast<float>(std::max(0, maxLineWidth));
        l->setString(text);
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

Label* Label::create() {
    return createWithSystemFont(std::string(), "Arial", 12);
}

Label::~Label() {
    if (_texture) _texture->release();
}

// Shared first step of the create functions. The font fields are set before relayout, which
// measures with them.
bool Label::initLabel(Type type, const std::string& text, const std::string& font, float fontSize) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _type = type;
    _fontName = font;
    _fontSize = fontSize;
    _text = text;
    relayout();
    return true;
}

bool Label::loadBMFont(const std::string& fntFile) {
    FileUtils& fu = FileUtils::getInstance();
    // Old metrics are reset before the file is looked at, so every early return leaves the
    // fallback state.
    _bmLoaded = false;
    _bmAdvances.clear();
    _bmKerning.clear();
    _bmLineHeight = kBMFallbackLineHeight;
    if (fntFile.empty() || !fu.isFileExist(fntFile)) return false;
    std::istringstream in(fu.getStringFromFile(fntFile));
    std::string line;
    bool sawCommon = false;
    while (std::getline(in, line)) {
        // Files with CRLF line ends leave a '\r' that would otherwise stick to the last value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The space at the end of each tested prefix matters: "char " does not match the "chars
        // count=..." line, nor "kerning " the "kernings" line.
        if (line.compare(0, 7, "common ") == 0) {
            auto kv = fntPairs(line);
            _bmLineHeight = toFloat(kv, "lineHeight");
            sawCommon = true;
        } else if (line.compare(0, 5, "char ") == 0) {
            auto kv = fntPairs(line);
            if (!kv.count("id")) continue;
            auto id = static_cast<uint32_t>(std::strtoul(kv["id"].c_str(), nullptr, 10));
            _bmAdvances[id] = toFloat(kv, "xadvance");
        } else if (line.compare(0, 8, "kerning ") == 0) {
            auto kv = fntPairs(line);
            auto first = static_cast<uint32_t>(std::strtoul(kv["first"].c_str(), nullptr, 10));
            auto second = static_cast<uint32_t>(std::strtoul(kv["second"].c_str(), nullptr, 10));
            // The key is ordered, left character first, as advanceOf looks it up with the previous
            // character in front.
            _bmKerning[{first, second}] = toFloat(kv, "amount");
        }
    }
    // A file without a "common" line has no line height and counts as unusable, so the glyphs read
    // from it are dropped too.
    _bmLoaded = sawCommon;
    if (!_bmLoaded) {
        _bmAdvances.clear();
        _bmKerning.clear();
        _bmLineHeight = kBMFallbackLineHeight;
    }
    return _bmLoaded;
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    relayout();
}

// Counts characters, not bytes, and includes line breaks.
int Label::getStringLength() const {
    return static_cast<int>(splitUtf8(_text).size());
}

bool Label::setTTFFont(const std::string& fontFile, float fontSize) {
    // Checked before any field changes, so a failed call leaves the current font in place.
    if (fontFile.empty() || !FileUtils::getInstance().isFileExist(fontFile)) return false;
    // Only char map and bitmap fonts hold atlas data; a change between TTF and system fonts has
    // nothing to drop.
    if (_type != Type::TTF && _type != Type::SYSTEM_FONT) dropAtlasFont();
    _type = Type::TTF;
    _fontName = fontFile;
    _fontSize = fontSize;
    relayout();
    return true;
}

void Label::setSystemFontName(const std::string& font) {
    if (_type != Type::TTF && _type != Type::SYSTEM_FONT) dropAtlasFont();
    _type = Type::SYSTEM_FONT;
    _fontName = font;
    relayout();
}

void Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startChar) {
    dropAtlasFont();
    _type = Type::CHAR_MAP;
    _fontName = charMapFile;
    _itemWidth = std::max(0, itemWidth);
    _itemHeight = std::max(0, itemHeight);
    _startChar = startChar;
    if (Texture2D* tex = TextureCache::getInstance()->addImage(charMapFile)) {
        // The label holds its own reference, given back in dropAtlasFont or the destructor.
        tex->retain();
        _texture = tex;
    }
    relayout();
}

void Label::setBMFontFilePath(const std::string& fntFile) {
    dropAtlasFont();
    _type = Type::BMFONT;
    _fontName = fntFile;
    // A file that cannot be used still switches the label to the bitmap type, with the fallback
    // metrics.
    loadBMFont(fntFile);
    relayout();
}

// Gives back the texture and returns the bitmap metrics to their unloaded state. The pointer is
// cleared so that the destructor does not release it a second time. Callers set the new type and
// lay out afterwards.
void Label::dropAtlasFont() {
    if (_texture) _texture->release();
    _texture = nullptr;
    _bmLoaded = false;
    _bmAdvances.clear();
    _bmKerning.clear();
    _bmLineHeight = kBMFallbackLineHeight;
}

void Label::setFontSize(float size) {
    // Char map and bitmap fonts take their sizes from cells or the .fnt file, so the call has no
    // effect on them.
    if (_type != Type::TTF && _type != Type::SYSTEM_FONT) return;
    _fontSize = size;
    relayout();
}

// 0 means unbounded: without a width the text does not wrap and the box fits the widest line,
// without a height it follows the number of lines. Negative values count as 0.
void Label::setDimensions(float width, float height) {
    _width = std::max(0.0f, width);
    _height = std::max(0.0f, height);
    relayout();
}

// Effects do not enter the metrics, so no layout is needed here or in enableShadow. A size of 0 or
// less switches the outline off.
void Label::enableOutline(const Color4B& color, int outlineSize) {
    _outlineColor = color;
    _outlineSize = outlineSize;
    _outlineEnabled = outlineSize > 0;
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    _shadowEnabled = true;
    _shadowColor = color;
    _shadowOffset = offset;
    _shadowBlur = blurRadius;
}

void Label::disableEffect() {
    _outlineEnabled = false;
    _shadowEnabled = false;
}

float Label::getLineHeight() const {
    // A positive height set by setLineHeight wins for every type; setting 0 or less returns to the
    // font's own. For TTF and system fonts that is 1.2 times the size, so 24 for size 20.
    if (_lineHeightOverride > 0) return _lineHeightOverride;
    switch (_type) {
        case Type::CHAR_MAP:
            return static_cast<float>(_itemHeight);
        case Type::BMFONT:
            return _bmLineHeight;
        default:
            return _fontSize * 1.2f;
    }
}

void Label::setLineHeight(float height) {
    _lineHeightOverride = std::max(0.0f, height);
    relayout();
}

// Width one character adds to its line. previous is the code of the character before it, or 0 at
// the start of a line, where no kerning applies.
float Label::advanceOf(const std::string& character, uint32_t previous) const {
    switch (_type) {
        case Type::CHAR_MAP:
            // Counted in bytes: a character of three bytes takes three cells.
            return static_cast<float>(_itemWidth) * static_cast<float>(character.size());
        case Type::BMFONT: {
            if (!_bmLoaded) return kBMFallbackAdvance;
            const std::vector<Glyph> glyph = splitUtf8(character);
            const uint32_t code = glyph.empty() ? 0 : glyph[0].code;
            auto it = _bmAdvances.find(code);
            // In a loaded font a character without an entry takes no room; the 16-wide fallback is
            // only for a font that did not load.
            if (it == _bmAdvances.end()) return 0.0f;
            float advance = it->second;
            if (previous) {
                auto k = _bmKerning.find({previous, code});
                if (k != _bmKerning.end()) advance += k->second;
            }
            return advance;
        }
        default:
            // ASCII characters are half the font size wide, all others the full size: at size 20
            // that is 10 and 20.
            return character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80 ? _fontSize * 0.5f
                                                                                            : _fontSize;
    }
}

float Label::getLineOffsetX(int line) const {
    if (line < 0 || line >= static_cast<int>(_lineWidths.size())) return 0.0f;
    // A box of 200 and a line of 150 leave 50: centred text starts at 25, right-aligned text at
    // 50. The value is negative when a line is wider than the box.
    const float free = getContentSize().width - _lineWidths[static_cast<size_t>(line)];
    switch (_hAlignment) {
        case TextHAlignment::CENTER:
            return free / 2.0f;
        case TextHAlignment::RIGHT:
            return free;
        default:
            return 0.0f;
    }
}

// Rebuilds the lines, their widths and the content size from the text and the current font. The
// two vectors stay parallel, one width per line. Setters that change a metric must call this, as
// nothing is measured lazily.
void Label::relayout() {
    _lines.clear();
    _lineWidths.clear();
    // Char map labels break only at '\n', though a set width still becomes their content width.
    const bool wraps = _width > 0 && _type != Type::CHAR_MAP;
    if (!_text.empty()) {
        std::vector<Glyph> glyphs = splitUtf8(_text);
        std::vector<Glyph> line;
        std::vector<float> advances;
        float lineWidth = 0;
        // Stores the first count characters of the current line as a finished line; the caller
        // then removes them.
        auto flush = [&](size_t count) {
            std::string s;
            float w = 0;
            for (size_t k = 0; k < count; ++k) {
                s += line[k].bytes;
                w += advances[k];
            }
            _lines.push_back(s);
            _lineWidths.push_back(w);
        };
        for (const Glyph& g : glyphs) {
            // Each break ends a line even when it is empty, so "a\n\nb" gives three lines.
            if (g.code == '\n') {
                flush(line.size());
                line.clear();
                advances.clear();
                lineWidth = 0;
                continue;
            }
            uint32_t previous = line.empty() ? 0 : line.back().code;
            float adv = advanceOf(g.bytes, previous);
            // An empty line accepts any character, so one wider than the whole width still gets
            // placed.
            if (wraps && !line.empty() && lineWidth + adv > _width) {
                if (g.code == ' ') {  // the space at the break is dropped
                    flush(line.size());
                    line.clear();
                    advances.clear();
                    lineWidth = 0;
                    continue;
                }
                size_t lastSpace = line.size();
                for (size_t k = line.size(); k-- > 0;) {
                    if (line[k].code == ' ') {
                        lastSpace = k;
                        break;
                    }
                }
                // Breaks at the last space and carries the rest over. With width 50 and 10 per
                // character, "ab cdef" overflows at 'e': "ab" is stored, the space dropped, and
                // "cd" starts the next line. A space at index 0 does not count, as it would store
                // an empty line; the line is then cut before the new character.
                if (lastSpace < line.size() && lastSpace > 0) {
                    flush(lastSpace);
                    line.erase(line.begin(), line.begin() + static_cast<long>(lastSpace) + 1);
                    advances.erase(advances.begin(), advances.begin() + static_cast<long>(lastSpace) + 1);
                } else {
                    flush(line.size());
                    line.clear();
                    advances.clear();
                }
                lineWidth = 0;
                for (float a : advances) lineWidth += a;
                // The carried characters may still not leave room; the new character then starts
                // a line of its own.
                if (!line.empty() && lineWidth + adv > _width) {
                    flush(line.size());
                    line.clear();
                    advances.clear();
                    lineWidth = 0;
                }
                // The character's left neighbour may have changed, so its kerning is looked up
                // anew.
                previous = line.empty() ? 0 : line.back().code;
                adv = advanceOf(g.bytes, previous);
            }
            line.push_back(g);
            advances.push_back(adv);
            lineWidth += adv;
        }
        // Stores the last line, which no break has ended; after a trailing '\n' it is empty.
        flush(line.size());
    }
    float widest = 0;
    for (float w : _lineWidths) widest = std::max(widest, w);
    const float width = _width > 0 ? _width : widest;
    // Without a fixed height, three lines of 24 give 72, and an empty text gives 0.
    const float height = _height > 0 ? _height : static_cast<float>(_lines.size()) * getLineHeight();
    setContentSize(Size(width, height));
}

}  // namespace eng
