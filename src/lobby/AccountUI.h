// The hall's profile dialog: the player's number, bound phone, nickname, coins, VIP level and
// progress and four play statistics; changing portrait, gender and nickname; a shortcut to the
// shop; switching account on a channel login; and, in moderator mode, the two chat-record pages.
// Every opening refreshes from the player state; the server's answers update it while it exists.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "net/MsgDispatcher.h"
#include "ui/UIBase.h"

class FieldMirror;

class AccountUI : public UIBase {
public:
    static constexpr const char* kLayout = "publish/AccountUi_1_new.csb";
    static constexpr int kVipBarActionTag = 64;
    static constexpr int kMaxNameChars = 6;

    static AccountUI* create();
    bool init() override;
    std::string getDescription() const override { return "AccountUI"; }
    void open() override;
    void close() override;

    void setClickMallCallback(std::function<void()> callback) { m_mallCallback = std::move(callback); }
    void needShowBg(bool show);

    void setId(const char* text);
    void setAccount(const char* text);
    void setNickname(const char* text);
    void setCoin(long long coins);
    void setVipLv(int level);
    void setBarNum(int n);
    void set777Num(int n);
    void setBankerNum(int n);
    void setBankruptcy(int n);
    void setVipExp(int cur, int max);
    void switchGender(int gender);
    void updateGender();
    void initData();

    float getLastVipShare() const { return m_lastVipShare; }
    // The share of a VIP bar: cur / max in percent, capped at 100; with a maximum of 0, 0 when the
    // current is at most 0, else 100.
    static float vipShare(int cur, int max);

    static constexpr int kNameFontSize = 28;
    static constexpr int kNameMirrorChars = 6;
    FieldMirror* getNameMirror() const { return m_nameMirror.get(); }

private:
    void initUI();
    void initMsg();
    void initPortait();
    void initInputPanel();
    void initGender();
    void resetInputPanel();
    void setLabel(const char* name, const std::string& text);
    void setStat(const char* name, const char* formatKey, int n);

    std::function<void()> m_mallCallback;
    std::shared_ptr<FieldMirror> m_nameMirror;
    float m_lastVipShare = 0.f;
    int m_vipBarSeconds = 1;
    std::string m_unboundHint;
    MsgDispatcher::Callback m_onNick, m_onAttr, m_onBind, m_onReplace, m_onUnbind;
};
