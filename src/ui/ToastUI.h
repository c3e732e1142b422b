// The app-wide toasts: short messages shown one at a time above every scene, on the engine's
// notification node (which the start screen installs), each staying 2 s and fading out over 1 s
// while further messages wait in a queue. Equal messages queued back to back show once; the
// settings table's "max_toast_num" caps the queue. The one layer is a heap object retained for the
// whole run. The text is shown as plain text and the frame picture is named, not drawn.
#pragma once

#include <deque>
#include <string>

#include "engine/Scene.h"
#include "engine/Types.h"

namespace eng::ui {
class Text;
}

class ToastUI : public eng::Layer {
public:
    static constexpr int kShowActionTag = 256;
    static constexpr int kTextZOrder = 256;
    static constexpr const char* kDefaultBackground = "publish/UI_new/frame_bg.png";
    static constexpr const char* kThreeCardsBackground = "publish/threecards/playInterface/remind_tt_bg.png";

    struct Msg {
        std::string text;
        eng::Vec2 offset;
        int fontSize = 42;
        eng::Color3B color = eng::Color3B::WHITE;
        int bgType = 0;
        bool operator==(const Msg& o) const {
            return text == o.text && offset.x == o.offset.x && offset.y == o.offset.y &&
                   fontSize == o.fontSize && color.r == o.color.r && color.g == o.color.g &&
                   color.b == o.color.b && bgType == o.bgType;
        }
    };

    // The toast layer, made and attached to the notification node on first use.
    static ToastUI* getInstance();
    bool init() override;
    std::string getDescription() const override { return "ToastUI"; }

    void addMsg(const char* text, const eng::Vec2& offset, int fontSize, const eng::Color3B& color);
    // The text of the key at offset (0, 0), font size 42, white.
    void addMsgByGameText(const char* key);
    // Background type of toasts queued from now on (0 the common frame, 1 the three-card table's).
    void setImgType(int type) { m_imgType = type; }
    int getImgType() const { return m_imgType; }
    void showNext();
    void loadBImg(int type);

    const std::deque<Msg>& getQueue() const { return m_queue; }
    const Msg& getCurrentMsg() const { return m_current; }
    const std::string& getCurrentBackground() const { return m_background; }
    // The text on screen ("" when none).
    std::string getShownText() const;

    // Tests: drops the layer (the next getInstance builds a new one).
    static void resetForTest();

private:
    void attach();

    std::deque<Msg> m_queue;
    Msg m_current;
    std::string m_background = kDefaultBackground;
    int m_imgType = 0;
    eng::Vec2 m_basePosition;
    eng::ui::Text* m_text = nullptr;
};
