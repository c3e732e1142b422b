/*
 * Records loads rather than performing them. The load methods all lead to start(), which asks the
 * should-start callback, stores a request and, for a new address, adds a history entry. goBack,
 * goForward and reload also go through start(), but leave the history list as it is and at most
 * move _historyIndex. A load stays open until finishLoading, failLoading or stopLoading clears
 * _loading.
 */
#include "engine/ui/WebView.h"

namespace eng::ui {

WebView* WebView::create() {
    return createRef<WebView>();
}

bool WebView::start(LoadKind kind, const std::string& url, const std::string& body, bool addToHistory) {
    if (_onShouldStartLoading && !_onShouldStartLoading(this, url)) return false;
    _requests.push_back({kind, url, body});
    _loading = true;
    if (addToHistory) {
        // A new load after going back drops the forward entries: with four entries and index 1 the
        // list is cut to two, and the new address becomes index 2.
        if (_historyIndex + 1 < static_cast<int>(_history.size()))
            _history.resize(static_cast<size_t>(_historyIndex + 1));
        _history.push_back(url);
        _historyIndex = static_cast<int>(_history.size()) - 1;
    }
    return true;
}

void WebView::loadURL(const std::string& url) {
    start(LoadKind::URL, url, "", true);
}

void WebView::loadURL(const std::string& url, bool) {
    loadURL(url);
}

void WebView::loadURLWithPostData(const std::string& url, const std::string& postBody) {
    start(LoadKind::POST, url, postBody, true);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    start(LoadKind::HTML, baseURL, html, true);
}

void WebView::loadFile(const std::string& fileName) {
    start(LoadKind::FILE, fileName, "", true);
}

void WebView::loadData(const std::string& data, const std::string&, const std::string&,
                       const std::string& baseURL) {
    start(LoadKind::DATA, baseURL, data, true);
}

void WebView::reload() {
    if (_requests.empty()) return;
    // A copy, because start() pushes onto _requests and a reallocation would leave a reference
    // dangling.
    Request last = _requests.back();
    start(last.kind, last.url, last.body, false);
}

void WebView::goBack() {
    if (!canGoBack()) return;
    --_historyIndex;
    start(LoadKind::URL, _history[static_cast<size_t>(_historyIndex)], "", false);
}

void WebView::goForward() {
    if (!canGoForward()) return;
    ++_historyIndex;
    start(LoadKind::URL, _history[static_cast<size_t>(_historyIndex)], "", false);
}

std::string WebView::getURL() const {
    return _historyIndex >= 0 ? _history[static_cast<size_t>(_historyIndex)] : std::string();
}

void WebView::finishLoading() {
    if (!_loading) return;
    // Cleared before the callback, so that a load started inside it keeps its own loading flag.
    _loading = false;
    RefPtr<WebView> keep(this);
    if (_onDidFinishLoading) _onDidFinishLoading(this, getURL());
}

void WebView::failLoading() {
    if (!_loading) return;
    _loading = false;
    RefPtr<WebView> keep(this);
    if (_onDidFailLoading) _onDidFailLoading(this, getURL());
}

void WebView::callJS(const std::string& url) {
    RefPtr<WebView> keep(this);
    if (_onJSCallback) _onJSCallback(this, url);
}

// Copies settings and callbacks only; requests, history and scripts stay with the model.
void WebView::copySpecialProperties(const Widget* model) {
    auto* w = dynamic_cast<const WebView*>(model);
    if (!w) return;
    _scalesPageToFit = w->_scalesPageToFit;
    _bounces = w->_bounces;
    _transparent = w->_transparent;
    _onShouldStartLoading = w->_onShouldStartLoading;
    _onDidFinishLoading = w->_onDidFinishLoading;
    _onDidFailLoading = w->_onDidFailLoading;
    _onJSCallback = w->_onJSCallback;
}

}  // namespace eng::ui
