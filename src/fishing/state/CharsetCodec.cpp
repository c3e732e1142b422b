/*
 * Converts between byte text in UTF-8, GB18030, GBK or GB2312 and zero-terminated UTF-16 arrays.
 * UTF-8 is decoded and encoded by hand, while the three Chinese sets share one pair of loops,
 * steered by the Rules row that the concrete codec's rules() returns, with iconv supplying the
 * character mapping. Each conversion allocates its output for the worst case up front and hands it
 * to the caller, so the loops write without checking room. Unreadable input generally turns into
 * U+FFFD when decoding and '?' when encoding, and the conversion carries on.
 */
#include "fishing/state/CharsetCodec.h"

#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr unsigned short kReplacement = 0xFFFD;

// One iconv conversion descriptor for the length of a conversion.
class Iconv {
public:
    // A failed open is kept as the value -1, which ok() tests; convert then reports -1 for each
    // call.
    Iconv(const char* to, const char* from) : _cd(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(_cd);
    }
    // Not copyable, because two owners would close the same descriptor.
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return _cd != reinterpret_cast<iconv_t>(-1); }

    // Converts one whole sequence; the number of output bytes, or -1 when it does not convert.
    int convert(const unsigned char* in, size_t inLen, unsigned char* out, size_t outRoom) {
        if (!ok()) return -1;
        // Returns the descriptor to its initial state, since it is reused from character to
        // character and an earlier failed call must not affect this one.
        iconv(_cd, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = inLen;
        size_t outLeft = outRoom;
        // Input left over counts as failure too, so a caller never gets the result of half a
        // sequence.
        if (iconv(_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
            return -1;
        // Flush any shift state (none for these sets, but keep the descriptor clean).
        if (iconv(_cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return -1;
        return static_cast<int>(outRoom - outLeft);
    }

private:
    iconv_t _cd;
};

// Appends the UTF-16 units of the code point (a surrogate pair above U+FFFF).
void putUnits(unsigned short* out, int& n, unsigned cp) {
    // U+1F600 becomes 0xF600 after the subtraction, giving the units D83D and DE00. The caller
    // must have room for two units.
    if (cp > 0xFFFF) {
        cp -= 0x10000;
        out[n++] = static_cast<unsigned short>(0xD800 + (cp >> 10));
        out[n++] = static_cast<unsigned short>(0xDC00 + (cp & 0x3FF));
    } else {
        out[n++] = static_cast<unsigned short>(cp);
    }
}

// Decodes a sequence of a two- or four-byte set to code points; -1 when unmapped.
long decodeMultiByte(Iconv& cv, const unsigned char* in, size_t len) {
    unsigned char buf[8];
    const int n = cv.convert(in, len, buf, sizeof buf);
    // One code point is exactly four bytes of UTF-32LE. The buffer has room for two, so a code
    // that maps to a pair of code points arrives as eight bytes and is refused here.
    if (n != 4) return -1;
    const unsigned long cp =
        buf[0] | (buf[1] << 8) | (buf[2] << 16) | (static_cast<unsigned long>(buf[3]) << 24);
    if (cp == 0 || cp > 0x10FFFF) return -1;
    return static_cast<long>(cp);
}

// Encodes a code point into a multi-byte set; the number of bytes (0 when it has no code).
int encodeMultiByte(Iconv& cv, unsigned cp, unsigned char* out, size_t room) {
    // Laid out low byte first by hand to match the "UTF-32LE" converters, whatever the byte order
    // of the machine.
    const unsigned char in[4] = {static_cast<unsigned char>(cp), static_cast<unsigned char>(cp >> 8),
                                 static_cast<unsigned char>(cp >> 16), static_cast<unsigned char>(cp >> 24)};
    const int n = cv.convert(in, 4, out, room);
    return n > 0 ? n : 0;
}

bool isNonCharacter(unsigned cp) {
    // The mask catches the last two code points of every plane, such as U+FFFE, U+FFFF and
    // U+1FFFE.
    return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

bool isGbkTrail(unsigned char b) {
    // 0x7F is the gap between the two ranges.
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
}

bool isEucTrail(unsigned char b) {
    return b >= 0xA1 && b <= 0xFE;
}

bool isDigit(unsigned char b) {
    return b >= 0x30 && b <= 0x39;
}

// Lets an empty text be told apart from a failure, which is null.
std::unique_ptr<unsigned short[]> emptyUnits() {
    auto out = std::make_unique<unsigned short[]>(1);
    out[0] = 0;
    return out;
}

// Reads the next code point of a UTF-16 text: a surrogate pair joined, an unpaired surrogate as -1.
long nextCodePoint(const unsigned short* units, int length, int& i) {
    const unsigned u = units[i++];
    if (u >= 0xD800 && u <= 0xDBFF) {
        if (i < length && units[i] >= 0xDC00 && units[i] <= 0xDFFF) {
            const unsigned low = units[i++];
            return 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        }
        // Only the high surrogate has been consumed; the unit after it is read afresh by the next
        // call.
        return -1;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) return -1;
    return u;
}

// The encoders of the table sets: one character (a code point, or a lone UTF-16 unit) to its bytes;
// the number of bytes, 0 when it has none.
int encodeGb18030(unsigned cp, unsigned char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    // One descriptor per thread: it carries conversion state, so threads cannot use it at the same
    // time, and reopening it for each character would be costly.
    thread_local Iconv cv("GB18030", "UTF-32LE");
    unsigned char buf[8];
    const int k = encodeMultiByte(cv, cp, buf, sizeof buf);
    if (k != 2 && k != 4) return 0;
    for (int j = 0; j < k; ++j) out[j] = buf[j];
    return k;
}

int encodeGbk(unsigned cp, unsigned char* out) {
    return qt_UnicodeToGbk(cp, out);
}

int encodeGb2312(unsigned cp, unsigned char* out) {
    const int k = qt_UnicodeToGbk(cp, out);
    // GB2312 is taken as the part of GBK where both bytes lie above 0xA0, so a code such as 81 40
    // is refused. One-byte ASCII results pass through.
    if (k == 2 && !(out[0] > 0xA0 && out[1] > 0xA0)) return 0;
    return k;
}

}  // namespace

// How one table set reads and writes: the iconv name its codes decode through, its lead and trail
// bytes, whether it has four-byte codes, what a lead byte cut off by the end gives, how far a bad
// trail byte is skipped, and its encoder with the room it needs per unit.
struct QGb18030Codec::Rules {
    const char* iconvName;
    unsigned char leadLow;
    bool (*isTrail)(unsigned char);
    bool fourByte;
    // When set, a lead byte at the very end vanishes; otherwise it leaves one U+FFFD.
    bool dropLoneLead;
    // With 2 the bad trail byte is swallowed along with its lead; with 1 it is read again as the
    // start of the next character.
    int badTrailSkip;
    bool joinPairs;
    // Sizes the output buffer, so it must not be less than the most bytes encode can return for
    // one unit.
    int bytesPerUnit;
    int (*encode)(unsigned, unsigned char*);
};

namespace {

const QGb18030Codec::Rules kGb18030Rules{"GB18030", 0x81, isGbkTrail, true, false, 2, true, 4, encodeGb18030};
// Decodes through the GB18030 table but without the four-byte form, so a digit after a lead byte
// is a bad trail byte here.
const QGb18030Codec::Rules kGbkRules{"GB18030", 0x81, isGbkTrail, false, true, 2, false, 2, encodeGbk};
const QGb18030Codec::Rules kGb2312Rules{"EUC-CN", 0xA1, isEucTrail, false, true, 1, false, 2, encodeGb2312};

}  // namespace

// Names match exactly, including case: "utf-8" gives null, as does a null name.
std::unique_ptr<CCharsetCodec> CCharsetCodec::codecForName(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "UTF-8") == 0) return std::make_unique<QUtf8Codec>();
    if (std::strcmp(name, "GBK") == 0) return std::make_unique<QGbkCodec>();
    if (std::strcmp(name, "GB2312") == 0) return std::make_unique<QGb2312Codec>();
    if (std::strcmp(name, "GB18030") == 0) return std::make_unique<QGb18030Codec>();
    return nullptr;
}

std::unique_ptr<CCharsetCodec> CCharsetCodec::codecForName(_codecType type) {
    const char* name = nullptr;
    switch (type) {
        case kUtf8:
            name = "UTF-8";
            break;
        case kGbk:
            name = "GBK";
            break;
        case kGb2312:
            name = "GB2312";
            break;
        case kGb18030:
            name = "GB18030";
            break;
    }
    // Reached with a null name when the value is none of the enumerators.
    if (!name) return nullptr;
    char buffer[260];
    std::snprintf(buffer, sizeof buffer, "%s", name);
    return codecForName(buffer);
}

std::unique_ptr<unsigned short[]> CCharsetCodec::convertToUnicode(const char* text) {
    return convertToUnicode(text, text ? static_cast<int>(std::strlen(text)) : 0);
}

std::unique_ptr<char[]> CCharsetCodec::convertFromUnicode(const unsigned short* units) {
    return convertFromUnicode(units, caculateLength(units));
}

// Counts up to the first zero unit, so the array must be terminated; null counts as length 0.
int CCharsetCodec::caculateLength(const unsigned short* units) {
    if (!units) return 0;
    int n = 0;
    while (units[n]) ++n;
    return n;
}

// Returns 0 when nothing is objected to, else the byte at which the check stopped. The reason is
// optional and is written only on a failure.
int CCharsetCodec::CheckUtfChar(const char* text, const char** reason) {
    if (!text) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (; *p; ++p) {
        const unsigned char b = *p;
        if (b < 0x80) continue;
        const unsigned high = b >> 4;
        if ((high >= 0x8 && high <= 0xB) || high == 0xF) {
            if (reason) *reason = "start";
            return b;
        }
        // At the end of the text p[1] is the terminator, which fails this range test, so the scan
        // cannot step past it.
        if (!(p[1] >= 0x80 && p[1] <= 0xBF)) {
            if (reason) *reason = "continuation";
            return b;
        }
        ++p;
    }
    return 0;
}

// ---- UTF-8 ----

std::unique_ptr<unsigned short[]> QUtf8Codec::convertToUnicode(const char* bytes, int length) {
    if (!bytes || length <= 0) return nullptr;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    int i = 0;
    // A text consisting only of the three mark bytes is not skipped here; it decodes to U+FEFF and
    // is dropped further down, giving an empty result.
    if (length > 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF) i = 3;
    auto out = std::make_unique<unsigned short[]>(static_cast<size_t>(length) * 2 + 1);
    int n = 0;
    while (i < length) {
        const unsigned char b = in[i];
        if (b < 0x80) {
            out[n++] = b;
            ++i;
            continue;
        }
        int need;
        unsigned cp;
        // The smallest code point that needs this many bytes; it exposes overlong forms, such as
        // C0 80 for zero.
        unsigned minimum;
        if (b >= 0xC0 && b <= 0xDF) {
            need = 1, cp = b & 0x1F, minimum = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2, cp = b & 0x0F, minimum = 0x800;
        } else if (b >= 0xF0 && b <= 0xF7) {
            need = 3, cp = b & 0x07, minimum = 0x10000;
        } else {
            out[n++] = kReplacement;
            ++i;
            continue;
        }
        // True when the last byte needed lies beyond the end. E4 B8 as the final bytes needs one
        // more, so it gives two replacements.
        if (i + need >= length) {
            // Cut off by the end: one replacement per byte that is left, unless a byte inside is
            // no continuation byte (then the usual restart applies).
            bool allTrail = true;
            for (int k = i + 1; k < length; ++k)
                if ((in[k] & 0xC0) != 0x80) allTrail = false;
            if (allTrail) {
                for (int k = i; k < length; ++k) out[n++] = kReplacement;
                break;
            }
        }
        bool broken = false;
        // Stays inside the input even for a cut-off sequence: that case only gets here with a
        // non-continuation byte before the end, and the loop stops at it.
        for (int k = 1; k <= need; ++k) {
            const unsigned char c = in[i + k];
            if ((c & 0xC0) != 0x80) {
                broken = true;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (broken) {
            out[n++] = kReplacement;
            // Only the lead is given up, so the byte that broke the sequence is read again: E4 41
            // yields U+FFFD and then 'A'.
            ++i;
            continue;
        }
        i += need + 1;
        // The sequence is well formed here but its value is not allowed, so all of it gives one
        // replacement: ED A0 80, a surrogate, becomes a single U+FFFD.
        if (cp < minimum || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF || isNonCharacter(cp)) {
            out[n++] = kReplacement;
            continue;
        }
        // A byte order mark is dropped only while nothing has been written; later ones are kept as
        // characters.
        if (cp == 0xFEFF && n == 0) continue;
        putUnits(out.get(), n, cp);
    }
    out[n] = 0;
    return out;
}

std::unique_ptr<char[]> QUtf8Codec::convertFromUnicode(const unsigned short* units, int length) {
    if (!units || length <= 0) return nullptr;
    // A single unit needs at most three bytes, and one more is added for the terminator.
    auto out = std::make_unique<char[]>(static_cast<size_t>(length) * 3 + 1);
    int n = 0;
    int i = 0;
    while (i < length) {
        const long cp = nextCodePoint(units, length, i);
        // Lone surrogates and noncharacters are not written as UTF-8, matching what the decoder
        // refuses.
        if (cp < 0 || isNonCharacter(static_cast<unsigned>(cp))) {
            out[n++] = '?';
        } else if (cp < 0x80) {
            out[n++] = static_cast<char>(cp);
        } else if (cp < 0x800) {
            out[n++] = static_cast<char>(0xC0 | (cp >> 6));
            out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out[n++] = static_cast<char>(0xE0 | (cp >> 12));
            out[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Two units in, four bytes out: within the three bytes per unit of the buffer.
            out[n++] = static_cast<char>(0xF0 | (cp >> 18));
            out[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    out[n] = 0;
    return out;
}

// ---- GB18030, GBK, GB2312 ----

const QGb18030Codec::Rules& QGb18030Codec::rules() const {
    return kGb18030Rules;
}

const QGb18030Codec::Rules& QGbkCodec::rules() const {
    return kGbkRules;
}

const QGb18030Codec::Rules& QGb2312Codec::rules() const {
    return kGb2312Rules;
}

std::unique_ptr<unsigned short[]> QGb18030Codec::convertToUnicode(const char* bytes, int length) {
    const Rules& r = rules();
    if (!bytes) return nullptr;
    if (length <= 0) return emptyUnits();
    // Opened once per call and shared by all characters of the text; an unavailable conversion
    // makes the whole call return null.
    Iconv cv("UTF-32LE", r.iconvName);
    if (!cv.ok()) return nullptr;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    auto out = std::make_unique<unsigned short[]>(static_cast<size_t>(length) * 2 + 1);
    int n = 0;
    int i = 0;
    while (i < length) {
        const unsigned char b = in[i];
        if (b < 0x80) {
            out[n++] = b;
            ++i;
            continue;
        }
        // Below leadLow lie 0x80 for GB18030 and GBK, and 0x80 to 0xA0 for GB2312; 0xFF is no lead
        // byte in any of them.
        if (b < r.leadLow || b == 0xFF) {
            out[n++] = kReplacement;
            ++i;
            continue;
        }
        if (i + 1 >= length) {
            if (!r.dropLoneLead) out[n++] = kReplacement;
            break;
        }
        const unsigned char t = in[i + 1];
        // A digit in second place marks the four-byte form, for example 81 30 81 30 for U+0080. If
        // the rest does not fit, only the lead is replaced and the digit is then read as plain
        // ASCII.
        if (r.fourByte && isDigit(t)) {
            if (i + 3 < length && in[i + 2] >= 0x81 && in[i + 2] <= 0xFE && isDigit(in[i + 3])) {
                const long cp = decodeMultiByte(cv, in + i, 4);
                putUnits(out.get(), n, cp < 0 ? kReplacement : static_cast<unsigned>(cp));
                i += 4;
            } else {
                out[n++] = kReplacement;
                i += 1;
            }
            continue;
        }
        if (!r.isTrail(t)) {
            out[n++] = kReplacement;
            i += r.badTrailSkip;
            continue;
        }
        const long cp = decodeMultiByte(cv, in + i, 2);
        // A two-byte code is accepted only when it maps to a single UTF-16 unit.
        putUnits(out.get(), n, cp < 0 || cp > 0xFFFF ? kReplacement : static_cast<unsigned>(cp));
        i += 2;
    }
    out[n] = 0;
    return out;
}

std::unique_ptr<char[]> QGb18030Codec::convertFromUnicode(const unsigned short* units, int length) {
    const Rules& r = rules();
    // Zero units give an empty string here, whereas the UTF-8 codec returns null for them.
    if (!units || length < 0) return nullptr;
    auto out = std::make_unique<char[]>(static_cast<size_t>(length) * r.bytesPerUnit + 1);
    int n = 0;
    int i = 0;
    while (i < length) {
        // Both branches advance i: by one unit, or by two for a joined pair.
        const long cp = r.joinPairs ? nextCodePoint(units, length, i) : units[i++];
        unsigned char code[4];
        const int k = cp < 0 ? 0 : r.encode(static_cast<unsigned>(cp), code);
        // A zero count covers both an unpaired surrogate and a character the set has no code for.
        // A zero unit is no such case: it encodes to one zero byte.
        if (k == 0) out[n++] = '?';
        for (int j = 0; j < k; ++j) out[n++] = static_cast<char>(code[j]);
    }
    out[n] = 0;
    return out;
}

// Writes one byte for ASCII or two for a GBK code and returns that count. On failure it returns 0
// with out[0] set to zero, so the caller needs room for two bytes.
int qt_UnicodeToGbk(unsigned ch, unsigned char* out) {
    if (ch < 0x80) {
        out[0] = static_cast<unsigned char>(ch);
        return 1;
    }
    if (ch >= 0xD800 && ch <= 0xDFFF) {
        out[0] = 0;
        return 0;
    }
    thread_local Iconv cv("GB18030", "UTF-32LE");
    unsigned char buf[8];
    // A character GB18030 can only write in four bytes, such as U+0080, has no GBK code and falls
    // through to the failure return.
    if (encodeMultiByte(cv, ch, buf, sizeof buf) == 2) {
        out[0] = buf[0];
        out[1] = buf[1];
        return 2;
    }
    out[0] = 0;
    return 0;
}
