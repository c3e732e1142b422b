// The fishing game's requests, one sender per request, each built with the JSON writer ("type"
// first, "ACTION_NAME" last) and posted as a "Send" job; and the dispatcher of the server messages
// the worker routes here.
#pragma once

#include <rapidjson/document.h>

#include <string>

#include "engine/Types.h"

class POSTOFFICE {
public:
    // Posts {"jobType":"Send","jobData":<request>}; a request that is not JSON is dropped.
    static void DealSend(const std::string& text);

    static void Send_Get_User_info();
    static void Send_Auth(const std::string& roleId, const std::string& authKey);
    static void Send_Login(const std::string& userName, const std::string& password, int platType);
    static void Send_Into_Ship_Normal(int roomType);
    static void Send_Shoot(int bulletValue, float direction, const std::string& bulletId);
    static void Send_Hit(const std::string& fishId, const std::string& bulletId, eng::Vec2 point);
    static void Send_BugBullte(int coin);
    static void Send_ChatSend(const std::string& content);
    static void Send_ShootYuLei(int kind);
    static void Send_GiveYuLei(const std::string& userId);
    static void Send_GiveYuLeiSure(int kind, int number, const std::string& userId);
    static void Send_BuyYuLei(int kind, int count) {
        (void)kind;
        (void)count;
    }
    static void DealOpen(const rapidjson::Value&) {}
    static void DealClose(const rapidjson::Value&) {}
    static void DealError(const rapidjson::Value&) {}

    // The request texts (what the senders post), for the senders and their tests.
    static std::string textGetUserInfo();
    static std::string textAuth(const std::string& roleId, const std::string& authKey);
    static std::string textLogin(const std::string& userName, const std::string& password, int platType,
                                 const std::string& loginKey);
    static std::string textIntoShip(int roomType);
    static std::string textShoot(int bulletValue, float direction, const std::string& bulletId, bool longForm,
                                 bool moreGame, bool prizePanel);
    static std::string textHit(const std::string& fishId, const std::string& bulletId, eng::Vec2 point);
    static std::string textBuyBullet(int coin);
    static std::string textChat(const std::string& content);
    static std::string textShootYuLei(int kind);
    static std::string textGiveYuLei(const std::string& userId);
    static std::string textGiveYuLeiSure(int kind, int number, const std::string& userId);

    static void DealMessage(const rapidjson::Value& message);
    static void splitMsgGetUsersFromShip(rapidjson::Document& document, const rapidjson::Value& message);

    // The torpedo requests keep to this many characters (a longer one is not sent).
    static constexpr size_t kTorpedoTextLimit = 199;
};
