// What the fishing scene's panels report to: the in-game UI layer implements all five, and each
// panel controller holds the one it talks to.
#pragma once

#include <string>

class UiUserLeiListener {
public:
    virtual ~UiUserLeiListener() = default;
    // The stock of a torpedo kind; with none and showTip the no-torpedo tip is shown.
    virtual int checkYuLeiKucun(int kind, bool showTip) = 0;
    // request true: the player asks for a shot; false: a seat's shot plays.
    virtual void shootYuLei(int kind, bool request, int seat, long long amount) = 0;
};

class UiLeiListener {
public:
    virtual ~UiLeiListener() = default;
    virtual int getKucun(int kind) = 0;
    virtual void showGiveUi(int kind) = 0;
    virtual void buyYuLei(int kind) = 0;
};

class UiSideMenuListener {
public:
    virtual ~UiSideMenuListener() = default;
    virtual void showHelp() = 0;
    virtual void showDaoju() = 0;
    virtual void showExit() = 0;
};

class UiExitListener {
public:
    virtual ~UiExitListener() = default;
    virtual void onExitGame() = 0;
};

class UiGiveListener {
public:
    virtual ~UiGiveListener() = default;
    virtual void onGive(const std::string& userId, int kind, int count) = 0;
    virtual void showTip(const char* text) = 0;
};
