// A dialog that shows a web page inside the game; the purchase flow opens its web payment pages in
// it, with or without a POST body. The page's web view floats above the scene, so it is hidden
// with the dialog.
#pragma once

#include <string>

#include "ui/UIBase.h"

namespace eng::ui {
class WebView;
}

class WebUi : public UIBase {
public:
    static constexpr int kZOrder = 111;

    static WebUi* create();
    bool init() override;
    std::string getDescription() const override { return "WebUi"; }

    void openUrl(const std::string& url);
    void openUrlWithPost(const std::string& url, const std::string& body);
    void setVisible(bool visible) override;
    eng::ui::WebView* getWebView() const;

    // A payment page over the running scene: the address (with the body as a POST when there is
    // one); closing it releases the "channelPay" lock and removes it.
    static WebUi* openPayPage(const std::string& url, const std::string& body);

private:
    void initUI();
};
