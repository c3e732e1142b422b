/*
 * Enciphers and deciphers messages with a 16-round cipher on 64-bit blocks, and turns marked
 * resource files back into plain bytes as they are read. The public message calls choose a
 * chaining mode through a bool template argument and meet in encipher and decipher, while the ECB
 * pair handles one bare block with no layout or chaining. A message is one count byte, 0 to 7 fill
 * bytes, 2 salt bytes, the body and 7 zero bytes. Both directions must agree on key, mode and this
 * layout. The file key filler is the state kept here between calls.
 */
#include "core/TC_Tea.h"

#include <atomic>
#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Random.h"

namespace {

// Tied to TC_Tea::kFinalSum, which is 16 times kDelta modulo 2^32. Another round count needs
// another final sum, or deciphering starts from the wrong value.
constexpr int kRounds = 16;
constexpr size_t kSaltSize = 2;
constexpr size_t kTailSize = 7;

// Atomic, so one thread may set it while another derives a file key.
std::atomic<char> g_fileKeyFiller{TC_Tea::kDefaultFileKeyFiller};

// Builds the word from single bytes, so the result is the same on any host byte order and p needs
// no alignment.
inline uint32_t load32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void store32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Four big-endian words, loaded once per message. The constructor reads exactly 16 bytes and looks
// for no terminator, so the caller must supply that many.
struct Key {
    uint32_t k0, k1, k2, k3;
    explicit Key(const char* key) {
        auto* p = reinterpret_cast<const unsigned char*>(key);
        k0 = load32(p);
        k1 = load32(p + 4);
        k2 = load32(p + 8);
        k3 = load32(p + 12);
    }
};

// Both words are loaded before anything is stored, so in and out may be the same buffer.
inline void encipherBlock(const unsigned char* in, const Key& k, unsigned char* out) {
    uint32_t y = load32(in), z = load32(in + 4), sum = 0;
    for (int i = 0; i < kRounds; ++i) {
        sum += TC_Tea::kDelta;
        y += (z << 4) + (z ^ k.k0) + k.k1 + ((z >> 5) ^ sum);
        // Uses the y just updated above, which is why deciphering has to undo z before y. Unsigned
        // arithmetic wraps modulo 2^32, so each addition is exactly reversible.
        z += (y << 4) + (y ^ k.k2) + k.k3 + ((y >> 5) ^ sum);
    }
    store32(out, y);
    store32(out + 4, z);
}

// Runs the rounds of encipherBlock backwards: sum starts at its last value and drops by kDelta
// after each round, ending at 0.
inline void decipherBlock(const unsigned char* in, const Key& k, unsigned char* out) {
    uint32_t y = load32(in), z = load32(in + 4), sum = TC_Tea::kFinalSum;
    for (int i = 0; i < kRounds; ++i) {
        z -= (y << 4) + (y ^ k.k2) + k.k3 + ((y >> 5) ^ sum);
        y -= (z << 4) + (z ^ k.k0) + k.k1 + ((z >> 5) ^ sum);
        sum -= TC_Tea::kDelta;
    }
    store32(out, y);
    store32(out + 4, z);
}

// Gives the fill that makes the whole layout a multiple of 8. For n = 5 the fixed parts make 15,
// 15 % 8 is 7 and the fill is 1, so 16 bytes in all; for n = 6 the sum is already 16 and the fill
// is 0.
size_t fillFor(size_t n) {
    size_t r = (n + 1 + kSaltSize + kTailSize) % 8;
    return r == 0 ? 0 : 8 - r;
}

// The rounds of encipherBlock on words already in registers, so chaining needs no trip through
// bytes. Keep both bodies equal, or the ECB calls and the chained modes become different ciphers.
inline void encipherWords(uint32_t& y, uint32_t& z, const Key& k) {
    uint32_t sum = 0;
    for (int i = 0; i < kRounds; ++i) {
        sum += TC_Tea::kDelta;
        y += (z << 4) + (z ^ k.k0) + k.k1 + ((z >> 5) ^ sum);
        z += (y << 4) + (y ^ k.k2) + k.k3 + ((y >> 5) ^ sum);
    }
}

// Enciphers the layout in the chosen chaining mode: the head (fill count, fill, salt), the body and
// the zero tail are laid out in the output first, then enciphered there block by block, so every
// block takes the same straight path however the head and tail fall across block edges.
template <bool kSecondMode>
void encipher(const char* plainText, size_t n, const char* key, char* output, size_t& outLen) {
    const Key k(key);
    auto* out = reinterpret_cast<unsigned char*>(output);
    const size_t fill = fillFor(n);
    // The fill and salt bytes drawn in one go (the same sequence as one draw per byte).
    long draws[1 + 7 + kSaltSize];
    eng::Random::nextInts(draws, 1 + fill + kSaltSize);
    // The low three bits carry the fill count and the upper five stay random. A draw of 0xAB with
    // fill 5 gives 0xA8 | 5 = 0xAD, and decipher gets 5 back with & 7.
    out[0] = static_cast<unsigned char>((draws[0] & 0xF8) | static_cast<long>(fill));
    for (size_t i = 0; i < fill + kSaltSize; ++i) out[1 + i] = static_cast<unsigned char>(draws[1 + i] & 0xFF);
    const size_t headLen = 1 + fill + kSaltSize;
    // An empty body may come with a null pointer, which memmove must not be given even for zero
    // bytes.
    if (n != 0) std::memmove(out + headLen, plainText, n);
    std::memset(out + headLen + n, 0, kTailSize);
    const size_t total = headLen + n + kTailSize;
    uint32_t cy = 0, cz = 0;  // the previous enciphered block
    uint32_t xy = 0, xz = 0;  // the previous chained input (second mode)
    for (size_t at = 0; at < total; at += 8) {
        // cy and cz start at zero, so the first block goes in unchanged and later ones are mixed
        // with the enciphered block before them.
        uint32_t y = load32(out + at) ^ cy, z = load32(out + at + 4) ^ cz;
        if constexpr (!kSecondMode) {
            encipherWords(y, z, k);
            cy = y;
            cz = z;
        } else {
            // The second mode also mixes the previous block's chained input into the result. This
            // block's input is saved first because encipherWords overwrites y and z.
            const uint32_t iy = y, iz = z;
            encipherWords(y, z, k);
            cy = y ^ xy;
            cz = z ^ xz;
            xy = iy;
            xz = iz;
        }
        store32(out + at, cy);
        store32(out + at + 4, cz);
    }
    outLen = total;
}

inline void decipherWords(uint32_t& y, uint32_t& z, const Key& k) {
    uint32_t sum = TC_Tea::kFinalSum;
    for (int i = 0; i < kRounds; ++i) {
        z -= (y << 4) + (y ^ k.k2) + k.k3 + ((y >> 5) ^ sum);
        y -= (z << 4) + (z ^ k.k0) + k.k1 + ((z >> 5) ^ sum);
        sum -= TC_Tea::kDelta;
    }
}

// Deciphers block by block; blocks wholly inside the body go straight to the output, the first and
// last ones are taken apart (fill and salt skipped, the tail checked).
template <bool kSecondMode>
int decipher(const char* data, size_t len, const char* key, char* output, size_t& outLen) {
    // Even an empty body enciphers to 16 bytes (10 fixed plus 6 fill), so anything shorter or not
    // in whole blocks is refused. outLen changes only on success.
    if (data == nullptr || len % 8 != 0 || len < 16) return 0;
    const Key k(key);
    const auto* in = reinterpret_cast<const unsigned char*>(data);
    auto* out = reinterpret_cast<unsigned char*>(output);
    uint32_t cy = 0, cz = 0;  // the previous enciphered block
    uint32_t xy = 0, xz = 0;  // the previous deciphered chain value (second mode)
    size_t headLen = 0, bodyEnd = 0;
    for (size_t at = 0; at < len; at += 8) {
        const uint32_t ey = load32(in + at), ez = load32(in + at + 4);
        uint32_t y, z;
        if constexpr (!kSecondMode) {
            y = ey;
            z = ez;
            decipherWords(y, z, k);
        } else {
            // Undoes the second mode in reverse order: the previous chained input comes off before
            // the rounds, the previous enciphered block after them.
            y = ey ^ xy;
            z = ez ^ xz;
            decipherWords(y, z, k);
            xy = y;
            xz = z;
        }
        y ^= cy;
        z ^= cz;
        cy = ey;
        cz = ez;
        // The fill count is readable only once the first block is deciphered, and every later
        // offset depends on it.
        if (at == 0) {
            const size_t fill = (y >> 24) & 7;
            // A negative body length wraps to a huge value and fails the room check.
            const size_t body = len - fill - 1 - kSaltSize - kTailSize;
            if (len < fill + 1 + kSaltSize + kTailSize || body > outLen) return 0;
            headLen = 1 + fill + kSaltSize;
            bodyEnd = headLen + body;
        }
        // With len 24 and fill 0, headLen is 3 and bodyEnd 17, so the block at 8 lies wholly in
        // the body and lands at out + 5. The blocks at 0 and 16 take the byte path below.
        if (at >= headLen && at + 8 <= bodyEnd) {
            store32(out + (at - headLen), y);
            store32(out + (at - headLen) + 4, z);
            continue;
        }
        unsigned char block[8];
        store32(block, y);
        store32(block + 4, z);
        for (size_t j = 0; j < 8; ++j) {
            const size_t i = at + j;
            if (i < headLen) continue;
            // A nonzero tail byte means a wrong key or altered data. Body bytes may already be in
            // the output by then, so callers must ignore it when 0 is returned.
            if (i < bodyEnd)
                out[i - headLen] = block[j];
            else if (block[j] != 0)
                return 0;
        }
    }
    outLen = bodyEnd - headLen;
    return 1;
}

template <bool kSecondMode>
std::vector<char> encryptVector(const char* key, const char* plain, size_t n) {
    std::vector<char> out(1 + fillFor(n) + kSaltSize + n + kTailSize);  // the exact enciphered length
    size_t written = 0;
    encipher<kSecondMode>(plain, n, key, out.data(), written);
    out.resize(written);
    return out;
}

// The body is at least 10 bytes shorter than the data, so the room always suffices. A failure and
// an enciphered empty body both give an empty vector.
template <bool kSecondMode>
std::vector<char> decryptVector(const char* key, const char* data, size_t len) {
    std::vector<char> out(2 * len);
    size_t room = out.size();
    if (!decipher<kSecondMode>(data, len, key, out.data(), room)) return {};
    out.resize(room);
    return out;
}

}  // namespace

std::vector<char> TC_Tea::encrypt(const char* key, const char* plain, size_t plainLen) {
    return encryptVector<false>(key, plain, plainLen);
}

std::vector<char> TC_Tea::decrypt(const char* key, const char* data, size_t len) {
    return decryptVector<false>(key, data, len);
}

std::vector<char> TC_Tea::encrypt2(const char* key, const char* plain, size_t plainLen) {
    return encryptVector<true>(key, plain, plainLen);
}

std::vector<char> TC_Tea::decrypt2(const char* key, const char* data, size_t len) {
    return decryptVector<true>(key, data, len);
}

void TC_Tea::oi_symmetry_encrypt(const char* plain, size_t plainLen, const char* key, char* out,
                                 size_t& outLen) {
    encipher<false>(plain, plainLen, key, out, outLen);
}

int TC_Tea::oi_symmetry_decrypt(const char* data, size_t len, const char* key, char* out, size_t& outLen) {
    return decipher<false>(data, len, key, out, outLen);
}

void TC_Tea::oi_symmetry_encrypt2(const char* plain, size_t plainLen, const char* key, char* out,
                                  size_t& outLen) {
    encipher<true>(plain, plainLen, key, out, outLen);
}

int TC_Tea::oi_symmetry_decrypt2(const char* data, size_t len, const char* key, char* out, size_t& outLen) {
    return decipher<true>(data, len, key, out, outLen);
}

size_t TC_Tea::oi_symmetry_encrypt2_len(size_t n) {
    return n + 1 + kSaltSize + kTailSize + fillFor(n);
}

void TC_Tea::TeaEncryptECB(const char* in, const char* key, char* out) {
    encipherBlock(reinterpret_cast<const unsigned char*>(in), Key(key),
                  reinterpret_cast<unsigned char*>(out));
}

void TC_Tea::TeaDecryptECB(const char* in, const char* key, char* out) {
    decipherBlock(reinterpret_cast<const unsigned char*>(in), Key(key),
                  reinterpret_cast<unsigned char*>(out));
}

// For "res/ui.png" the base name has 6 characters, so ten fillers follow: "ui.png0000000000" with
// the default filler. A renamed file therefore gets a different key.
std::string TC_Tea::getFileDecryptKey(const std::string& fileName) {
    const size_t slash = fileName.rfind('/');
    std::string key = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    if (key.size() >= kKeySize) return key.substr(0, kKeySize);
    key.append(kKeySize - key.size(), getFileKeyFiller());
    return key;
}

void TC_Tea::setFileKeyFiller(char filler) {
    g_fileKeyFiller.store(filler);
}

char TC_Tea::getFileKeyFiller() {
    return g_fileKeyFiller.load();
}

// Compares 3 bytes because the marker array also holds a terminating NUL, which the files do not
// carry.
bool TC_Tea::isEncipheredFile(const std::string& bytes) {
    return bytes.size() >= 3 && std::memcmp(bytes.data(), kFileMarker, 3) == 0;
}

void TC_Tea::decipherFileData(const std::string& fileName, std::string& bytes) {
    if (!isEncipheredFile(bytes)) return;
    const std::string key = getFileDecryptKey(fileName);
    // The marker is not part of the message; the 8-byte block rule applies to what follows it, so
    // the shortest file that deciphers has 19 bytes.
    std::vector<char> plain = decrypt(key.data(), bytes.data() + 3, bytes.size() - 3);
    bytes.assign(plain.begin(), plain.end());
}

// The filter receives the full path, which getFileDecryptKey reduces to the base name. The filler
// is read anew for each file, so it may be set after installing but before the first short-named
// file is read.
void TC_Tea::installFileDecipher() {
    eng::FileUtils::getInstance().setDataFilter(
        [](const std::string& fullPath, std::string& bytes) { decipherFileData(fullPath, bytes); });
}
