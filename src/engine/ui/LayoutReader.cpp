/*
 * Builds a widget tree from a JSON layout. The text is parsed, then readWidget goes down the tree:
 * it makes each widget by its class name, applies the options of that class, then the properties
 * common to all widgets, then adds the children. A key that is missing or of the wrong type mostly
 * leaves the widget's own default. Animations in the same file become timelines, held by a guard
 * node inside the root widget, which stops them when the root leaves the screen or is destroyed.
 */
#include "engine/ui/LayoutReader.h"

#include <algorithm>
#include <cstdint>

#include "engine/FileUtils.h"
#include "engine/JsonRead.h"
#include "engine/Timeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"

namespace eng::ui {

namespace {

using json::Value;

// Deeper trees are cut here: their children are not read.
constexpr int kMaxDepth = 100;

// Stands in for missing options, so that the functions below can look up keys without testing for
// null. It is static because callers keep a reference to it.
const rapidjson::Value& emptyObject() {
    static const rapidjson::Value empty(rapidjson::kObjectType);
    return empty;
}

// An element that is not a number counts as 0, so [10, "x"] reads as (10, 0). The caller must have
// checked the array's size first.
float numberAt(const Value& array, rapidjson::SizeType i) {
    return array[i].IsNumber() ? array[i].GetFloat() : 0.f;
}

// Needs exactly two elements. Otherwise it returns false and leaves out untouched, so the caller
// can skip the setter and keep the default.
bool readVec2(const Value& object, const char* key, Vec2& out) {
    const Value* v = json::getArray(object, key);
    if (!v || v->Size() != 2) return false;
    out = Vec2(numberAt(*v, 0), numberAt(*v, 1));
    return true;
}

// Exactly four elements, handed to Rect in array order; any other length changes nothing.
bool readRect(const Value& object, const char* key, Rect& out) {
    const Value* v = json::getArray(object, key);
    if (!v || v->Size() != 4) return false;
    out = Rect(numberAt(*v, 0), numberAt(*v, 1), numberAt(*v, 2), numberAt(*v, 3));
    return true;
}

// Clamped before the cast, because converting a float outside the byte's range is undefined. 300
// gives 255, -5 gives 0 and 12.9 gives 12.
uint8_t byteAt(const Value& array, rapidjson::SizeType i) {
    const float f = numberAt(array, i);
    return static_cast<uint8_t>(std::clamp(f, 0.f, 255.f));
}

// Four elements are accepted too, so a colour written with alpha can be used here; the fourth is
// dropped.
bool readColor3(const Value& object, const char* key, Color3B& out) {
    const Value* v = json::getArray(object, key);
    if (!v || (v->Size() != 3 && v->Size() != 4)) return false;
    out = Color3B(byteAt(*v, 0), byteAt(*v, 1), byteAt(*v, 2));
    return true;
}

// Without a fourth element the colour is opaque: [255, 0, 0] gives (255, 0, 0, 255).
bool readColor4(const Value& object, const char* key, Color4B& out) {
    const Value* v = json::getArray(object, key);
    if (!v || (v->Size() != 3 && v->Size() != 4)) return false;
    out = Color4B(byteAt(*v, 0), byteAt(*v, 1), byteAt(*v, 2), v->Size() == 4 ? byteAt(*v, 3) : 255);
    return true;
}

// Clamps like byteAt, but an absent or non-numeric value returns false instead of counting as 0.
bool readByte(const Value& object, const char* key, uint8_t& out) {
    const Value* v = json::member(object, key);
    if (!v || !v->IsNumber()) return false;
    out = static_cast<uint8_t>(std::clamp(v->GetFloat(), 0.f, 255.f));
    return true;
}

// Only the exact word "plist" selects sprite-sheet frames; a missing or different word means an
// image file. The key is read once per options object, so it holds for all the pictures named
// there.
TextureResType resTypeOf(const Value& options) {
    return json::getString(options, "resType") == "plist" ? TextureResType::PLIST : TextureResType::LOCAL;
}

// The match is case sensitive, and an unknown word yields the caller's fallback.
TextHAlignment hAlignOf(const std::string& s, TextHAlignment fallback) {
    if (s == "LEFT") return TextHAlignment::LEFT;
    if (s == "CENTER") return TextHAlignment::CENTER;
    if (s == "RIGHT") return TextHAlignment::RIGHT;
    return fallback;
}

TextVAlignment vAlignOf(const std::string& s, TextVAlignment fallback) {
    if (s == "TOP") return TextVAlignment::TOP;
    if (s == "CENTER") return TextVAlignment::CENTER;
    if (s == "BOTTOM") return TextVAlignment::BOTTOM;
    return fallback;
}

// Each key stands alone: a missing one, or a word that matches none of the choices, leaves the
// panel's present setting. VBox and HBox come through here as well, being layouts.
void applyLayoutOptions(Layout* layout, const Value& o) {
    if (const Value* v = json::member(o, "clipping"); v && v->IsBool())
        layout->setClippingEnabled(v->GetBool());
    const std::string clipType = json::getString(o, "clippingType");
    if (clipType == "SCISSOR") layout->setClippingType(Layout::ClippingType::SCISSOR);
    if (clipType == "STENCIL") layout->setClippingType(Layout::ClippingType::STENCIL);

    const std::string colorType = json::getString(o, "backgroundColorType");
    if (colorType == "NONE") layout->setBackGroundColorType(Layout::BackGroundColorType::NONE);
    if (colorType == "SOLID") layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    if (colorType == "GRADIENT") layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    Color3B c;
    if (readColor3(o, "backgroundColor", c)) layout->setBackGroundColor(c);
    Color3B start, end;
    // A gradient needs both ends; with only one of them given, neither colour changes.
    if (readColor3(o, "backgroundStartColor", start) && readColor3(o, "backgroundEndColor", end))
        layout->setBackGroundColor(start, end);
    uint8_t opacity = 255;
    if (readByte(o, "backgroundOpacity", opacity)) layout->setBackGroundColorOpacity(opacity);
    Vec2 along;
    if (readVec2(o, "backgroundColorVector", along)) layout->setBackGroundColorVector(along);

    const std::string image = json::getString(o, "backgroundImage");
    if (!image.empty()) layout->setBackGroundImage(image, resTypeOf(o));
    Rect insets;
    // Giving cap insets implies a stretchable picture, so a file need not say both.
    if (readRect(o, "backgroundCapInsets", insets)) {
        layout->setBackGroundImageScale9Enabled(true);
        layout->setBackGroundImageCapInsets(insets);
    }
    // Read after the insets so that an explicit value wins: with insets and false, the insets are
    // stored but stretching is off.
    if (const Value* v = json::member(o, "backgroundScale9"); v && v->IsBool())
        layout->setBackGroundImageScale9Enabled(v->GetBool());

    // Runs after the widget's init, so this key also replaces the type that a VBox or HBox chose
    // for itself.
    const std::string type = json::getString(o, "layoutType");
    if (type == "ABSOLUTE") layout->setLayoutType(Layout::Type::ABSOLUTE);
    if (type == "VERTICAL") layout->setLayoutType(Layout::Type::VERTICAL);
    if (type == "HORIZONTAL") layout->setLayoutType(Layout::Type::HORIZONTAL);
}

void applyButtonOptions(Button* button, const Value& o) {
    const TextureResType res = resTypeOf(o);
    const std::string normal = json::getString(o, "normal");
    const std::string pressed = json::getString(o, "pressed");
    const std::string disabled = json::getString(o, "disabled");
    // A picture that is not named is not loaded, so a file may give just the normal one.
    if (!normal.empty()) button->loadTextureNormal(normal, res);
    if (!pressed.empty()) button->loadTexturePressed(pressed, res);
    if (!disabled.empty()) button->loadTextureDisabled(disabled, res);
    Rect insets;
    if (readRect(o, "capInsets", insets)) {
        button->setScale9Enabled(true);
        button->setCapInsets(insets);
    }
    // After the insets, so that an explicit false overrules the stretching they imply.
    if (const Value* v = json::member(o, "scale9"); v && v->IsBool()) button->setScale9Enabled(v->GetBool());
    if (const Value* v = json::member(o, "pressedAction"); v && v->IsBool())
        button->setPressedActionEnabled(v->GetBool());
    // Tested by type and not by emptiness, so an empty title in the file does clear the text.
    if (const Value* v = json::member(o, "title"); v && v->IsString()) button->setTitleText(v->GetString());
    const std::string font = json::getString(o, "titleFont");
    if (!font.empty()) button->setTitleFontName(font);
    // 0 stands for "not given": a missing, zero or negative size leaves the button's own.
    const float size = json::getFloat(o, "titleFontSize", 0.f);
    if (size > 0.f) button->setTitleFontSize(size);
    Color3B color;
    if (readColor3(o, "titleColor", color)) button->setTitleColor(color);
}

void applyImageViewOptions(ImageView* image, const Value& o) {
    const std::string file = json::getString(o, "image");
    if (!file.empty()) image->loadTexture(file, resTypeOf(o));
    Rect insets;
    if (readRect(o, "capInsets", insets)) {
        image->setScale9Enabled(true);
        image->setCapInsets(insets);
    }
    // The explicit key has the last word over the insets here too.
    if (const Value* v = json::member(o, "scale9"); v && v->IsBool()) image->setScale9Enabled(v->GetBool());
}

void applyTextOptions(Text* text, const Value& o) {
    const std::string font = json::getString(o, "font");
    if (!font.empty()) text->setFontName(font);
    const float size = json::getFloat(o, "fontSize", 0.f);
    if (size > 0.f) text->setFontSize(size);
    Vec2 area;
    // The two numbers are width and height.
    if (readVec2(o, "areaSize", area)) text->setTextAreaSize(Size(area.x, area.y));
    const std::string h = json::getString(o, "hAlign");
    // The present alignment is the fallback, so a misspelt word changes nothing.
    if (!h.empty()) text->setTextHorizontalAlignment(hAlignOf(h, text->getTextHorizontalAlignment()));
    const std::string v = json::getString(o, "vAlign");
    if (!v.empty()) text->setTextVerticalAlignment(vAlignOf(v, text->getTextVerticalAlignment()));
    Color4B color;
    if (readColor4(o, "textColor", color)) text->setTextColor(color);
    if (const Value* s = json::member(o, "text"); s && s->IsString()) text->setString(s->GetString());
}

// With a character map the text, the map and the cell size go in together in one call, and the
// text is empty if the file has none. Without a map only the text is set, and only if its key is
// present.
void applyTextAtlasOptions(TextAtlas* atlas, const Value& o) {
    const std::string charMap = json::getString(o, "charMap");
    const std::string value = json::getString(o, "text");
    if (!charMap.empty()) {
        atlas->setProperty(value, charMap, json::getInt(o, "itemWidth", 0), json::getInt(o, "itemHeight", 0),
                           json::getString(o, "startChar", "0"));
    } else if (json::member(o, "text")) {
        atlas->setString(value);
    }
}

void applyTextBMFontOptions(TextBMFont* label, const Value& o) {
    const std::string fnt = json::getString(o, "fnt");
    // The font file goes first, so that the text is set on a label that already has its glyphs.
    if (!fnt.empty()) label->setFntFile(fnt);
    if (const Value* s = json::member(o, "text"); s && s->IsString()) label->setString(s->GetString());
}

// Handles only what scrolling adds; background, clipping and the other panel keys are read by
// applyLayoutOptions if the widget is also a Layout.
void applyScrollViewOptions(ScrollView* scroll, const Value& o) {
    const std::string direction = json::getString(o, "direction");
    if (direction == "NONE") scroll->setDirection(ScrollView::Direction::NONE);
    if (direction == "VERTICAL") scroll->setDirection(ScrollView::Direction::VERTICAL);
    if (direction == "HORIZONTAL") scroll->setDirection(ScrollView::Direction::HORIZONTAL);
    if (direction == "BOTH") scroll->setDirection(ScrollView::Direction::BOTH);
    Vec2 inner;
    // The inner size is the area that scrolls, separate from the widget's own "size", which
    // applyCommon sets later.
    if (readVec2(o, "innerSize", inner)) scroll->setInnerContainerSize(Size(inner.x, inner.y));
    if (const Value* v = json::member(o, "bounce"); v && v->IsBool()) scroll->setBounceEnabled(v->GetBool());
    if (const Value* v = json::member(o, "inertia"); v && v->IsBool())
        scroll->setInertiaScrollEnabled(v->GetBool());
    if (const Value* v = json::member(o, "scrollBar"); v && v->IsBool())
        scroll->setScrollBarEnabled(v->GetBool());
}

void applyListViewOptions(ListView* list, const Value& o) {
    // A margin of 0 is a valid setting, so the test is for the key's type and not for a positive
    // value.
    if (const Value* v = json::member(o, "itemMargin"); v && v->IsNumber())
        list->setItemsMargin(v->GetFloat());
    // Both axes share this one key: left, right and centre across, or top, bottom and centre
    // vertically. The last setter called decides, and a single word matches just one line.
    const std::string gravity = json::getString(o, "gravity");
    if (gravity == "LEFT") list->setGravity(ListView::Gravity::LEFT);
    if (gravity == "RIGHT") list->setGravity(ListView::Gravity::RIGHT);
    if (gravity == "CENTER_HORIZONTAL") list->setGravity(ListView::Gravity::CENTER_HORIZONTAL);
    if (gravity == "TOP") list->setGravity(ListView::Gravity::TOP);
    if (gravity == "BOTTOM") list->setGravity(ListView::Gravity::BOTTOM);
    if (gravity == "CENTER_VERTICAL") list->setGravity(ListView::Gravity::CENTER_VERTICAL);
    if (const Value* v = json::member(o, "clippingItems"); v && v->IsBool())
        list->setClippingItemsEnabled(v->GetBool());
}

void applyCheckBoxOptions(CheckBox* box, const Value& o) {
    const TextureResType res = resTypeOf(o);
    const std::string background = json::getString(o, "background");
    const std::string selected = json::getString(o, "backgroundSelected");
    const std::string cross = json::getString(o, "cross");
    const std::string disabled = json::getString(o, "backgroundDisabled");
    const std::string crossDisabled = json::getString(o, "crossDisabled");
    if (!background.empty()) box->loadTextureBackGround(background, res);
    if (!selected.empty()) box->loadTextureBackGroundSelected(selected, res);
    if (!cross.empty()) box->loadTextureFrontCross(cross, res);
    if (!disabled.empty()) box->loadTextureBackGroundDisabled(disabled, res);
    if (!crossDisabled.empty()) box->loadTextureFrontCrossDisabled(crossDisabled, res);
    // The state comes after the pictures, so the box already has its cross when it is selected.
    if (const Value* v = json::member(o, "selected"); v && v->IsBool()) box->setSelected(v->GetBool());
}

void applySliderOptions(Slider* slider, const Value& o) {
    const TextureResType res = resTypeOf(o);
    const std::string bar = json::getString(o, "bar");
    const std::string progress = json::getString(o, "progressBar");
    const std::string ball = json::getString(o, "ball");
    const std::string ballPressed = json::getString(o, "ballPressed");
    const std::string ballDisabled = json::getString(o, "ballDisabled");
    if (!bar.empty()) slider->loadBarTexture(bar, res);
    if (!progress.empty()) slider->loadProgressBarTexture(progress, res);
    if (!ball.empty()) slider->loadSlidBallTextureNormal(ball, res);
    if (!ballPressed.empty()) slider->loadSlidBallTexturePressed(ballPressed, res);
    if (!ballDisabled.empty()) slider->loadSlidBallTextureDisabled(ballDisabled, res);
    Rect insets;
    if (readRect(o, "capInsets", insets)) {
        slider->setScale9Enabled(true);
        slider->setCapInsets(insets);
    }
    // The maximum goes before the value, so that the percent is set with the file's own range in
    // place. Both must be JSON integers: 50 is taken, 50.0 is ignored.
    if (const Value* v = json::member(o, "maxPercent"); v && v->IsInt()) slider->setMaxPercent(v->GetInt());
    if (const Value* v = json::member(o, "percent"); v && v->IsInt()) slider->setPercent(v->GetInt());
}

void applyLoadingBarOptions(LoadingBar* bar, const Value& o) {
    const std::string texture = json::getString(o, "texture");
    if (!texture.empty()) bar->loadTexture(texture, resTypeOf(o));
    const std::string direction = json::getString(o, "direction");
    if (direction == "LEFT") bar->setDirection(LoadingBar::Direction::LEFT);
    if (direction == "RIGHT") bar->setDirection(LoadingBar::Direction::RIGHT);
    Rect insets;
    if (readRect(o, "capInsets", insets)) {
        bar->setScale9Enabled(true);
        bar->setCapInsets(insets);
    }
    // Unlike the slider's, this percent may have a fraction.
    if (const Value* v = json::member(o, "percent"); v && v->IsNumber()) bar->setPercent(v->GetFloat());
}

void applyTextFieldOptions(TextField* field, const Value& o) {
    const std::string font = json::getString(o, "font");
    if (!font.empty()) field->setFontName(font);
    const float size = json::getFloat(o, "fontSize", 0.f);
    if (size > 0.f) field->setFontSize(size);
    Vec2 area;
    if (readVec2(o, "areaSize", area)) field->setTextAreaSize(Size(area.x, area.y));
    const std::string h = json::getString(o, "hAlign");
    // An unknown word falls back to left here, and to top below, instead of keeping the present
    // alignment as applyTextOptions does.
    if (!h.empty()) field->setTextHorizontalAlignment(hAlignOf(h, TextHAlignment::LEFT));
    const std::string v = json::getString(o, "vAlign");
    if (!v.empty()) field->setTextVerticalAlignment(vAlignOf(v, TextVAlignment::TOP));
    Color4B color;
    if (readColor4(o, "textColor", color)) field->setTextColor(color);
    // The variable is shared with the text colour above, but it is used only after a successful
    // read, so an old value cannot leak into the placeholder.
    if (readColor4(o, "placeholderColor", color)) field->setPlaceHolderColor(color);
    if (const Value* p = json::member(o, "placeholder"); p && p->IsString())
        field->setPlaceHolder(p->GetString());
    // The limit is switched on only by a positive integer; 0 or a negative number leaves the field
    // as it was.
    if (const Value* m = json::member(o, "maxLength"); m && m->IsInt() && m->GetInt() > 0) {
        field->setMaxLengthEnabled(true);
        field->setMaxLength(m->GetInt());
    }
    const std::string passwordChar = json::getString(o, "passwordChar");
    if (!passwordChar.empty()) field->setPasswordStyleText(passwordChar);
    if (const Value* p = json::member(o, "password"); p && p->IsBool())
        field->setPasswordEnabled(p->GetBool());
    // The text comes last, when the length limit and the password style are already set.
    if (const Value* t = json::member(o, "text"); t && t->IsString()) field->setString(t->GetString());
}

// Kept by a layout's root (as a protected child, outside its children): when the root goes, the
// timelines read with it stop, so their end callbacks never reach a screen that is gone.
class TimelineGuard : public Node {
public:
    // Takes the map by value and moves it in. The guard's references keep the timelines alive as
    // long as the guard itself.
    static TimelineGuard* create(std::map<std::string, RefPtr<TimelineAction>> timelines) {
        auto* guard = createRef<TimelineGuard>();
        if (guard) guard->_timelines = std::move(timelines);
        return guard;
    }
    // Covers a root that is destroyed without having left the screen, for example one that was
    // never shown.
    ~TimelineGuard() override { stopAll(); }
    std::string getDescription() const override { return "TimelineGuard"; }
    // The layout left the screen: its timelines stop (without their end callbacks).
    void onExit() override {
        stopAll();
        Node::onExit();
    }
    TimelineAction* find(const std::string& name) const {
        // A lookup that does not insert: an unknown name gives null and leaves the map as it is.
        // The pointer is borrowed from the guard.
        auto it = _timelines.find(name);
        return it == _timelines.end() ? nullptr : it->second.get();
    }

private:
    // Stops the timelines but keeps them in the map, so they can still be found and played if the
    // layout comes back on screen.
    void stopAll() {
        for (auto& [name, t] : _timelines) t->stop();
    }
    std::map<std::string, RefPtr<TimelineAction>> _timelines;
};

}  // namespace

// Searches only the protected children of the given widget, so it must be the root that the reader
// returned, not a widget further down. The result is borrowed and valid while that root keeps its
// guard.
TimelineAction* LayoutReader::getTimeline(const Widget* root, const std::string& name) {
    if (!root) return nullptr;
    for (Node* child : root->getProtectedChildren())
        if (auto* guard = dynamic_cast<TimelineGuard*>(child))
            if (TimelineAction* t = guard->find(name)) return t;
    return nullptr;
}

// If the name is not found, the result is null and onEnd is dropped without being called. A caller
// that waits for the end must check the result.
TimelineAction* LayoutReader::playTimeline(const Widget* root, const std::string& name,
                                           std::function<void()> onEnd) {
    TimelineAction* t = getTimeline(root, name);
    if (t) t->play(std::move(onEnd));
    return t;
}

LayoutReader* LayoutReader::getInstance() {
    // Made on the first call and kept until the program ends, so registered classes last across
    // layouts.
    static LayoutReader instance;
    return &instance;
}

void LayoutReader::registerTypeAndCallBack(const std::string& className, CreateFunc create,
                                           WidgetReaderProtocol* reader) {
    // An entry without a name or a create function is ignored, so readWidget can call create
    // without testing it. Registering a name again replaces the earlier entry.
    if (className.empty() || !create) return;
    _custom[className] = CustomClass{std::move(create), reader};
}

void LayoutReader::unregisterType(const std::string& className) {
    // Unknown names are harmless. Afterwards the name means the built-in class again, if there is
    // one.
    _custom.erase(className);
}

bool LayoutReader::isTypeRegistered(const std::string& className) const {
    return _custom.count(className) != 0;
}

Widget* LayoutReader::widgetFromFile(const std::string& path) {
    FileUtils& files = FileUtils::getInstance();
    // A missing file gives null, as does text that cannot be read as a layout. The path is passed
    // on because it also names the file's timelines.
    if (path.empty() || !files.isFileExist(path)) return nullptr;
    return widgetFromJsonText(files.getStringFromFile(path), path);
}

Widget* LayoutReader::widgetFromJsonText(const std::string& jsonText, const std::string& fileName) {
    rapidjson::Document doc;
    // Text that fails to parse within the bounds, or whose top level is not an object, yields no
    // widget.
    if (!json::parse(doc, jsonText, json::kFileBounds) || !doc.IsObject()) return nullptr;
    const Value* root = json::getObject(doc, "root");
    if (!root) return nullptr;

    // Saved and put back because a custom create function or reader may load another layout in the
    // middle of this one. Without it, the rest of the outer file would be read under the inner
    // file's name.
    const std::string previous = _currentFile;
    _currentFile = fileName;
    Widget* widget = readWidget(*root, 0);
    _currentFile = previous;
    // Children get their order when they are added to a parent. The root has none yet, so its
    // order is set directly.
    if (widget && json::member(*root, "zOrder")) widget->setLocalZOrder(json::getInt(*root, "zOrder", 0));
    // The file name is the key of the timelines, so a layout read from text without a name gets no
    // animations.
    if (widget && !fileName.empty() && json::getArray(doc, "animations")) {
        TimelineManager* timelines = TimelineManager::getInstance();
        // The timelines are handed to a guard among the root's protected children, where
        // getTimeline looks for them and where code that walks the ordinary children does not meet
        // it.
        if (timelines->loadFromJson(fileName, jsonText))
            widget->addProtectedChild(TimelineGuard::create(timelines->getTimelines(fileName)));
    }
    return widget;
}

// Names must match exactly, including case. Null tells readWidget to fall back to a plain widget.
// A class added here also needs its options read in applyClassOptions.
Widget* LayoutReader::createBuiltIn(const std::string& className) const {
    if (className == "Widget") return Widget::create();
    if (className == "Layout") return Layout::create();
    if (className == "VBox") return VBox::create();
    if (className == "HBox") return HBox::create();
    if (className == "Button") return Button::create();
    if (className == "ImageView") return ImageView::create();
    if (className == "Text") return Text::create();
    if (className == "TextAtlas") return TextAtlas::create();
    if (className == "TextBMFont") return TextBMFont::create();
    if (className == "ScrollView") return ScrollView::create();
    if (className == "ListView") return ListView::create();
    if (className == "PageView") return PageView::create();
    if (className == "CheckBox") return CheckBox::create();
    if (className == "Slider") return Slider::create();
    if (className == "LoadingBar") return LoadingBar::create();
    if (className == "TextField") return TextField::create();
    return nullptr;
}

// Goes by the object's real type, not by the name. The tests are separate and not a chain, so a
// widget gets the options of each listed class it derives from: a VBox is treated as a Layout by
// the first line.
void LayoutReader::applyClassOptions(const std::string& className, Widget* widget, const Value& o) const {
    (void)className;
    if (auto* layout = dynamic_cast<Layout*>(widget)) applyLayoutOptions(layout, o);
    if (auto* button = dynamic_cast<Button*>(widget)) applyButtonOptions(button, o);
    if (auto* image = dynamic_cast<ImageView*>(widget)) applyImageViewOptions(image, o);
    if (auto* text = dynamic_cast<Text*>(widget)) applyTextOptions(text, o);
    if (auto* atlas = dynamic_cast<TextAtlas*>(widget)) applyTextAtlasOptions(atlas, o);
    if (auto* bmFont = dynamic_cast<TextBMFont*>(widget)) applyTextBMFontOptions(bmFont, o);
    if (auto* scroll = dynamic_cast<ScrollView*>(widget)) applyScrollViewOptions(scroll, o);
    if (auto* list = dynamic_cast<ListView*>(widget)) applyListViewOptions(list, o);
    if (auto* box = dynamic_cast<CheckBox*>(widget)) applyCheckBoxOptions(box, o);
    if (auto* slider = dynamic_cast<Slider*>(widget)) applySliderOptions(slider, o);
    if (auto* bar = dynamic_cast<LoadingBar*>(widget)) applyLoadingBarOptions(bar, o);
    if (auto* field = dynamic_cast<TextField*>(widget)) applyTextFieldOptions(field, o);
}

// Runs after the class options, so these keys overrule what those had set, such as a size taken
// from a loaded picture.
void LayoutReader::applyCommon(Widget* widget, const Value& object) const {
    if (const Value* v = json::member(object, "name"); v && v->IsString()) widget->setName(v->GetString());
    if (const Value* v = json::member(object, "tag"); v && v->IsInt()) widget->setTag(v->GetInt());

    if (const Value* v = json::member(object, "ignoreSize"); v && v->IsBool())
        widget->ignoreContentAdaptWithSize(v->GetBool());
    Vec2 size;
    if (readVec2(object, "size", size)) {
        // A widget that adapts to its content would not keep a given size, so adapting is switched
        // off first. With "size" [200, 50] alone the widget becomes 200 by 50; if the file has
        // "ignoreSize", its choice stands.
        if (!json::member(object, "ignoreSize")) widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(size.x, size.y));
    }
    Vec2 sizePercent;
    if (readVec2(object, "sizePercent", sizePercent)) widget->setSizePercent(sizePercent);
    // The mode is chosen after the absolute and the percent values are both in place.
    const std::string sizeType = json::getString(object, "sizeType");
    if (sizeType == "PERCENT") widget->setSizeType(Widget::SizeType::PERCENT);
    if (sizeType == "ABSOLUTE") widget->setSizeType(Widget::SizeType::ABSOLUTE);

    Vec2 anchor;
    if (readVec2(object, "anchor", anchor)) widget->setAnchorPoint(anchor);
    Vec2 position;
    if (readVec2(object, "position", position)) widget->setPosition(position);
    Vec2 positionPercent;
    if (readVec2(object, "positionPercent", positionPercent)) widget->setPositionPercent(positionPercent);
    // Same order as for the size: values first, then the mode that says which of them counts.
    const std::string positionType = json::getString(object, "positionType");
    if (positionType == "PERCENT") widget->setPositionType(Widget::PositionType::PERCENT);
    if (positionType == "ABSOLUTE") widget->setPositionType(Widget::PositionType::ABSOLUTE);

    // One number scales both axes, a pair scales them apart: 2 doubles the widget, [2, 1] doubles
    // only its width. Any other shape leaves the scale alone.
    if (const Value* v = json::member(object, "scale")) {
        Vec2 scale;
        if (v->IsNumber())
            widget->setScale(v->GetFloat());
        else if (readVec2(object, "scale", scale))
            widget->setScale(scale.x, scale.y);
    }
    if (const Value* v = json::member(object, "rotation"); v && v->IsNumber())
        widget->setRotation(v->GetFloat());
    if (const Value* v = json::member(object, "visible"); v && v->IsBool()) widget->setVisible(v->GetBool());
    uint8_t opacity = 255;
    if (readByte(object, "opacity", opacity)) widget->setOpacity(opacity);
    Color3B color;
    if (readColor3(object, "color", color)) widget->setColor(color);
    // Set only if the key is present, so each class keeps its own default for touches.
    if (const Value* v = json::member(object, "touchEnabled"); v && v->IsBool())
        widget->setTouchEnabled(v->GetBool());
    if (const Value* v = json::member(object, "enabled"); v && v->IsBool()) widget->setEnabled(v->GetBool());
    if (const Value* v = json::member(object, "callbackName"); v && v->IsString())
        widget->setCallbackName(v->GetString());
    if (const Value* v = json::member(object, "callbackType"); v && v->IsString())
        widget->setCallbackType(v->GetString());
}

// Returns null only if the entry is not an object or no widget could be made at all. The subtree
// is complete when it returns, so a widget joins its parent with its own children already inside.
Widget* LayoutReader::readWidget(const Value& object, int depth) {
    if (!object.IsObject()) return nullptr;
    const std::string className = json::getString(object, "class", "Widget");
    const Value* optionsValue = json::getObject(object, "options");
    const Value& options = optionsValue ? *optionsValue : emptyObject();

    Widget* widget = nullptr;
    WidgetReaderProtocol* customReader = nullptr;
    // Registered classes are looked up first, so registering the name of a built-in class replaces
    // it in layouts.
    const auto custom = _custom.find(className);
    if (custom != _custom.end()) {
        widget = custom->second.create();
        customReader = custom->second.reader.get();
    } else {
        widget = createBuiltIn(className);
        // Only built-in classes are handled here. The options of a registered class go to its own
        // reader further down.
        if (widget) applyClassOptions(className, widget, options);
    }
    // An unknown class, or a create function that made nothing, keeps its place as a plain widget so
    // that its children and names are still found.
    if (!widget) {
        widget = Widget::create();
        // The reader expects the class it was registered for, so it must not be given the plain
        // substitute.
        customReader = nullptr;
    }
    if (!widget) return nullptr;

    applyCommon(widget, object);
    // After the common properties, so a custom reader finds the name, size and position set and
    // can overrule them.
    if (customReader) customReader->setProperties(className, widget, options);

    const Value* children = json::getArray(object, "children");
    // The root has depth 0, so widgets are made down to depth 100, and one at that depth stays
    // without children. The limit keeps the recursion from using up the stack.
    if (children && depth < kMaxDepth) {
        for (const auto& c : children->GetArray()) {
            Widget* child = readWidget(c, depth + 1);
            // An entry that is not an object is skipped and its siblings are still read. Children
            // are added after this widget has its size, which a Layout passes to them for their
            // percent size and position.
            if (child) widget->addChild(child, json::getInt(c, "zOrder", 0));
        }
    }
    return widget;
}

}  // namespace eng::ui
