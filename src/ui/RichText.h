// Rich text: the elements a mark-up text decodes into (text runs, line breaks, pictures, any node),
// the label that can be clicked (LinkLable, with its underline), and the view that lays elements
// out in wrapped lines (RichTextUI). The view keeps its elements and rebuilds its labels from them
// whenever it formats, which happens on the next draw after any change (or by formatText). Only the
// newest lines up to the line limit are laid out; older ones scroll out of existence.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Touch.h"
#include "engine/ui/ScrollView.h"

class RichItem : public eng::Ref {
public:
    enum Type { kText = 0, kNewLine = 1, kImage = 2, kCustom = 3 };

    int getType() const { return m_type; }
    int getTag() const { return m_tag; }
    const eng::Color3B& getColor() const { return m_color; }
    uint8_t getOpacity() const { return m_opacity; }
    const std::string& getValue() const { return m_value; }
    void setValue(const std::string& value) { m_value = value; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    void setScaleX(float s) { m_scaleX = s; }
    void setScaleY(float s) { m_scaleY = s; }

protected:
    RichItem() = default;
    bool init(int type, int tag, const eng::Color3B& color, uint8_t opacity);

    int m_type = kText;
    int m_tag = 0;
    eng::Color3B m_color;
    uint8_t m_opacity = 255;
    std::string m_value;
    float m_scaleX = 1.f;
    float m_scaleY = 1.f;
};

class RichItemText : public RichItem {
public:
    static RichItemText* create(int tag, const eng::Color3B& color, uint8_t opacity, const char* text,
                                const char* fontName, float fontSize);
    bool init(int tag, const eng::Color3B& color, uint8_t opacity, const char* text, const char* fontName,
              float fontSize);

    const std::string& getText() const { return m_text; }
    const std::string& getFontName() const { return m_fontName; }
    float getFontSize() const { return m_fontSize; }
    eng::Color4B outlineColor = eng::Color4B::WHITE;
    eng::Color4B underlineColor = eng::Color4B::WHITE;
    uint8_t underlineThickness = 0;
    uint8_t outlineSize = 0;

private:
    std::string m_text;
    std::string m_fontName;
    float m_fontSize = 0;
};

class RichItemNewLine : public RichItem {
public:
    static RichItemNewLine* create(int tag);
};

class RichItemImage : public RichItem {
public:
    static RichItemImage* create(int tag, const eng::Color3B& color, uint8_t opacity, const char* file);
    const std::string& getFile() const { return m_file; }
    eng::Rect textureRect;

private:
    std::string m_file;
};

class RichItemCustom : public RichItem {
public:
    static RichItemCustom* create(int tag, const eng::Color3B& color, uint8_t opacity, eng::Node* node);
    ~RichItemCustom() override;
    eng::Node* getNode() const { return m_node; }

private:
    eng::Node* m_node = nullptr;  // retained
};

// A text label that, with an underline of non-zero thickness, can be clicked: a touch that begins
// on it (it and its ancestors shown, inside every clipping panel above it) and ends less than 8
// points from where it began calls the click callback. It does not swallow touches.
class LinkLable : public eng::Label {
public:
    using ClickCallback = std::function<void(LinkLable*)>;
    static constexpr float kClickSlop = 8.f;

    // A TTF label when font names an existing file (null when it cannot be loaded), else a system
    // font of that name.
    static LinkLable* create(const std::string& text, const std::string& font, float fontSize,
                             const eng::Size& dimensions, eng::TextHAlignment h, eng::TextVAlignment v);
    ~LinkLable() override;

    void enableLinkLine(const eng::Color4B& color, uint8_t thickness);
    void setClickCallback(ClickCallback callback) { m_click = std::move(callback); }
    // The underline layer (null until enableLinkLine with a thickness).
    eng::LayerColor* getUnderline() const { return m_underline; }
    uint8_t getLinkLineThickness() const { return m_thickness; }
    bool isClickable() const { return static_cast<bool>(m_listener); }

    bool onTouchBegan(eng::Touch* touch, eng::EventTouch* event);
    void onTouchEnded(eng::Touch* touch, eng::EventTouch* event);

protected:
    LinkLable() = default;

private:
    std::shared_ptr<eng::EventListenerTouchOneByOne> m_listener;
    eng::LayerColor* m_underline = nullptr;  // retained
    ClickCallback m_click;
    eng::Color4B m_lineColor = eng::Color4B::WHITE;
    uint8_t m_thickness = 0;
    eng::Vec2 m_touchBegin;
    bool m_clippingFound = false;
};

class RichTextUI : public eng::ui::ScrollView {
public:
    using LinkListener = std::function<void(RichTextUI*, int event)>;

    static RichTextUI* create();
    bool init() override;
    ~RichTextUI() override;
    std::string getDescription() const override { return "RichTextUI"; }

    void insertElement(RichItem* item);
    void insertNewLine();
    // The removed element (autoreleased), or null when there is none.
    RichItem* removeLastElement();
    void clearAll();
    // Only elements of tag 0 or of this tag are laid out (0: all).
    void showItemByTag(short tag);
    void addEventListenerRichText(LinkListener listener) { m_listener = std::move(listener); }
    void formatText();

    // (widest laid-out line, the view's height).
    eng::Size getRealitySize() const;
    LinkLable* createLable(RichItemText* item, const char* text);
    void labelClicked(LinkLable* label);

    void setFitHeight(bool fit) {
        m_fitHeight = fit;
        m_dirty = true;
    }
    bool isFitHeight() const { return m_fitHeight; }
    void setLineLimit(short limit) {
        m_lineLimit = limit;
        m_dirty = true;
    }
    short getLineLimit() const { return m_lineLimit; }
    void setLineSpacing(short spacing) {
        m_lineSpacing = spacing;
        m_dirty = true;
    }
    bool isDirty() const { return m_dirty; }
    const std::vector<RichItem*>& getElements() const { return m_elements; }
    // The heights of the lines of the last formatting, oldest first.
    const std::vector<float>& getLineHeights() const { return m_lineHeights; }
    // The nodes of each line of the last formatting, left to right.
    const std::vector<std::vector<eng::Node*>>& getLines() const { return m_lines; }
    const std::string& getClickedValue() const { return m_clickedValue; }
    bool isPerWord() const { return m_perWord; }
    void setPerWord(bool perWord) { m_perWord = perWord; }

    void setAnchorPoint(const eng::Vec2& anchor) override { eng::Node::setAnchorPoint(anchor); }
    void visit() override;

    // Tests: forgets the measured character widths of the per-word mode.
    static void clearWidthCache();

private:
    void newLine();
    void placeNode(eng::Node* node);
    void placeText(RichItemText* item, const std::string& run);
    void placeTextPerWord(RichItemText* item, const std::string& run);
    void pushLabel(RichItemText* item, LinkLable* label);
    void layoutLines();

    bool m_fitHeight = false;
    short m_shownTag = 0;
    short m_lineLimit = 200;
    short m_lineSpacing = 2;
    float m_leftWidth = 0;
    bool m_dirty = true;
    float m_realWidth = 0;
    std::vector<RichItem*> m_elements;  // retained
    std::vector<std::vector<eng::Node*>> m_lines;
    std::vector<float> m_lineHeights;
    LinkListener m_listener;
    std::string m_clickedValue;
    bool m_perWord = false;
    // Nodes placed by the current formatting, kept alive until laid out.
    std::vector<eng::RefPtr<eng::Node>> m_placed;
};
