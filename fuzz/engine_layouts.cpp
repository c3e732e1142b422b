// Fuzzes the engine's JSON resource readers: layout files (widget trees with custom classes and their
// timelines) and armature files. Any input is read or refused without a crash, a hang or a leak.
#include <cstdint>
#include <string>

#include "engine/Armature.h"
#include "engine/Ref.h"
#include "engine/Timeline.h"
#include "engine/ui/LayoutReader.h"

namespace {

// Registered for the custom class below; it sets nothing on the widget and traps if it is called
// without a widget or with options that are not a JSON object.
class FuzzReader : public eng::ui::WidgetReaderProtocol {
public:
    void setProperties(const std::string&, eng::ui::Widget* widget,
                       const rapidjson::Value& options) override {
        if (!widget || !options.IsObject()) __builtin_trap();
    }
};

// Counts the node itself plus all its descendants. The root is at depth 0, so a node at depth 201
// traps, which also bounds this recursion.
size_t countNodes(const eng::Node* node, int depth) {
    size_t n = 1;
    if (depth > 200) __builtin_trap();  // the reader cuts deeper trees
    for (const eng::Node* child : node->getChildren()) n += countNodes(child, depth + 1);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    // The static initialiser runs on the first input only, so later inputs reuse the same
    // registration.
    static bool registered = [] {
        auto* reader = new FuzzReader();
        eng::ui::LayoutReader::getInstance()->registerTypeAndCallBack(
            "FuzzCustom", [] { return eng::ui::Widget::create(); }, reader);
        reader->release();
        return true;
    }();
    (void)registered;
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (eng::ui::Widget* root = eng::ui::LayoutReader::getInstance()->widgetFromJsonText(text, "Fuzz.csb")) {
        // The tree may not outgrow its text: 10 bytes allow at most 11 nodes, root included.
        if (countNodes(root, 0) > size + 1) __builtin_trap();
    }
    // Runs even when no root came back, so timelines kept from a refused layout are checked too.
    for (const auto& name : eng::TimelineManager::getInstance()->getTimelineNames("Fuzz.csb")) {
        eng::TimelineAction* t = eng::TimelineManager::getInstance()->getTimeline("Fuzz.csb", name);
        // The negated comparison also catches a NaN speed, which "<= 0" would let through.
        if (!t || t->getFrameCount() < 0 || !(t->getSpeed() > 0.f)) __builtin_trap();
    }
    eng::TimelineManager::getInstance()->releaseAll();

    auto* armatures = eng::ArmatureDataManager::getInstance();
    if (armatures->addArmatureFromJson("fuzz/armature.csb", text)) {
        // Armatures under other names are read but not inspected.
        for (const char* name : {"armature", "torpedo_fire"}) {
            if (const eng::ArmatureData* a = armatures->getArmatureData(name)) {
                for (const auto& m : a->movements)
                    if (m.frames < 0 || !(m.speed > 0.f)) __builtin_trap();
            }
        }
    }
    // Emptied even after a failed read, so that the next input does not see this one's armatures.
    armatures->clear();
    eng::AutoreleasePool::getInstance()->clear();
    return 0;
}
