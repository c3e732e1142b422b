/*
 * Builds text fields that carry an account or user id and a route id together with a signature.
 * The signature encrypts a short text under a key made from a configured prefix and that same id,
 * then encodes the result as Base64; the compact formats keep just a few characters of it. The hex
 * helpers convert between bytes and text. Nothing is stored between calls.
 */
#include "core/DevPrivateHelper.h"

#include "core/CBase64.h"
#include "core/CPEncrypt.h"
#include "core/GameConfig.h"

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

std::string signature(const std::string& nameOrId, const std::string& text) {
    return CBase64::encode(CPEncrypt::encrypt3(DevPrivateHelper::signingKey(nameOrId), text), false);
}

}  // namespace

std::string DevPrivateHelper::signingKey(const std::string& nameOrId) {
    std::string key = GameConfig::getInstance()->getValue(kKeyPrefixSetting, kDefaultKeyPrefix) + nameOrId;
    // The prefix comes first, so an overlong key loses the tail of the id; a shorter key is passed
    // on unpadded.
    if (key.size() > CPEncrypt::kKeyBytes) key.resize(CPEncrypt::kKeyBytes);
    return key;
}

std::string DevPrivateHelper::makeDevPrivateStr(const std::string& account, long long userId,
                                                const std::string& routeId, const std::string& payView,
                                                const std::string& channel) {
    // The signed text uses "=" and "&" while the output uses ":" and ";", so the two cannot be
    // swapped for one another.
    std::string sig = signature(account, "gs_acc=" + account + "&gs_routeid=" + routeId);
    return "gs_acc:" + account + ";gs_routeid:" + routeId + ";gs_cltpayview:" + payView +
           ";gs_cltchan:" + channel + ";gs_uid:" + std::to_string(userId) + ";gs_sig:" + sig;
}

std::string DevPrivateHelper::genPrivateSigOfMM(long long userId, const std::string& routeId) {
    std::string id = std::to_string(userId);
    std::string b64 = signature(id, "aY" + id + "XrY" + routeId);
    // Five Base64 characters become ten hex digits, of which three stay: "Qk..." gives "516b...",
    // hence "516".
    return bin2str(b64.substr(0, 5)).substr(0, 3);
}

std::string DevPrivateHelper::makeMMDevPrivateStr(long long userId, const std::string& routeId,
                                                  const std::string& vc, const std::string& oc) {
    std::string id = std::to_string(userId);
    return "V2aY" + id + "XrY" + routeId + "XvcY" + vc + "XocY" + oc + "XsY" +
           genPrivateSigOfMM(userId, routeId);
}

std::string DevPrivateHelper::oldVerGenPrivateSigOfMM(long long userId, const std::string& r) {
    std::string id = std::to_string(userId);
    return signature(id, "a=" + id + "&r=" + r).substr(0, 5);
}

std::string DevPrivateHelper::oldVerMakeMMDevPrivateStr(long long userId, const std::string& r,
                                                        const std::string& vc, const std::string& oc) {
    std::string id = std::to_string(userId);
    return bin2str("a=" + id + "&r=" + r + "&vc=" + vc + "&oc=" + oc + "&s=" + genPrivateSigOfMM(userId, r));
}

std::string DevPrivateHelper::bin2str(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, because a negative char shifted right would index before the digit table.
    for (unsigned char b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0f]);
    }
    return out;
}

std::string DevPrivateHelper::str2bin(const std::string& text) {
    std::string out;
    // Two digits make one byte; an odd last digit becomes a zero byte, so "4f5" yields 0x4f and
    // 0x00.
    for (size_t i = 0; i < text.size(); i += 2) {
        if (i + 1 < text.size())
            out.push_back(static_cast<char>(x2c(text.c_str() + i)));
        else
            out.push_back('\0');
    }
    return out;
}

unsigned char DevPrivateHelper::x2c(const char* text) {
    // The checks run left to right, so text[1] is not read past an early terminator. For "4f" the
    // result is 4 * 16 + 15 = 79; a non-hex character counts as 0.
    if (!text || text[0] == '\0' || text[1] == '\0') return 0;
    return static_cast<unsigned char>(hexValue(text[0]) * 16 + hexValue(text[1]));
}
