// Triple DES (three keys, encrypt-decrypt-encrypt) in ECB mode with padding, for the signed payment
// private-data texts. The cipher itself is OpenSSL's; the key text is cut or zero-padded to 24 bytes.
// The DES building blocks (byte packing, one block under a key schedule) are exposed for callers that
// work block by block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CPEncrypt {
public:
    static constexpr size_t kKeyBytes = 24;

    // Pads with n bytes of value n (n = 8 - length % 8, so a whole extra block for a multiple of 8).
    static std::string encrypt3(const char* key, const unsigned char* data, size_t length);
    static std::string encrypt3(const std::string& key, const std::string& data);
    // Whole blocks only (a trailing partial block is dropped), then as many bytes off the end as the
    // last byte says (at most the whole text).
    static std::string decrypt3(const char* key, const unsigned char* data, size_t length);
    static std::string decrypt3(const std::string& key, const std::string& data);

    // --- building blocks ----------------------------------------------------------------------------
    // One DES key and its direction; OpenSSL expands the rounds' keys when a block is run.
    struct KeySchedule {
        unsigned char key[8] = {};
        bool encrypt = true;
    };
    struct Key3Schedule {
        KeySchedule k1, k2, k3;  // applied in this order to a block
    };

    // 8 bytes into two big-endian words, and back.
    static void scrunch(const unsigned char* bytes, uint32_t* words);
    static void unscrun(const uint32_t* words, unsigned char* bytes);
    // The schedule of one 8-byte key for encryption or decryption.
    static KeySchedule dealkey(const unsigned char* key8, bool encrypt);
    // One block (two words) through one DES under the schedule.
    static void desfunc(uint32_t* block, const KeySchedule& schedule);
    // The three schedules of a 24-byte key: E(K1) D(K2) E(K3) for encryption, the inverse order for
    // decryption.
    static Key3Schedule deal3key(const unsigned char* key24, bool encrypt);
    static void deal3(uint32_t* block, const Key3Schedule& schedule);

    // The key text's first 24 bytes (up to its NUL), zero-padded.
    static void makeKey(const char* key, unsigned char* key24);

private:
    static std::string run(const char* key, const unsigned char* data, size_t length, bool encrypt);
};
