#include "core/Log.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/JniHelper.h"
#include "core/StringHelper.h"

namespace {

std::atomic<bool> g_logOn{false};

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// Names may carry an index or a member in brackets ("params[token]"), also URL-encoded
// ("params%5Btoken%5D").
bool isKeyChar(char c) {
    return isNameChar(c) || c == '[' || c == ']' || c == '%';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The URL-encoded form of c ("%3D" for '=') begins at `at`, in either case of its hex digits.
bool encodedAt(const std::string& line, size_t at, char c) {
    static const char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    return at + 2 < line.size() && line[at] == '%' && line[at + 1] == kHex[byte >> 4] &&
           std::toupper(static_cast<unsigned char>(line[at + 2])) == kHex[byte & 0xF];
}

// The length of the sign between a name and its value at `at`: '=' or ':', plain or URL-encoded;
// 0 when there is none.
size_t signAt(const std::string& line, size_t at) {
    if (line[at] == '=' || line[at] == ':') return 1;
    return encodedAt(line, at, '=') || encodedAt(line, at, ':') ? 3 : 0;
}

// Characters that end an unquoted value, and the URL-encoded '&' of an encoded pair list.
bool endsValue(const std::string& line, size_t at) {
    return std::strchr(";&,\t\r\n}]>)|", line[at]) != nullptr || encodedAt(line, at, '&');
}

// The name with its URL escapes decoded, so "%5Bsid%5D" is judged as "[sid]".
std::string decodedName(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '%' && i + 2 < name.size() && std::isxdigit(static_cast<unsigned char>(name[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2]))) {
            out += static_cast<char>(std::stoi(name.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += name[i];
        }
    }
    return out;
}

// At `at` (after blanks) begins the next "name=" or "name:" of the line.
bool nextKeyAt(const std::string& line, size_t at) {
    if (at >= line.size() || !std::isalpha(static_cast<unsigned char>(line[at]))) return false;
    while (at < line.size() && isKeyChar(line[at]) && !signAt(line, at)) ++at;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    return at < line.size() && signAt(line, at) != 0;
}

// One past the quoted text opening at `open` (a backslash escapes the next character), or the end.
size_t quotedEnd(const std::string& line, size_t open) {
    size_t close = open + 1;
    while (close < line.size() && line[close] != line[open]) close += line[close] == '\\' ? 2 : 1;
    return close < line.size() ? close + 1 : line.size();
}

// One past the array or object opening at `open`, strings inside read whole, or the end.
size_t bracketEnd(const std::string& line, size_t open) {
    size_t depth = 0;
    for (size_t at = open; at < line.size();) {
        const char c = line[at];
        if (c == '"') {
            at = quotedEnd(line, at);
            continue;
        }
        if (c == '[' || c == '{') ++depth;
        if ((c == ']' || c == '}') && --depth == 0) return at + 1;
        ++at;
    }
    return line.size();
}

// Headers whose whole value is the secret, up to the end of the line ("Cookie: a=1; b=2").
bool isHeaderName(std::string name) {
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find("cookie") != std::string::npos || name.find("authorization") != std::string::npos;
}

}  // namespace

bool Log::isSecretName(std::string name) {
    for (auto& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    static const char* const kWords[] = {"token",   "password", "passwd", "pwd",           "key",   "sign",
                                         "session", "ticket",   "card",   "authorization", "cookie"};
    for (const char* w : kWords)
        if (name.find(w) != std::string::npos) return true;
    // "sid" and "sig" only as a whole part of the name (sid, user_sid, gs_sig), not inside words
    // like "side" or "sight".
    for (const char* part : {"sid", "sig"}) {
        for (size_t at = name.find(part); at != std::string::npos; at = name.find(part, at + 1)) {
            const size_t end = at + 3;
            const bool starts = at == 0 || !std::isalnum(static_cast<unsigned char>(name[at - 1]));
            const bool ends = end == name.size() || !std::isalnum(static_cast<unsigned char>(name[end]));
            if (starts && ends) return true;
        }
    }
    return false;
}

std::string Log::MaskSecrets(const std::string& line) {
    std::string out;
    out.reserve(line.size());
    size_t i = 0;
    while (i < line.size()) {
        const size_t sign = signAt(line, i);
        if (sign == 0) {
            out += line[i++];
            continue;
        }
        // The name before the sign: optional spaces or tabs and a closing quote, then name characters.
        size_t j = out.size();
        while (j > 0 && (out[j - 1] == ' ' || out[j - 1] == '\t')) --j;
        if (j > 0 && (out[j - 1] == '"' || out[j - 1] == '\'')) --j;
        size_t nameEnd = j;
        // At most kMaxName characters: a long run of encoded pairs is not read back to its start at
        // every sign.
        constexpr size_t kMaxName = 128;
        while (j > 0 && isKeyChar(out[j - 1]) && nameEnd - j < kMaxName) --j;
        out.append(line, i, sign);
        i += sign;
        const std::string name = decodedName(out.substr(j, nameEnd - j));
        if (j == nameEnd || !isSecretName(name)) continue;
        // The value: optional blanks (line breaks included), then a quoted text, an array whose every
        // item is masked, or a run, spaces included, up to a separator, the next "name=" or the end of
        // the line. A header's value runs to the end of its line.
        bool lineBreak = false;
        while (i < line.size() && isBlank(line[i])) {
            lineBreak = lineBreak || line[i] == '\n' || line[i] == '\r';
            out += line[i++];
        }
        if (i >= line.size()) break;
        if (lineBreak && nextKeyAt(line, i)) continue;  // no value: the next line is a pair of its own
        if (isHeaderName(name)) {
            size_t end = i;
            while (end < line.size() && line[end] != '\r' && line[end] != '\n') ++end;
            out += "***";
            i = end;
        } else if (line[i] == '"' || line[i] == '\'') {
            const size_t end = quotedEnd(line, i);
            out += line[i];
            out += "***";
            if (end - i >= 2 && line[end - 1] == line[i]) out += line[i];
            i = end;
        } else if (line[i] == '[') {
            const size_t end = bracketEnd(line, i);
            out += line[i++];
            // Every item: blanks and commas kept, a string as "***", anything else as ***.
            while (i < end) {
                const char c = line[i];
                if (isBlank(c) || c == ',' || (c == ']' && i + 1 == end)) {
                    out += line[i++];
                } else if (c == '"' || c == '\'') {
                    const size_t close = std::min(quotedEnd(line, i), end);
                    out += c;
                    out += "***";
                    if (close - i >= 2 && line[close - 1] == c) out += c;
                    i = close;
                } else {
                    size_t stop = i;
                    while (stop < end && line[stop] != ',' && !(line[stop] == ']' && stop + 1 == end)) {
                        if (line[stop] == '[' || line[stop] == '{')
                            stop = std::min(bracketEnd(line, stop), end);
                        else if (line[stop] == '"')
                            stop = std::min(quotedEnd(line, stop), end);
                        else
                            ++stop;
                    }
                    while (stop > i + 1 && isBlank(line[stop - 1])) --stop;  // blanks after the item stay
                    out += "***";
                    i = stop;
                }
            }
        } else {
            size_t end = i;
            while (end < line.size() && !endsValue(line, end)) {
                if (line[end] == ' ') {
                    size_t word = end;
                    while (word < line.size() && line[word] == ' ') ++word;
                    if (word == line.size() || nextKeyAt(line, word)) break;
                    end = word;
                    continue;
                }
                ++end;
            }
            if (end > i) out += "***";
            i = end;
        }
    }
    return out;
}

void Log::log(int level, const char* fmt, ...) {
    if (!fmt) return;
    if (level == kDebug && !g_logOn.load()) return;
    std::vector<char> buf(512);
    for (;;) {
        va_list ap;
        va_start(ap, fmt);
        int n = std::vsnprintf(buf.data(), buf.size(), fmt, ap);
        va_end(ap);
        if (n < 0) return;
        if (static_cast<size_t>(n) < buf.size()) break;
        buf.assign(static_cast<size_t>(n) + 1, '\0');
    }
    std::string line = StringHelper::CutUTF8(MaskSecrets(buf.data()), kMaxLine);
    LogJni(level, line.c_str());
}

bool Log::enableLog() {
    return g_logOn.load();
}

void Log::setLogState(bool on) {
    g_logOn.store(on);
    if (on) log(kDebug, "game log enable!");
}
