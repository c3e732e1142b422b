// The loading bar: a picture shown from one side up to its percent (0..100). It is a
// ProgressTarget, so the progress actions drive it. The shown part is getShownRect() (in the bar's
// own space): from the left edge for direction LEFT, from the right edge for RIGHT.
#pragma once

#include <string>

#include "engine/ProgressTarget.h"
#include "engine/Sprite.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class LoadingBar : public Widget, public ProgressTarget {
public:
    enum class Direction { LEFT, RIGHT };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& textureName, float percentage = 0.f);
    static LoadingBar* create(const std::string& textureName, TextureResType texType, float percentage = 0.f);
    bool init() override;
    std::string getDescription() const override { return "LoadingBar"; }

    void loadTexture(const std::string& texture, TextureResType texType = TextureResType::LOCAL);
    const std::string& getTextureFile() const { return _textureFile; }
    void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    // Cut into 0..100.
    void setPercent(float percent);
    float getPercent() const { return _percent; }
    float getPercentage() const override { return _percent; }
    void setPercentage(float percentage) override { setPercent(percentage); }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets) { _capInsets = capInsets; }
    const Rect& getCapInsets() const { return _capInsets; }
    Rect getShownRect() const;
    Sprite* getBarRenderer() const { return _barRenderer; }

    Size getVirtualRendererSize() const override { return _barRendererTextureSize; }
    Node* getVirtualRenderer() override { return _barRenderer; }
    LoadingBar() = default;

protected:
    void onSizeChanged() override;
    Widget* createCloneInstance() const override { return LoadingBar::create(); }
    void copySpecialProperties(const Widget* model) override;

    Sprite* _barRenderer = nullptr;  // a protected child
    std::string _textureFile;
    TextureResType _texType = TextureResType::LOCAL;
    Size _barRendererTextureSize;
    Direction _direction = Direction::LEFT;
    float _percent = 100.f;
    bool _scale9Enabled = false;
    Rect _capInsets;
};

}  // namespace eng::ui
