// Pictures that live on web servers (portraits, bankers, ranks, the big-winner banner).
//
// ImageDownloader fetches a picture by URL once and stores it in the writable root's "portait/"
// folder (on the search paths) under the lowercase MD5 hex of the URL, or under the destination
// name set for the next request; the name is also the name of the notification that announces the
// picture ({"kPath": full path, "kNotifyName": name}). A picture already on disk is announced at
// once. Only a 2xx answer whose body is a PNG or JPEG picture is stored (atomically); anything else
// is logged and stores and announces nothing, so a failed download never replaces a stored picture.
//
// WebImageSprite shows a grey cover with a spinning "publish/UI_new/loading.png" while its picture
// is on the way, then the picture (keeping a fixed displayed size when asked to). A new URL ends the
// wait for the previous one, so a late answer for an earlier URL never replaces the picture.
#pragma once

#include <functional>
#include <string>

#include "engine/NotificationCenter.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

namespace eng {
struct HttpResponse;
class Texture2D;
}  // namespace eng

class ImageDownloader : public eng::Ref {
public:
    using Method = std::function<void(const eng::NotificationCenter::Dict&)>;
    using Announcer = std::function<void(const std::string& name)>;

    static ImageDownloader* getInstance();

    // Asks for the picture; target (may be null) observes its notification with method.
    void downloadImageFromUrl(const char* url, void* target, Method method);
    void HttpRequestComplete(const eng::HttpResponse& response, const std::string& name);
    // The name of the next request's file and notification (one request only).
    void setDestName(const std::string& name) { m_destName = name; }
    const std::string& getDestName() const { return m_destName; }
    // The name a URL's picture is stored and announced under (the MD5 hex of the URL).
    static std::string nameForUrl(const std::string& url);
    eng::Texture2D* readSpriteFromPath(const char* path);
    static std::string dumpHex(const unsigned char* bytes, int n);
    // The folder pictures are stored in (writable root + "portait/").
    static std::string folder();

    // Who announces a stored picture in the next frame (the player state's queue); by default the
    // downloader posts the notification and the custom event of that name itself, next frame.
    void setAnnouncer(Announcer announcer) { m_announcer = std::move(announcer); }
    // Posts the notification and custom event of a stored picture now.
    static void announce(const std::string& name);

    // Requests sent (tests).
    int getRequestCount() const { return m_requests; }

private:
    ImageDownloader() = default;
    friend ImageDownloader* createDownloader();
    std::string m_destName;
    Announcer m_announcer;
    int m_requests = 0;
};

class WebImageSprite : public eng::Sprite {
public:
    static constexpr int kCoverZOrder = 100;

    static WebImageSprite* create();
    static WebImageSprite* create(const char* file);
    static WebImageSprite* create(eng::Texture2D* texture);
    ~WebImageSprite() override;
    std::string getDescription() const override { return "WebImageSprite"; }

    void startDownload(const char* url);
    void imageDownloaded(const eng::NotificationCenter::Dict& dict);
    void reinitTexture(eng::Texture2D* texture);
    void reinitTexture(const std::string& file);
    void addTouchEventListener(std::function<void()>) {}

    void setReplaceTexture(bool replace) { m_replaceTexture = replace; }
    void setKeepSize(bool keep) { m_keepSize = keep; }
    void setFixedSize(const eng::Size& size) { m_fixedSize = size; }
    const eng::Size& getFixedSize() const { return m_fixedSize; }
    // The displayed size: content size times scale.
    eng::Size getShownSize() const;
    bool isCoverShown() const;

    WebImageSprite() = default;
    bool init() override;

private:
    bool initFile(const char* file);
    bool initTexture(eng::Texture2D* texture);

    bool m_replaceTexture = false;
    bool m_keepSize = false;
    eng::Size m_fixedSize;
};
