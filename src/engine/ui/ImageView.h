// The picture widget: one picture from a file or a sprite-sheet frame, optionally stretchable (scale
// 9 with cap insets) or cut to a rectangle of the picture. Its content size is the picture's unless
// it is stretchable or does not adapt to its content.
#pragma once

#include <string>

#include "engine/Sprite.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& imageFileName,
                             TextureResType texType = TextureResType::LOCAL);
    bool init() override;
    bool init(const std::string& imageFileName, TextureResType texType);
    std::string getDescription() const override { return "ImageView"; }

    void loadTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    const std::string& getFileName() const { return _textureFile; }
    TextureResType getResType() const { return _imageTexType; }
    void setTextureRect(const Rect& rect);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets) { _capInsets = capInsets; }
    const Rect& getCapInsets() const { return _capInsets; }
    // The picture's sprite.
    Sprite* getImageRenderer() const { return _imageRenderer; }

    Size getVirtualRendererSize() const override { return _imageTextureSize; }
    Node* getVirtualRenderer() override { return _imageRenderer; }
    ImageView() = default;

protected:
    void onSizeChanged() override;
    Widget* createCloneInstance() const override { return ImageView::create(); }
    void copySpecialProperties(const Widget* model) override;

    Sprite* _imageRenderer = nullptr;  // a protected child
    std::string _textureFile;
    TextureResType _imageTexType = TextureResType::LOCAL;
    Size _imageTextureSize;
    bool _scale9Enabled = false;
    Rect _capInsets;
};

}  // namespace eng::ui
