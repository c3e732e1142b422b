#include "core/CBase64.h"

#include <openssl/evp.h>

#include <vector>

namespace {

constexpr size_t kLineBytes = 57;  // 19 groups of 3 bytes: one 76-character line

int valueOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0;  // outside the alphabet
}

}  // namespace

size_t CBase64::encodedLength(size_t length, bool multiLine) {
    size_t chars = (length + 2) / 3 * 4;
    if (multiLine) chars += (length / 3 * 3) / kLineBytes * 2;
    return chars;
}

int CBase64::encode(const unsigned char* bytes, size_t length, char* out, bool multiLine) {
    size_t written = 0;
    size_t full = length / 3 * 3;
    size_t pos = 0;
    unsigned char* dst = reinterpret_cast<unsigned char*>(out);
    // The full-group part, a line of 57 bytes at a time; a line break follows each whole line.
    while (pos < full) {
        size_t chunk = full - pos < kLineBytes ? full - pos : kLineBytes;
        written += EVP_EncodeBlock(dst + written, bytes + pos, static_cast<int>(chunk));
        pos += chunk;
        if (multiLine && chunk == kLineBytes) {
            out[written++] = '\r';
            out[written++] = '\n';
        }
    }
    if (pos < length) written += EVP_EncodeBlock(dst + written, bytes + pos, static_cast<int>(length - pos));
    out[written] = '\0';
    return static_cast<int>(written);
}

std::string CBase64::encode(const std::string& bytes, bool multiLine) {
    if (bytes.empty()) return {};
    std::vector<char> out(encodedLength(bytes.size(), multiLine) + 1);
    int n = encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data(), multiLine);
    return std::string(out.data(), static_cast<size_t>(n));
}

int CBase64::decode(const char* chars, size_t length, unsigned char* out) {
    size_t written = 0;
    unsigned char group[4];
    int have = 0;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(chars[i]);
        if (c == '\r' || c == '\n') continue;
        group[have++] = c;
        if (have < 4) continue;
        have = 0;
        int v0 = valueOf(group[0]), v1 = valueOf(group[1]), v2 = valueOf(group[2]), v3 = valueOf(group[3]);
        out[written++] = static_cast<unsigned char>((v0 << 2) | (v1 >> 4));
        if (group[2] == '=') continue;
        out[written++] = static_cast<unsigned char>(((v1 & 0x0f) << 4) | (v2 >> 2));
        if (group[3] == '=') continue;
        out[written++] = static_cast<unsigned char>(((v2 & 0x03) << 6) | v3);
    }
    out[written] = '\0';
    return static_cast<int>(written);
}

std::string CBase64::decode(const std::string& text) {
    std::vector<unsigned char> out(text.size() / 4 * 3 + 1);
    int n = decode(text.data(), text.size(), out.data());
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n));
}
