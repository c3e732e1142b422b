// The treasure side game's three requests and the dispatcher of its server messages (round idle,
// begin, others' bets, result, last results, the answer to the player's bet, betting status).
#pragma once

#include <rapidjson/document.h>

#include <string>

class POSTOFFICECB {
public:
    static void Send_cb_last_open();
    static void Send_cb_status(bool flag);
    static void Send_cb_bet(int times, int multiply);
    static void DealSend(const std::string& request);

    static std::string textLastOpen();
    static std::string textStatus(bool flag);
    static std::string textBet(int times, int multiply);

    // Types compared without regard to case; unknown types are ignored.
    static void DealMessage(const rapidjson::Value& message);
};
