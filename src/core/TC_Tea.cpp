#include "core/TC_Tea.h"

#include <atomic>
#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Random.h"

namespace {

constexpr int kRounds = 16;
constexpr size_t kSaltSize = 2;
constexpr size_t kTailSize = 7;

std::atomic<char> g_fileKeyFiller{TC_Tea::kDefaultFileKeyFiller};

inline uint32_t load32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void store32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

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

inline void encipherBlock(const unsigned char* in, const Key& k, unsigned char* out) {
    uint32_t y = load32(in), z = load32(in + 4), sum = 0;
    for (int i = 0; i < kRounds; ++i) {
        sum += TC_Tea::kDelta;
        y += (z << 4) + (z ^ k.k0) + k.k1 + ((z >> 5) ^ sum);
        z += (y << 4) + (y ^ k.k2) + k.k3 + ((y >> 5) ^ sum);
    }
    store32(out, y);
    store32(out + 4, z);
}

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

inline void xor8(unsigned char* dst, const unsigned char* a, const unsigned char* b) {
    for (int i = 0; i < 8; ++i) dst[i] = a[i] ^ b[i];
}

size_t fillFor(size_t n) {
    size_t r = (n + 1 + kSaltSize + kTailSize) % 8;
    return r == 0 ? 0 : 8 - r;
}

inline unsigned char randomByte() {
    return static_cast<unsigned char>(eng::Random::nextInt() & 0xFF);
}

// Lays the message out block by block and enciphers each full block in the chosen chaining mode.
template <bool kSecondMode>
class Encipherer {
public:
    Encipherer(const char* key, unsigned char* out) : key_(key), out_(out) {}

    void push(unsigned char b) {
        work_[pos_++] = b;
        if (pos_ == 8) flush();
    }
    void pushBytes(const unsigned char* p, size_t n) {
        while (n > 0) {
            size_t take = 8 - pos_;
            if (take > n) take = n;
            std::memcpy(work_ + pos_, p, take);
            pos_ += take;
            p += take;
            n -= take;
            if (pos_ == 8) flush();
        }
    }
    size_t written() const { return written_; }

private:
    void flush() {
        unsigned char* c = out_ + written_;
        if constexpr (!kSecondMode) {
            xor8(work_, work_, prevC_);
            encipherBlock(work_, key_, c);
        } else {
            unsigned char x[8], e[8];
            xor8(x, work_, prevC_);
            encipherBlock(x, key_, e);
            xor8(c, e, prevX_);
            std::memcpy(prevX_, x, 8);
        }
        std::memcpy(prevC_, c, 8);
        written_ += 8;
        pos_ = 0;
    }

    Key key_;
    unsigned char* out_;
    unsigned char work_[8] = {};
    unsigned char prevC_[8] = {};
    unsigned char prevX_[8] = {};
    size_t pos_ = 0;
    size_t written_ = 0;
};

template <bool kSecondMode>
void encipher(const char* plain, size_t n, const char* key, char* out, size_t& outLen) {
    Encipherer<kSecondMode> enc(key, reinterpret_cast<unsigned char*>(out));
    const size_t fill = fillFor(n);
    enc.push(static_cast<unsigned char>((randomByte() & 0xF8) | fill));
    for (size_t i = 0; i < fill; ++i) enc.push(randomByte());
    for (size_t i = 0; i < kSaltSize; ++i) enc.push(randomByte());
    enc.pushBytes(reinterpret_cast<const unsigned char*>(plain), n);
    static const unsigned char kZeros[kTailSize] = {};
    enc.pushBytes(kZeros, kTailSize);
    outLen = enc.written();
}

// Walks an enciphered message block by block, giving its plain bytes in order.
template <bool kSecondMode>
class Decipherer {
public:
    Decipherer(const char* key, const unsigned char* in, size_t len) : key_(key), in_(in), len_(len) {
        decipherBlock(in_, key_, x_);  // first block: nothing to chain with
        std::memcpy(plain_, x_, 8);
    }
    unsigned char head() const { return plain_[0]; }
    // Moves pos bytes on; false when that would run past the input.
    bool next(unsigned char& b) {
        if (pos_ == 8 && !advance()) return false;
        b = plain_[pos_++];
        return true;
    }
    bool nextBytes(unsigned char* dst, size_t n) {
        while (n > 0) {
            if (pos_ == 8 && !advance()) return false;
            size_t take = 8 - pos_;
            if (take > n) take = n;
            std::memcpy(dst, plain_ + pos_, take);
            pos_ += take;
            dst += take;
            n -= take;
        }
        return true;
    }

private:
    bool advance() {
        if (offset_ + 16 > len_) return false;
        const unsigned char* prevC = in_ + offset_;
        offset_ += 8;
        const unsigned char* c = in_ + offset_;
        if constexpr (!kSecondMode) {
            decipherBlock(c, key_, plain_);
            xor8(plain_, plain_, prevC);
        } else {
            unsigned char t[8];
            xor8(t, c, x_);
            decipherBlock(t, key_, x_);
            xor8(plain_, x_, prevC);
        }
        pos_ = 0;
        return true;
    }

    Key key_;
    const unsigned char* in_;
    size_t len_;
    size_t offset_ = 0;  // of the current block
    unsigned char x_[8];
    unsigned char plain_[8];
    size_t pos_ = 1;  // the head byte is read by head()
};

template <bool kSecondMode>
int decipher(const char* data, size_t len, const char* key, char* out, size_t& outLen) {
    if (data == nullptr || len % 8 != 0 || len < 16) return 0;
    const auto* in = reinterpret_cast<const unsigned char*>(data);
    Decipherer<kSecondMode> dec(key, in, len);
    const size_t fill = dec.head() & 7;
    // A negative body length wraps to a huge value and fails the room check.
    const size_t body = len - fill - 1 - kSaltSize - kTailSize;
    if (body > outLen || len < fill + 1 + kSaltSize + kTailSize) return 0;
    unsigned char skip;
    for (size_t i = 0; i < fill + kSaltSize; ++i)
        if (!dec.next(skip)) return 0;
    if (!dec.nextBytes(reinterpret_cast<unsigned char*>(out), body)) return 0;
    for (size_t i = 0; i < kTailSize; ++i) {
        unsigned char b;
        if (!dec.next(b) || b != 0) return 0;
    }
    outLen = body;
    return 1;
}

template <bool kSecondMode>
std::vector<char> encryptVector(const char* key, const char* plain, size_t n) {
    std::vector<char> out(2 * (n + 8));
    size_t written = 0;
    encipher<kSecondMode>(plain, n, key, out.data(), written);
    out.resize(written);
    return out;
}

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

bool TC_Tea::isEncipheredFile(const std::string& bytes) {
    return bytes.size() >= 3 && std::memcmp(bytes.data(), kFileMarker, 3) == 0;
}

void TC_Tea::decipherFileData(const std::string& fileName, std::string& bytes) {
    if (!isEncipheredFile(bytes)) return;
    const std::string key = getFileDecryptKey(fileName);
    std::vector<char> plain = decrypt(key.data(), bytes.data() + 3, bytes.size() - 3);
    bytes.assign(plain.begin(), plain.end());
}

void TC_Tea::installFileDecipher() {
    eng::FileUtils::getInstance().setDataFilter(
        [](const std::string& fullPath, std::string& bytes) { decipherFileData(fullPath, bytes); });
}
