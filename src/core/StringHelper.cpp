/*
 * Turns numbers into display texts, and splits, trims, matches and copies strings. Number formats
 * looked up in GameText pass through FormatOne, which checks them with FormatTakes before format
 * hands them to vsnprintf; a format that does not fit gives an empty string, and the coin texts
 * then show plain digits. Calls of format share one buffer behind a mutex, so they take turns. The
 * width helpers count a character outside ASCII as two columns.
 */
#include "core/StringHelper.h"

#include <regex.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <sstream>

#include "core/GameText.h"

namespace {

const char* text(const char* key) {
    return GameText::getInstance()->getText(key);
}

// Cuts s to at most maxBytes, never inside a UTF-8 sequence (a cut character is dropped whole).
std::string cutUtf8(std::string s, size_t maxBytes) {
    if (s.size() <= maxBytes) return s;
    s.resize(maxBytes);
    // i moves from one character start to the next and stops at the first character that does not
    // fit whole. With "ab" and a three-byte character cut to 4 bytes, it stops at 2 and "ab" is
    // left.
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = 1;
        // The leading one bits of the first byte give the length: 0xE4 is 1110 0100, so 3. A stray
        // continuation byte counts as one, so the walk still moves on.
        if ((c & 0xC0) == 0xC0) {
            len = 0;
            while (len < 8 && (c & (0x80u >> len))) ++len;
        }
        if (i + len > s.size()) break;
        i += len;
    }
    s.resize(i);
    return s;
}

// Byte length of the UTF-8 character starting at s[i], never past the end.
size_t utf8Len(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = 1;
    if (c & 0x80) {
        len = 0;
        while (len < 8 && (c & (0x80u >> len))) ++len;
    }
    // At least 1 for a valid i, which the loops that add it to their index need in order to end.
    return std::min(len, s.size() - i);
}

bool isSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string digits(long long v) {
    return std::to_string(v);
}

std::string groupDigits(const std::string& number, const std::string& separator) {
    if (number.empty()) return number;
    // The sign is not counted as a digit: "-123456" with "," gives "-123,456", not "-,123,456".
    size_t start = (number[0] == '-') ? 1 : 0;
    return number.substr(0, start) + StringHelper::AddTextPerChars(number.substr(start), separator, 3);
}

}  // namespace

// --- format checks ------------------------------------------------------------------------------

bool StringHelper::FormatTakes(const char* fmt, std::initializer_list<FormatArg> args) {
    if (!fmt) return false;
    // A width or precision, read up to just past the bound (no overflow on a long run of digits).
    auto number = [](const char*& p) {
        unsigned v = 0;
        for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
            if (v <= kMaxFormatWidth) v = v * 10 + static_cast<unsigned>(*p - '0');
        return v;
    };
    // Moves in step with the conversions. Each conversion needs its own argument and none may be
    // left over, so "%d" fails with no argument and with two.
    auto next = args.begin();
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0'", *p)) ++p;
        if (number(p) > kMaxFormatWidth) return false;
        // "%1$d" would pick arguments out of order, and "*" would take an extra int that args does
        // not list.
        if (*p == '$' || *p == '*') return false;
        if (*p == '.') {
            ++p;
            if (*p == '*') return false;
            if (number(p) > kMaxFormatWidth) return false;
        }
        std::string length;
        while (*p && std::strchr("hlLqjzt", *p)) length += *p++;
        char conv = *p;
        // A format that ends inside a conversion, such as "50%", stops here. The test also matters
        // below, because strchr would find a zero character at the end of its list.
        if (!conv || next == args.end()) return false;
        bool ok = false;
        // The length must fit as well as the letter, since it tells vsnprintf how much to read: a
        // 64-bit value passes with "%lld" but not with "%d".
        switch (*next) {
            case FormatArg::Int:
                ok = length.empty() && std::strchr("diuxXoc", conv);
                break;
            case FormatArg::Int64:
                ok = length == "ll" && std::strchr("diuxXo", conv);
                break;
            case FormatArg::Double:
                ok = (length.empty() || length == "l") && std::strchr("fFeEgGaA", conv);
                break;
            case FormatArg::String:
                ok = length.empty() && conv == 's';
                break;
        }
        if (!ok) return false;
        ++next;
    }
    return next == args.end();
}

std::string StringHelper::FormatOne(const char* fmt, long long value) {
    // Must come before format, because variadic arguments carry no type and a mismatch could not
    // be noticed later.
    if (!FormatTakes(fmt, {FormatArg::Int64})) return {};
    return format(fmt, value);
}

std::string StringHelper::FormatOne(const char* fmt, double value) {
    if (!FormatTakes(fmt, {FormatArg::Double})) return {};
    return format(fmt, value);
}

std::string StringHelper::FormatOne(const char* fmt, const std::string& value) {
    if (!FormatTakes(fmt, {FormatArg::String})) return {};
    return format(fmt, value.c_str());
}

namespace {

constexpr size_t kFormatBufferSize = 1024;

std::mutex& formatMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<char>& formatBuffer() {
    static std::vector<char> buffer(kFormatBufferSize);
    return buffer;
}

}  // namespace

std::string StringHelper::format(const char* fmt, ...) {
    if (!fmt) return {};
    std::lock_guard<std::mutex> lock(formatMutex());
    std::vector<char>& buffer = formatBuffer();
    std::string out;
    for (;;) {
        va_list ap;
        // Started anew for each try, since vsnprintf uses up ap.
        va_start(ap, fmt);
        int n = std::vsnprintf(buffer.data(), buffer.size(), fmt, ap);
        va_end(ap);
        if (n < 0) {
            out = fmt;
            break;
        }
        // n leaves out the final zero, so it must be below the size: 1024 characters do not fit
        // into 1024 bytes.
        if (static_cast<size_t>(n) < buffer.size()) {
            out.assign(buffer.data(), static_cast<size_t>(n));
            break;
        }
        // A text of 3000 characters is tried with 1024, 2048 and then 4096 bytes.
        buffer.assign(buffer.size() * 2, '\0');
    }
    // A long text grew the buffer for this call only: it goes back to its first size.
    if (buffer.size() > kFormatBufferSize) {
        buffer.assign(kFormatBufferSize, '\0');
        buffer.shrink_to_fit();
    }
    return out;
}

size_t StringHelper::formatBufferSize() {
    std::lock_guard<std::mutex> lock(formatMutex());
    return formatBuffer().capacity();
}

// --- number and coin texts ----------------------------------------------------------------------

std::string StringHelper::Lltoa(long long value, bool wanUnit, bool yiUnit) {
    std::string out;
    // Negative values stay below both limits and are printed in full. With both flags on,
    // 250000000 is formatted as 2.5 and 1234567 as 123, the division dropping the rest.
    if (yiUnit && value >= 100000000LL) {
        out =
            FormatOne(text("unit_yi_format"), static_cast<double>(static_cast<float>(value) / 100000000.0f));
    } else if (wanUnit && value >= 100000LL) {
        out = FormatOne(text("unit_wan_format_lld"), value / 10000);
    } else {
        return digits(value);
    }
    // A format that does not take the number shows the plain number.
    if (out.empty()) return digits(value);
    return cutUtf8(out, 15);
}

std::string StringHelper::Itoa(long value, bool wanUnit, bool yiUnit) {
    // Only the low 32 bits count where long has 64: 4294967301 gives "5".
    return Lltoa(static_cast<long long>(static_cast<int32_t>(value)), wanUnit, yiUnit);
}

namespace {

unsigned long long magnitude(long long v) {
    return v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
}

// The ten-thousand form shared by both coin texts: decimals only when the hundredths are not zero.
std::string wanForm(long long value, bool allowDecimals) {
    float f = static_cast<float>(value) / 10000.0f;
    // 123456 gives 12.3456, then 1234, and 1234 % 100 = 34 picks the decimal format. 120000 gives
    // 1200, remainder 0, and the whole-number format.
    bool hasHundredths = (static_cast<long long>(f * 100.0f)) % 100 != 0;
    if (allowDecimals && hasHundredths)
        return StringHelper::FormatOne(text("com_coin_float_wan"), static_cast<double>(f));
    return StringHelper::FormatOne(text("com_cion_int_wan"), static_cast<long long>(f));
}

std::string coinText(long long value, unsigned long long yiFrom, unsigned long long intWanFrom,
                     unsigned long long wanFrom, bool decimals) {
    // The limits are compared with the size without its sign, so -250000 is shortened like 250000.
    // They must be passed in falling order, as the first one reached decides.
    unsigned long long a = magnitude(value);
    std::string out;
    if (a >= yiFrom)
        out = StringHelper::FormatOne(text("com_coin_float_yi"),
                                      static_cast<double>(static_cast<float>(value) / 100000000.0f));
    else if (a >= intWanFrom)
        out = StringHelper::FormatOne(text("com_cion_int_wan"), value / 10000);
    else if (a >= wanFrom)
        out = wanForm(value, decimals);
    else
        out = StringHelper::FormatOne(text("com_coin_int"), value);
    if (out.empty()) return digits(value);
    return cutUtf8(out, 63);
}

}  // namespace

std::string StringHelper::CoinConvert(long long value) {
    // 12345 is shown in full, 123456 in ten-thousands with decimals, 123456789 as 12345 whole
    // ten-thousands, and 1000000000 takes the com_coin_float_yi format.
    return coinText(value, 1000000000ULL, 100000000ULL, 100000ULL, true);
}

std::string StringHelper::CoinConvertBase(long long value, bool withDecimals) {
    // Each limit is a tenth of CoinConvert's, so 12345 is already shortened, to 1.2345 with
    // decimals or 1 without.
    return coinText(value, 100000000ULL, 10000000ULL, 10000ULL, withDecimals);
}

std::string StringHelper::GetBetTextFormat(long long value) {
    char buf[256];
    if (value < 100000LL) return digits(value);
    if (value < 100000000LL) return digits(value / 10000) + ":";
    // Dividing as integers first cuts digits instead of rounding up: 199999999 becomes 199 and
    // prints "1.99;". Larger values get fewer decimals, so 12345678901 prints "123;".
    if (value < 1000000000LL)
        std::snprintf(buf, sizeof buf, "%.2f;",
                      static_cast<double>(static_cast<float>(value / 1000000) / 100.0f));
    else if (value < 10000000000LL)
        std::snprintf(buf, sizeof buf, "%.1f;",
                      static_cast<double>(static_cast<float>(value / 10000000) / 10.0f));
    else
        std::snprintf(buf, sizeof buf, "%.0f;",
                      static_cast<double>(static_cast<float>(value / 100000000) / 1.0f));
    return buf;
}

std::string StringHelper::GetBetTextFormatAddPot(long long value, const std::string& separator, int) {
    bool divided = value > 9999;
    // Divided first and grouped after: 12345678 with "," gives "1,234" before the number_uint_w
    // text.
    std::string out = groupDigits(digits(divided ? value / 10000 : value), separator);
    if (divided) out += text("number_uint_w");
    return out;
}

float StringHelper::CountInThousands(long long value) {
    // The divisor is ten thousand: 25000 gives 2.5.
    return static_cast<float>(value) / 10000.0f;
}

std::string StringHelper::Ftop(float f) {
    // (int)(f * 100) in single precision, so 0.29f shows 29 % and 0.57f 57 % (in double precision
    // they would show 28 and 56); values outside the int range are held at its ends.
    const float scaled = f * 100.0f;
    int v = 0;
    // Casting nan or an infinity to int is undefined, so these keep 0 and show "0%".
    if (std::isfinite(scaled)) {
        if (scaled >= 2147483647.0f)
            v = std::numeric_limits<int>::max();
        else if (scaled <= -2147483648.0f)
            v = std::numeric_limits<int>::min();
        else
            v = static_cast<int>(scaled);
    }
    return std::to_string(v) + "%";
}

std::string StringHelper::Ftoa(float f) {
    std::ostringstream out;
    // A stream prints six significant digits by default: 1234567 comes out as "1.23457e+06".
    out << f;
    return out.str();
}

// --- splitting, trimming, replacing -------------------------------------------------------------

std::vector<std::string> StringHelper::Split(const std::string& text, const std::string& separator) {
    // An empty separator would be found again and again at the same position, and the loop would
    // not end.
    if (separator.empty()) return {text};
    std::vector<std::string> out;
    // The added separator closes the last piece like the others. "a,,b" gives "a", "" and "b", and
    // an empty text gives one empty piece.
    std::string s = text + separator;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t found = s.find(separator, pos);
        if (found == std::string::npos) break;
        std::string piece = s.substr(pos, found - pos);
        if (!piece.empty() && piece.back() == '\r') piece.pop_back();
        out.push_back(std::move(piece));
        pos = found + separator.size();
    }
    return out;
}

namespace {
// Works like Split but keeps a '\r' at the end of a piece; the callers' atoi stops there anyway.
std::vector<std::string> cutRaw(const std::string& text, const std::string& separator) {
    if (separator.empty()) return {text};
    std::vector<std::string> out;
    std::string s = text + separator;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t found = s.find(separator, pos);
        if (found == std::string::npos) break;
        out.push_back(s.substr(pos, found - pos));
        pos = found + separator.size();
    }
    return out;
}
}  // namespace

std::vector<int> StringHelper::SplitAtoi(const std::string& text, const std::string& separator) {
    std::vector<int> out;
    // A piece without a number gives 0, so "1,,3" becomes 1, 0, 3 and the positions are kept.
    for (const auto& piece : cutRaw(text, separator)) out.push_back(std::atoi(piece.c_str()));
    return out;
}

std::vector<char> StringHelper::SplitChar(const std::string& text, const std::string& separator) {
    std::vector<char> out;
    for (const auto& piece : cutRaw(text, separator))
        out.push_back(static_cast<char>(std::atoi(piece.c_str())));
    return out;
}

void StringHelper::Trim(std::string& s) {
    size_t b = 0;
    while (b < s.size() && isSpace(static_cast<unsigned char>(s[b]))) ++b;
    size_t e = s.size();
    while (e > b && isSpace(static_cast<unsigned char>(s[e - 1]))) --e;
    s = s.substr(b, e - b);
}

// Changes buf in place and returns a pointer into it, which is valid only as long as buf and must
// not be freed by itself.
const char* StringHelper::Trim(char* buf, unsigned len) {
    if (!buf) return buf;
    unsigned end = 0;
    while (end < len && buf[end] != '\0') ++end;
    unsigned last = end;
    while (last > 0 && isSpace(static_cast<unsigned char>(buf[last - 1]))) --last;
    // When the text fills all len bytes, a zero written here would land past the buffer.
    if (last < len) buf[last] = '\0';
    unsigned first = 0;
    while (first < last && isSpace(static_cast<unsigned char>(buf[first]))) ++first;
    return buf + first;
}

void StringHelper::Replace(std::string& s, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        // Skips the inserted text, so replacing "a" by "aa" does not find its own result again.
        pos += to.size();
    }
}

std::string StringHelper::AddTextPerChars(const std::string& s, const std::string& separator, int n) {
    if (n <= 1 || separator.empty() || s.size() <= static_cast<size_t>(n)) return s;
    size_t step = static_cast<size_t>(n);
    // Groups are counted in bytes from the right: for "1234567" and n = 3 the remainder 1 is the
    // first group, giving "1,234,567". A remainder of 0 means a full first group, or the text
    // would begin with a separator.
    size_t first = s.size() % step;
    if (first == 0) first = step;
    std::string out = s.substr(0, first);
    for (size_t i = first; i < s.size(); i += step) out += separator + s.substr(i, step);
    return out;
}

bool StringHelper::EndWith(std::string s, std::string suffix) {
    // Without this the unsigned subtraction below would wrap.
    if (suffix.size() > s.size()) return false;
    return s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool StringHelper::AllisNum(const std::string& s) {
    // An empty string gives true as well, so a caller that needs a digit has to check for that.
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string StringHelper::GetPathExtensionToUpper(const char* path) {
    if (!path) return {};
    const char* dot = std::strrchr(path, '.');
    if (!dot) return {};
    std::string ext(dot);
    for (auto& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext;
}

bool StringHelper::StringVerification(std::string text, std::string pattern) {
    regex_t re;
    if (::regcomp(&re, pattern.c_str(), REG_EXTENDED | REG_NEWLINE) != 0) return false;
    // The pattern may match anywhere in the text unless "^" or "$" ties it down, and with
    // REG_NEWLINE these also match at line breaks inside the text.
    bool matched = ::regexec(&re, text.c_str(), 0, nullptr, 0) == 0;
    ::regfree(&re);
    return matched;
}

// The pattern lists numbers and inclusive ranges split by ";". A leading "^" reverses the answer,
// and "-" alone matches any value. For 5, "1;3-7" matches through its range and "^1;3-7" does not.
bool StringHelper::IsMatching(int value, std::string pattern) {
    bool negate = false;
    if (!pattern.empty() && pattern[0] == '^') {
        negate = true;
        pattern.erase(0, 1);
    }
    bool matched = false;
    if (pattern == "-") {
        matched = true;
    } else {
        for (const auto& item : Split(pattern, ";")) {
            if (item.find('-') == std::string::npos) {
                if (std::atoi(item.c_str()) == value) matched = true;
            } else {
                auto range = Split(item, "-");
                if (range.size() == 2 && std::atoi(range[0].c_str()) <= value &&
                    value <= std::atoi(range[1].c_str()))
                    matched = true;
            }
            if (matched) break;
        }
    }
    return negate ? !matched : matched;
}

long StringHelper::getBinaryBit(long value, int n) {
    // n counts from 1 at the lowest bit: for 6 (binary 110), n = 1 gives 0 and n = 2 gives 1.
    // Shifting by the full width or more is undefined, so such positions give 0.
    if (n <= 0 || n > static_cast<int>(sizeof(long) * 8)) return 0;
    return static_cast<long>((static_cast<unsigned long>(value) >> (n - 1)) & 1UL);
}

std::string StringHelper::Hexify(const unsigned char* data, int n) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    if (!data || n <= 0) return out;
    // Two digits and a separator per byte: 0x0A, 0xFF gives "0A FF " with the blank at the end.
    out.reserve(static_cast<size_t>(n) * 3);
    for (int i = 0; i < n; ++i) {
        out += kHex[data[i] >> 4];
        out += kHex[data[i] & 0x0F];
        out += (i % 16 == 15) ? '\n' : ' ';
    }
    return out;
}

// --- UTF-8 widths -------------------------------------------------------------------------------

int StringHelper::GetUTF8StringSize(const std::string& s) {
    int width = 0;
    for (size_t i = 0; i < s.size(); i += utf8Len(s, i))
        width += (static_cast<unsigned char>(s[i]) & 0x80) ? 2 : 1;
    return width;
}

int StringHelper::GetUTF8StringIndex(const std::string& s, int width) {
    int used = 0;
    for (size_t i = 0; i < s.size();) {
        int w = (static_cast<unsigned char>(s[i]) & 0x80) ? 2 : 1;
        // The result is a byte index at a character start. For two three-byte characters and width
        // 3 it is 3, since the second would need column 4.
        if (used + w > width) return static_cast<int>(i);
        used += w;
        i += utf8Len(s, i);
    }
    return static_cast<int>(s.size());
}

std::string StringHelper::DealUTF8StringWithMaxLen(const std::string& s, int maxWidth) {
    int used = 0;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Capitals count as two here, unlike in GetUTF8StringSize. "ABC" with a limit of 4 becomes
        // "AB..", the dots coming on top of the limit.
        int w = ((c & 0x80) || (c >= 'A' && c <= 'Z')) ? 2 : 1;
        if (used + w > maxWidth) return s.substr(0, i) + "..";
        used += w;
        i += utf8Len(s, i);
    }
    return s;
}

std::string StringHelper::CutUTF8(const std::string& s, size_t maxBytes) {
    return cutUtf8(s, maxBytes);
}

// --- fixed-field copies -------------------------------------------------------------------------

void StringHelper::StrCpy(char* dst, const char* src, int capacity) {
    if (!dst || capacity < 1) return;
    // strncpy fills the rest of the field with zeros but writes no final zero when the text is too
    // long, so the last byte is set separately. A null src clears the field.
    std::strncpy(dst, src ? src : "", static_cast<size_t>(capacity - 1));
    dst[capacity - 1] = '\0';
}

unsigned char StringHelper::CapStrCpy(char* dst, unsigned char& length, const char* src, int capacity) {
    if (!dst || capacity < 1) return length;
    StrCpy(dst, src, capacity);
    // The length includes the final zero: "abc" gives 4, an empty text 1. One byte holds it
    // exactly for capacities up to 255.
    length = static_cast<unsigned char>(std::strlen(dst) + 1);
    return length;
}

unsigned short StringHelper::CapLongStrCpy(char* dst, unsigned short& length, const char* src, int capacity) {
    // A null src leaves the field and its length as they were, whereas CapStrCpy clears them to an
    // empty text.
    if (!dst || !src || capacity < 1) return length;
    StrCpy(dst, src, capacity);
    length = static_cast<unsigned short>(std::strlen(dst) + 1);
    return length;
}

void StringHelper::BinaryCharArrayCpy(char* dst, unsigned short capacity, unsigned short& length,
                                      const char* src, unsigned short srcLength) {
    // Data beyond capacity is cut and no zero is added, so length alone tells where the data ends.
    // A null pointer on either side gives 0.
    unsigned short n = src && dst ? std::min(srcLength, capacity) : 0;
    if (n) std::memcpy(dst, src, n);
    length = n;
}
