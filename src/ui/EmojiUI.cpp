/*
 * Builds a paged grid of emoji cells and reports each click as a number through one callback. The
 * first page is built by hand and serves as the template that later pages are cloned from, then
 * renumbered and given their own pictures. A cell's tag is its emoji number, and its place among
 * the page's children decides its grid position, so cells must be added in reading order. Sizes
 * follow the window and the keyboard height and are worked out again on the keyboard event and on
 * showing.
 */
#include "ui/EmojiUI.h"

#include <algorithm>

#include "core/DeviceManager.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PageView.h"
#include "engine/ui/TextField.h"
#include "ui/NodeHelper.h"

namespace {
using Phase = eng::ui::Widget::TouchEventType;
constexpr int kCellsPerPage = EmojiUI::kRows * EmojiUI::kColumns;
}  // namespace

EmojiUI* EmojiUI::create() {
    return eng::createRef<EmojiUI>();
}

EmojiUI::EmojiUI() {
    // The listener captures this, so the destructor has to remove it; otherwise a later keyboard
    // event would call into a destroyed picker.
    m_imeListener = eng::EventDispatcher::getInstance().addCustomEventListener(
        "set_ime_height", [this](eng::EventCustom&) { resetSize(); });
}

EmojiUI::~EmojiUI() {
    eng::EventDispatcher::getInstance().removeEventListener(m_imeListener);
}

void EmojiUI::typeInto(eng::ui::TextField* field, int number) {
    if (!field) return;
    if (number == kDeleteTag) {
        field->deleteBackward();
        return;
    }
    const std::string tag = "[em" + std::to_string(number) + "]";
    // A tag goes in whole or not at all, since a cut one would no longer be valid mark-up. With a
    // maximum of 20, "[em12]" (6 characters) still fits after 14 characters but is dropped after
    // 15.
    if (field->isMaxLengthEnabled() &&
        field->getStringLength() + static_cast<int>(tag.size()) > field->getMaxLength())
        return;
    field->insertText(tag);
}

EmojiUI* EmojiUI::createNormal(eng::ui::TextField* field) {
    EmojiUI* picker = create();
    if (!picker) return nullptr;
    picker->setName("UI_emoji");
    // The callback holds its own reference to the field, so the field stays alive as long as the
    // callback does. A null field is accepted, and clicks then do nothing.
    eng::RefPtr<eng::ui::TextField> target(field);
    picker->setOnClickCallback([target](int number) { typeInto(target.get(), number); });
    picker->setSwitchAnimType(kNone);
    picker->open();
    return picker;
}

eng::ui::Layout* EmojiUI::buildFirstPage() {
    auto* page = eng::ui::Layout::create();
    if (!page) return nullptr;
    page->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::SOLID);
    page->setBackGroundColor(eng::Color3B::BLACK);
    page->setBackGroundColorOpacity(kPageOpacity);
    const std::map<int, std::string>& emoji = NodeHelper::getInstance()->getEmojiFilenames();
    for (int k = 0; k < kCellsPerPage; ++k) {
        eng::ui::Widget* cell = nullptr;
        // Index 20 is the last of the 21 cells, so the delete button lands at the bottom right of
        // the grid.
        if (k == kPerPage) {
            auto* del = eng::ui::Button::create(kDeleteNormal, kDeletePressed);
            if (!del) return nullptr;
            del->setTag(kDeleteTag);
            del->setTouchEnabled(true);
            del->addTouchEventListener([this](eng::Ref*, Phase phase) {
                if (phase == Phase::ENDED && m_onClick) m_onClick(kDeleteTag);
            });
            cell = del;
        } else {
            auto* box = eng::ui::Layout::create();
            if (!box) return nullptr;
            box->setTag(k);
            box->setContentSize(eng::Size(kCellSize, kCellSize));
            box->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::SOLID);
            box->setBackGroundColor(eng::Color3B::WHITE);
            box->setBackGroundColorOpacity(0);
            box->setTouchEnabled(true);
            box->addTouchEventListener(
                [this](eng::Ref* sender, Phase phase) { onCellTouch(sender, static_cast<int>(phase)); });
            auto found = emoji.find(k);
            if (found != emoji.end()) {
                auto* image = eng::ui::ImageView::create(found->second);
                if (!image) return nullptr;
                image->setName("Image_emoji");
                image->setTag(k);
                image->setPosition(eng::Vec2(kCellSize / 2, kCellSize / 2));
                box->addChild(image);
            } else {
                // The empty cell is hidden but still added, because skipping it would shift every
                // later cell, the delete button included, by one place.
                box->setVisible(false);
            }
            cell = box;
        }
        cell->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        page->addChild(cell);
    }
    return page;
}

bool EmojiUI::init() {
    if (!Layout::init()) return false;
    m_pages = eng::ui::PageView::create();
    eng::ui::Layout* first = buildFirstPage();
    if (!m_pages || !first) return false;
    m_pages->setPosition(eng::Vec2(0, 0));
    m_pages->addPage(first);

    const std::map<int, std::string>& emoji = NodeHelper::getInstance()->getEmojiFilenames();
    const int count = static_cast<int>(emoji.size());
    // Rounds up: 45 emoji give (45 + 19) / 20 = 3 pages. The numbers are expected to run from 0
    // without gaps, as the count alone decides how many pages there are.
    const int pages = (count + kPerPage - 1) / kPerPage;
    for (int p = 1; p < pages; ++p) {
        auto* page = dynamic_cast<eng::ui::Layout*>(first->clone());
        if (!page) return false;
        for (int j = 0; j < kPerPage; ++j) {
            // Clones are searched by the template's tags 0 to 19. The new tags start at 20, so a
            // renumbered cell is never found again by a later j.
            eng::Node* cell = page->getChildByTag(j);
            if (!cell) break;
            auto* image = dynamic_cast<eng::ui::ImageView*>(cell->getChildByName("Image_emoji"));
            if (!image) break;
            // On page 2, cell 5 becomes number 45; with emoji 0 to 44 it has no picture and is
            // hidden, as are the cells after it.
            const int number = p * kPerPage + j;
            cell->setTag(number);
            image->setTag(number);
            auto found = emoji.find(number);
            if (found == emoji.end()) {
                cell->setVisible(false);
                continue;
            }
            image->loadTexture(found->second);
        }
        m_pages->addPage(page);
    }
    addChild(m_pages);
    resetSize();
    return true;
}

void EmojiUI::onCellTouch(eng::Ref* sender, int phaseValue) {
    auto* cell = dynamic_cast<eng::ui::Layout*>(sender);
    if (!cell) return;
    switch (static_cast<Phase>(phaseValue)) {
        case Phase::BEGAN:
            cell->setBackGroundColorOpacity(kPressedOpacity);
            break;
        case Phase::MOVED:
            cell->setBackGroundColorOpacity(cell->isHighlighted() ? kPressedOpacity : 0);
            break;
        case Phase::ENDED: {
            // The callback may close the picker, so this reference keeps it alive until the
            // handler has finished.
            eng::RefPtr<EmojiUI> keep(this);
            if (m_onClick) m_onClick(cell->getTag());
            cell->setBackGroundColorOpacity(0);
            break;
        }
        case Phase::CANCELED:
            cell->setBackGroundColorOpacity(0);
            break;
    }
}

void EmojiUI::resetSize() {
    const eng::Size& win = eng::Director::getInstance()->getWinSize();
    // The keyboard height is capped at the window first and then raised to the minimum: in a
    // window 1280 high, 0 gives 400, 520 stays 520 and 1500 gives 1280.
    const float keyboard =
        std::min(static_cast<float>(DM::DeviceManager::getInstance()->getIMEHeight()), win.height);
    const eng::Size size(win.width, std::max(kMinHeight, keyboard));
    setContentSize(size);
    if (!m_pages) return;
    m_pages->setContentSize(size);
    for (eng::ui::Layout* page : m_pages->getPages()) {
        page->setContentSize(size);
        const auto& cells = page->getChildren();
        // Each cell is centred in its share of the page, with row 0 at the top because y grows
        // upwards. On a 700 x 600 page, index 20 is row 2, column 6, at (650, 100).
        for (size_t i = 0; i < cells.size() && i < static_cast<size_t>(kCellsPerPage); ++i) {
            const int r = static_cast<int>(i) / kColumns;
            const int c = static_cast<int>(i) % kColumns;
            cells[i]->setPosition(eng::Vec2(size.width * (static_cast<float>(c) + 0.5f) / kColumns,
                                            size.height * (1.f - (static_cast<float>(r) + 0.5f) / kRows)));
        }
    }
}

void EmojiUI::setVisible(bool visible) {
    UIBase::setVisible(visible);
    if (visible) resetSize();
}
