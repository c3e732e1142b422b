// The slider: a bar picture, a progress picture over the part below the percent and a ball
// (normal, pressed and disabled pictures). Touch is on from creation. A touch that begins on the
// bar moves the ball to the touch (percent = x / bar width x maximum, cut to whole numbers in
// 0..maximum) and reports ON_SLIDEBALL_DOWN then ON_PERCENTAGE_CHANGED; each move reports
// ON_PERCENTAGE_CHANGED; the end reports ON_SLIDEBALL_UP, a cancel ON_SLIDEBALL_CANCEL.
// setPercent reports nothing.
#pragma once

#include <functional>
#include <string>

#include "engine/Sprite.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class Slider : public Widget {
public:
    enum class EventType { ON_PERCENTAGE_CHANGED, ON_SLIDEBALL_DOWN, ON_SLIDEBALL_UP, ON_SLIDEBALL_CANCEL };
    using ccSliderCallback = std::function<void(Ref*, EventType)>;

    static Slider* create();
    static Slider* create(const std::string& barTextureName, const std::string& normalBallTextureName,
                          TextureResType resType = TextureResType::LOCAL);
    bool init() override;
    std::string getDescription() const override { return "Slider"; }

    void loadBarTexture(const std::string& fileName, TextureResType resType = TextureResType::LOCAL);
    void loadProgressBarTexture(const std::string& fileName, TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "",
                              TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTextureNormal(const std::string& normal, TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTexturePressed(const std::string& pressed,
                                    TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTextureDisabled(const std::string& disabled,
                                     TextureResType resType = TextureResType::LOCAL);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets) { _capInsets = capInsets; }

    // Cut into 0..maximum.
    void setPercent(int percent);
    int getPercent() const { return _percent; }
    void setMaxPercent(int maxPercent);
    int getMaxPercent() const { return _maxPercent; }
    void addEventListener(ccSliderCallback callback) { _eventCallback = std::move(callback); }

    Sprite* getBarRenderer() const { return _barRenderer; }
    Sprite* getProgressBarRenderer() const { return _progressBarRenderer; }
    Sprite* getSlidBallRenderer() const { return _slidBallNormalRenderer; }
    // x of the ball's centre inside the slider.
    float getBallPositionX() const;

    bool onTouchBegan(Touch* touch, EventTouch* event) override;
    void onTouchMoved(Touch* touch, EventTouch* event) override;
    void onTouchEnded(Touch* touch, EventTouch* event) override;
    void onTouchCancelled(Touch* touch, EventTouch* event) override;

    Size getVirtualRendererSize() const override { return _barRenderer->getContentSize(); }
    Node* getVirtualRenderer() override { return _barRenderer; }
    Slider() = default;

protected:
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    Widget* createCloneInstance() const override { return Slider::create(); }
    void copySpecialProperties(const Widget* model) override;
    int percentAt(const Vec2& worldPoint) const;
    void report(EventType type);
    void load(Sprite* sprite, std::string& keep, const std::string& file, TextureResType resType);

    Sprite* _barRenderer = nullptr;  // protected children
    Sprite* _progressBarRenderer = nullptr;
    Sprite* _slidBallNormalRenderer = nullptr;
    Sprite* _slidBallPressedRenderer = nullptr;
    Sprite* _slidBallDisabledRenderer = nullptr;
    std::string _barFile, _progressFile, _ballNormalFile, _ballPressedFile, _ballDisabledFile;
    TextureResType _resType = TextureResType::LOCAL;
    bool _scale9Enabled = false;
    Rect _capInsets;
    int _percent = 0;
    int _maxPercent = 100;
    ccSliderCallback _eventCallback;
};

}  // namespace eng::ui
