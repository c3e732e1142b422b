/*
 * Implements clickable nodes and their picture-swapping variants. The base item stores a callback
 * and two flags, selected and enabled; the sprite item keeps up to three pictures as children and,
 * after a change of flag or picture, shows the one matching picture and hides the others. The
 * image item only turns file names into sprites and then goes through the same initialisation.
 * Picture slots are plain pointers, kept valid by the parent-child link, so they should change
 * only through replaceImage.
 */
#include "engine/MenuItem.h"

namespace eng {

namespace {
constexpr int kNormalTag = 0x1;
constexpr int kSelectedTag = 0x2;
constexpr int kDisabledTag = 0x3;
}  // namespace

MenuItem* MenuItem::create(const ccMenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItem();
    if (item && item->initWithCallback(callback)) {
        item->autorelease();
        return item;
    }
    // Reached with null when the allocation failed, which delete accepts, or with an item whose
    // initialisation was refused.
    delete item;
    return nullptr;
}

bool MenuItem::initWithCallback(const ccMenuCallback& callback) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _callback = callback;
    return true;
}

void MenuItem::activate() {
    if (!_enabled || !_callback) return;
    // The callback may remove this item or replace its own function through setCallback, so the
    // item is retained and a copy of the function is called.
    RefPtr<MenuItem> keep(this);
    auto callback = _callback;
    callback(this);
}

// Scale and rotation are left out. At position (100, 50), size 40 x 20 and a middle anchor, the
// result starts at (80, 40).
Rect MenuItem::rect() const {
    return Rect(_position.x - _contentSize.width * _anchorPoint.x,
                _position.y - _contentSize.height * _anchorPoint.y, _contentSize.width, _contentSize.height);
}

// ---- Sprite items ----

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                       const ccMenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItemSprite();
    if (item && item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite,
                                       const ccMenuCallback& callback) {
    return create(normalSprite, selectedSprite, nullptr, callback);
}

bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                          const ccMenuCallback& callback) {
    if (!initWithCallback(callback)) return false;
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    if (_normalImage) setContentSize(_normalImage->getContentSize());
    // Colour and opacity set on the item now reach its pictures, including those added above.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// The slot is passed by reference, so one routine serves all three pictures. An image that already
// has a parent is not taken and the slot stays empty: passing one node as both normal and selected
// picture leaves the selected slot null, and the normal picture stands in.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int tag) {
    if (image == slot) return;
    // Removal drops the item's reference and may destroy the old picture, so the slot is cleared
    // right after.
    if (slot) removeChild(slot, true);
    slot = nullptr;
    if (image && !image->getParent()) {
        addChild(image, 0, tag);
        // With a zero anchor the picture's lower-left corner meets the item's, so the picture
        // covers the item's touch area.
        image->setAnchorPoint(Vec2::ZERO);
        slot = image;
    }
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(_normalImage, image, kNormalTag);
    // Clearing the normal picture keeps the previous size.
    if (_normalImage) setContentSize(_normalImage->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(_selectedImage, image, kSelectedTag);
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(_disabledImage, image, kDisabledTag);
}

Node* MenuItemSprite::getShownImage() const {
    if (!_enabled) return _disabledImage ? _disabledImage : _normalImage;
    if (_selected && _selectedImage) return _selectedImage;
    return _normalImage;
}

void MenuItemSprite::updateImagesVisibility() {
    Node* shown = getShownImage();
    for (Node* image : {_normalImage, _selectedImage, _disabledImage})
        if (image) image->setVisible(image == shown);
}

void MenuItemSprite::selected() {
    // The flag must change first, since the visibility update reads it.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// ---- Image items ----

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const ccMenuCallback& callback) {
    return create(normalImage, selectedImage, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const ccMenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItemImage();
    // An empty name leaves that slot empty instead of asking for a sprite.
    Node* normal = normalImage.empty() ? nullptr : Sprite::create(normalImage);
    Node* selected = selectedImage.empty() ? nullptr : Sprite::create(selectedImage);
    Node* disabled = disabledImage.empty() ? nullptr : Sprite::create(disabledImage);
    if (item && item->initWithNormalSprite(normal, selected, disabled, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

}  // namespace eng
