/*
 * Wraps a web view in a dialog. initUI() places the view inside the layout's "Panel_webarea" under
 * a fixed name, and the other methods find it again by that name; without the panel they do
 * nothing. openPayPage() is the complete path: it creates the page, loads the address, opens it
 * and ties the clean-up to the closed event.
 */
#include "hall/WebUi.h"

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/ui/WebView.h"
#include "ui/LoadingUI.h"
#include "ui/NodeHelper.h"

WebUi* WebUi::create() {
    return eng::createRef<WebUi>();
}

bool WebUi::init() {
    if (!eng::ui::Layout::init()) return false;
    setName("WebUi");
    initWithFile("publish/WebUi.csb");
    // Needs the layout loaded above, since the web view is placed in one of its panels.
    initUI();
    setSwitchAnimType(kNone);
    return true;
}

void WebUi::initUI() {
    eng::Node* area = NodeHelper::GetChildByNameRecursion(getRootWidget(), "Panel_webarea");
    if (!area) return;
    eng::ui::WebView* view = eng::ui::WebView::create();
    if (!view) return;
    const eng::Size size = area->getContentSize();
    view->setName("WebView");
    view->setContentSize(size);
    view->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    view->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    area->addChild(view);
}

eng::ui::WebView* WebUi::getWebView() const {
    return NodeHelper::find<eng::ui::WebView>(getRootWidget(), "WebView");
}

void WebUi::openUrl(const std::string& url) {
    if (eng::ui::WebView* view = getWebView()) view->loadURL(url);
}

void WebUi::openUrlWithPost(const std::string& url, const std::string& body) {
    if (eng::ui::WebView* view = getWebView()) view->loadURLWithPostData(url, body);
}

void WebUi::setVisible(bool visible) {
    UIBase::setVisible(visible);
    if (eng::ui::WebView* view = getWebView()) view->setVisible(visible);
}

WebUi* WebUi::openPayPage(const std::string& url, const std::string& body) {
    WebUi* page = create();
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    // With no running scene there is nothing to attach the page to. The caller gets null, and as
    // no close handler was set, the "channelPay" lock is left alone.
    if (!page || !scene) return nullptr;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    page->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    page->setPosition(eng::Vec2(win.width / 2, win.height / 2));
    page->setDestPos(page->getPosition());
    if (!body.empty())
        page->openUrlWithPost(url, body);
    else
        page->openUrl(url);
    page->open();
    // The handler keeps a plain pointer to the page and takes it out of the scene on closing, so a
    // caller should not use the returned pointer after that.
    page->addEventCallback([page](UIBase::Event event) {
        if (event != UIBase::kClosed) return;
        if (LoadingUI::hasInstance()) LoadingUI::GetInstance()->unlock("channelPay");
        page->removeFromParent();
    });
    scene->addChild(page, kZOrder);
    return page;
}
