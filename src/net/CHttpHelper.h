// The enciphered HTTP form post of the address directory and the account system: the form goes out
// as one JSON object enciphered under a fresh random 16-character key that follows the cipher text,
// base64-encoded; the answer comes back base64-encoded with its key first, and is handed to the
// caller as a map on the render thread. Stateless; every failure is a single "error" entry.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CHttpHelper {
public:
    using Form = std::map<std::string, std::string>;
    using Callback = std::function<void(bool ok, Form result)>;

    static constexpr size_t kKeySize = 16;
    static constexpr const char* kFailTextKey = "query_add_fail_alert";

    // Hears every answered post: the URL, the form and the answer as the caller receives them (for
    // a readable trace; the bodies are not given).
    using Trace = std::function<void(const std::string& url, const Form& form, bool ok, const Form& answer)>;
    static void setTrace(Trace trace);

    static CHttpHelper* GetInstance();

    // Posts the form to the URL and returns at once; the callback runs on the render thread when
    // the answer is in (at once for an empty URL or form). parse: hand back the answer's string
    // members (on) or the whole answer text under "json" (off).
    void Post(const std::string& url, const Form& form, Callback callback, bool parse = true);

    // The POST body for a form: base64 of the enciphered JSON followed by the 16-byte key.
    static std::string BuildBody(const Form& form);
    // What the caller receives for an answer body that arrived (HTTP 2xx).
    static bool DecodeAnswer(const std::string& body, bool parse, Form& result);
    // The form as one JSON object, members in key order, every value a string.
    static std::string FormToJson(const Form& form);

    // Standard base64 with padding; "" when encoding fails.
    static std::string Base64Encode(const unsigned char* bytes, size_t length);
    // The decoded bytes (one zero byte appended when terminate is set); empty when the text is not
    // base64.
    static std::vector<char> Base64Decode(const std::string& text, bool terminate);

private:
    CHttpHelper() = default;
};
