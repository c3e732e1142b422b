/*
 * Keeps one process-wide login record and passes its unique key on to AccountKey, so setAccount
 * and reset must be used rather than writing the key field directly.
 */
#include "lobby/LoginData.h"

#include "core/AccountKey.h"
#include "core/StringHelper.h"
#include "net/CHttpHelper.h"

LoginData& LoginData::get() {
    static LoginData data;
    return data;
}

void LoginData::setAccount(int channel, const std::string& account, const std::string& token,
                           const std::string& uniqueKey) {
    m_authChannel = channel;
    m_authAccount = account;
    m_authToken = token;
    m_accUniqKey = uniqueKey;
    // Without this call the per-account settings would still use the previous account's key.
    AccountKey::setAccountUniqueKey(uniqueKey);
}

void LoginData::reset() {
    *this = LoginData{};
    AccountKey::setAccountUniqueKey("");
}

std::string LoginData::getExternalAccountInfo(const std::string& key) const {
    if (key.empty()) return m_externalAccountInfo;
    for (const std::string& entry : StringHelper::Split(m_externalAccountInfo, ";")) {
        const size_t colon = entry.find(':');
        // Compares the whole name before the first colon, so "tok" does not match "token:YWJj";
        // entries without a colon are skipped.
        if (colon == std::string::npos || entry.substr(0, colon) != key) continue;
        std::vector<char> bytes = CHttpHelper::Base64Decode(entry.substr(colon + 1), false);
        return std::string(bytes.begin(), bytes.end());
    }
    return "";
}
