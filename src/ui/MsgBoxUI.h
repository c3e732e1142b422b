// Stand-in for the shared message box until the toolkit's own box exists: a node over the running
// scene at z-order 108 that keeps its type, rich content and font size; a box with a positive tag
// replaces the box of that tag already there. Its callback hears the button pressed (0 ok, 1 cancel,
// 2 purchase, 3 VIP upgrade, 4 update).
#pragma once

#include <functional>
#include <string>

#include "core/GoodsManager.h"
#include "engine/Scene.h"

class MsgBoxUI : public eng::Layer {
public:
    static constexpr int kZOrder = 108;
    static constexpr int kCommonTag = 129;

    static MsgBoxUI* create();
    // Adds a box to the running scene (null without one).
    static MsgBoxUI* showRichMessage(int type, const std::string& content, int fontSize, int tag);
    std::string getDescription() const override { return "MsgBoxUI"; }

    int getType() const { return m_type; }
    const std::string& getRichContent() const { return m_content; }
    int getFontSize() const { return m_fontSize; }

    enum ButtonIndex { kOk = 0, kCancel = 1, kPurchase = 2, kVipUpgrade = 3, kUpdate = 4 };

    // The parts of the box's set-up that the app-wide message handling uses; the stand-in keeps
    // what it is told.
    void setType(int type) { m_type = type; }
    void setTitle(const std::string& title) { m_title = title; }
    const std::string& getTitle() const { return m_title; }
    void setRichContent(const std::string& text, int fontSize) {
        m_content = text;
        m_fontSize = fontSize;
    }
    void setCloseButtonVisible(bool visible) { m_closeVisible = visible; }
    bool isCloseButtonVisible() const { return m_closeVisible; }
    void setCloseWhenClickBg(bool close) { m_closeOnBackground = close; }
    bool isCloseWhenClickBg() const { return m_closeOnBackground; }
    void showLoginFailTitle() { m_loginFailTitle = true; }
    bool isLoginFailTitleShown() const { return m_loginFailTitle; }
    void setButtonCallback(std::function<void(int button)> callback) { m_callback = std::move(callback); }
    // Adds the box to the running scene at z-order 108, replacing a child with its tag.
    void open();
    // The quick-recharge box (stand-in: a box of type 3 naming the missing amount).
    static MsgBoxUI* showQuickRechargeMsgBox(long long missing, GoodsManager::GoodsType type);
    // One goods' purchase box (stand-in: a box of type 4 naming the goods; null goods, no box).
    static MsgBoxUI* createCellMallBox(const GoodsManager::GoodsInfo* goods);
    int getGoodsId() const { return m_goodsId; }
    void setCallback(std::function<void(int button)> callback) { m_callback = std::move(callback); }
    // The player pressed a button: the callback hears it.
    void pressButton(int button) {
        if (m_callback) m_callback(button);
    }

private:
    int m_type = 0;
    std::string m_content;
    int m_fontSize = 0;
    std::string m_title;
    bool m_closeVisible = true;
    bool m_closeOnBackground = true;
    bool m_loginFailTitle = false;
    int m_goodsId = 0;
    std::function<void(int)> m_callback;
};
