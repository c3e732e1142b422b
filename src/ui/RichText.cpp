/*
 * Turns a list of rich elements into wrapped lines of labels, sprites and other nodes inside a
 * scroll view. Changing the list marks the view dirty; the next visit calls formatText, which
 * empties the view, walks the elements in order and places each on the last entry of m_lines,
 * opening another line when m_leftWidth runs out. layoutLines then drops the oldest lines beyond
 * the limit, measures the rest and adds their nodes as children from the top down. Underlined text
 * becomes a clickable LinkLable, whose click travels through labelClicked to the view's listener.
 */
#include "ui/RichText.h"

#include <algorithm>

#include "core/GameConfig.h"
#include "core/StringHelper.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "engine/ui/Layout.h"

// ---- Elements --------------------------------------------------------------------------------

bool RichItem::init(int type, int tag, const eng::Color3B& color, uint8_t opacity) {
    m_type = type;
    m_tag = tag;
    m_color = color;
    m_opacity = opacity;
    return true;
}

// The new item's first reference goes to the autorelease pool, so a caller that wants to keep it
// must retain it, as insertElement does. The other item factories below follow the same rule.
RichItemText* RichItemText::create(int tag, const eng::Color3B& color, uint8_t opacity, const char* text,
                                   const char* fontName, float fontSize) {
    auto* item = new RichItemText();
    item->init(tag, color, opacity, text, fontName, fontSize);
    item->autorelease();
    return item;
}

bool RichItemText::init(int tag, const eng::Color3B& color, uint8_t opacity, const char* text,
                        const char* fontName, float fontSize) {
    RichItem::init(kText, tag, color, opacity);
    // Null becomes an empty string, because building a std::string from a null pointer is
    // undefined behaviour. Both text placing modes add nothing for an empty text.
    m_text = text ? text : "";
    m_fontName = fontName ? fontName : "";
    m_fontSize = fontSize;
    return true;
}

RichItemNewLine* RichItemNewLine::create(int tag) {
    auto* item = new RichItemNewLine();
    item->RichItem::init(kNewLine, tag, eng::Color3B::BLACK, 0);
    item->autorelease();
    return item;
}

RichItemImage* RichItemImage::create(int tag, const eng::Color3B& color, uint8_t opacity, const char* file) {
    auto* item = new RichItemImage();
    item->RichItem::init(kImage, tag, color, opacity);
    item->m_file = file ? file : "";
    item->autorelease();
    return item;
}

RichItemCustom* RichItemCustom::create(int tag, const eng::Color3B& color, uint8_t opacity, eng::Node* node) {
    auto* item = new RichItemCustom();
    item->RichItem::init(kCustom, tag, color, opacity);
    item->m_node = node;
    // This reference keeps the node alive between formattings, when formatText has emptied the
    // view and layoutLines has not yet added the node again. The destructor gives it back.
    if (node) node->retain();
    item->autorelease();
    return item;
}

RichItemCustom::~RichItemCustom() {
    if (m_node) m_node->release();
}

// ---- LinkLable -------------------------------------------------------------------------------

LinkLable* LinkLable::create(const std::string& text, const std::string& font, float fontSize,
                             const eng::Size& dimensions, eng::TextHAlignment h, eng::TextVAlignment v) {
    auto* label = new LinkLable();
    bool ok = false;
    if (!font.empty() && eng::FileUtils::getInstance().isFileExist(font)) {
        ok = label->initLabel(Type::SYSTEM_FONT, text, font, fontSize) && label->setTTFFont(font, fontSize);
    } else {
        ok = label->initLabel(Type::SYSTEM_FONT, text, font, fontSize);
    }
    if (!ok) {
        // The label has not been handed to the autorelease pool yet, so it is deleted directly.
        delete label;
        return nullptr;
    }
    label->setAlignment(h, v);
    label->setDimensions(dimensions.width, dimensions.height);
    label->autorelease();
    return label;
}

LinkLable::~LinkLable() {
    // The listener's lambdas hold a bare this, so the listener has to leave the dispatcher before
    // the label is gone.
    if (m_listener) eng::EventDispatcher::getInstance().removeEventListener(m_listener->getId());
    if (m_underline) m_underline->release();
}

void LinkLable::enableLinkLine(const eng::Color4B& color, uint8_t thickness) {
    m_lineColor = color;
    m_thickness = thickness;
    // Zero thickness stops here: the values are recorded, but no listener or layer is made, and
    // existing ones stay as they are.
    if (thickness == 0) return;
    // One listener serves the label however often this method runs, while the underline is
    // replaced on each call. The layer gets no parent here; layoutLines adds it beside the label.
    if (!m_listener) {
        m_listener = eng::EventListenerTouchOneByOne::create();
        m_listener->setSwallowTouches(false);
        m_listener->onTouchBegan = [this](eng::Touch* t, eng::EventTouch* e) { return onTouchBegan(t, e); };
        m_listener->onTouchEnded = [this](eng::Touch* t, eng::EventTouch* e) { onTouchEnded(t, e); };
        eng::EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(m_listener, this);
    }
    if (m_underline) m_underline->release();
    m_underline = eng::LayerColor::create(color, getContentSize().width, thickness);
    if (m_underline) {
        m_underline->retain();
        m_underline->setIgnoreAnchorPointForPosition(false);
        m_underline->setAnchorPoint(eng::Vec2(0, 0));
    }
}

bool LinkLable::onTouchBegan(eng::Touch* touch, eng::EventTouch*) {
    if (!isShow()) return false;
    const eng::Vec2 world = touch->getLocation();
    const eng::Vec2 local = convertToNodeSpace(world);
    const eng::Size& size = getContentSize();
    // The label's own bounds are tested in its local space, edges included, while the clipping
    // rectangles below are tested in world space.
    if (local.x < 0 || local.y < 0 || local.x > size.width || local.y > size.height) return false;
    m_clippingFound = false;
    // The walk goes on past the nearest panel, since a point visible in an inner panel can still
    // be cut off by an outer one.
    for (eng::Node* p = getParent(); p; p = p->getParent()) {
        auto* panel = dynamic_cast<eng::ui::Layout*>(p);
        if (panel && panel->isClippingEnabled()) {
            m_clippingFound = true;
            if (!panel->getClippingRect().containsPoint(world)) return false;
        }
    }
    m_touchBegin = world;
    return true;
}

void LinkLable::onTouchEnded(eng::Touch* touch, eng::EventTouch*) {
    // The straight distance between start and end counts, not the path: a shift of (3, 4) is 5 and
    // clicks, one of (6, 8) is 10 and does not.
    if ((touch->getLocation() - m_touchBegin).length() < kClickSlop && m_click) m_click(this);
}

// ---- RichTextUI ------------------------------------------------------------------------------

namespace {
// Measured widths of single characters by (code point, font size), shared by every view.
std::map<std::pair<uint32_t, int>, float>& widthCache() {
    static std::map<std::pair<uint32_t, int>, float> cache;
    return cache;
}

// Joins the n bytes of the UTF-8 character at i into one number; i + n must not pass the end,
// which charLength ensures. The mask strips the length bits of the first byte and each further
// byte adds six bits. For E4 B8 AD, n is 3 and the mask 0x0F, giving 4, then 0x138, then 0x4E2D.
uint32_t decodeCodePoint(const std::string& s, size_t i, size_t n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (n == 1) return c;
    uint32_t cp = c & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

// Byte length of the character starting at i, read from its first byte. For i inside the string
// the result is at least 1, even on a stray continuation byte, so loops that advance by it end. A
// character cut off by the end of the string is shortened to the bytes that are there.
size_t charLength(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return std::min(n, s.size() - i);
}
}  // namespace

RichTextUI* RichTextUI::create() {
    return eng::createRef<RichTextUI>();
}

bool RichTextUI::init() {
    if (!ScrollView::init()) return false;
    setDirection(Direction::VERTICAL);
    setInertiaScrollEnabled(true);
    setClippingEnabled(false);
    m_perWord = GameConfig::getInstance()->getIntValue("richtext_create_text_per_word", 0) != 0;
    return true;
}

RichTextUI::~RichTextUI() {
    for (RichItem* item : m_elements) item->release();
}

void RichTextUI::insertElement(RichItem* item) {
    if (!item) return;
    item->retain();
    m_elements.push_back(item);
    m_dirty = true;
}

void RichTextUI::insertNewLine() {
    // Tag 0 passes the filter in formatText, so these breaks stay in place whichever tag is shown.
    insertElement(RichItemNewLine::create(0));
}

RichItem* RichTextUI::removeLastElement() {
    if (m_elements.empty()) return nullptr;
    RichItem* item = m_elements.back();
    m_elements.pop_back();
    // Balances the retain made by insertElement but leaves the item valid for the caller until the
    // pool drains.
    item->autorelease();
    m_dirty = true;
    return item;
}

void RichTextUI::clearAll() {
    for (RichItem* item : m_elements) item->release();
    m_elements.clear();
    m_dirty = true;
}

void RichTextUI::showItemByTag(short tag) {
    // Choosing the tag already shown costs no new formatting.
    if (m_shownTag == tag) return;
    m_shownTag = tag;
    m_dirty = true;
}

eng::Size RichTextUI::getRealitySize() const {
    return eng::Size(m_realWidth, getContentSize().height);
}

// Makes a label sized to its text, which is how the placing methods measure a run. Without an
// underline the label gets the callback but no touch listener, so it cannot be clicked. The
// callback holds a bare pointer to this view, which must therefore outlive the label's clicks.
LinkLable* RichTextUI::createLable(RichItemText* item, const char* text) {
    LinkLable* label =
        LinkLable::create(text ? text : "", item->getFontName(), item->getFontSize(), eng::Size::ZERO,
                          eng::TextHAlignment::LEFT, eng::TextVAlignment::TOP);
    if (!label) return nullptr;
    if (item->outlineSize > 0) label->enableOutline(item->outlineColor, item->outlineSize);
    if (item->underlineThickness > 0) label->enableLinkLine(item->underlineColor, item->underlineThickness);
    label->setClickCallback([this](LinkLable* l) { labelClicked(l); });
    return label;
}

void RichTextUI::labelClicked(LinkLable* label) {
    // The item's value is stored before the listener runs, so the listener can read it through
    // getClickedValue.
    if (auto* item = dynamic_cast<RichItem*>(label ? label->getUserObject() : nullptr))
        m_clickedValue = item->getValue();
    if (m_listener) m_listener(this, 0);
}

void RichTextUI::visit() {
    // Several changes between two draws cost one formatting here. A change of content size does
    // not set m_dirty, so existing lines keep their wrapping until something else does.
    if (m_dirty) formatText();
    ScrollView::visit();
}

// Opens an empty line and restores the full width budget. It must run once before anything is
// placed, because the placing methods use m_lines.back().
void RichTextUI::newLine() {
    m_lines.emplace_back();
    m_leftWidth = getContentSize().width;
}

void RichTextUI::placeNode(eng::Node* node) {
    // m_lines holds bare pointers, so this reference keeps the node alive until layoutLines makes
    // it a child. Nodes on dropped lines are let go when m_placed is cleared.
    m_placed.emplace_back(node);
    // The content size leaves out the node's scale: a picture 100 wide at scale 0.5 takes 50 of
    // the line.
    const float width = node->getContentSize().width * node->getScaleX();
    m_leftWidth -= width;
    // A node wider than what is left starts a new line, unless the line is still empty.
    if (m_leftWidth < 0 && !m_lines.back().empty()) {
        newLine();
        // newLine has reset the budget, so the width is charged again to the new line.
        m_leftWidth -= width;
    }
    m_lines.back().push_back(node);
}

void RichTextUI::pushLabel(RichItemText* item, LinkLable* label) {
    label->setColor(item->getColor());
    label->setOpacity(item->getOpacity());
    // labelClicked finds the element behind a clicked label through this link.
    label->setUserObject(item);
    m_placed.emplace_back(label);
    m_lines.back().push_back(label);
}

// Places the run whole if it fits; otherwise cuts it at an estimated character, puts the head on
// this line and calls itself with the rest on a new one. The estimate treats all characters as
// equally wide: 10 characters measuring 150 with 100 left overflow by a third, so 6 stay and 4
// move on.
void RichTextUI::placeText(RichItemText* item, const std::string& run) {
    if (run.empty()) return;
    LinkLable* label = createLable(item, run.c_str());
    if (!label) return;
    const float width = label->getContentSize().width;
    m_leftWidth -= width;
    if (m_leftWidth >= 0) {
        pushLabel(item, label);
        return;
    }
    // In double precision, so a run that fills a line exactly is not cut a character short.
    const double overflow = width > 0 ? -static_cast<double>(m_leftWidth) / width : 1.0;
    const int size = StringHelper::GetUTF8StringSize(run);
    size_t cut =
        static_cast<size_t>(StringHelper::GetUTF8StringIndex(run, static_cast<int>(size * (1.0 - overflow))));
    // At least one character on a line that holds nothing yet, so a glyph wider than the view ends.
    if (cut == 0 && m_lines.back().empty()) cut = charLength(run, 0);
    if (cut >= run.size()) {
        pushLabel(item, label);
        return;
    }
    // With a cut of 0 the line already holds something, and the whole run moves down. The next
    // call starts on an empty line, where at least one character is taken, so the recursion ends.
    if (cut > 0) {
        if (LinkLable* head = createLable(item, run.substr(0, cut).c_str())) pushLabel(item, head);
    }
    newLine();
    placeText(item, run.substr(cut));
}

// Wraps character by character using cached widths and joins neighbouring characters into one
// label per line. m_leftWidth is not charged for the pending run until flush. With 100 left and
// cached widths of 30, three characters make 90; the fourth would make 120, so the three are
// flushed and it starts the next line.
void RichTextUI::placeTextPerWord(RichItemText* item, const std::string& run) {
    auto& cache = widthCache();
    const int fontSize = static_cast<int>(item->getFontSize());
    size_t start = 0;   // first byte of the pending run
    float pending = 0;  // its width
    auto flush = [&](size_t end) {
        m_leftWidth -= pending;
        if (end > start) {
            if (LinkLable* label = createLable(item, run.substr(start, end - start).c_str()))
                pushLabel(item, label);
        }
        start = end;
        pending = 0;
    };
    for (size_t i = 0; i < run.size();) {
        const size_t n = charLength(run, i);
        const auto key = std::make_pair(decodeCodePoint(run, i, n), fontSize);
        auto it = cache.find(key);
        if (it == cache.end()) {
            // A character not measured yet gets its own label, which serves both to measure it and
            // to show it. The pending run must be flushed first, or the text would come out in the
            // wrong order.
            flush(i);
            LinkLable* label = createLable(item, run.substr(i, n).c_str());
            if (!label) return;
            const float w = label->getContentSize().width;
            cache[key] = w;
            if (m_leftWidth - w < 0 && !m_lines.back().empty()) newLine();
            m_leftWidth -= w;
            pushLabel(item, label);
            i += n;
            start = i;
            continue;
        }
        const float w = it->second;
        // The second half of the test lets a character wider than an empty line be placed there
        // instead of wrapping again for nothing.
        if (pending + w > m_leftWidth && (pending > 0 || !m_lines.back().empty())) {
            flush(i);
            newLine();
        }
        pending += w;
        i += n;
    }
    flush(run.size());
}

void RichTextUI::formatText() {
    // The children go before m_lines is rebuilt, as its bare pointers may not outlive them.
    removeAllChildren();
    m_lines.clear();
    m_placed.clear();
    newLine();
    for (RichItem* item : m_elements) {
        // Elements of tag 0 are common to all tags, and a shown tag of 0 turns the filter off.
        if (m_shownTag != 0 && item->getTag() != 0 && item->getTag() != m_shownTag) continue;
        switch (item->getType()) {
            case RichItem::kText: {
                auto* text = static_cast<RichItemText*>(item);
                if (m_perWord)
                    placeTextPerWord(text, text->getText());
                else
                    placeText(text, text->getText());
                break;
            }
            case RichItem::kNewLine:
                newLine();
                break;
            case RichItem::kImage: {
                auto* image = static_cast<RichItemImage*>(item);
                eng::Sprite* sprite = eng::Sprite::create(image->getFile());
                if (!sprite) break;
                sprite->setScale(image->getScaleX(), image->getScaleY());
                placeNode(sprite);
                break;
            }
            case RichItem::kCustom: {
                auto* custom = static_cast<RichItemCustom*>(item);
                eng::Node* node = custom->getNode();
                if (!node) break;
                // The node may still sit under another parent, and layoutLines is about to add it
                // here. The item's own reference keeps it alive through the move.
                if (node->getParent()) node->removeFromParentAndCleanup(false);
                placeNode(node);
                break;
            }
            default:
                break;
        }
    }
    layoutLines();
    m_placed.clear();
    m_dirty = false;
    jumpToBottom();
}

void RichTextUI::layoutLines() {
    // Only the newest lines up to the limit stay, dropped in one go.
    const size_t keep = static_cast<size_t>(std::max<short>(m_lineLimit, 1));
    if (m_lines.size() > keep) m_lines.erase(m_lines.begin(), m_lines.end() - static_cast<std::ptrdiff_t>(keep));
    m_lineHeights.clear();
    float total = 0;
    for (const auto& line : m_lines) {
        float h = 0;
        // A line without nodes, as two breaks in a row produce, is as high as the line spacing
        // alone.
        for (eng::Node* node : line) h = std::max(h, node->getContentSize().height * node->getScaleY());
        h += m_lineSpacing;
        m_lineHeights.push_back(h);
        total += h;
    }
    m_realWidth = 0;
    float y = total;
    for (size_t li = 0; li < m_lines.size(); ++li) {
        // y starts at the total height and falls by each line's height, so the oldest line is on
        // top and the newest ends at 0. Heights 22 and 32 total 54 and give y = 32, then y = 0.
        y -= m_lineHeights[li];
        float x = 0;
        int pos = 0;
        for (eng::Node* node : m_lines[li]) {
            const int tag = static_cast<int>(li) * 10 + pos++;
            node->setAnchorPoint(eng::Vec2(0, 0));
            node->setPosition(eng::Vec2(x, y));
            addChild(node, 1, tag);
            if (auto* link = dynamic_cast<LinkLable*>(node)) {
                if (eng::LayerColor* line = link->getUnderline()) {
                    // The label retains its underline, so taking the layer off an earlier parent
                    // does not free it.
                    if (line->getParent()) line->removeFromParentAndCleanup(false);
                    line->changeWidth(link->getContentSize().width);
                    line->setPosition(eng::Vec2(x, y - 1));
                    addChild(line, 1, tag);
                }
            }
            x += node->getContentSize().width * node->getScaleX();
        }
        m_realWidth = std::max(m_realWidth, x);
    }
    const float width = getContentSize().width;
    // Fitting changes the height and keeps the width, so a later formatting wraps at the same
    // place. Otherwise the inner container is at least as high as the view: a total of 54 in a
    // view of 300 gives 300, a total of 900 gives 900 and scrolls.
    if (m_fitHeight) {
        setContentSize(eng::Size(width, total));
        setInnerContainerSize(eng::Size(width, total));
    } else {
        setInnerContainerSize(eng::Size(width, std::max(total, getContentSize().height)));
    }
}

void RichTextUI::clearWidthCache() {
    widthCache().clear();
}
