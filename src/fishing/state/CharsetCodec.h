// Text codecs of the fishing game: byte texts in UTF-8, GBK, GB2312 (EUC-CN) or GB18030 to and from
// zero-terminated UTF-16 arrays. The table codecs sit on glibc's iconv (GB18030 for the GBK family,
// EUC-CN for GB2312) and keep this game's own resynchronisation rules; UTF-8 is decoded by hand with
// its substitution rules. SystemConst holds a UTF-8 and a GBK codec; COMMON::gbk2Utf8 chains them.
#pragma once

#include <memory>

class CCharsetCodec {
public:
    enum _codecType : int { kUtf8 = 0, kGbk = 1, kGb2312 = 2, kGb18030 = 3 };

    virtual ~CCharsetCodec() = default;

    // A new zero-terminated array of UTF-16 units, or null.
    virtual std::unique_ptr<unsigned short[]> convertToUnicode(const char* bytes, int length) = 0;
    // A new zero-terminated byte array, or null.
    virtual std::unique_ptr<char[]> convertFromUnicode(const unsigned short* units, int length) = 0;

    // "UTF-8", "GB2312", "GBK" or "GB18030" exactly; null for any other name.
    static std::unique_ptr<CCharsetCodec> codecForName(const char* name);
    static std::unique_ptr<CCharsetCodec> codecForName(_codecType type);

    std::unique_ptr<unsigned short[]> convertToUnicode(const char* text);
    std::unique_ptr<char[]> convertFromUnicode(const unsigned short* units);

    // Units before the terminating zero; 0 for null.
    static int caculateLength(const unsigned short* units);
    // The byte of a zero-terminated UTF-8 text at which the check stopped (0 when it all passed), with
    // the reason "start" or "continuation".
    static int CheckUtfChar(const char* text, const char** reason);
};

class QUtf8Codec : public CCharsetCodec {
public:
    std::unique_ptr<unsigned short[]> convertToUnicode(const char* bytes, int length) override;
    std::unique_ptr<char[]> convertFromUnicode(const unsigned short* units, int length) override;
    using CCharsetCodec::convertFromUnicode;
    using CCharsetCodec::convertToUnicode;
};

// The table sets share one decoding and one encoding loop; each set gives its rules.
class QGb18030Codec : public CCharsetCodec {
public:
    std::unique_ptr<unsigned short[]> convertToUnicode(const char* bytes, int length) override;
    std::unique_ptr<char[]> convertFromUnicode(const unsigned short* units, int length) override;
    using CCharsetCodec::convertFromUnicode;
    using CCharsetCodec::convertToUnicode;

    struct Rules;

protected:
    virtual const Rules& rules() const;
};

class QGbkCodec : public QGb18030Codec {
protected:
    const Rules& rules() const override;
};

class QGb2312Codec : public QGb18030Codec {
protected:
    const Rules& rules() const override;
};

// One character to its GBK code: 1 (one byte) below 0x80, 2 (lead byte first) for a character of
// the GBK table or of the private-use area U+E000-U+E765, else 0 with a zero byte.
int qt_UnicodeToGbk(unsigned ch, unsigned char* out);
