// The private-data texts that some payment channels carry back to the game server, signed with Triple
// DES under a key made for each call from the build's key prefix (the setting "pay_sign_key_prefix",
// never logged) and the account name or user id, cut to 24 characters. Hex helpers included.
#pragma once

#include <string>

class DevPrivateHelper {
public:
    static constexpr const char* kKeyPrefixSetting = "pay_sign_key_prefix";
    static constexpr const char* kDefaultKeyPrefix = "Hc7Pay2Sig9";  // 11 characters

    static std::string makeDevPrivateStr(const std::string& account, long long userId,
                                         const std::string& routeId, const std::string& payView,
                                         const std::string& channel);
    // Always 3 lower-case hex characters.
    static std::string genPrivateSigOfMM(long long userId, const std::string& routeId);
    static std::string makeMMDevPrivateStr(long long userId, const std::string& routeId,
                                           const std::string& vc, const std::string& oc);
    static std::string oldVerGenPrivateSigOfMM(long long userId, const std::string& r);
    static std::string oldVerMakeMMDevPrivateStr(long long userId, const std::string& r,
                                                 const std::string& vc, const std::string& oc);

    // Two lower-case hex digits per byte.
    static std::string bin2str(const std::string& bytes);
    // Each pair of characters read as a hex byte; an odd last character gives a 0 byte.
    static std::string str2bin(const std::string& text);
    // The byte of the first two hex characters (either case); 0 when the text is shorter than 2.
    static unsigned char x2c(const char* text);

    // The signing key for an account name or a user id in decimal.
    static std::string signingKey(const std::string& nameOrId);
};
