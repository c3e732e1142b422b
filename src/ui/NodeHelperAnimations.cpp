// NodeHelper's portraits, coin label, shop shortcut and canned animations.
#include <climits>
#include <memory>
#include <vector>

#include "core/AccountKey.h"
#include "core/DataManager.h"
#include "core/GameText.h"
#include "core/PickImgManager.h"
#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/Easing.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "ui/BlendAnim.h"
#include "ui/CustomActions.h"
#include "ui/NodeHelper.h"

#include "core/DataManager.h"
#include "ui/UIBase.h"
#include "ui/UiLink.h"
#include "ui/WebImage.h"

namespace {

// Listeners for this name are registered on each portrait sprite that shows the player's own
// picture, so a single dispatch refreshes them all.
constexpr const char* kPortraitEvent = "updata_my_portait";
// Action tags let a later call find and stop the action an earlier call left running on the same
// node.
constexpr int kCoinActionTag = 120;
constexpr int kFrameActionTag = 121;
constexpr int kCoinFgActionTag = 33;
// The z-order of the flying coins among the scene's direct children.
constexpr int kCoinZOrder = 109;

// Each axis is scaled on its own, so the picture fills the box exactly and its proportions may
// change: 200x100 into 50x50 gives scales 0.25 and 0.5. A sprite with no size yet keeps its scale,
// which also avoids a division by zero.
void fillSize(eng::Sprite* sprite, const eng::Size& size) {
    const eng::Size& own = sprite->getContentSize();
    if (own.width > 0 && own.height > 0) sprite->setScale(size.width / own.width, size.height / own.height);
}

// Listeners a sprite registers are dropped with it (owner = the sprite; the node's destructor drops
// them).
void listenWhileAlive(eng::Node* sprite, const std::string& name, std::function<void()> fn) {
    auto& events = eng::EventDispatcher::getInstance();
    // Because the sprite owns the listener, fn may capture the raw sprite pointer.
    events.addCustomEventListener(
        name, [fn](eng::EventCustom&) { fn(); }, sprite);
}

// After 0.1 s (so a file being written is complete), on the sprite itself so nothing outlives it.
void soon(eng::Node* sprite, std::function<void()> fn) {
    sprite->runAction(
        eng::Sequence::create(eng::DelayTime::create(0.1f), eng::CallFunc::create(std::move(fn))));
}

// A new portrait is written under the same file name, so the texture cached for that path would go
// on showing the old picture. The cached lookups go first, so that the key passed to the texture
// cache is resolved afresh.
void dropCachedPicture(const std::string& file) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.purgeCachedEntries();
    eng::TextureCache::getInstance()->removeTextureForKey(files.fullPathForFilename(file));
}

// A tap on touchWidget picks a picture into the player's portrait file; on success `done` runs and
// the file is uploaded. `done` works on sprite: once the sprite is gone a tap picks nothing and the
// answer of a pick it started is dropped.
void pickOnTap(eng::ui::Widget* touchWidget, eng::Node* sprite, const std::string& target,
               std::function<void()> done) {
    if (!touchWidget) return;
    // The flag is shared with the touch listener, because touchWidget can outlive the sprite and
    // its listener is not removed with it.
    auto alive = std::make_shared<bool>(true);
    sprite->addOnDestroyCallback([alive, sprite] {
        *alive = false;
        PickImgManager::getInstance()->dropCallbackOf(sprite);
    });
    touchWidget->setTouchEnabled(true);
    touchWidget->addTouchEventListener(
        [target, done, alive, sprite](eng::Ref*, eng::ui::Widget::TouchEventType type) {
            // Only a finished tap counts. The flag is tested before anything else uses the sprite
            // pointer, which dangles once the sprite is destroyed.
            if (type != eng::ui::Widget::TouchEventType::ENDED || !*alive) return;
            PickImgManager* picker = PickImgManager::getInstance();
            if (!picker->isSupport()) return;
            const std::string root = eng::FileUtils::getInstance().getWritablePath(false);
            if (root.empty()) return;
            // The folder is created before the picker is asked to write into it.
            eng::FileUtils::getInstance().createDirectory(ImageDownloader::folder());
            // The callback is set before pick starts, with the sprite as its owner; that is the
            // key dropCallbackOf uses when the sprite is destroyed.
            picker->setCallback(
                [done](bool success, const std::string&) {
                    // The name is worked out when the answer arrives, not when the tap was made,
                    // while the picked file goes to the target fixed when the listener was added.
                    const std::string name = NodeHelper::minePortraitName();
                    eng::FileUtils::getInstance().purgeCachedEntries();
                    // A reported success is not enough: the file must also be found, or neither
                    // the view nor the server hears of the pick.
                    if (!success || !eng::FileUtils::getInstance().isFileExist(name)) return;
                    if (done) done();
                    const UiLink& link = UiLink::get();
                    // The upload hook is optional; without it the new picture is shown locally
                    // only.
                    if (link.sendUploadPortait) link.sendUploadPortait(ImageDownloader::folder() + name);
                },
                sprite);
            picker->pick(root + target);
        });
}

// Copies a light template for CreateDropCoinAnim. A widget clones itself, while a sprite's copy
// takes over just the texture and the scale, so the caller sets position, visibility and opacity.
// Nodes of other kinds give null, which the caller must check.
eng::Node* cloneNode(eng::Node* node) {
    if (auto* widget = dynamic_cast<eng::ui::Widget*>(node)) return widget->clone();
    if (auto* sprite = dynamic_cast<eng::Sprite*>(node)) {
        eng::Sprite* copy = sprite->getTexture() ? eng::Sprite::createWithTexture(sprite->getTexture())
                                                 : eng::Sprite::create();
        copy->setScale(sprite->getScaleX(), sprite->getScaleY());
        return copy;
    }
    return nullptr;
}

}  // namespace

// ---- Portraits -------------------------------------------------------------------------------

std::string NodeHelper::minePortraitName() {
    return getAccountKey(DataManager::kMyPortraitName);
}

// Null when the view, its renderer or the renderer's texture is missing, so callers test only the
// result.
eng::Texture2D* NodeHelper::GetTexture(eng::ui::ImageView* view) {
    return view && view->getImageRenderer() ? view->getImageRenderer()->getTexture() : nullptr;
}

eng::Sprite* NodeHelper::CreateSprite(eng::ui::ImageView* view) {
    if (!view) return nullptr;
    eng::Texture2D* texture = GetTexture(view);
    // A view without a texture still yields an empty sprite, so null comes back only for a null
    // view.
    eng::Sprite* sprite = texture ? eng::Sprite::createWithTexture(texture) : eng::Sprite::create();
    sprite->setPosition(view->getPosition());
    sprite->setAnchorPoint(view->getAnchorPoint());
    sprite->setScale(view->getScaleX(), view->getScaleY());
    sprite->setFlippedX(view->isFlippedX());
    sprite->setFlippedY(view->isFlippedY());
    sprite->setLocalZOrder(view->getLocalZOrder());
    sprite->setTag(view->getTag());
    sprite->setName(view->getName());
    return sprite;
}

// The placeholder's picture becomes the stencil and the portrait a child of the clip, so the
// portrait shows only inside the placeholder's shape. A placeholder without a parent is left
// alone, since the clip takes its place there.
void NodeHelper::InitPortaitNode(eng::ui::Widget* touchWidget, eng::ui::ImageView* placeholder,
                                 const std::string& file, bool changeable) {
    if (!placeholder || !placeholder->getParent()) return;
    const eng::Size size = placeholder->getContentSize();
    eng::Sprite* stencil = CreateSprite(placeholder);
    // CreateSprite copied the placeholder's own anchor and position, which are relative to its
    // parent. Inside the clip the stencil has to be centred instead.
    stencil->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    stencil->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
    // Stencil pixels with an alpha below this value do not count, so the transparent corners of
    // the placeholder's picture cut the portrait.
    clip->setAlphaThreshold(0.01f);
    clip->setContentSize(size);
    clip->setAnchorPoint(placeholder->getAnchorPoint());
    clip->setPosition(placeholder->getPosition());
    eng::Sprite* sprite = eng::Sprite::create();
    sprite->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    clip->addChild(sprite);
    placeholder->getParent()->addChild(clip, placeholder->getLocalZOrder());
    // Removed last, because everything above reads from it and removal may destroy it. The lambdas
    // below hold copies of the size and file name for the same reason.
    placeholder->removeFromParent();

    // With no file the sprite stays as it is: empty at first, or with the picture shown before.
    auto show = [sprite, size, file] {
        eng::FileUtils::getInstance().purgeCachedEntries();
        if (!eng::FileUtils::getInstance().isFileExist(file)) return;
        sprite->setTexture(file);
        fillSize(sprite, size);
    };
    show();
    // The event leads to a delayed reload that drops the old texture before show asks for the file
    // again; in the other order the old picture would come back from the cache.
    listenWhileAlive(sprite, kPortraitEvent, [sprite, show, file] {
        soon(sprite, [show, file] {
            dropCachedPicture(file);
            show();
        });
    });
    if (changeable) pickOnTap(touchWidget, sprite, file, show);
}

void NodeHelper::InitMinePortaitNode(eng::ui::Widget* touchWidget, eng::ui::ImageView* placeholder,
                                     bool changeable) {
    InitPortaitNode(touchWidget, placeholder, "portait/" + minePortraitName(), changeable);
}

// The first load happens at once and gives the result; later events and picks run the same reload.
// The file name is fixed here, so a later change of the account key needs another call.
bool NodeHelper::SetMinePortait(WebImageSprite* sprite, eng::ui::Widget* touchWidget, bool changeable) {
    if (!sprite) return false;
    const std::string name = minePortraitName();
    auto reload = [sprite, name] {
        eng::FileUtils::getInstance().purgeCachedEntries();
        const bool exists = eng::FileUtils::getInstance().isFileExist(name);
        if (exists) {
            sprite->reinitTexture(name);
            sprite->reinitTexture(name);
            sprite->setVisible(true);
        }
        // The parent is the mask or frame around the portrait, so hiding it hides the whole
        // portrait place. It comes back when a later reload finds the file.
        if (sprite->getParent()) sprite->getParent()->setVisible(exists);
        return exists;
    };
    const bool exists = reload();
    listenWhileAlive(sprite, kPortraitEvent, [sprite, reload, name] {
        soon(sprite, [reload, name] {
            dropCachedPicture(name);
            reload();
        });
    });
    if (changeable) pickOnTap(touchWidget, sprite, "portait/" + name, [reload] { reload(); });
    return exists;
}

// When CreatePortait gives no sprite, the null check in SetMinePortait turns that into false.
bool NodeHelper::InitMinePortaitNode(eng::ui::Widget* widget) {
    return SetMinePortait(CreatePortait(widget), nullptr, false);
}

// With mine set, url is ignored and the local file decides. Otherwise an empty url hides the
// sprite's parent and starts no download.
void NodeHelper::SetPortait(WebImageSprite* sprite, bool mine, const std::string& url) {
    if (!sprite) return;
    if (mine) {
        SetMinePortait(sprite, nullptr, false);
        return;
    }
    if (eng::Node* parent = sprite->getParent()) parent->setVisible(!url.empty());
    if (!url.empty()) sprite->startDownload(url.c_str());
}

// The sprite starts with the placeholder's own texture, which stands in until a picture is loaded.
// Nothing is downloaded here; the caller starts that on the returned sprite, whose parent is the
// mask.
WebImageSprite* NodeHelper::InitPortaitDownloadNode(eng::ui::ImageView* placeholder) {
    if (!placeholder || !placeholder->getParent()) return nullptr;
    eng::Texture2D* texture = GetTexture(placeholder);
    WebImageSprite* sprite = texture ? WebImageSprite::create(texture) : WebImageSprite::create();
    if (!sprite) return nullptr;
    // The clip itself has no scale, so the placeholder's scale goes into its size: 100x80 at scale
    // 0.5 gives a clip of 50x40 with its centre at (25, 20). The stencil keeps the scale copied by
    // CreateSprite and covers the same area.
    const eng::Size size(placeholder->getContentSize().width * placeholder->getScaleX(),
                         placeholder->getContentSize().height * placeholder->getScaleY());
    eng::Sprite* stencil = CreateSprite(placeholder);
    stencil->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    stencil->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
    clip->setName("ClippingNode_mask");
    clip->setAlphaThreshold(0.01f);
    clip->setContentSize(size);
    clip->setAnchorPoint(placeholder->getAnchorPoint());
    clip->setPosition(placeholder->getPosition());
    sprite->setLocalZOrder(placeholder->getLocalZOrder());
    sprite->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    clip->addChild(sprite);
    placeholder->getParent()->addChild(clip, placeholder->getLocalZOrder());
    // Hidden rather than removed: InitPortaitNodeAndScale still reads the anchor, size and scale
    // of the placeholder after this call.
    placeholder->setVisible(false);
    return sprite;
}

// The unmasked variant: the sprite takes the placeholder's place directly and shows its texture
// until the download is done. The placeholder's scale is not carried over, and the placeholder is
// removed from its parent, so callers must not rely on it afterwards.
WebImageSprite* NodeHelper::InitPortaitNodeDownload(eng::ui::ImageView* placeholder, const std::string& url) {
    if (!placeholder || !placeholder->getParent()) return nullptr;
    eng::Texture2D* texture = GetTexture(placeholder);
    WebImageSprite* sprite = texture ? WebImageSprite::create(texture) : WebImageSprite::create();
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(placeholder->getAnchorPoint());
    sprite->setPosition(placeholder->getPosition());
    placeholder->getParent()->addChild(sprite, placeholder->getLocalZOrder());
    placeholder->removeFromParent();
    if (!url.empty()) sprite->startDownload(url.c_str());
    return sprite;
}

WebImageSprite* NodeHelper::InitPortaitNodeAndScale(eng::ui::ImageView* placeholder, const std::string& url,
                                                    bool flash) {
    WebImageSprite* sprite = InitPortaitDownloadNode(placeholder);
    if (!sprite) return nullptr;
    sprite->setName("ImageSprite_portait");
    eng::Node* mask = sprite->getParent();
    mask->setAnchorPoint(placeholder->getAnchorPoint());
    const eng::Size size(placeholder->getContentSize().width * placeholder->getScaleX(),
                         placeholder->getContentSize().height * placeholder->getScaleY());
    fillSize(sprite, size);
    if (!url.empty()) {
        // A downloaded picture can have another size than the placeholder's, so the scale is
        // worked out again when the event named after the url arrives. Listening starts before the
        // download, so that an early answer is not missed.
        listenWhileAlive(sprite, ImageDownloader::nameForUrl(url),
                         [sprite, size] { fillSize(sprite, size); });
        mask->setVisible(true);
        sprite->startDownload(url.c_str());
    } else {
        mask->setVisible(false);
    }
    if (flash) {
        // The portrait is visible for about 4.5 s in all (0.5 + 3.5 + 0.5) and then stays in the
        // tree fully transparent.
        sprite->runAction(eng::Sequence::create(eng::FadeIn::create(0.5f), eng::DelayTime::create(3.5f),
                                                eng::FadeOut::create(0.5f)));
    }
    return sprite;
}

// ---- Coins and shop --------------------------------------------------------------------------

void NodeHelper::updateCoin(eng::ui::Text* label, bool animated, float seconds, long long from,
                            long long to) {
    if (!label) return;
    const char* fmt = GameText::getInstance()->getText("fruit_coin_format");
    if (animated) {
        // A count still running would write to the label in turn with the new one.
        label->stopActionByTag(kCoinActionTag);
        label->setString(std::to_string(from));
        ScrollNumberTo* count = ScrollNumberTo::create(static_cast<int>(seconds), to);
        count->setUnit(10000, fmt);
        count->setTag(kCoinActionTag);
        label->runAction(count);
        return;
    }
    if (to < 0) {
        label->setString("0");
    } else if (to > 100000) {
        // Above 100000 the number is shown in units of 10000: 250000 is passed to the format as
        // 25.0, while exactly 100000 is still written in full. If the formatting yields nothing,
        // the plain number is shown.
        std::string text = StringHelper::FormatOne(fmt, static_cast<double>(to) / 10000.0);
        label->setString(text.empty() ? std::to_string(to) : StringHelper::CutUTF8(text, 31));
    } else {
        label->setString(std::to_string(to));
    }
}

// Nothing happens when the hall service gives no node. A node that is not a UIBase is added but
// neither placed nor opened.
void NodeHelper::alertMallUI(eng::Node* parent, const eng::Vec2& position, const char* channelCode) {
    if (!parent) return;
    eng::Node* mall = callService(ServiceRegistry::get().hall.createMallUI);
    if (!mall) return;
    parent->addChild(mall);
    auto* dialog = dynamic_cast<UIBase*>(mall);
    if (dialog) {
        dialog->setSwitchAnimType(UIBase::kNone);
        // Position and destination are the same point, and the switch animation is off, so the
        // dialog does not travel when it opens.
        dialog->setPosition(position);
        dialog->setDestPos(position);
        // The dialog is a child of parent from here on and takes itself out of the tree once it
        // reports that it has closed.
        dialog->addEventCallback([dialog](UIBase::Event e) {
            if (e == UIBase::kClosed) dialog->removeFromParent();
        });
    }
    HallServices& hall = ServiceRegistry::get().hall;
    // The channel code is passed on before the dialog opens, and only when the hall reports a need
    // for a pay channel.
    if (channelCode && callService(hall.getNeedPayChannel) != 0)
        callService(hall.setChannelCode, channelCode);
    if (dialog) dialog->open();
}

// ---- Animations ------------------------------------------------------------------------------

eng::Sprite* NodeHelper::CreateFrameAnim(const std::string& prefix, int count, float delay,
                                         eng::Sprite* target, unsigned loops, const char* suffix,
                                         bool removeAtEnd) {
    if (!target) target = eng::Sprite::create();
    eng::Animation* animation = eng::Animation::create();
    eng::FileUtils& files = eng::FileUtils::getInstance();
    // A gap in the numbering ends the animation: with files 0, 1 and 3 present only 0 and 1 play.
    for (int i = 0; i < count; ++i) {
        const std::string file = prefix + std::to_string(i) + (suffix ? suffix : "");
        if (!files.isFileExist(file) || !animation->addSpriteFrameWithFile(file)) break;
    }
    // Without a single frame the sprite is returned with no action, so removeAtEnd does not remove
    // it either and the caller still gets a usable node.
    if (animation->getFrames().empty()) return target;
    animation->setDelayPerUnit(delay);
    eng::Action* action = nullptr;
    // removeAtEnd has no effect in this branch, as an endless animation has no end.
    if (loops == 0) {
        // No loop count: for ever.
        action = eng::RepeatForever::create(eng::Animate::create(animation));
    } else {
        animation->setLoops(loops);
        eng::Animate* animate = eng::Animate::create(animation);
        action = removeAtEnd
                     ? static_cast<eng::Action*>(eng::Sequence::create(animate, eng::RemoveSelf::create()))
                     : static_cast<eng::Action*>(animate);
    }
    action->setTag(kFrameActionTag);
    target->runAction(action);
    return target;
}

// Blinking changes the opacity and runs from the start, while the cursor itself begins hidden. The
// user of the cursor therefore switches it with setVisible alone and leaves the blink action
// running.
eng::ui::Layout* NodeHelper::createCursorText(const eng::Size& size) {
    auto* cursor = eng::ui::Layout::create();
    cursor->setContentSize(size);
    cursor->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::SOLID);
    cursor->setBackGroundColor(eng::Color3B::WHITE);
    cursor->setOpacity(255);
    cursor->setIgnoreAnchorPointForPosition(false);
    cursor->setVisible(false);
    cursor->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::FadeIn::create(0.5f), eng::FadeOut::create(0.5f))));
    return cursor;
}

// The time starts when the caller runs the returned sequence on a node.
eng::Sequence* NodeHelper::createDtCallback(float seconds, std::function<void()> callback) {
    return eng::Sequence::create(eng::DelayTime::create(seconds), eng::CallFunc::create(std::move(callback)));
}

// Without a running scene or an "Image_coinfg" in it nothing is shown, not even the coins. Both
// points are used as positions of direct children of the scene.
void NodeHelper::ShowCoinAnim(const eng::Vec2& from, const eng::Vec2& to) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    eng::Node* fg = scene ? GetChildByNameRecursion(scene, "Image_coinfg") : nullptr;
    if (!fg) return;
    for (int k = 1; k <= 5; ++k) {
        eng::Sprite* coin = CreateFrameAnim("publish/anim/coin000", 5, 0.05f, nullptr, 0, ".png", false);
        coin->setPosition(from);
        coin->setScale(0.8f);
        scene->addChild(coin, kCoinZOrder);
        // The coins leave 0.125 s apart, at 0.125 s up to 0.625 s. With a flight of 0.4 s they
        // arrive between 0.525 s and 1.025 s.
        const float wait = 0.125f * static_cast<float>(k);
        coin->runAction(eng::Sequence::create(eng::DelayTime::create(wait),
                                              eng::EaseIn::create(eng::MoveTo::create(0.4f, to), 1.5f),
                                              eng::DelayTime::create(0.125f), eng::RemoveSelf::create()));
        // Runs beside the flight and lasts just as long: 0.1 s growing to full size and 0.3 s
        // shrinking make the 0.4 s of the move.
        coin->runAction(eng::Sequence::create(eng::DelayTime::create(wait), eng::ScaleTo::create(0.1f, 1.0f),
                                              eng::ScaleTo::create(0.3f, 0.6f)));
    }
    // The pulses are timed to the coins. After 0.4 s come five rounds of 0.02 + 0.04 + 0.02 +
    // 0.045 = 0.125 s, so a round ends as each coin arrives, the last at 1.025 s. Changing the
    // coin spacing or flight time means changing these too.
    std::vector<eng::FiniteTimeAction*> steps{eng::Show::create(), eng::DelayTime::create(0.4f)};
    for (int k = 0; k < 5; ++k) {
        steps.push_back(eng::ScaleTo::create(0.02f, 1.3f));
        steps.push_back(eng::ScaleTo::create(0.04f, 0.7f));
        steps.push_back(eng::ScaleTo::create(0.02f, 1.0f));
        steps.push_back(eng::DelayTime::create(0.045f));
    }
    steps.push_back(eng::DelayTime::create(0.4f));
    steps.push_back(eng::Hide::create());
    // An older pulse would fight over the scale, and its final Hide would make the image vanish in
    // the middle of the new one.
    fg->stopActionByTag(kCoinFgActionTag);
    eng::Action* pulse = eng::Sequence::create(steps);
    pulse->setTag(kCoinFgActionTag);
    fg->runAction(pulse);
}

// Returns a sequence for the caller to run: 100 drops, each followed by the interval, then done.
// An interval of 0.1 gives about 10 s. The coins run their own actions, so the last ones may still
// be falling when done is called.
eng::Action* NodeHelper::CreateDropCoinAnim(eng::Node* node, float interval, std::function<void()> done) {
    // The drops run later, so the action holds a reference that keeps the node alive until the
    // action is released.
    eng::RefPtr<eng::Node> owner(node);
    auto drop = [owner] {
        // Looked up again for each drop, so a missing panel makes that drop do nothing while the
        // count goes on.
        eng::Node* panel = GetChildByNameRecursion(owner.get(), "Panel_wincoin");
        if (!panel) return;
        const float W = panel->getContentSize().width;
        const float H = panel->getContentSize().height;
        const float r = static_cast<float>(eng::Random::next01());
        eng::Sprite* coin = CreateFrameAnim("publish/anim/coin_", 4, 0.05f, nullptr, 0, ".png", false);
        // With the anchor at the top edge, a coin that reaches y = 0 lies wholly below the panel
        // when it is removed.
        coin->setAnchorPoint(eng::Vec2(0.5f, 1.f));
        // Keeps the coin's middle at least 20 from both sides of a panel wider than 40: for W =
        // 300 and r = 0.5, x is 20 + 0.5 * 260 = 150.
        const float x = 20 + r * (W - 40);
        coin->setPosition(eng::Vec2(x, H + 100));
        panel->addChild(coin);
        // A slightly different fall time for each coin, from 1 s to about 1.3 s, keeps them from
        // falling in step.
        const float fall = 1.f + 0.3f * static_cast<float>(eng::Random::next01());
        coin->runAction(eng::Sequence::create(
            eng::EaseIn::create(eng::MoveTo::create(fall, eng::Vec2(x, 0)), 2.f), eng::RemoveSelf::create()));
        eng::Node* lights = GetChildByNameRecursion(owner.get(), "Panel_lights");
        // About half of the drops also flash a light, provided the panel of templates has
        // children.
        if (!lights || lights->getChildren().empty() || eng::Random::next01() >= 0.5) return;
        const auto& all = lights->getChildren();
        const int pick = eng::Random::range(0, static_cast<int>(all.size()) - 1);
        // The template stays where it is; the copy is placed at random in the coin panel, above
        // the coins, and removes itself after 0.2 s.
        eng::Node* light = cloneNode(all[static_cast<size_t>(pick)]);
        if (!light) return;
        light->setVisible(true);
        light->setPosition(eng::Vec2(20 + static_cast<float>(eng::Random::next01()) * (W - 40),
                                     20 + static_cast<float>(eng::Random::next01()) * (H - 40)));
        light->setOpacity(0);
        panel->addChild(light, 2);
        light->runAction(eng::Sequence::create(eng::FadeIn::create(0.1f), eng::FadeOut::create(0.1f),
                                               eng::RemoveSelf::create()));
    };
    return eng::Sequence::create(
        eng::Repeat::create(
            eng::Sequence::create(eng::CallFunc::create(drop), eng::DelayTime::create(interval)), 100),
        eng::CallFunc::create([done] {
            if (done) done();
        }));
}

// Plays the node's children as frames, with the timing coded in tags that are read once, here. The
// node's tag modulo 100000 is the pause before each round in hundredths of a second, and each
// child's tag is its own display time. A tag of 100150 means a pause of 1.5 s and a forward pass
// only.
eng::Action* NodeHelper::CreateSplashEyeAnim(eng::Node* node) {
    if (!node) return nullptr;
    const int tag = node->getTag();
    std::vector<eng::Node*> children(node->getChildren().begin(), node->getChildren().end());
    for (eng::Node* child : children) child->setVisible(false);
    eng::RefPtr<eng::Node> owner(node);
    // The frame is chosen by index among the children present at that moment, not by a stored
    // pointer, so a removed child is not touched. Adding or reordering children shifts which one
    // is shown.
    auto showOnly = [owner](size_t index) {
        return eng::CallFunc::create([owner, index] {
            const auto& now = owner->getChildren();
            for (size_t i = 0; i < now.size(); ++i) now[i]->setVisible(i == index);
        });
    };
    float total = static_cast<float>(tag % 100000) / 100.f;
    std::vector<eng::FiniteTimeAction*> steps{eng::DelayTime::create(total)};
    auto add = [&](size_t i) {
        const float wait = static_cast<float>(children[i]->getTag()) / 100.f;
        total += wait;
        steps.push_back(showOnly(i));
        steps.push_back(eng::DelayTime::create(wait));
    };
    for (size_t i = 0; i < children.size(); ++i) add(i);
    // Unless the hundred-thousands digit is 1, the frames also run backwards, without the first
    // one. Three children give 0, 1, 2, 2, 1, so the last is held for twice its time.
    if ((tag / 100000) % 10 != 1)
        for (size_t i = children.size(); i-- > 1;) add(i);
    // Hides the last frame, so that nothing shows during the pause that opens the next round.
    steps.push_back(eng::CallFunc::create([owner] {
        for (eng::Node* child : owner->getChildren()) child->setVisible(false);
    }));
    // A sequence of no time repeated for ever would never let the frame end.
    if (total <= 0) steps.push_back(eng::DelayTime::create(1.f / 60.f));
    return eng::RepeatForever::create(eng::Sequence::create(steps));
}

// Turns node into the stencil of a new blend node that takes over its place and size. The result
// is not added to a parent here; that is left to the caller.
BlendAnim2* NodeHelper::CreateBlendAnim(eng::Node* node, eng::Sprite* light, bool flag) {
    if (!node) return nullptr;
    BlendAnim2* anim = BlendAnim2::create();
    // Position, anchor and size are read before the node is changed: its anchor is reset to the
    // corner below, and the blend node needs the original one.
    const eng::Vec2 position = node->getPosition();
    const eng::Vec2 anchor = node->getAnchorPoint();
    const eng::Size size = node->getContentSize();
    node->setAnchorPoint(eng::Vec2(0, 0));
    anim->setStencil(node);
    anim->setAlphaThreshold(0.01f);
    anim->setBrendNode(light, flag);
    anim->setPosition(position);
    anim->setAnchorPoint(anchor);
    anim->setContentSize(size);
    anim->setIgnoreAnchorPointForPosition(false);
    return anim;
}
