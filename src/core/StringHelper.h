// Text helpers used everywhere: number and coin texts in ten-thousand and hundred-million units
// (formats from the text table), printf-style formatting, splitting, trimming, replacing, UTF-8
// display widths, number-set matching for the override filters, hex dumps, and the copies that fill
// fixed-capacity text fields of protocol records.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// The kinds of argument a caller hands to a format string that comes from outside the program.
enum class FormatArg { Int, Int64, Double, String };

class StringHelper {
public:
    // --- number and coin texts -------------------------------------------------------------------
    static std::string Lltoa(long long value, bool wanUnit = false, bool yiUnit = false);
    static std::string Itoa(long value, bool wanUnit = false, bool yiUnit = false);
    static std::string CoinConvert(long long value);
    static std::string CoinConvertBase(long long value, bool withDecimals);
    // Digit-atlas text: ":" is drawn as the ten-thousand sign, ";" as the hundred-million sign.
    static std::string GetBetTextFormat(long long value);
    static std::string GetBetTextFormatAddPot(long long value, const std::string& separator, int unused = 0);
    static float CountInThousands(long long value);
    static std::string Ftop(float f);
    static std::string Ftoa(float f);

    // --- formatting ------------------------------------------------------------------------------
    static std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    // True when fmt holds exactly the conversions of args, in order (plus any "%%"), so that it can
    // be handed those arguments safely. Texts from the text table and downloaded files pass here first.
    // Widths and precisions above kMaxFormatWidth are refused too: no such format makes a label
    // of megabytes.
    static bool FormatTakes(const char* fmt, std::initializer_list<FormatArg> args);
    static constexpr unsigned kMaxFormatWidth = 64;
    // The bytes held by format's shared buffer between calls (1024; a longer text grows it only
    // while that text is formatted).
    static size_t formatBufferSize();
    // A text-table format with one argument, or "" when the format does not take exactly that.
    static std::string FormatOne(const char* fmt, long long value);
    static std::string FormatOne(const char* fmt, double value);
    static std::string FormatOne(const char* fmt, const std::string& value);

    // --- splitting, trimming, replacing ----------------------------------------------------------
    static std::vector<std::string> Split(const std::string& text, const std::string& separator);
    static std::vector<int> SplitAtoi(const std::string& text, const std::string& separator);
    static std::vector<char> SplitChar(const std::string& text, const std::string& separator);
    static void Trim(std::string& s);
    // The text must end (with a NUL) within the first len bytes or at buf[len].
    static const char* Trim(char* buf, unsigned len);
    static void Replace(std::string& s, const std::string& from, const std::string& to);
    static std::string AddTextPerChars(const std::string& s, const std::string& separator, int n);
    static bool EndWith(std::string s, std::string suffix);
    static bool AllisNum(const std::string& s);
    static std::string GetPathExtensionToUpper(const char* path);
    static bool StringVerification(std::string text, std::string pattern);
    static bool IsMatching(int value, std::string pattern);
    static long getBinaryBit(long value, int n);
    static std::string Hexify(const unsigned char* data, int n);

    // --- UTF-8 widths (ASCII 1, multi-byte characters 2) ----------------------------------------
    static int GetUTF8StringSize(const std::string& s);
    static int GetUTF8StringIndex(const std::string& s, int width);
    static std::string DealUTF8StringWithMaxLen(const std::string& s, int maxWidth);
    // s cut to at most maxBytes, never inside a UTF-8 sequence.
    static std::string CutUTF8(const std::string& s, size_t maxBytes);

    // --- fixed-field copies ----------------------------------------------------------------------
    static void StrCpy(char* dst, const char* src, int capacity);
    static unsigned char CapStrCpy(char* dst, unsigned char& length, const char* src, int capacity);
    static unsigned short CapLongStrCpy(char* dst, unsigned short& length, const char* src, int capacity);
    static void BinaryCharArrayCpy(char* dst, unsigned short capacity, unsigned short& length,
                                   const char* src, unsigned short srcLength);
};
