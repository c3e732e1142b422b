// The logged-in account's facts as the start screen and the account system write them: the
// account-system and fishing-server addresses from the directory, the installed package's digest,
// and the channel, account, token and unique key of the last accepted "acclogin". They start empty
// and live for the process; the gateway authentication reads channel, account and token, and the
// unique key names the per-account stored settings. The token is never written to the log.
#pragma once

#include <string>

struct LoginData {
    std::string m_installApkMd5;
    std::string m_loginAddr;
    std::string m_buyuAddr;
    int m_authChannel = 0;
    std::string m_authAccount;
    std::string m_authToken;
    std::string m_accUniqKey;
    std::string m_externalAccountInfo;

    // The login plug-in's information: entries "key:base64 value" separated by ";".
    void setExternalAccountInfo(const std::string& info) { m_externalAccountInfo = info; }
    // The decoded value of a key; the whole text for ""; "" for an absent key.
    std::string getExternalAccountInfo(const std::string& key) const;

    static LoginData& get();
    // Stores an accepted login (and the account key of the per-account settings).
    void setAccount(int channel, const std::string& account, const std::string& token,
                    const std::string& uniqueKey);
    // Tests: everything empty again.
    void reset();
};
