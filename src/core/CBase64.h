// Base64 (the standard alphabet with "=" padding) for the payment private-data texts: encoding with
// optional CRLF line breaks every 76 characters, and a forgiving decoder that skips line breaks, reads
// foreign characters as 0 and stops at a group cut short.
#pragma once

#include <cstddef>
#include <string>

class CBase64 {
public:
    // Characters encode writes for length bytes (without the closing NUL).
    static size_t encodedLength(size_t length, bool multiLine);
    // Writes the text and a NUL into out (encodedLength + 1 bytes); returns the characters written.
    static int encode(const unsigned char* bytes, size_t length, char* out, bool multiLine);
    static std::string encode(const std::string& bytes, bool multiLine = false);

    // Writes the bytes and a NUL into out (at least length / 4 * 3 + 1 bytes); returns the bytes.
    static int decode(const char* chars, size_t length, unsigned char* out);
    static std::string decode(const std::string& text);
};
