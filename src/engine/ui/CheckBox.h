// The check box: a box picture with a cross picture shown while selected (and their disabled
// looks). Touch is on from creation. Releasing a touch on it toggles the selection and reports
// SELECTED or UNSELECTED (after the touch and click callbacks); setSelected reports nothing.
#pragma once

#include <functional>
#include <string>

#include "engine/Sprite.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

// A widget whose selection is a single flag, with sprites that merely mirror it. Callers change it
// with setSelected, touches through releaseUpEvent; the file names are kept so that a clone can
// load the same pictures.
class CheckBox : public Widget {
public:
    // Names the state after the toggle, not the one before it.
    enum class EventType { SELECTED = 0, UNSELECTED = 1 };
    using ccCheckBoxCallback = std::function<void(Ref*, EventType)>;

    static CheckBox* create();
    static CheckBox* create(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled,
                            TextureResType texType = TextureResType::LOCAL);
    static CheckBox* create(const std::string& backGround, const std::string& cross,
                            TextureResType texType = TextureResType::LOCAL);
    bool init() override;
    std::string getDescription() const override { return "CheckBox"; }

    void loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                      const std::string& cross, const std::string& backGroundDisabled,
                      const std::string& frontCrossDisabled, TextureResType texType = TextureResType::LOCAL);
    // Also adapts the widget to the new picture's size, unlike the four loaders below.
    void loadTextureBackGround(const std::string& file, TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGroundSelected(const std::string& file,
                                       TextureResType texType = TextureResType::LOCAL);
    void loadTextureFrontCross(const std::string& file, TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGroundDisabled(const std::string& file,
                                       TextureResType texType = TextureResType::LOCAL);
    void loadTextureFrontCrossDisabled(const std::string& file,
                                       TextureResType texType = TextureResType::LOCAL);
    // Null until init has run. The sprite is a protected child of this widget, so the pointer
    // should not be kept beyond the widget's life.
    Sprite* getRendererBackground() const { return _backGroundBoxRenderer; }
    Sprite* getRendererFrontCross() const { return _frontCrossRenderer; }

    void setSelected(bool selected);
    bool isSelected() const { return _isSelected; }
    // Holds one listener: a second call replaces the first, and an empty function turns reporting
    // off.
    void addEventListener(ccCheckBoxCallback callback) { _checkBoxEventCallback = std::move(callback); }

    // Measures the plain box in every state, so a larger cross or pressed picture does not change
    // the reported size. Needs init to have run, as the sprite is used unchecked.
    Size getVirtualRendererSize() const override { return _backGroundBoxRenderer->getContentSize(); }
    Node* getVirtualRenderer() override { return _backGroundBoxRenderer; }
    CheckBox() = default;

protected:
    void releaseUpEvent() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void onSizeChanged() override;
    // Gives an empty box; copySpecialProperties then supplies pictures, selection and listener.
    Widget* createCloneInstance() const override { return CheckBox::create(); }
    void copySpecialProperties(const Widget* model) override;
    // Shared by the five picture loaders; keep is the member that remembers the name for the
    // sprite passed with it.
    void load(Sprite* sprite, std::string& keep, const std::string& file, TextureResType texType);

    // The pointers are null until init creates all five sprites and adds them as children. They
    // stay set even when a picture is not given, so a missing picture means an empty sprite, not a
    // null pointer.
    Sprite* _backGroundBoxRenderer = nullptr;  // protected children
    Sprite* _backGroundSelectedBoxRenderer = nullptr;
    Sprite* _frontCrossRenderer = nullptr;
    Sprite* _backGroundBoxDisabledRenderer = nullptr;
    Sprite* _frontCrossDisabledRenderer = nullptr;
    // An empty name means that no picture was loaded. The pressed and disabled handlers read the
    // names of their box pictures to decide on the fallback.
    std::string _backGroundFile, _backGroundSelectedFile, _frontCrossFile, _backGroundDisabledFile,
        _frontCrossDisabledFile;
    // One type is kept for all five names, and a copy passes it to loadTextures with them.
    TextureResType _texType = TextureResType::LOCAL;
    // The source of truth for the selection; the handlers restore the crosses from it when the
    // state changes.
    bool _isSelected = false;
    ccCheckBoxCallback _checkBoxEventCallback;
};

}  // namespace eng::ui
