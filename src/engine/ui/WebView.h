// The web view: a widget standing for the platform's embedded browser. Headless: it records what it
// is asked to load (an address, an address with a POST body, an HTML text, a file) and keeps a
// back/forward history of addresses. onShouldStartLoading may refuse a load (nothing is recorded
// then). Tests end a load with finishLoading / failLoading, which call the matching callbacks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Widget.h"

namespace eng::ui {

class WebView : public Widget {
public:
    enum class LoadKind { URL, POST, HTML, FILE, DATA };
    struct Request {
        LoadKind kind = LoadKind::URL;
        std::string url;   // the address, the base address of HTML/data, or the file
        std::string body;  // the POST body, the HTML text or the data
    };
    using ccWebViewCallback = std::function<void(WebView*, const std::string& url)>;
    using ccWebViewShouldStart = std::function<bool(WebView*, const std::string& url)>;

    static WebView* create();
    std::string getDescription() const override { return "WebView"; }

    void loadURL(const std::string& url);
    void loadURL(const std::string& url, bool cleanCachedData);
    void loadURLWithPostData(const std::string& url, const std::string& postBody);
    void loadHTMLString(const std::string& html, const std::string& baseURL = "");
    void loadFile(const std::string& fileName);
    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseURL);
    void stopLoading() { _loading = false; }
    void reload();
    bool canGoBack() const { return _historyIndex > 0; }
    bool canGoForward() const { return _historyIndex + 1 < static_cast<int>(_history.size()); }
    void goBack();
    void goForward();
    void evaluateJS(const std::string& js) { _evaluated.push_back(js); }
    void setScalesPageToFit(bool scales) { _scalesPageToFit = scales; }
    bool isScalesPageToFit() const { return _scalesPageToFit; }
    void setBounces(bool bounces) { _bounces = bounces; }
    void setBackgroundTransparent() { _transparent = true; }

    void setOnShouldStartLoading(ccWebViewShouldStart callback) {
        _onShouldStartLoading = std::move(callback);
    }
    void setOnDidFinishLoading(ccWebViewCallback callback) { _onDidFinishLoading = std::move(callback); }
    void setOnDidFailLoading(ccWebViewCallback callback) { _onDidFailLoading = std::move(callback); }
    void setOnJSCallback(ccWebViewCallback callback) { _onJSCallback = std::move(callback); }

    // ---- Records and test hooks ----
    const std::vector<Request>& getRequests() const { return _requests; }
    // The last request, or an empty one.
    Request getLastRequest() const { return _requests.empty() ? Request{} : _requests.back(); }
    // The address shown now ("" before the first load).
    std::string getURL() const;
    bool isLoading() const { return _loading; }
    const std::vector<std::string>& getEvaluatedScripts() const { return _evaluated; }
    void finishLoading();
    void failLoading();
    // A page script calling back into the app.
    void callJS(const std::string& url);
    WebView() = default;

protected:
    Widget* createCloneInstance() const override { return WebView::create(); }
    void copySpecialProperties(const Widget* model) override;
    bool start(LoadKind kind, const std::string& url, const std::string& body, bool addToHistory);

    std::vector<Request> _requests;
    std::vector<std::string> _history;
    int _historyIndex = -1;
    bool _loading = false;
    bool _scalesPageToFit = false;
    bool _bounces = true;
    bool _transparent = false;
    std::vector<std::string> _evaluated;
    ccWebViewShouldStart _onShouldStartLoading;
    ccWebViewCallback _onDidFinishLoading;
    ccWebViewCallback _onDidFailLoading;
    ccWebViewCallback _onJSCallback;
};

}  // namespace eng::ui
