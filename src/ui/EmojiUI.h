// The emoji picker of every chat input bar: pages of 3 x 7 cells, 20 emoji and a delete cell each,
// that insert the mark-up "[em" + number + "]" into a text field (or delete one character, an emoji
// tag counting as one). It is as wide as the window and as high as the soft keyboard, at least
// 400 points, and re-sizes whenever it is shown or the keyboard height changes.
#pragma once

#include <functional>
#include <string>

#include "engine/EventDispatcher.h"
#include "ui/UIBase.h"

namespace eng::ui {
class Layout;
class PageView;
class TextField;
}  // namespace eng::ui

class EmojiUI : public UIBase {
public:
    static constexpr int kDeleteTag = 10000;
    static constexpr int kPerPage = 20;
    static constexpr int kRows = 3;
    static constexpr int kColumns = 7;
    static constexpr float kCellSize = 60.f;
    static constexpr float kMinHeight = 400.f;
    static constexpr uint8_t kPageOpacity = 200;
    static constexpr uint8_t kPressedOpacity = 160;
    static constexpr const char* kDeleteNormal = "publish/UI_new/btn_del_normal.png";
    static constexpr const char* kDeletePressed = "publish/UI_new/btn_del_selected.png";

    static EmojiUI* create();
    // A picker named "UI_emoji" that types into the field, opened; the caller adds it to its scene.
    static EmojiUI* createNormal(eng::ui::TextField* field);
    EmojiUI();
    ~EmojiUI() override;
    bool init() override;
    std::string getDescription() const override { return "EmojiUI"; }

    // The callback hears an emoji number, or kDeleteTag for the delete cell.
    void setOnClickCallback(std::function<void(int)> callback) { m_onClick = std::move(callback); }
    // (window width, max(400, keyboard height)), the height kept within the window.
    void resetSize();
    void setVisible(bool visible) override;
    eng::ui::PageView* getPageView() const { return m_pages; }

    // What a click does to a field: delete backwards, or insert the emoji's tag at the cursor unless
    // the field's maximum length would be passed.
    static void typeInto(eng::ui::TextField* field, int number);

private:
    eng::ui::Layout* buildFirstPage();
    void onCellTouch(eng::Ref* sender, int phase);

    std::function<void(int)> m_onClick;
    eng::ListenerId m_imeListener = eng::kNoListener;
    eng::ui::PageView* m_pages = nullptr;
};
