// The system's log: printf-style lines with a level, handed to the Java side's log helper. Debug
// lines are dropped unless logging is switched on; every line is cut to 255 bytes, and values whose
// key names a token, password, key, sign, session or the like are masked before the line leaves the process.
#pragma once

#include <cstddef>
#include <string>

class Log {
public:
    // 1 debug (dropped unless logging is on); 2 and 3 always pass; 4 marks errors.
    enum Level { kDebug = 1, kInfo = 2, kWarn = 3, kError = 4 };
    static constexpr size_t kMaxLine = 255;

    static void log(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    static bool enableLog();
    static void setLogState(bool on);

    // The line with the value after every "name=" or "name:" replaced by "***" when the name holds
    // token, password, pwd, key, sign, session, ticket, card, authorization or cookie, or is a sid or
    // sig part (in any case; "params[token]" counts). Blanks may stand around the sign, and the name
    // and sign may be URL-encoded ("params%5Btoken%5D=", "password%3D"). A quoted value ends at its
    // closing quote (a backslash escapes one); in an array every item is masked; an authorization or
    // cookie value runs to the end of its line; any other value runs, spaces included, up to one of
    // ";&,}]>)|", a tab or line break, an encoded '&', the next "name=" or "name:", or the end.
    static std::string MaskSecrets(const std::string& line);
    // Whether a key name is one whose value is masked: it holds token, password, passwd, pwd, key,
    // sign, session, ticket, card, authorization or cookie (in any case), or sid or sig as a whole
    // part (user_sid, gs_sig).
    static bool isSecretName(std::string name);
};
