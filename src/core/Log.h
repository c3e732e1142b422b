// The system's log: printf-style lines with a level, handed to the Java side's log helper. Debug
// lines are dropped unless logging is switched on; every line is cut to 255 bytes, and values whose
// key names a token, password, key, sign or session are masked before the line leaves the process.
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
    // token, password, pwd, key, sign, session, ticket or card, or is a sid or sig part (in any case;
    // "params[token]" counts). A quoted value ends at its closing quote (a backslash escapes one); an
    // unquoted one runs, spaces included, up to one of ";&,}]>)|", a tab or line break, the next
    // "name=" or "name:", or the end of the line.
    static std::string MaskSecrets(const std::string& line);
    // Whether a key name is one whose value is masked: it holds token, password, passwd, pwd, key,
    // sign, session, ticket or card (in any case), or sid or sig as a whole part (user_sid, gs_sig).
    static bool isSecretName(std::string name);
};
