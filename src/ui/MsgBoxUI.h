// The one message box of the app: alerts, confirmations, connection and login failures, update
// prompts, purchase offers, the quit boxes, the big-winner banner and the room chooser. A box is a
// dialog built from "publish/MsgBoxUi_1_new.csb", whose "Panel_msgbox" holds one panel per kind of
// box (the tagged children) and, inside a panel's "Panel_buttons", one row of buttons per kind; the
// box's type picks which panel and which row show. A box is made per use, put over the running
// scene at z-order 108 when opened (a box with the same positive tag is replaced), reports the
// released button to its callback and removes itself from the scene when it closes.
//
// Every named widget is optional: a missing one, or one of another kind, leaves its step out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/GoodsManager.h"
#include "ui/UIBase.h"
#include "ui/UiLink.h"

namespace eng::ui {
class Button;
class Layout;
}  // namespace eng::ui

class MsgBoxUI : public UIBase {
public:
    static constexpr int kZOrder = 108;
    static constexpr const char* kLayoutFile = "publish/MsgBoxUi_1_new.csb";
    static constexpr int kBgLayerTag = 120;
    // Tags of the shared boxes.
    static constexpr int kQuickRechargeTag = 128;
    static constexpr int kCommonTag = 129;
    static constexpr int kExitTag = 131;
    static constexpr int kExitConfirmTag = 132;
    static constexpr int kBigWinnerTag = 133;
    static constexpr int kLoadingTag = 136;
    static constexpr int kSceneSelectTag = 137;
    static constexpr int kNeedVipTag = 138;

    enum Type {
        kTypeNormal = 0,       // plain message, one button
        kTypeExit = 1,         // quit game
        kTypeQuickCharge = 2,  // quick recharge
        kTypeExitConfirm = 3,  // quit confirmation with rewards
        kTypeChargeBox = 4,    // one goods' purchase
        kTypeUpdate = 5,       // update prompt, update and cancel
        kTypeUpdateOnly = 6,   // update prompt, update only
        kTypeBigWinner = 7,    // big-winner banner
        kTypeLoading = 8,      // loading box
        kTypeSceneSelect = 9,  // room chooser
    };
    enum ButtonIndex { kOk = 0, kCancel = 1, kPurchase = 2, kVipUpgrade = 3, kUpdate = 4 };
    using ButtonCallback = std::function<void(ButtonIndex)>;

    struct BigWinnerInfo {
        uint16_t vipLevel = 0;
        std::string name;
        long long coins = 0;
        std::string portraitUrl;
        bool show = false;
    };

    static MsgBoxUI* create();
    bool init() override;
    std::string getDescription() const override { return "MsgBoxUI"; }

    void open() override;
    // Removes the box from its parent (by an action); no dialog events.
    void close() override;

    void setType(int type);
    int getType() const { return m_type; }
    void setButtonCallback(ButtonCallback callback) { m_callback = std::move(callback); }
    void setCloseWhenClickButton(bool close) { m_closeOnButton = close; }
    void setCloseWhenClickBg(bool close) { m_closeOnBg = close; }
    bool isCloseWhenClickButton() const { return m_closeOnButton; }
    bool isCloseWhenClickBg() const { return m_closeOnBg; }
    eng::ui::Layout* getCurShowTheme() const { return m_panel; }

    // ---- Texts (below the current panel) ----
    void setTitle(const std::string& text);
    void setContent(const std::string& text);
    void setLeftContent(const std::string& text);
    void setRightContent(const std::string& text);
    // The mark-up text in white in "Panel_content"; raises "Label_title" by 20 points.
    void setRichContent(const std::string& text, int fontSize);
    void setCloseButtonVisible(bool visible);
    void showLoginFailTitle();
    void setMaskVisible(bool visible);
    void updateMaskVisible();
    void hideBg();
    void hideAllPanelsWithoutMask();
    // The steps of setType.
    void switchMainPanel(int type);
    void switchMainPanel(const std::string& name);
    void switchButton(int type);
    void switchButton(const std::string& name);
    void updateMainPanel();
    void updateButton();

    // The last rich content and its font size (what the player reads).
    const std::string& getRichContent() const { return m_richContent; }
    int getFontSize() const { return m_richFontSize; }

    // The index of a button name (-1 for other names).
    static int buttonIndexOf(const std::string& name);
    // Releasing the button of that index, as the player would: callback, then close when set.
    void pressButton(int index);

    // ---- Ready-made boxes ----
    static MsgBoxUI* showCommonMessage(const std::string& content, const std::string& title,
                                       ButtonCallback callback = nullptr);
    static MsgBoxUI* showMessageBox(const std::string& title, const std::string& content,
                                    const std::vector<std::string>& buttonTitles,
                                    ButtonCallback callback = nullptr);
    // A box of the type with the rich content over the running scene, opened (tag > 0 replaces).
    static MsgBoxUI* showRichMessage(int type, const std::string& content, int fontSize, int tag);
    static MsgBoxUI* createUpdateBox(int type, const std::string& text);
    static MsgBoxUI* createExitMsgBox();
    static MsgBoxUI* createExitConfirmBox();
    static MsgBoxUI* createBigWinnerBox(const BigWinnerInfo* info);
    static MsgBoxUI* showQuickRechargeMsgBox(long long missing, GoodsManager::GoodsType type);
    static MsgBoxUI* createCellMallBox(const GoodsManager::GoodsInfo* goods);
    static MsgBoxUI* createSceneSelect(int group);
    static MsgBoxUI* createLoadingBox();
    static void alertMall();

    // The older name kept for callers: same as setButtonCallback.
    void setCallback(std::function<void(int)> callback) {
        m_callback = callback ? ButtonCallback([callback](ButtonIndex i) { callback(i); }) : nullptr;
    }

private:
    eng::Node* findInPanel(const std::string& name) const;
    void wireButtons();
    void onButtonReleased(eng::ui::Button* button);
    void addBackgroundLayer();

    int m_type = 0;
    eng::ui::Layout* m_panel = nullptr;
    bool m_closeOnButton = true;
    bool m_closeOnBg = true;
    ButtonCallback m_callback;
    std::string m_richContent;
    int m_richFontSize = 0;
    eng::ui::Layout* m_bgLayer = nullptr;
    UiLink::PacketCallback m_onError;
};
