/*
 * Shows a check box by switching the visibility of five stacked sprites: three boxes (plain,
 * pressed, disabled) and two crosses (normal, disabled). Two inputs decide what is visible: the
 * press-state handlers pick the box, and _isSelected together with brightness picks the cross. A
 * touch release reaches releaseUpEvent, which flips the selection through setSelected and then
 * reports it. init must create the sprites before any loader, setter or handler runs, as they are
 * used unchecked.
 */
#include "engine/ui/CheckBox.h"

namespace eng::ui {

CheckBox* CheckBox::create() {
    return createRef<CheckBox>();
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& backGroundSelected,
                           const std::string& cross, const std::string& backGroundDisabled,
                           const std::string& frontCrossDisabled, TextureResType texType) {
    // The box is fully initialised before its pictures load, so the loaders find their sprites
    // ready.
    CheckBox* box = create();
    if (box)
        box->loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled,
                          texType);
    return box;
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& cross, TextureResType texType) {
    // The empty names leave the pressed and disabled sprites without pictures, and the box
    // handlers then fall back to the plain box.
    return create(backGround, "", cross, "", "", texType);
}

bool CheckBox::init() {
    if (!Widget::init()) return false;
    _backGroundBoxRenderer = Sprite::create();
    _backGroundSelectedBoxRenderer = Sprite::create();
    _frontCrossRenderer = Sprite::create();
    _backGroundBoxDisabledRenderer = Sprite::create();
    _frontCrossDisabledRenderer = Sprite::create();
    for (Sprite* s : {_backGroundBoxRenderer, _backGroundSelectedBoxRenderer, _frontCrossRenderer,
                      _backGroundBoxDisabledRenderer, _frontCrossDisabledRenderer})
        addProtectedChild(s);
    _ignoreSize = true;
    setTouchEnabled(true);
    // Both calls need the sprites made above. Together they set the visibility of all five, so
    // none is left at its default.
    setSelected(false);
    onPressStateChangedToNormal();
    return true;
}

void CheckBox::load(Sprite* sprite, std::string& keep, const std::string& file, TextureResType texType) {
    // An empty name changes neither the sprite nor the stored name or type. The stored name
    // therefore stays empty until a picture is given, which is what the press-state handlers test.
    if (file.empty()) return;
    keep = file;
    _texType = texType;
    if (texType == TextureResType::PLIST)
        sprite->setSpriteFrame(file);
    else
        sprite->setTexture(file);
}

void CheckBox::loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled, TextureResType texType) {
    loadTextureBackGround(backGround, texType);
    loadTextureBackGroundSelected(backGroundSelected, texType);
    loadTextureFrontCross(cross, texType);
    loadTextureBackGroundDisabled(backGroundDisabled, texType);
    loadTextureFrontCrossDisabled(frontCrossDisabled, texType);
}

void CheckBox::loadTextureBackGround(const std::string& file, TextureResType texType) {
    load(_backGroundBoxRenderer, _backGroundFile, file, texType);
    // The plain box alone sets the widget's size, and an empty name must not resize it because
    // nothing was loaded.
    if (!file.empty()) updateContentSizeWithTextureSize(_backGroundBoxRenderer->getContentSize());
}

void CheckBox::loadTextureBackGroundSelected(const std::string& file, TextureResType texType) {
    load(_backGroundSelectedBoxRenderer, _backGroundSelectedFile, file, texType);
}

void CheckBox::loadTextureFrontCross(const std::string& file, TextureResType texType) {
    load(_frontCrossRenderer, _frontCrossFile, file, texType);
}

void CheckBox::loadTextureBackGroundDisabled(const std::string& file, TextureResType texType) {
    load(_backGroundBoxDisabledRenderer, _backGroundDisabledFile, file, texType);
}

void CheckBox::loadTextureFrontCrossDisabled(const std::string& file, TextureResType texType) {
    load(_frontCrossDisabledRenderer, _frontCrossDisabledFile, file, texType);
}

// Shows at most one cross: selected and bright gives the normal one, selected and not bright the
// disabled one, unselected neither. The callback is not called from here, so code can set the
// state without triggering its own listener.
void CheckBox::setSelected(bool selected) {
    _isSelected = selected;
    bool bright = _bright;
    _frontCrossRenderer->setVisible(selected && bright);
    _frontCrossDisabledRenderer->setVisible(selected && !bright);
}

void CheckBox::releaseUpEvent() {
    // Handlers run by the base class or by the callback may release the box; this reference keeps
    // it alive until the method returns.
    RefPtr<CheckBox> keep(this);
    Widget::releaseUpEvent();
    // Toggled after the base call, so handlers run by the base still see the old selection.
    setSelected(!_isSelected);
    // Calls a copy, because the listener may replace itself through addEventListener, which would
    // destroy the function while it runs.
    auto callback = _checkBoxEventCallback;
    // Read after the toggle, so it reports the new state: a box that was unselected sends
    // SELECTED.
    if (callback) callback(this, _isSelected ? EventType::SELECTED : EventType::UNSELECTED);
}

void CheckBox::onPressStateChangedToNormal() {
    _backGroundBoxRenderer->setVisible(true);
    _backGroundSelectedBoxRenderer->setVisible(false);
    _backGroundBoxDisabledRenderer->setVisible(false);
    _frontCrossDisabledRenderer->setVisible(false);
    _frontCrossRenderer->setVisible(_isSelected);
}

// The plain box stays visible when no pressed picture was loaded, so a press never blanks the box.
// The normal cross is left untouched and keeps showing the selection, which changes only on
// release.
void CheckBox::onPressStateChangedToPressed() {
    bool hasSelectedPicture = !_backGroundSelectedFile.empty();
    _backGroundBoxRenderer->setVisible(!hasSelectedPicture);
    _backGroundSelectedBoxRenderer->setVisible(hasSelectedPicture);
    _backGroundBoxDisabledRenderer->setVisible(false);
    _frontCrossDisabledRenderer->setVisible(false);
}

void CheckBox::onPressStateChangedToDisabled() {
    bool hasDisabledPicture = !_backGroundDisabledFile.empty();
    _backGroundBoxRenderer->setVisible(!hasDisabledPicture);
    _backGroundSelectedBoxRenderer->setVisible(false);
    _backGroundBoxDisabledRenderer->setVisible(hasDisabledPicture);
    // The normal cross is hidden whatever the selection, and the disabled one takes over showing
    // it.
    _frontCrossRenderer->setVisible(false);
    _frontCrossDisabledRenderer->setVisible(_isSelected);
}

void CheckBox::onSizeChanged() {
    Widget::onSizeChanged();
    Vec2 centre(_contentSize.width / 2.f, _contentSize.height / 2.f);
    // Centres all protected children, so the five sprites stay aligned even when their pictures
    // differ in size.
    for (Node* child : _protectedChildren) child->setPosition(centre);
}

void CheckBox::copySpecialProperties(const Widget* model) {
    auto* box = dynamic_cast<const CheckBox*>(model);
    if (!box) return;
    loadTextures(box->_backGroundFile, box->_backGroundSelectedFile, box->_frontCrossFile,
                 box->_backGroundDisabledFile, box->_frontCrossDisabledFile, box->_texType);
    // Follows the loading and uses the copy's own brightness to pick the cross. The listener is
    // copied without being called, so the copy reports its later toggles to the same function.
    setSelected(box->_isSelected);
    _checkBoxEventCallback = box->_checkBoxEventCallback;
}

}  // namespace eng::ui
