#include "core/CPEncrypt.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>

void CPEncrypt::makeKey(const char* key, unsigned char* key24) {
    std::memset(key24, 0, kKeyBytes);
    if (!key) return;
    for (size_t i = 0; i < kKeyBytes && key[i] != '\0'; ++i) key24[i] = static_cast<unsigned char>(key[i]);
}

std::string CPEncrypt::run(const char* key, const unsigned char* data, size_t length, bool encrypt) {
    unsigned char key24[kKeyBytes];
    makeKey(key, key24);
    std::string in;
    if (encrypt) {
        size_t pad = 8 - length % 8;
        in.assign(reinterpret_cast<const char*>(data), length);
        in.append(pad, static_cast<char>(pad));
    } else {
        in.assign(reinterpret_cast<const char*>(data), length / 8 * 8);
    }
    std::string out(in.size(), '\0');
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int n = 0;
    bool ok = ctx &&
              EVP_CipherInit_ex(ctx.get(), EVP_des_ede3_ecb(), nullptr, key24, nullptr, encrypt ? 1 : 0) == 1;
    ok = ok && EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1;
    ok = ok && (in.empty() || EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                                               reinterpret_cast<const unsigned char*>(in.data()),
                                               static_cast<int>(in.size())) == 1);
    OPENSSL_cleanse(key24, sizeof key24);
    if (!ok) return {};
    out.resize(static_cast<size_t>(n));
    if (!encrypt && !out.empty()) {
        size_t drop = static_cast<unsigned char>(out.back());
        out.resize(drop >= out.size() ? 0 : out.size() - drop);
    }
    return out;
}

std::string CPEncrypt::encrypt3(const char* key, const unsigned char* data, size_t length) {
    return run(key, data, length, true);
}

std::string CPEncrypt::encrypt3(const std::string& key, const std::string& data) {
    return run(key.c_str(), reinterpret_cast<const unsigned char*>(data.data()), data.size(), true);
}

std::string CPEncrypt::decrypt3(const char* key, const unsigned char* data, size_t length) {
    return run(key, data, length, false);
}

std::string CPEncrypt::decrypt3(const std::string& key, const std::string& data) {
    return run(key.c_str(), reinterpret_cast<const unsigned char*>(data.data()), data.size(), false);
}

void CPEncrypt::scrunch(const unsigned char* bytes, uint32_t* words) {
    for (int w = 0; w < 2; ++w) {
        const unsigned char* b = bytes + 4 * w;
        words[w] = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    }
}

void CPEncrypt::unscrun(const uint32_t* words, unsigned char* bytes) {
    for (int w = 0; w < 2; ++w) {
        unsigned char* b = bytes + 4 * w;
        b[0] = static_cast<unsigned char>(words[w] >> 24);
        b[1] = static_cast<unsigned char>(words[w] >> 16);
        b[2] = static_cast<unsigned char>(words[w] >> 8);
        b[3] = static_cast<unsigned char>(words[w]);
    }
}

CPEncrypt::KeySchedule CPEncrypt::dealkey(const unsigned char* key8, bool encrypt) {
    KeySchedule ks;
    std::memcpy(ks.key, key8, 8);
    ks.encrypt = encrypt;
    return ks;
}

void CPEncrypt::desfunc(uint32_t* block, const KeySchedule& schedule) {
    // Single DES through the three-key cipher with K1 = K2 = K3, which OpenSSL offers without its
    // legacy provider: E(K, D(K, E(K, b))) is E(K, b).
    unsigned char key24[kKeyBytes];
    for (int i = 0; i < 3; ++i) std::memcpy(key24 + 8 * i, schedule.key, 8);
    unsigned char in[8], out[8];
    unscrun(block, in);
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int n = 0;
    bool ok = ctx && EVP_CipherInit_ex(ctx.get(), EVP_des_ede3_ecb(), nullptr, key24, nullptr,
                                       schedule.encrypt ? 1 : 0) == 1;
    ok = ok && EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1;
    ok = ok && EVP_CipherUpdate(ctx.get(), out, &n, in, 8) == 1 && n == 8;
    OPENSSL_cleanse(key24, sizeof key24);
    if (ok) scrunch(out, block);
}

CPEncrypt::Key3Schedule CPEncrypt::deal3key(const unsigned char* key24, bool encrypt) {
    Key3Schedule ks;
    if (encrypt) {
        ks.k1 = dealkey(key24, true);
        ks.k2 = dealkey(key24 + 8, false);
        ks.k3 = dealkey(key24 + 16, true);
    } else {
        ks.k1 = dealkey(key24 + 16, false);
        ks.k2 = dealkey(key24 + 8, true);
        ks.k3 = dealkey(key24, false);
    }
    return ks;
}

void CPEncrypt::deal3(uint32_t* block, const Key3Schedule& schedule) {
    desfunc(block, schedule.k1);
    desfunc(block, schedule.k2);
    desfunc(block, schedule.k3);
}
