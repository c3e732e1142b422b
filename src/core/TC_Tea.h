// The one symmetric cipher of the system: a TEA-structured 64-bit block cipher with a 128-bit key,
// in two chaining modes that wrap the plain text in a random head, fill and salt and a zero tail, so
// equal messages encipher differently and a wrong key shows on deciphering. Used by the game link,
// the HTTP form posts and the enciphered ("ept") resource files. Render thread only for the random
// fill (the engine's 48-bit generator); otherwise stateless.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TC_Tea {
public:
    static constexpr size_t kKeySize = 16;
    static constexpr size_t kBlockSize = 8;
    static constexpr uint32_t kDelta = 0x9E3779B9u;
    static constexpr uint32_t kFinalSum = 0xE3779B90u;  // sum after 16 rounds
    // The marker that opens an enciphered resource file.
    static constexpr const char kFileMarker[] = "ept";
    static constexpr char kDefaultFileKeyFiller = '0';

    // ---- first chaining mode ----
    // key: 16 bytes. Returns the enciphered message (plainLen + 10 .. plainLen + 17 bytes).
    static std::vector<char> encrypt(const char* key, const char* plain, size_t plainLen);
    // Returns the plain body, or an empty vector when deciphering fails.
    static std::vector<char> decrypt(const char* key, const char* data, size_t len);
    // out must hold oi_symmetry_encrypt2_len(plainLen) bytes; outLen gets the bytes written.
    static void oi_symmetry_encrypt(const char* plain, size_t plainLen, const char* key, char* out,
                                    size_t& outLen);
    // outLen: in, the room in out; out, the body length. 1 on success, 0 on failure.
    static int oi_symmetry_decrypt(const char* data, size_t len, const char* key, char* out, size_t& outLen);

    // ---- second chaining mode (same layout and interface) ----
    static std::vector<char> encrypt2(const char* key, const char* plain, size_t plainLen);
    static std::vector<char> decrypt2(const char* key, const char* data, size_t len);
    static void oi_symmetry_encrypt2(const char* plain, size_t plainLen, const char* key, char* out,
                                     size_t& outLen);
    static int oi_symmetry_decrypt2(const char* data, size_t len, const char* key, char* out, size_t& outLen);

    // The enciphered length of a plain text of n bytes (both modes): n + 10 + fill.
    static size_t oi_symmetry_encrypt2_len(size_t n);

    // One 8-byte block under a 16-byte key (big-endian words).
    static void TeaEncryptECB(const char* in, const char* key, char* out);
    static void TeaDecryptECB(const char* in, const char* key, char* out);

    // ---- enciphered resource files ----
    // The 16-byte key of a resource file: its base name (after the last '/'), cut to 16 bytes or
    // padded with the filler character.
    static std::string getFileDecryptKey(const std::string& fileName);
    // The filler character shared with the tool that enciphers the resources (a setting; never
    // logged). Defaults to kDefaultFileKeyFiller.
    static void setFileKeyFiller(char filler);
    static char getFileKeyFiller();
    // True when the bytes open with the "ept" marker (short data never does).
    static bool isEncipheredFile(const std::string& bytes);
    // Deciphers an enciphered resource file's bytes in place (an undecipherable one becomes empty);
    // any other bytes are left as they are.
    static void decipherFileData(const std::string& fileName, std::string& bytes);
    // Makes the file utilities decipher every "ept" file they read (the stored user settings are
    // read apart and never pass through it).
    static void installFileDecipher();
};
