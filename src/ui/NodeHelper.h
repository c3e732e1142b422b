// The UI helper every screen leans on: widget lookup by name, tag or condition through a whole tree,
// layout loading with the pay-type variant, placeholder armatures and the per-screen override files
// of "config/uiConfig/", grey-out, badges and counting labels, the received-SMS watcher, and the
// decoder of the text mark-up into rich text (emoji, colours, url links, line breaks).
//
// Override files (CSV "pay;channel;version filter,path,attribute,value" lines, or the INI form with a
// "main" section naming further sections) are read again for every layout; the three filter values
// (pay type, channel number, app version code) are fixed on the first application. Bad lines,
// unknown attributes, wrong counts of numbers and paths that do not resolve are logged once and
// skipped: the layout stays as its file built it.
#pragma once

#include <regex.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EventDispatcher.h"
#include "engine/Types.h"

namespace eng {
class Action;
class Node;
class Sequence;
class Sprite;
class Texture2D;
namespace ui {
class ImageView;
class Layout;
class Widget;
class Text;
class TextAtlas;
}  // namespace ui
}  // namespace eng

class BlendAnim2;
class RichTextUI;
class EmojiUI;
namespace eng {
enum class InputMode;
namespace ui {
class Button;
class Layout;
class ScrollView;
class TextField;
}  // namespace ui
}  // namespace eng
class WebImageSprite;

class NodeHelper {
public:
    static NodeHelper* getInstance();
    ~NodeHelper();

    // ---- Lookup (depth first, in child order, the node itself excluded) ----
    static eng::Node* GetChildByNameRecursion(eng::Node* node, const std::string& name);
    static eng::Node* GetChildByTagRecursion(eng::Node* node, int tag);
    static eng::Node* GetChildByConditionRecursion(eng::Node* node,
                                                   const std::function<bool(eng::Node*)>& pred);
    // The named descendant as T (null when missing or of another kind).
    template <class T>
    static T* find(eng::Node* node, const std::string& name) {
        return dynamic_cast<T*>(GetChildByNameRecursion(node, name));
    }
    // "a/b/..c": each step a direct child, or with a leading ".." a descendant at any depth.
    static eng::Node* GetChildByNameDesc(eng::Node* node, std::string path);
    static bool IsShow(eng::Node* node);
    // Removes the direct child of that name or tag; true when one was removed.
    static bool RemoveChildByNameWhenContains(eng::Node* node, const std::string& name);
    static bool RemoveChildByTagWhenContains(eng::Node* node, int tag);
    // Moves node under newParent (kept alive while it moves).
    static void SwicthParentIfHas(eng::Node* node, eng::Node* newParent);

    // ---- Grey-out ----
    static void AddColorGray(eng::Node* node, bool recursive);
    static void RemoveColorGray(eng::Node* node, bool recursive);

    // ---- Badges and counting labels ----
    // "Image_newmsg" shown for count >= 1 with "Label_newmsg" showing count clamped to 0..9.
    static void SetNewMsgTag(eng::Node* node, int count);
    // Steps the label's number by one towards target every 0.1 s (action tag `tag`).
    static void SetNumberTo(eng::ui::TextAtlas* label, int target, int tag);
    static void SetNumberTo(eng::ui::Text* label, int target, int tag);

    // ---- Layouts ----
    // The root widget of a ".json" or ".csb" layout (its pay-type variant when there is one), with
    // placeholder armatures built and the override file of the requested name applied; null for
    // another extension or a file the reader cannot read.
    static eng::ui::Widget* CreateWidgetFromFile(const char* file);
    // Panels named "Armature..." holding a "<name>.csb" and a "<movement>.anim" child become the
    // armature "armatures/<name>.csb" playing that movement.
    static void CreateArmatureWithConfig(eng::Node* root);
    // Applies "config/uiConfig/<base name>.ini" (when "enable_uiconfig_ini" is on and it exists),
    // else "config/uiConfig/<base name>.csv" (when "enable_uiconfig_cvs" is on).
    static void PretreatmentWidget(std::string file, eng::Node* root);
    // One attribute on one node (the override files' attribute table); false when it did nothing.
    static bool ApplyAttribute(eng::Node* node, const std::string& name, const std::string& value);
    // Logs a resource problem once per distinct text (screens open often).
    static void logOnce(const std::string& text);
    // Tests: the filter values are fixed again on the next application.
    static void resetFiltersForTest();

    // ---- Rich text ----
    // Appends the elements of the mark-up text to view; tags are numbered from `tag` on (it is
    // advanced) and `color` is left at the colour in force at the end of the text.
    void DecodeRichText(RichTextUI* view, const char* text, eng::Color3B& color, int fontSize, int& tag,
                        bool perCharacter, float emojiScale);
    // A fitted rich-text view of the text added to parent at z-order 1 (width: the given one when
    // above 0, else the parent's), formatted at once.
    RichTextUI* quickCreateText(eng::Node* parent, const eng::Vec2& anchor, const std::string& text,
                                eng::Color3B color, int fontSize, int& tag, float width);
    // Emoji number -> picture file, rebuilt from the smiley pictures present on each call.
    const std::map<int, std::string>& getEmojiFilenames();
    void updateEmojiFilenames();
    // The emoji picture name of a number.
    static std::string emojiFile(int number);

    // ---- Portraits ----
    static eng::Texture2D* GetTexture(eng::ui::ImageView* view);
    // A sprite with the image widget's texture, position, anchor, scale, flips, z-order, tag and name.
    static eng::Sprite* CreateSprite(eng::ui::ImageView* view);
    // A web picture centred in the widget, scaled into the widget's size (the widget goes to z -1).
    static WebImageSprite* CreatePortait(eng::ui::Widget* widget);
    // Replaces the placeholder by a clipping node in its shape showing the file (again 0.1 s after
    // each "updata_my_portait"); with changeable, a tap on touchWidget picks a new picture.
    static void InitPortaitNode(eng::ui::Widget* touchWidget, eng::ui::ImageView* placeholder,
                                const std::string& file, bool changeable);
    static void InitMinePortaitNode(eng::ui::Widget* touchWidget, eng::ui::ImageView* placeholder,
                                    bool changeable);
    // Shows the player's own picture in the sprite; false (the sprite's parent hidden) without one.
    static bool SetMinePortait(WebImageSprite* sprite, eng::ui::Widget* touchWidget, bool changeable);
    static bool InitMinePortaitNode(eng::ui::Widget* widget);
    static void SetPortait(WebImageSprite* sprite, bool mine, const std::string& url);
    static WebImageSprite* InitPortaitDownloadNode(eng::ui::ImageView* placeholder);
    static WebImageSprite* InitPortaitNodeDownload(eng::ui::ImageView* placeholder, const std::string& url);
    static WebImageSprite* InitPortaitNodeAndScale(eng::ui::ImageView* placeholder, const std::string& url,
                                                   bool flash);
    // The player's own portrait file name ("portait_11.jpg" under the account key).
    static std::string minePortraitName();

    // ---- Coins, shop and canned animations ----
    static void updateCoin(eng::ui::Text* label, bool animated, float seconds, long long from, long long to);
    static void alertMallUI(eng::Node* parent, const eng::Vec2& position, const char* channelCode);
    // Frames prefix + i + suffix for i = 0.. up to count - 1, stopping at the first missing file.
    static eng::Sprite* CreateFrameAnim(const std::string& prefix, int count, float delay,
                                        eng::Sprite* target, unsigned loops, const char* suffix,
                                        bool removeAtEnd);
    static eng::ui::Layout* createCursorText(const eng::Size& size);
    static eng::Sequence* createDtCallback(float seconds, std::function<void()> callback);
    static void ShowCoinAnim(const eng::Vec2& from, const eng::Vec2& to);
    static eng::Action* CreateDropCoinAnim(eng::Node* node, float interval, std::function<void()> done);
    static eng::Action* CreateSplashEyeAnim(eng::Node* node);
    static BlendAnim2* CreateBlendAnim(eng::Node* node, eng::Sprite* light, bool flag);

    // ---- Chat input bar and cursors (the chat bar's file) ----
    // Wires a chat bar: the field's text shown as rich text in inputView with a cursor, the movers
    // sliding above the keyboard or the emoji picker, send and emoji buttons, the picker's close
    // areas. clearInput and closeEmoji receive the bar's clear and close-picker operations.
    static void BindingChatWidgets(const std::vector<eng::Node*>& movers, eng::ui::ScrollView* inputView,
                                   eng::ui::Widget* touchCatcher, eng::ui::TextField* inputField,
                                   eng::ui::Button* sendButton, eng::ui::Button* emojiButton,
                                   eng::ui::Layout* emojiPanel, EmojiUI* emojiPicker,
                                   eng::ui::Layout* closeAreaA, eng::ui::Layout* closeAreaB,
                                   std::function<void()> onSend, std::function<void()>& clearInput,
                                   std::function<void(bool)>& closeEmoji, std::function<void()> onInputTapped,
                                   std::function<void(bool)> onMoved, const eng::Color3B& colour);
    // The "editor" field of box with a cursor, its panel `mover` sliding above the keyboard.
    static eng::ui::TextField* createInputEdit(eng::ui::Layout* box, eng::ui::Layout* mover,
                                               const eng::Color3B& textColour,
                                               const eng::Color3B& cursorColour,
                                               const eng::Color3B& placeholderColour, eng::InputMode mode);
    // A cursor "cursor" following the field's text (shown at first when `shown`); a tap on the
    // field's parent widget opens the keyboard for the field.
    static eng::Node* addCursorText(eng::ui::TextField* field, bool shown);

    // Tests: compiles the received-SMS pattern again from the text table.
    void reloadSmsPattern();

private:
    NodeHelper();
    void onReceivedSms(const eng::EventCustom& event);
    // The steps of DecodeRichText under the pairs: emoji, line feeds, colour tags, text runs.
    void decodeEmoji(RichTextUI* view, std::string_view text, const std::map<int, std::string>& emojis,
                     eng::Color3B& color, int fontSize, int& tag, bool perCharacter, float emojiScale);
    void decodeLines(RichTextUI* view, std::string_view text, eng::Color3B& color, int fontSize, int& tag,
                     bool perCharacter);
    void decodeColours(RichTextUI* view, std::string_view text, eng::Color3B& color, int fontSize, int& tag,
                       bool perCharacter);
    void decodeText(RichTextUI* view, std::string_view text, const eng::Color3B& color, int fontSize,
                    int& tag, bool perCharacter);

    std::map<int, std::string> m_emojiFiles;
    regex_t m_smsPattern{};
    regex_t m_emojiPattern{};
    regex_t m_colorPattern{};
    regex_t m_pairPattern{};
    regex_t m_linePattern{};
    bool m_smsCompiled = false;
    bool m_markupCompiled = false;
    eng::ListenerId m_smsListener = eng::kNoListener;
};
