#include "core/Log.h"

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

// Names may carry an index or a member in brackets ("params[token]").
bool isKeyChar(char c) {
    return isNameChar(c) || c == '[' || c == ']';
}

// Characters that end an unquoted value.
bool endsValue(char c) {
    return std::strchr(";&,\t\r\n}]>)|", c) != nullptr;
}

// At `at` (after spaces) begins the next "name=" or "name:" of the line.
bool nextKeyAt(const std::string& line, size_t at) {
    if (at >= line.size() || !std::isalpha(static_cast<unsigned char>(line[at]))) return false;
    while (at < line.size() && isKeyChar(line[at])) ++at;
    while (at < line.size() && line[at] == ' ') ++at;
    return at < line.size() && (line[at] == '=' || line[at] == ':');
}

}  // namespace

bool Log::isSecretName(std::string name) {
    for (auto& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    static const char* const kWords[] = {"token", "password", "passwd", "pwd", "key",
                                         "sign",  "session",  "ticket", "card"};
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
        char c = line[i];
        out += c;
        ++i;
        if (c != '=' && c != ':') continue;
        // The name before the sign: optional spaces and a closing quote, then name characters.
        size_t j = out.size() - 1;
        while (j > 0 && out[j - 1] == ' ') --j;
        if (j > 0 && (out[j - 1] == '"' || out[j - 1] == '\'')) --j;
        size_t nameEnd = j;
        while (j > 0 && isKeyChar(out[j - 1])) --j;
        if (j == nameEnd || !isSecretName(out.substr(j, nameEnd - j))) continue;
        // The value: optional spaces, then a quoted text (a backslash escapes the next character) or
        // a run, spaces included, up to a separator, the next "name=" or the end of the line.
        while (i < line.size() && line[i] == ' ') out += line[i++];
        if (i < line.size() && (line[i] == '"' || line[i] == '\'')) {
            const char quote = line[i];
            size_t close = i + 1;
            while (close < line.size() && line[close] != quote) close += line[close] == '\\' ? 2 : 1;
            if (close > line.size()) close = line.size();
            out += quote;
            out += "***";
            if (close < line.size()) out += quote;
            i = close < line.size() ? close + 1 : close;
        } else {
            size_t end = i;
            while (end < line.size() && !endsValue(line[end])) {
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
