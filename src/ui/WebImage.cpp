/*
 * Fetches pictures by URL, keeps them on disk and shows them in sprites. A sprite puts up its
 * cover and asks the downloader, which registers the sprite as observer of the picture's name. A
 * stored file is then announced within that call, while a fetched one is checked, written and
 * announced in a later frame. The announcement leads back to imageDownloaded, which loads the
 * file, lifts the cover and ends the observation. The name ties file, request and notification
 * together, so all three must use the same one.
 */
#include "ui/WebImage.h"

#include <algorithm>

#include "core/FileHelper.h"
#include "core/Log.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Scheduler.h"
#include "engine/TextureCache.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"

namespace {
constexpr const char* kLoadingPicture = "publish/UI_new/loading.png";
}

// ---- ImageDownloader -------------------------------------------------------------------------

ImageDownloader* createDownloader() {
    return new ImageDownloader();  // kept for the whole run
}

ImageDownloader* ImageDownloader::getInstance() {
    static ImageDownloader* instance = createDownloader();
    return instance;
}

std::string ImageDownloader::dumpHex(const unsigned char* bytes, int n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    if (!bytes || n <= 0) return out;
    out.reserve(static_cast<size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        // High half first, so the byte 0x3f gives "3f" and n bytes give 2n characters.
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::string ImageDownloader::nameForUrl(const std::string& url) {
    unsigned char digest[16];
    char hex[33] = {};
    FileHelper::CalcFileMd5(url.data(), static_cast<unsigned long>(url.size()), digest, hex);
    // The name is built from the raw digest, so its letter case is settled by dumpHex alone.
    return dumpHex(digest, 16);
}

std::string ImageDownloader::folder() {
    // With no writable root this is just "portait/", a relative path; HttpRequestComplete tests
    // for exactly that value.
    return eng::FileUtils::getInstance().getWritablePath(false) + "portait/";
}

eng::Texture2D* ImageDownloader::readSpriteFromPath(const char* path) {
    if (!path || !*path) return nullptr;
    return eng::TextureCache::getInstance()->addImage(path);
}

void ImageDownloader::announce(const std::string& name) {
    const std::string path = eng::FileUtils::getInstance().fullPathForFilename(name);
    // Both channels are served: observers of the name get the path in the dictionary, custom event
    // listeners get the bare name.
    eng::NotificationCenter::getInstance().postNotification(name, {{"kPath", path}, {"kNotifyName", name}});
    eng::EventDispatcher::getInstance().dispatchCustomEvent(name);
}

void ImageDownloader::downloadImageFromUrl(const char* url, void* target, Method method) {
    // The destination name serves this request only (even one without a URL), so other pictures
    // never take its file.
    const std::string destName = std::move(m_destName);
    // A moved-from string has an unspecified value, so it is cleared explicitly; a leftover name
    // would be taken by the next request.
    m_destName.clear();
    if (!url || !*url) return;
    const std::string name = destName.empty() ? nameForUrl(url) : destName;
    // The observer goes in before the disk is checked, so that a stored picture reaches it through
    // the notification just below.
    if (target && method) eng::NotificationCenter::getInstance().addObserver(target, name, std::move(method));
    eng::FileUtils& files = eng::FileUtils::getInstance();
    // Cached path lookups could still say a file is missing that has been stored since.
    files.purgeCachedEntries();
    if (files.isFileExist(name)) {
        const std::string path = files.fullPathForFilename(name);
        // Unlike announce, this sends the notification only, without the custom event.
        eng::NotificationCenter::getInstance().postNotification(name,
                                                                {{"kPath", path}, {"kNotifyName", name}});
        return;
    }
    eng::HttpRequest request;
    request.url = url;
    request.tag = name;
    // The name is captured by value because the answer comes after this call has returned.
    // Capturing this is fine, as the single downloader is never destroyed.
    request.callback = [this, name](const eng::HttpResponse& response) {
        HttpRequestComplete(response, name);
    };
    ++m_requests;
    eng::HttpClient::getInstance().send(std::move(request));
}

void ImageDownloader::HttpRequestComplete(const eng::HttpResponse& response, const std::string& name) {
    int width = 0, height = 0;
    if (!response.succeed || response.body.empty()) {
        Log::log(Log::kWarn, "[ImageDownloader] %s: no picture (status %ld, %s)", name.c_str(),
                 response.statusCode, response.error.c_str());
        return;
    }
    // The size is read only to prove that the body is a picture; the numbers are not used further.
    if (!eng::TextureCache::readImageSize(response.body, width, height)) {
        Log::log(Log::kWarn, "[ImageDownloader] %s: the answer is not a picture", name.c_str());
        return;
    }
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const std::string dir = folder();
    // The first test refuses the relative path left by an empty writable root, which would put the
    // file in the working folder.
    if (dir == "portait/" || !files.createDirectory(dir) ||
        !files.writeFileAtomically(response.body, dir + name)) {
        Log::log(Log::kError, "[ImageDownloader] %s cannot be stored", name.c_str());
        return;
    }
    files.purgeCachedEntries();
    // A destination name can be used again for a new picture. Dropping the texture under this path
    // keeps the old one from being served for the new file, and it has to happen before the
    // announcement makes sprites load it.
    eng::TextureCache::getInstance()->removeTextureForKey(dir + name);
    // An installed announcer takes over completely: nothing is posted from here then.
    if (m_announcer) {
        m_announcer(name);
        return;
    }
    // The name is copied into the function, which runs after this answer has been handled.
    eng::Director::getInstance()->getScheduler()->performFunctionInNextFrame([name] { announce(name); });
}

// ---- WebImageSprite --------------------------------------------------------------------------

WebImageSprite* WebImageSprite::create() {
    return eng::createRef<WebImageSprite>();
}

WebImageSprite* WebImageSprite::create(const char* file) {
    auto* sprite = new WebImageSprite();
    if (sprite->initFile(file)) {
        sprite->autorelease();
        return sprite;
    }
    // The sprite has not been handed to autorelease yet, so a failed start deletes it directly.
    delete sprite;
    return nullptr;
}

WebImageSprite* WebImageSprite::create(eng::Texture2D* texture) {
    auto* sprite = new WebImageSprite();
    if (sprite->initTexture(texture)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

bool WebImageSprite::init() {
    return eng::Sprite::init();
}

bool WebImageSprite::initFile(const char* file) {
    return file && *file && eng::Sprite::initWithFile(file);
}

bool WebImageSprite::initTexture(eng::Texture2D* texture) {
    if (!texture) return false;
    // The rectangle spans the whole texture, and false means it is not rotated.
    return eng::Sprite::initWithTexture(texture, eng::Rect(eng::Vec2(0, 0), texture->getContentSize()),
                                        false);
}

WebImageSprite::~WebImageSprite() {
    // The observer method captures this, so a late answer would otherwise call into a destroyed
    // sprite.
    eng::NotificationCenter::getInstance().removeAllObservers(this);
}

eng::Size WebImageSprite::getShownSize() const {
    return eng::Size(getContentSize().width * getScaleX(), getContentSize().height * getScaleY());
}

bool WebImageSprite::isCoverShown() const {
    eng::Node* cover = getChildByName("Panel_loading");
    return cover && cover->isVisible();
}

void WebImageSprite::startDownload(const char* url) {
    auto* cover = dynamic_cast<eng::ui::Layout*>(getChildByName("Panel_loading"));
    // The cover is built on the first download and found by name on later ones, so repeated calls
    // do not stack covers.
    if (!cover) {
        cover = eng::ui::Layout::create();
        if (!cover) return;
        cover->setName("Panel_loading");
        cover->setTouchEnabled(false);
        cover->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::SOLID);
        cover->setBackGroundColor(eng::Color3B(128, 128, 128));
        cover->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        eng::ui::ImageView* image = eng::ui::ImageView::create(kLoadingPicture);
        if (image) {
            image->setName("Image_loading");
            cover->addChild(image);
        }
        addChild(cover, kCoverZOrder);
    }
    // Measured on each call, because a picture shown in between may have changed the sprite's
    // size.
    const eng::Size& size = getContentSize();
    cover->setContentSize(size);
    cover->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    cover->setVisible(true);
    if (eng::Node* image = cover->getChildByName("Image_loading")) {
        image->setPosition(eng::Vec2(size.width / 2, size.height / 2));
        const eng::Size& own = image->getContentSize();
        // A picture without a size would divide by zero. The smaller ratio keeps it within 80% of
        // both sides: a 50x50 picture on a 100x200 sprite gives 1.6 and 3.2, and 1.6 is used.
        if (own.width > 0 && own.height > 0)
            image->setScale(std::min(0.8f * size.width / own.width, 0.8f * size.height / own.height));
        // Without the stop, a second download would add another rotation to the running one and
        // the picture would spin faster.
        image->stopAllActions();
        image->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.f, 360.f)));
    }
    // Only the latest URL's picture is shown: the wait for an earlier one ends here.
    eng::NotificationCenter::getInstance().removeAllObservers(this);
    // Cover and observers must be settled before this call: a picture already on disk is announced
    // inside it, and imageDownloaded then hides the cover again.
    ImageDownloader::getInstance()->downloadImageFromUrl(
        url, this, [this](const eng::NotificationCenter::Dict& dict) { imageDownloaded(dict); });
}

void WebImageSprite::imageDownloaded(const eng::NotificationCenter::Dict& dict) {
    auto path = dict.find("kPath");
    auto name = dict.find("kNotifyName");
    eng::Texture2D* texture = path == dict.end()
                                  ? nullptr
                                  : ImageDownloader::getInstance()->readSpriteFromPath(path->second.c_str());
    // If the file cannot be read as a texture, the sprite keeps its old picture and the cover
    // stays up.
    if (texture) {
        if (m_replaceTexture)
            reinitTexture(texture);
        else
            setTexture(texture);
        if (eng::Node* cover = getChildByName("Panel_loading")) {
            if (eng::Node* image = cover->getChildByName("Image_loading")) image->stopAllActions();
            cover->setVisible(false);
        }
    }
    // The observation ends even when the texture failed to load. It is the last step, since the
    // observer being removed is the one whose method is running.
    if (name != dict.end()) eng::NotificationCenter::getInstance().removeObserver(this, name->second);
}

void WebImageSprite::reinitTexture(eng::Texture2D* texture) {
    if (!texture) return;
    // A copy, taken before the new texture changes the content size. The fixed size counts only
    // when both of its sides are non-zero.
    const eng::Size shown =
        m_fixedSize.width != 0 && m_fixedSize.height != 0 ? m_fixedSize : getContentSize();
    setTexture(texture);
    setTextureRect(eng::Rect(eng::Vec2(0, 0), texture->getContentSize()));
    const eng::Size& now = getContentSize();
    // Each side is scaled separately: to fill 80x80, a 160x40 picture gets 0.5 across and 2 down,
    // so its proportions can change.
    if (m_keepSize && now.width > 0 && now.height > 0)
        setScale(shown.width / now.width, shown.height / now.height);
}

void WebImageSprite::reinitTexture(const std::string& file) {
    // The file may have just been written, so old path lookups are forgotten first. If it cannot
    // be loaded, the other overload gets null and changes nothing.
    eng::FileUtils::getInstance().purgeCachedEntries();
    reinitTexture(eng::TextureCache::getInstance()->addImage(file));
}
