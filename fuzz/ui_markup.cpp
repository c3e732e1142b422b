// Fuzzes the UI toolkit's readers of outside text: the chat and toast mark-up decoded into a
// rich-text view and laid out at a width taken from the input, and one override attribute (name
// and value from the input) applied to a small widget tree. Short inputs grow into texts of up to
// 1 MiB of repeated, deep or unbalanced mark-up (MarkupInput.h). Any input ends without a crash, a
// hang or a leak; the view never lays out more lines than its limit.
#include <cstdint>
#include <string>

#include "MarkupInput.h"

#include "engine/Ref.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

constexpr size_t kMaxLaidOut = 1u << 14;
constexpr size_t kMaxWithLinks = 1u << 16;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > fuzzinput::kMaxMarkupBytes) return 0;
    const uint8_t mode = data[0];
    if (mode % 2 == 0) {
        std::string text = fuzzinput::markupText(data, size);
        // Each link is an engine label with a touch listener of its own, and the engine searches its
        // listener list for each one it removes: a text of many links stays at 64 KiB here.
        if (text.size() > kMaxWithLinks && text.find("[url]") != std::string::npos)
            text.resize(kMaxWithLinks);
        eng::RefPtr<RichTextUI> view(RichTextUI::create());
        view->setContentSize(eng::Size(static_cast<float>(1 + mode), 100));
        view->setLineLimit(20);
        view->setPerWord(mode % 4 == 2);
        eng::Color3B color = eng::Color3B::WHITE;
        int tag = 0;
        NodeHelper::getInstance()->DecodeRichText(view.get(), text.c_str(), color, 1 + mode % 40, tag,
                                                  mode % 8 == 4, 1.f);
        // Every element comes from text: never more elements than bytes.
        if (view->getElements().size() > text.size()) __builtin_trap();
        // Laid out up to the size the layout is fuzzed at (its placement of a long run is not linear).
        if (text.size() <= kMaxLaidOut) {
            view->formatText();
            if (view->getLines().size() > 20) __builtin_trap();
        }
    } else {
        const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
        const size_t split = text.find(',');
        const std::string name = text.substr(0, split);
        const std::string value = split == std::string::npos ? std::string() : text.substr(split + 1);
        eng::RefPtr<eng::ui::Layout> root(eng::ui::Layout::create());
        eng::Node* targets[] = {root.get(), eng::ui::Text::create("t", "", 20), eng::ui::ImageView::create(),
                                eng::ui::ListView::create(), eng::Node::create()};
        for (size_t i = 1; i < 5; ++i) root->addChild(targets[i]);
        NodeHelper::ApplyAttribute(targets[mode / 2 % 5], name, value);
    }
    eng::AutoreleasePool::getInstance()->clear();
    return 0;
}
