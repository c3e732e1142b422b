// The app-wide toasts: short mark-up messages shown one at a time above every scene, on the
// engine's notification node (which the start screen installs), in a rounded frame; each shows at
// once, stays 2 s and fades out over 1 s while further messages wait in a queue. A message equal to
// the last queued one (or, with an empty queue, to the one on screen) is dropped; the settings
// table's "max_toast_num" caps the queue (0 or -1: no toast at all). The one layer is a heap object
// retained for the whole run.
#pragma once

#include <deque>
#include <string>

#include "engine/Types.h"
#include "ui/UIBase.h"

class RichTextUI;

class ToastUI : public UIBase {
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
    void updateCapinsets(const eng::Rect& insets);
    void showNext();
    void loadBImg(int type);
    void updateAlignment(RichTextUI* view, int type);

    const std::deque<Msg>& getQueue() const { return m_queue; }
    const Msg& getCurrentMsg() const { return m_current; }
    const std::string& getCurrentBackground() const { return m_background; }
    const eng::Size& getBackgroundSize() const { return m_backgroundSize; }
    // The text on screen ("" when none) and its view.
    std::string getShownText() const;
    RichTextUI* getTextView() const { return m_view; }

    // Tests: drops the layer (the next getInstance builds a new one).
    static void resetForTest();

private:
    void attach();

    std::deque<Msg> m_queue;
    eng::Vec2 m_basePosition;
    Msg m_current;
    std::string m_background = kDefaultBackground;
    eng::Size m_backgroundSize;
    int m_imgType = 0;
    RichTextUI* m_view = nullptr;
};
