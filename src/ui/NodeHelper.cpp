/*
 * Loads widget layouts, adapts them to the device, finds nodes in them and fills text views from
 * marked-up strings. CreateWidgetFromFile reads a layout, swaps animation markers for armatures
 * and then lets PretreatmentWidget apply an override file, whose rows all end in ApplyAttribute.
 * Rich text passes through a chain of stages, from pairs to emoji, lines, colours and plain text,
 * which share the current colour and the next item tag by reference. The single instance holds the
 * compiled patterns and the emoji map, and it also turns incoming text messages into captcha
 * events. The device values used to filter overrides are read once and then reused.
 */
#include "ui/NodeHelper.h"

#include <cstdlib>
#include <limits>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "core/DeviceManager.h"
#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/IniReader.h"
#include "core/Log.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Armature.h"
#include "engine/FileUtils.h"
#include "engine/GLProgram.h"
#include "engine/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "ui/RichText.h"
#include "ui/WebImage.h"

namespace {

constexpr const char* kOverrideFolder = "config/uiConfig/";
constexpr const char* kEmojiPrefix = "publish/smiley/smiley_";
// The "visible" override uses this hide bit and not setVisible, so it stays apart from the
// visibility that screens set themselves.
constexpr int kOverrideHideBit = 0;

// Problems of resource files are reported once per distinct text, however often a screen opens.
void logProblemOnce(const std::string& text) {
    static std::mutex mutex;
    static std::set<std::string> seen;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // insert reports false for a text already in the set, which ends the call here. The lock
        // covers only the set and is released before the log is written.
        if (!seen.insert(text).second) return;
    }
    Log::log(Log::kWarn, "[NodeHelper] %s", text.c_str());
}

// The device values that override rows are compared with. fixed tells whether they have been read
// yet.
struct Filters {
    bool fixed = false;
    int payType = 0;
    int channel = 0;
    int version = 0;
};

Filters& filters() {
    static Filters f;
    // Read on the first call only, so every layout of a run is filtered by the same values. The
    // channel id is text; atoi turns one that does not start with a number into 0.
    if (!f.fixed) {
        DM::DeviceManager* device = DM::DeviceManager::getInstance();
        f.payType = device->getPayType();
        f.channel = std::atoi(device->getChannelId().c_str());
        f.version = device->getAppVersionCode();
        f.fixed = true;
    }
    return f;
}

// A row applies only when all three of its conditions match the device.
bool filterMatches(const std::string& pay, const std::string& channel, const std::string& version) {
    const Filters& f = filters();
    return StringHelper::IsMatching(f.payType, pay) && StringHelper::IsMatching(f.channel, channel) &&
           StringHelper::IsMatching(f.version, version);
}

// Takes its argument by value, so the caller's string stays as it was while the copy is trimmed.
std::string trimmed(std::string s) {
    StringHelper::Trim(s);
    return s;
}

// Widget path: ';'-separated names, each searched at any depth below the previous match.
eng::Node* resolvePath(eng::Node* root, const std::string& path) {
    // For "Panel_a;Button_b" the first search covers everything below root and the second
    // everything below the Panel_a it found. A part that is not found ends the walk with null.
    eng::Node* node = root;
    for (const auto& part : StringHelper::Split(path, ";")) {
        node = NodeHelper::GetChildByNameRecursion(node, trimmed(part));
        if (!node) return nullptr;
    }
    // A path that leads nowhere leaves node at root, and this counts as not found. An override
    // therefore cannot address the root of a layout itself.
    return node == root ? nullptr : node;
}

void applyOverride(eng::Node* root, const std::string& file, const std::string& path, const std::string& name,
                   const std::string& value) {
    eng::Node* node = resolvePath(root, path);
    if (!node) {
        logProblemOnce(file + ": no widget \"" + path + "\"");
        return;
    }
    // ApplyAttribute answers false for an unknown name, a node of the wrong type or a value it
    // cannot read. The row is then reported with its file and the remaining rows still run.
    if (!NodeHelper::ApplyAttribute(node, name, value))
        logProblemOnce(file + ": attribute \"" + name + "\" = \"" + value + "\" not applied to \"" + path +
                       "\"");
}

// Two numbers separated by ':'; a part that is exactly "-" keeps the current value. False for
// another count of numbers, or for a "-" where both numbers are required.
bool readPair(const std::string& value, float& x, float& y, bool bothRequired) {
    std::vector<std::string> parts = StringHelper::Split(value, ":");
    if (parts.size() != 2) return false;
    for (auto& p : parts) p = trimmed(p);
    // The relative attributes start from 0 and have no current value that a "-" could keep, so
    // they ask for both numbers.
    if (bothRequired && (parts[0] == "-" || parts[1] == "-")) return false;
    // x and y must hold the current values on entry: with 10 and 20 in them, "-:120" leaves 10 and
    // sets 120. Text that is no number reads as 0.
    if (parts[0] != "-") x = static_cast<float>(std::atof(parts[0].c_str()));
    if (parts[1] != "-") y = static_cast<float>(std::atof(parts[1].c_str()));
    return true;
}

// Accepts three channels or one packed number: "255:128:0", "0xFF8000" and "16744448" all give the
// same orange. Returns false, with the colour untouched, when the text is empty.
bool readColor(const std::string& text, eng::Color3B& color) {
    std::vector<std::string> parts = StringHelper::Split(text, ":");
    if (parts.size() == 3) {
        auto channel = [](const std::string& p) {
            double v = std::atof(p.c_str());
            // Clamped before the cast, because a double outside the range of uint8_t has no
            // defined conversion: 300 becomes 255 and -5 becomes 0.
            return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        };
        color = eng::Color3B(channel(parts[0]), channel(parts[1]), channel(parts[2]));
        return true;
    }
    std::string t = trimmed(text);
    if (t.empty()) return false;
    unsigned long long v = 0;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        v = std::strtoull(t.c_str() + 2, nullptr, 16);
    else
        v = std::strtoull(t.c_str(), nullptr, 10);
    // Only the low 24 bits count, red in the highest of the three bytes; anything above them is
    // ignored.
    color = eng::Color3B(static_cast<uint8_t>((v >> 16) & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
                         static_cast<uint8_t>(v & 0xFF));
    return true;
}

// The two label classes are tried one after the other. False means that the node is neither, which
// ApplyAttribute passes on so that the row gets reported.
bool setLabelText(eng::Node* node, const std::string& text) {
    if (auto* t = dynamic_cast<eng::ui::Text*>(node)) {
        t->setString(text);
        return true;
    }
    if (auto* a = dynamic_cast<eng::ui::TextAtlas*>(node)) {
        a->setString(text);
        return true;
    }
    return false;
}

// Each line holds pay type, channel, version, widget path, attribute and value. Lines run from top
// to bottom, so a later line for the same attribute overrides an earlier one.
void applyCsv(eng::Node* root, const std::string& file, const std::string& text) {
    std::string whole = trimmed(text);
    for (const auto& rawLine : StringHelper::Split(whole, "\n")) {
        std::string line = rawLine;
        // Files with Windows line ends leave a carriage return here, which would otherwise become
        // part of the value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f = StringHelper::Split(line, ",");
        if (f.size() < 6) {
            logProblemOnce(file + ": short line \"" + line + "\"");
            continue;
        }
        if (!filterMatches(trimmed(f[0]), trimmed(f[1]), trimmed(f[2]))) continue;
        // The value is passed on untrimmed, so spaces in a text survive. It ends at the next
        // comma, since fields after the sixth are not read.
        applyOverride(root, file, trimmed(f[3]), trimmed(f[4]), f[5]);
    }
}

// The section's "count" of entries, cut to what the text can hold.
int entryCount(const std::string& file, const std::string& text, const std::string& section) {
    bool cut = false;
    const int count = IniReader::getCountByData(section.c_str(), "count", text, &cut);
    if (cut)
        logProblemOnce(file + ": count " +
                       IniReader::getStringValueByData(section.c_str(), "count", text.c_str(), "") + " in [" +
                       section + "] above the " + std::to_string(count) + " lines of the file");
    return count;
}

// Entries sit under the keys "0" to count - 1, each as widget path, attribute and value. Device
// filters are not checked here; applyIni has done that for the row in [main] that named the
// section.
void applyIniSection(eng::Node* root, const std::string& file, const std::string& text,
                     const std::string& section) {
    // The section and every section it includes (each once, so circular includes end).
    for (const auto& name : IniReader::expandSectionIncludes(text, section)) {
        const int count = entryCount(file, text, name);
        for (int i = 0; i < count; ++i) {
            std::string entry =
                IniReader::getStringValueByData(name.c_str(), std::to_string(i).c_str(), text.c_str(), "");
            std::vector<std::string> f = StringHelper::Split(entry, ",");
            if (f.size() < 3) {
                // A missing or empty key is passed over in silence, so the numbering may have
                // gaps; only an entry with some text but too few fields is reported.
                if (!entry.empty())
                    logProblemOnce(file + ": short entry \"" + entry + "\" in [" + name + "]");
                continue;
            }
            applyOverride(root, file, trimmed(f[0]), trimmed(f[1]), f[2]);
        }
    }
}

// Starts from [main], where each numbered entry holds pay type, channel and version, followed by
// one or more section names. The entries of the sections named by matching rows are applied in the
// order listed.
void applyIni(eng::Node* root, const std::string& file, const std::string& text) {
    const int count = entryCount(file, text, "main");
    for (int i = 0; i < count; ++i) {
        std::string entry =
            IniReader::getStringValueByData("main", std::to_string(i).c_str(), text.c_str(), "");
        if (entry.empty()) continue;
        std::vector<std::string> f = StringHelper::Split(entry, ",");
        if (f.size() < 3) {
            logProblemOnce(file + ": short entry \"" + entry + "\" in [main]");
            continue;
        }
        if (!filterMatches(trimmed(f[0]), trimmed(f[1]), trimmed(f[2]))) continue;
        // All fields from the fourth on are sections: "1,2,3,small,blue" applies small and then
        // blue when the device matches 1, 2 and 3.
        for (size_t k = 3; k < f.size(); ++k) {
            std::string section = trimmed(f[k]);
            static const std::string kTextKey = "$gametextkey=";
            // With this prefix the rest of the field is a game text key, and the text found under
            // it names the section. One row can thus lead to different sections depending on the
            // loaded texts.
            if (section.compare(0, kTextKey.size(), kTextKey) == 0)
                section = GameText::getInstance()->getText(section.substr(kTextKey.size()).c_str());
            if (section.empty()) continue;
            applyIniSection(root, file, text, section);
        }
    }
}

// Counts the shown number towards the target by one every 0.1 seconds. From 7 to 10 it makes three
// steps: 8, 9 and 10. The same code serves both label classes, which only need getString and
// setString besides the actions of a node.
template <class Label>
void setNumberTo(Label* label, int target, int tag) {
    if (!label) return;
    int current = std::atoi(label->getString().c_str());
    if (current == target) return;
    // A count still running under this tag would pull the number towards its old target, so it is
    // stopped before the new one starts.
    label->stopActionByTag(tag);
    // Widened before subtracting, because the distance between two ints can exceed an int, for
    // instance from -2000000000 to 2000000000.
    const unsigned steps = static_cast<unsigned>(std::abs(static_cast<long long>(target) - current));
    Label* l = label;
    auto* step = eng::CallFunc::create([l, target, tag] {
        // Reads the label afresh at each step instead of keeping a counter, so a text set from
        // elsewhere in the meantime becomes the new starting point. If that brings the target
        // closer, the check below ends the action early.
        int now = std::atoi(l->getString().c_str());
        if (now == target) {
            l->stopActionByTag(tag);
            return;
        }
        now += now < target ? 1 : -1;
        l->setString(std::to_string(now));
    });
    auto* action = eng::Repeat::create(eng::Sequence::create(step, eng::DelayTime::create(0.1f)), steps);
    action->setTag(tag);
    label->runAction(action);
}

void setGray(eng::Node* node, bool gray, bool recursive) {
    if (!node) return;
    const char* program = gray ? eng::GLProgram::SHADER_NAME_POSITION_TEXTURE_GRAY
                               : eng::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    // Image views and layouts keep their picture in an inner renderer, so the shader goes there
    // and not to the widget. Nodes of other kinds are left as they are, but their children are
    // still visited.
    if (auto* image = dynamic_cast<eng::ui::ImageView*>(node)) {
        if (image->getImageRenderer()) image->getImageRenderer()->setGLProgram(program);
    } else if (auto* layout = dynamic_cast<eng::ui::Layout*>(node)) {
        if (layout->getBackGroundImage()) layout->getBackGroundImage()->setGLProgram(program);
    } else if (auto* sprite = dynamic_cast<eng::Sprite*>(node)) {
        sprite->setGLProgram(program);
    }
    if (!recursive) return;
    for (eng::Node* child : node->getChildren()) setGray(child, gray, true);
    // Widgets keep their internal parts in a separate list that getChildren does not include, so a
    // recursive change has to walk both.
    if (auto* widget = dynamic_cast<eng::ui::Widget*>(node))
        for (eng::Node* child : widget->getProtectedChildren()) setGray(child, gray, true);
}

// The number of leading one bits in the first byte is the length of the character: 0xE4 is
// 11100100 and gives 3. i must lie inside s.
int utf8CharLength(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = 0;
    while (n < 8 && (c & (0x80 >> n))) ++n;
    if (n == 0 || n == 1) n = 1;  // ASCII, or a stray continuation byte taken alone
    // A character cut off at the end of the text yields only the bytes that are left. The result
    // is at least 1 and never passes the end, so the loop in decodeText moves on and stops.
    if (i + static_cast<size_t>(n) > s.size()) n = static_cast<int>(s.size() - i);
    return n;
}

}  // namespace

// ---- Instance --------------------------------------------------------------------------------

NodeHelper* NodeHelper::getInstance() {
    // Created on first use, which also compiles the patterns and registers the message listener.
    static NodeHelper instance;
    return &instance;
}

NodeHelper::NodeHelper() {
    reloadSmsPattern();
    // All four patterns must compile, otherwise DecodeRichText does nothing. The emoji and colour
    // patterns capture what stands behind "em" and "c="; the pair pattern captures opening name,
    // content and closing name. The content needs at least one character and may hold neither a
    // space nor a '['. The pattern does not demand equal names; DecodeRichText checks that.
    m_markupCompiled =
        ::regcomp(&m_emojiPattern, "\\[em([0-9]+)\\]", REG_EXTENDED) == 0 &&
        ::regcomp(&m_colorPattern, "\\[c=([0-9 a-f A-F]+)\\]", REG_EXTENDED) == 0 &&
        ::regcomp(&m_pairPattern, "\\[([a-z A-Z]+)\\]([^ \\[]+)\\[/([a-z A-Z]+)\\]", REG_EXTENDED) == 0 &&
        ::regcomp(&m_linePattern, "\n", REG_EXTENDED) == 0;
    m_smsListener = eng::EventDispatcher::getInstance().addCustomEventListener(
        "received_SMS", [this](eng::EventCustom& event) { onReceivedSms(event); });
    eng::EventDispatcher::getInstance().keepOnReset(m_smsListener);  // the helper lives for the whole run
}

NodeHelper::~NodeHelper() {
    // regfree may only be given a pattern that regcomp accepted, which is what the flags record.
    if (m_smsCompiled) ::regfree(&m_smsPattern);
    if (m_markupCompiled) {
        ::regfree(&m_emojiPattern);
        ::regfree(&m_colorPattern);
        ::regfree(&m_pairPattern);
        ::regfree(&m_linePattern);
    }
    // The listener's callback holds this object's address, so it must not outlive the object.
    eng::EventDispatcher::getInstance().removeEventListener(m_smsListener);
}

// The pattern comes from the game texts, so it has to be compiled again after those change. The
// old one is freed first, since regcomp overwrites the structure without releasing what it holds.
void NodeHelper::reloadSmsPattern() {
    if (m_smsCompiled) ::regfree(&m_smsPattern);
    const char* pattern = GameText::getInstance()->getText("bindphoneui_received_sms_format");
    // If the new pattern fails to compile, the flag goes to false and onReceivedSms ignores
    // messages until a later reload succeeds.
    m_smsCompiled = ::regcomp(&m_smsPattern, pattern, REG_EXTENDED) == 0;
    if (!m_smsCompiled) logProblemOnce(std::string("received-SMS pattern does not compile: ") + pattern);
}

void NodeHelper::onReceivedSms(const eng::EventCustom& event) {
    const auto* list = event.get<std::vector<std::string>>();
    if (!list || list->empty() || !m_smsCompiled) return;
    const std::string& text = list->front();
    regmatch_t match[2];
    // A group that took no part in the match has offset -1, and without a captured code there is
    // nothing to send.
    if (::regexec(&m_smsPattern, text.c_str(), 2, match, 0) != 0 || match[1].rm_so < 0) return;
    // The first group of the pattern is the code. With "code ([0-9]+)" and the message "code 4821"
    // the group spans 5 to 9, so four characters are taken from offset 5.
    std::string code = text.substr(static_cast<size_t>(match[1].rm_so),
                                   static_cast<size_t>(match[1].rm_eo - match[1].rm_so));
    eng::EventDispatcher::getInstance().dispatchCustomEvent("received_captcha", code);
}

// ---- Lookup ----------------------------------------------------------------------------------

eng::Node* NodeHelper::GetChildByConditionRecursion(eng::Node* node,
                                                    const std::function<bool(eng::Node*)>& pred) {
    // Accepting null lets lookups be chained without a check in between, as SetNewMsgTag does.
    if (!node || !pred) return nullptr;
    // Depth first: a child is tested before its own subtree, and that subtree before the next
    // sibling. With duplicate names or tags the first match in this order wins. The starting node
    // itself is not tested.
    for (eng::Node* child : node->getChildren()) {
        if (pred(child)) return child;
        if (eng::Node* found = GetChildByConditionRecursion(child, pred)) return found;
    }
    return nullptr;
}

eng::Node* NodeHelper::GetChildByNameRecursion(eng::Node* node, const std::string& name) {
    return GetChildByConditionRecursion(node, [&name](eng::Node* n) { return n->getName() == name; });
}

eng::Node* NodeHelper::GetChildByTagRecursion(eng::Node* node, int tag) {
    return GetChildByConditionRecursion(node, [tag](eng::Node* n) { return n->getTag() == tag; });
}

eng::Node* NodeHelper::GetChildByNameDesc(eng::Node* node, std::string path) {
    // Takes one part of the path per round. "Panel_a/..Button_b" wants Panel_a as a direct child
    // and then Button_b at any depth below it. A part that is not found makes node null and ends
    // the loop; an empty path returns the starting node.
    while (node && !path.empty()) {
        size_t slash = path.find('/');
        std::string head = path.substr(0, slash);
        path = slash == std::string::npos ? std::string() : path.substr(slash + 1);
        if (head.compare(0, 2, "..") == 0)
            node = GetChildByNameRecursion(node, head.substr(2));
        else
            node = node->getChildByName(head);
    }
    return node;
}

bool NodeHelper::IsShow(eng::Node* node) {
    return node && node->isShow();
}

bool NodeHelper::RemoveChildByNameWhenContains(eng::Node* node, const std::string& name) {
    if (!node) return false;
    // Looks at direct children only, unlike the recursive lookups above. The result tells whether
    // a child was there to remove.
    eng::Node* child = node->getChildByName(name);
    if (!child) return false;
    node->removeChild(child);
    return true;
}

bool NodeHelper::RemoveChildByTagWhenContains(eng::Node* node, int tag) {
    if (!node) return false;
    eng::Node* child = node->getChildByTag(tag);
    if (!child) return false;
    node->removeChild(child);
    return true;
}

void NodeHelper::SwicthParentIfHas(eng::Node* node, eng::Node* newParent) {
    if (!node || !newParent || node->getParent() == newParent) return;
    // The old parent may hold the only reference, so the node is kept alive between leaving it and
    // joining the new one.
    eng::RefPtr<eng::Node> keep(node);
    if (node->getParent()) node->removeFromParentAndCleanup(false);
    newParent->addChild(node);
}

// ---- Grey-out, badges, numbers ---------------------------------------------------------------

void NodeHelper::AddColorGray(eng::Node* node, bool recursive) {
    setGray(node, true, recursive);
}

void NodeHelper::RemoveColorGray(eng::Node* node, bool recursive) {
    setGray(node, false, recursive);
}

void NodeHelper::SetNewMsgTag(eng::Node* node, int count) {
    eng::Node* image = GetChildByNameRecursion(node, "Image_newmsg");
    eng::Node* label = GetChildByNameRecursion(image, "Label_newmsg");
    if (!image || !label) return;
    image->setVisible(count >= 1);
    // The badge has room for one digit, so 12 shows as "9". With 0 or less the image is hidden and
    // the label holds "0".
    setLabelText(label, std::to_string(count < 0 ? 0 : count > 9 ? 9 : count));
}

void NodeHelper::SetNumberTo(eng::ui::TextAtlas* label, int target, int tag) {
    setNumberTo(label, target, tag);
}

void NodeHelper::SetNumberTo(eng::ui::Text* label, int target, int tag) {
    setNumberTo(label, target, tag);
}

// ---- Layouts ---------------------------------------------------------------------------------

eng::ui::Widget* NodeHelper::CreateWidgetFromFile(const char* file) {
    if (!file) return nullptr;
    std::string path = file;
    const int payType = DM::DeviceManager::getInstance()->getPayType();
    size_t dot = path.rfind('.');
    // With pay type 3, "publish/Shop.csb" is replaced by "publish/Shop_3.csb" if that file exists;
    // otherwise the plain name stays.
    if (payType > 0 && dot != std::string::npos) {
        std::string variant = path.substr(0, dot) + "_" + std::to_string(payType) + path.substr(dot);
        if (eng::FileUtils::getInstance().isFileExist(variant)) path = variant;
    }
    const std::string ext = StringHelper::GetPathExtensionToUpper(path.c_str());
    eng::ui::LayoutReader* reader = eng::ui::LayoutReader::getInstance();
    eng::ui::Widget* root = nullptr;
    if (ext == ".JSON")
        root = reader->widgetFromJsonFile(path);
    else if (ext == ".CSB")
        root = reader->widgetFromBinaryFile(path);
    else
        return nullptr;
    if (!root) {
        logProblemOnce("layout \"" + path + "\" cannot be read");
        return nullptr;
    }
    // Runs before the overrides, so that they meet the tree in its final shape, with the animation
    // markers already replaced.
    CreateArmatureWithConfig(root);
    // Gets the name that was asked for and not the pay type variant, so all variants share one
    // override file and its rows tell them apart by their filters.
    PretreatmentWidget(file, root);
    return root;
}

void NodeHelper::CreateArmatureWithConfig(eng::Node* node) {
    if (!node) return;
    // Such a node is a placeholder whose children carry the settings in their names. Children
    // "hero.csb" and "idle.anim" load "armatures/hero.csb" and play "idle" at the position and
    // anchor of the first of them.
    if (node->getName().compare(0, 8, "Armature") == 0) {
        std::string armature, movement;
        eng::Vec2 position, anchor;
        for (eng::Node* child : node->getChildren()) {
            const std::string& name = child->getName();
            size_t csb = name.find(".csb");
            size_t anim = name.find(".anim");
            if (csb != std::string::npos) {
                armature = name.substr(0, csb);
                position = child->getPosition();
                anchor = child->getAnchorPoint();
            } else if (anim != std::string::npos) {
                movement = name.substr(0, anim);
            }
        }
        // Both markers are needed. With only one the node is treated like an ordinary one and its
        // children stay.
        if (!armature.empty() && !movement.empty()) {
            // The names and the position were copied into locals above, because the markers they
            // came from are gone after this call.
            node->removeAllChildren();
            const std::string file = "armatures/" + armature + ".csb";
            if (!eng::ArmatureDataManager::getInstance()->addArmatureFileInfo(file))
                logProblemOnce("armature file \"" + file + "\" cannot be read");
            eng::Armature* a = eng::Armature::create(armature);
            if (a) {
                a->setPosition(position);
                a->setAnchorPoint(anchor);
                a->getAnimation()->play(movement);
                node->addChild(a);
            }
            // The node now holds nothing but the armature, so its subtree is not searched for
            // further placeholders.
            return;
        }
    }
    // A copy: nothing below changes this node's children, but a reader might.
    std::vector<eng::Node*> children = node->getChildren();
    for (eng::Node* child : children) CreateArmatureWithConfig(child);
}

// Only the bare file name selects the override: "publish/hall/Shop.csb" looks for
// "config/uiConfig/Shop.ini" and then "Shop.csv" in the same folder. Layouts of equal name in
// different folders therefore share one override file.
void NodeHelper::PretreatmentWidget(std::string file, eng::Node* root) {
    if (!root) return;
    size_t dot = file.rfind('.');
    if (dot == std::string::npos) return;
    size_t slash = file.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    // The last dot belongs to a folder here, so the file name has no extension to cut off.
    if (start > dot) return;
    const std::string base = file.substr(start, dot - start);
    const std::string ini = std::string(kOverrideFolder) + base + ".ini";
    const std::string csv = std::string(kOverrideFolder) + base + ".csv";
    // Fixes the device values with the first layout that gets here, even if no override file
    // exists for it.
    filters();
    GameConfig* config = GameConfig::getInstance();
    eng::FileUtils& files = eng::FileUtils::getInstance();
    if (config->getIntValue("enable_uiconfig_ini", 0) != 0 && files.isFileExist(ini)) {
        applyIni(root, ini, files.getStringFromFile(ini));
        // An enabled INI file that exists takes the place of the CSV file; the two are never
        // combined.
        return;
    }
    if (config->getIntValue("enable_uiconfig_cvs", 0) != 0 && files.isFileExist(csv))
        applyCsv(root, csv, files.getStringFromFile(csv));
}

void NodeHelper::logOnce(const std::string& text) {
    logProblemOnce(text);
}

void NodeHelper::resetFiltersForTest() {
    // The next call of filters then reads the device again; until that happens the old values stay
    // in place.
    filters().fixed = false;
}

bool NodeHelper::ApplyAttribute(eng::Node* node, const std::string& name, const std::string& value) {
    if (!node) return false;
    // Null for nodes of another kind. Branches that need a widget or a layout test for it and
    // return false, while the others work on any node.
    auto* widget = dynamic_cast<eng::ui::Widget*>(node);
    auto* layout = dynamic_cast<eng::ui::Layout*>(node);
    // Only the exact text "0" switches something off; everything else, an empty value included,
    // means on.
    const bool on = value != "0";
    const std::vector<std::string> numbers = StringHelper::Split(value, ":");
    if (name == "visible") {
        if (on)
            node->clearHideBit(kOverrideHideBit);
        else
            node->addHideBit(kOverrideHideBit);
    } else if (name == "visible_sys") {
        if (!widget) return false;
        widget->setVisible(on);
    } else if (name == "touchEnable") {
        if (!widget) return false;
        widget->setTouchEnabled(on);
    } else if (name == "clipenable") {
        if (!layout) return false;
        layout->setClippingEnabled(on);
    } else if (name == "scale") {
        // The current scale is loaded first, so that a "-" in the value keeps it. The position and
        // size branches below work the same way.
        float x = node->getScaleX(), y = node->getScaleY();
        if (!readPair(value, x, y, false)) return false;
        node->setScale(x, y);
    } else if (name == "tag") {
        node->setTag(std::atoi(value.c_str()));
    } else if (name == "name") {
        node->setName(value);
    } else if (name == "pos") {
        eng::Vec2 p = node->getPosition();
        if (!readPair(value, p.x, p.y, false)) return false;
        node->setPosition(p);
    } else if (name == "pospercent") {
        if (!widget) return false;
        eng::Vec2 p = widget->getPositionPercent();
        if (!readPair(value, p.x, p.y, false)) return false;
        widget->setPositionPercent(p);
    } else if (name == "postype") {
        if (!widget) return false;
        // Any value other than ABSOLUTE selects percent positioning.
        widget->setPositionType(trimmed(value) == "ABSOLUTE" ? eng::ui::Widget::PositionType::ABSOLUTE
                                                             : eng::ui::Widget::PositionType::PERCENT);
    } else if (name == "posadd") {
        // Moves the node relative to where it is now: "10:-5" takes (100, 100) to (110, 95).
        // Applying the same row twice moves it twice, unlike "pos".
        float dx = 0, dy = 0;
        if (!readPair(value, dx, dy, true)) return false;
        node->setPosition(node->getPosition() + eng::Vec2(dx, dy));
    } else if (name == "size") {
        eng::Size s = node->getContentSize();
        if (!readPair(value, s.width, s.height, false)) return false;
        node->setContentSize(s);
    } else if (name == "sizeadd") {
        float dw = 0, dh = 0;
        if (!readPair(value, dw, dh, true)) return false;
        const eng::Size& s = node->getContentSize();
        node->setContentSize(eng::Size(s.width + dw, s.height + dh));
    } else if (name == "rotation") {
        if (numbers.size() != 1) return false;
        node->setRotation(static_cast<float>(std::atof(value.c_str())));
    } else if (name == "zorder") {
        int z = std::atoi(value.c_str());
        // A node with a parent is moved through it, so that the parent can put its children in
        // order again; without one the value is just stored.
        if (node->getParent())
            node->getParent()->reorderChild(node, z);
        else
            node->setLocalZOrder(z);
    } else if (name == "reorderchildren") {
        node->sortAllChildren();
    } else if (name == "setopacity") {
        if (numbers.empty()) return false;
        node->setOpacity(static_cast<uint8_t>(static_cast<int>(std::atof(numbers[0].c_str()))));
    } else if (name == "setcolor") {
        eng::Color3B c;
        if (!readColor(value, c)) return false;
        node->setColor(c);
    } else if (name == "setbgcolor") {
        eng::Color3B c;
        if (!layout || !readColor(value, c)) return false;
        layout->setBackGroundColor(c);
    } else if (name == "setbgcolortype") {
        if (!layout) return false;
        std::string t = trimmed(value);
        // SOLID and GRADIENT are matched exactly; any other text removes the background colour.
        layout->setBackGroundColorType(t == "SOLID"      ? eng::ui::Layout::BackGroundColorType::SOLID
                                       : t == "GRADIENT" ? eng::ui::Layout::BackGroundColorType::GRADIENT
                                                         : eng::ui::Layout::BackGroundColorType::NONE);
    } else if (name == "setimage") {
        std::string file = trimmed(value);
        if (auto* image = dynamic_cast<eng::ui::ImageView*>(node))
            image->loadTexture(file);
        else if (layout)
            layout->setBackGroundImage(file);
        else
            return false;
    } else if (name == "setstring") {
        std::string text = value;
        // An override row is a single line, so a break is written as backslash and n and becomes a
        // real one here.
        StringHelper::Replace(text, "\\n", "\n");
        return setLabelText(node, text);
    } else if (name == "setstringbygametext") {
        return setLabelText(node, GameText::getInstance()->getText(trimmed(value).c_str()));
    } else if (name == "disablelistviewclippingitems") {
        auto* list = dynamic_cast<eng::ui::ListView*>(node);
        if (!list) return false;
        // The attribute says "disable" and the setter says "enabled", hence the reversed test: "0"
        // turns clipping on and "1" turns it off.
        list->setClippingItemsEnabled(std::atoi(value.c_str()) == 0);
    } else {
        return false;
    }
    return true;
}

// ---- Rich text -------------------------------------------------------------------------------

std::string NodeHelper::emojiFile(int number) {
    return kEmojiPrefix + std::to_string(number) + ".png";
}

void NodeHelper::updateEmojiFilenames() {
    m_emojiFiles.clear();
    eng::FileUtils& files = eng::FileUtils::getInstance();
    // Pictures are numbered from 0 without gaps, as the search stops at the first missing file.
    // With 0, 1 and 3 present, only 0 and 1 are known.
    for (int n = 0;; ++n) {
        std::string file = emojiFile(n);
        if (!files.isFileExist(file)) break;
        m_emojiFiles[n] = file;
    }
}

const std::map<int, std::string>& NodeHelper::getEmojiFilenames() {
    // The map is rebuilt on each call, so pictures added during the run are picked up. The
    // returned reference is to the member, whose entries the next call replaces.
    updateEmojiFilenames();
    return m_emojiFiles;
}

namespace {

// The leftmost match of a compiled mark-up pattern in text at or after `from`, offsets counted from
// the start of text. Every tag begins with '[' and holds no other '[' than its own `brackets` (one
// for an emoji or colour tag, two for a pair, whose closing begins with "[/"), so a match that
// begins at a '[' ends before the bracket after its last one. Each '[' is therefore tried with just
// that stretch of the text (copied into `window`, so the matcher never reads the rest): a text of
// many tags costs time linear in its length, wherever its tags are and however they nest.
bool findTag(const regex_t& pattern, int brackets, std::string_view text, size_t from, size_t groups,
             regmatch_t* m, std::string& window) {
    // A '[' that starts no valid tag is passed over and the search goes on with the next one, so
    // loose brackets remain in the text.
    for (size_t at = text.find('[', from); at != std::string_view::npos; at = text.find('[', at + 1)) {
        size_t stop = at;
        for (int b = 0; b < brackets && stop != std::string_view::npos; ++b) stop = text.find('[', stop + 1);
        // regexec needs a zero-terminated string, which a view into the middle of a text is not.
        // The caller's string is reused to save an allocation for each bracket.
        window.assign(text.substr(at, stop == std::string_view::npos ? std::string_view::npos : stop - at));
        if (::regexec(&pattern, window.c_str(), groups, m, 0) != 0) continue;
        for (size_t g = 0; g < groups; ++g) {
            // A group that did not take part keeps its -1; shifting it would make it look like a
            // real offset.
            if (m[g].rm_so < 0) continue;
            // The matcher counted from the start of the window. With the bracket at 6, a group at
            // 3 to 9 becomes 9 to 15 in the whole text.
            m[g].rm_so += static_cast<regoff_t>(at);
            m[g].rm_eo += static_cast<regoff_t>(at);
        }
        return true;
    }
    return false;
}

// Meant for groups that took part in the match; their offsets must already count from the start of
// text. The result points into text and lives no longer than it does.
std::string_view matched(std::string_view text, const regmatch_t& m) {
    return text.substr(static_cast<size_t>(m.rm_so), static_cast<size_t>(m.rm_eo - m.rm_so));
}

}  // namespace

// Appends the decoded text to view as a row of items. color is the starting colour and returns the
// last one set by a colour tag; tag is the number for the first item and returns the next free
// one, so several texts can follow each other in one view.
void NodeHelper::DecodeRichText(RichTextUI* view, const char* text, eng::Color3B& color, int fontSize,
                                int& tag, bool perCharacter, float emojiScale) {
    if (!view || !text || !m_markupCompiled) return;
    const std::string_view s(text);
    // Match offsets are stored as regoff_t, so a longer text could not be addressed with them.
    if (s.size() > static_cast<size_t>(std::numeric_limits<regoff_t>::max())) {
        logOnce("rich text too long to decode: " + std::to_string(s.size()) + " bytes");
        return;
    }
    const std::map<int, std::string>& emojis = getEmojiFilenames();
    // Pairs from the left: the text before a pair goes through the emoji step, a "url" pair becomes
    // a link and any other pair is dropped with its content. The first pair whose two names differ
    // ends the search: from its start on, all is text for the emoji step.
    size_t pos = 0;
    regmatch_t m[4];
    std::string window;
    // "ab[b]x[/b]cd" has a pair from 2 to 10: "ab" is decoded, the pair is dropped as its name is
    // not "url", and "cd" follows after the loop.
    while (findTag(m_pairPattern, 2, s, pos, 4, m, window)) {
        const std::string_view open = matched(s, m[1]), closing = matched(s, m[3]);
        if (open != closing) break;
        // Decoded before the link is made, because a colour tag in this stretch changes color,
        // which the link and its underline use.
        decodeEmoji(view, s.substr(pos, static_cast<size_t>(m[0].rm_so) - pos), emojis, color, fontSize, tag,
                    perCharacter, emojiScale);
        if (open == "url") {
            const std::string content(matched(s, m[2]));
            LinkLable* link = LinkLable::create(content, "", static_cast<float>(fontSize), eng::Size::ZERO,
                                                eng::TextHAlignment::LEFT, eng::TextVAlignment::TOP);
            if (link) {
                link->enableLinkLine(eng::Color4B(color.r, color.g, color.b, 255), 2);
                link->setColor(color);
                // content is captured by copy, as the click comes long after this call and its
                // text are gone.
                link->setClickCallback([content](LinkLable*) {
                    // Only web addresses open: a chat line must not start other schemes.
                    if (content.compare(0, 7, "http://") == 0 || content.compare(0, 8, "https://") == 0)
                        DM::DeviceManager::getInstance()->openUrl(content);
                });
                view->insertElement(RichItemCustom::create(tag++, color, 255, link));
            }
        }
        // Goes on behind the closing tag, so the content of a pair is not searched again.
        pos = static_cast<size_t>(m[0].rm_eo);
    }
    decodeEmoji(view, s.substr(pos), emojis, color, fontSize, tag, perCharacter, emojiScale);
}

void NodeHelper::decodeEmoji(RichTextUI* view, std::string_view text,
                             const std::map<int, std::string>& emojis, eng::Color3B& color, int fontSize,
                             int& tag, bool perCharacter, float emojiScale) {
    size_t pos = 0;
    regmatch_t m[2];
    std::string window;
    // With a picture number 3, "hi[em3]" gives the text "hi" and an image. Without it the digits
    // stay as text, and the result is "hi" followed by "3".
    while (pos < text.size() && findTag(m_emojiPattern, 1, text, pos, 2, m, window)) {
        decodeLines(view, text.substr(pos, static_cast<size_t>(m[0].rm_so) - pos), color, fontSize, tag,
                    perCharacter);
        const std::string digits(matched(text, m[1]));
        // Digits beyond an int's range cannot name a picture.
        long long number = digits.size() > 9 ? -1 : std::atoll(digits.c_str());
        // A number of more than nine digits has become -1, which is never a key of the map, so it
        // falls through to the text branch.
        auto it = emojis.find(static_cast<int>(number));
        if (number >= 0 && it != emojis.end()) {
            RichItemImage* image = RichItemImage::create(tag++, color, 255, it->second.c_str());
            image->setScaleX(emojiScale);
            image->setScaleY(emojiScale);
            view->insertElement(image);
        } else {
            decodeLines(view, digits, color, fontSize, tag, perCharacter);
        }
        pos = static_cast<size_t>(m[0].rm_eo);
    }
    if (pos < text.size()) decodeLines(view, text.substr(pos), color, fontSize, tag, perCharacter);
}

void NodeHelper::decodeLines(RichTextUI* view, std::string_view text, eng::Color3B& color, int fontSize,
                             int& tag, bool perCharacter) {
    size_t pos = 0;
    // Each line break gives an item of its own, so "a\n\nb" yields a, two breaks and b. The empty
    // line between them adds nothing, since decodeColours inserts no item for empty text.
    for (size_t nl = text.find('\n', pos); nl != std::string_view::npos; nl = text.find('\n', pos)) {
        decodeColours(view, text.substr(pos, nl - pos), color, fontSize, tag, perCharacter);
        view->insertElement(RichItemNewLine::create(tag++));
        pos = nl + 1;
    }
    if (pos < text.size()) decodeColours(view, text.substr(pos), color, fontSize, tag, perCharacter);
}

void NodeHelper::decodeColours(RichTextUI* view, std::string_view text, eng::Color3B& color, int fontSize,
                               int& tag, bool perCharacter) {
    size_t pos = 0;
    regmatch_t m[2];
    std::string window;
    // A colour tag inserts nothing itself. It changes color for what follows, and since color is a
    // reference the change lasts beyond this line, past emoji and later pairs.
    while (pos < text.size() && findTag(m_colorPattern, 1, text, pos, 2, m, window)) {
        const size_t at = static_cast<size_t>(m[0].rm_so);
        // The text in front of the tag is sent on first, while color still has the old value.
        if (at > pos) decodeText(view, text.substr(pos, at - pos), color, fontSize, tag, perCharacter);
        // Hex digits as one number; digits beyond the eighth shift out, spaces are skipped.
        uint32_t v = 0;
        for (char c : matched(text, m[1])) {
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d >= 0) v = (v << 4) | static_cast<uint32_t>(d);
        }
        // "ff8000" gives 255, 128 and 0. Of eight digits the first two fall outside the three
        // bytes taken here, and fewer than six fill up from blue: "ff" is pure blue.
        color = eng::Color3B(static_cast<uint8_t>((v >> 16) & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
                             static_cast<uint8_t>(v & 0xFF));
        pos = static_cast<size_t>(m[0].rm_eo);
    }
    if (pos < text.size()) decodeText(view, text.substr(pos), color, fontSize, tag, perCharacter);
}

void NodeHelper::decodeText(RichTextUI* view, std::string_view text, const eng::Color3B& color, int fontSize,
                            int& tag, bool perCharacter) {
    // Nothing to show means no item and no tag used up.
    if (text.empty()) return;
    const float size = static_cast<float>(fontSize);
    if (!perCharacter) {
        view->insertElement(RichItemText::create(tag++, color, 255, std::string(text).c_str(), "", size));
        return;
    }
    // Steps by whole UTF-8 characters, so that none is split over two items. Each item takes its
    // own tag, so the tag grows by the number of characters.
    for (size_t i = 0; i < text.size();) {
        const size_t n = static_cast<size_t>(utf8CharLength(text, i));
        view->insertElement(
            RichItemText::create(tag++, color, 255, std::string(text.substr(i, n)).c_str(), "", size));
        i += n;
    }
}

// Creates a view, fills it and adds it to parent in one go. color is a copy, so colour tags in the
// text do not reach the caller, while tag is a reference and returns the next free number.
RichTextUI* NodeHelper::quickCreateText(eng::Node* parent, const eng::Vec2& anchor, const std::string& text,
                                        eng::Color3B color, int fontSize, int& tag, float width) {
    if (!parent) return nullptr;
    RichTextUI* view = RichTextUI::create();
    if (!view) return nullptr;
    view->setAnchorPoint(anchor);
    // A width of 0 or less takes the width of the parent. The height is only a starting value, as
    // the view is told to fit its height before the text is laid out.
    view->setContentSize(eng::Size(width > 0 ? width : parent->getContentSize().width, 1000));
    view->setLineLimit(100);
    DecodeRichText(view, text.c_str(), color, fontSize, tag, false, 1.0f);
    view->setFitHeight(true);
    // The layout is made after all items are in and the size rules are set, and before the parent
    // gets the view.
    view->formatText();
    parent->addChild(view, 1);
    return view;
}

// ---- Portraits -------------------------------------------------------------------------------

WebImageSprite* NodeHelper::CreatePortait(eng::ui::Widget* widget) {
    if (!widget) return nullptr;
    WebImageSprite* sprite = WebImageSprite::create();
    if (!sprite) return nullptr;
    // The sprite takes the size of the widget and is told to keep it, so the frame in the layout
    // decides how large a portrait appears, and not the loaded picture.
    const eng::Size& size = widget->getContentSize();
    sprite->setContentSize(size);
    sprite->setFixedSize(size);
    sprite->setReplaceTexture(true);
    sprite->setKeepSize(true);
    // The widget's own space starts at its lower left corner, so half its size is the centre: (50,
    // 40) for a widget of 100 by 80.
    sprite->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    // The widget itself goes to z-order -1, so siblings at 0 or above, such as a frame, are drawn
    // over the portrait. The change goes through the parent where there is one, as in the "zorder"
    // override.
    if (widget->getParent())
        widget->getParent()->reorderChild(widget, -1);
    else
        widget->setLocalZOrder(-1);
    widget->addChild(sprite);
    return sprite;
}
