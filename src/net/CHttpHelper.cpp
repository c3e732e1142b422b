/*
 * Turns a form into an enciphered POST body and the answer back into a map. Post hands BuildBody's
 * text to the HTTP client together with a callback that later passes the answer through
 * DecodeAnswer. Sending appends the key to the cipher text, while answers carry it in front, so
 * the two directions are not mirror images. No state is kept between posts except the trace hook.
 */
#include "net/CHttpHelper.h"

#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <utility>

#include "core/GameText.h"
#include "core/StringHelper.h"
#include "core/TC_Tea.h"
#include "engine/HttpClient.h"
#include "engine/JsonRead.h"
#include "engine/Random.h"

namespace {

CHttpHelper::Form errorEntry(const std::string& text) {
    return {{"error", text}};
}

std::string freshKey() {
    std::string key(CHttpHelper::kKeySize, ' ');
    // For a non-negative draw this lands on 32 to 127: a draw of 100 leaves 4 and gives 36, the
    // character '$'.
    for (auto& c : key) c = static_cast<char>(eng::Random::nextInt() % 96 + 32);
    return key;
}

}  // namespace

CHttpHelper* CHttpHelper::GetInstance() {
    static CHttpHelper* instance = new CHttpHelper();
    return instance;
}

std::string CHttpHelper::FormToJson(const Form& form) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [name, value] : form) {
        writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
        writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string CHttpHelper::BuildBody(const Form& form) {
    std::string json = FormToJson(form);
    std::string key = freshKey();
    std::vector<char> cipher = TC_Tea::encrypt(key.data(), json.data(), json.size());
    std::string data(cipher.begin(), cipher.end());
    data += key;
    return Base64Encode(reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

// On failure result holds a single "error" text naming the failed step and the length of the
// received base64 text, not of the decoded bytes.
bool CHttpHelper::DecodeAnswer(const std::string& body, bool parse, Form& result) {
    const int received = static_cast<int>(body.size());
    std::vector<char> data = Base64Decode(body, false);
    // 16 bytes or fewer leave no cipher text after the key. With 40 decoded bytes, the first 16
    // are the key and 24 remain to decipher.
    if (data.size() <= kKeySize) {
        result = errorEntry(StringHelper::format("decode decodeData:%d", received));
        return false;
    }
    // The body is never longer than the cipher text; the room also catches a wrapped length.
    size_t cipherLen = data.size() - kKeySize;
    std::vector<char> plain(cipherLen + 1, '\0');
    // Passed in as the space available and read afterwards as the length of the plain text.
    size_t room = cipherLen;
    if (!TC_Tea::oi_symmetry_decrypt(data.data() + kKeySize, cipherLen, data.data(), plain.data(), room)) {
        result = errorEntry(StringHelper::format("decrypt decodeData:%d", received));
        return false;
    }
    std::string text(plain.data(), room);
    if (!parse) {
        result = {{"json", text}};
        return true;
    }
    rapidjson::Document doc;
    if (!eng::json::parse(doc, text, eng::json::kAnswerBounds) || !doc.IsObject()) {
        result = errorEntry(StringHelper::format("parse decodeData:%d", received));
        return false;
    }
    result.clear();
    // Indexed walk: the member iterators' comparison operators are ambiguous under C++20.
    const auto first = doc.MemberBegin();
    for (rapidjson::SizeType i = 0; i < doc.MemberCount(); ++i) {
        const auto& m = *(first + i);
        // Numbers, objects and other non-string members are left out without an error; when a name
        // occurs twice, the later value stays.
        if (!m.value.IsString()) continue;
        result[std::string(m.name.GetString(), m.name.GetStringLength())] =
            std::string(m.value.GetString(), m.value.GetStringLength());
    }
    return true;
}

namespace {
CHttpHelper::Trace& trace() {
    static CHttpHelper::Trace hook;
    return hook;
}
}  // namespace

void CHttpHelper::setTrace(Trace hook) {
    trace() = std::move(hook);
}

void CHttpHelper::Post(const std::string& url, const Form& form, Callback callback, bool parse) {
    // Wrapping comes before the parameter check, so refused posts are traced too. The hook is
    // tested again inside because it may have been removed by the time the answer arrives.
    if (trace()) {
        callback = [url, form, inner = std::move(callback)](bool ok, Form answer) {
            if (trace()) trace()(url, form, ok, answer);
            if (inner) inner(ok, std::move(answer));
        };
    }
    if (url.empty() || form.empty()) {
        if (callback) callback(false, errorEntry("param error!"));
        return;
    }
    eng::HttpRequest request;
    request.url = url;
    request.method = eng::HttpRequest::Type::POST;
    request.body = BuildBody(form);
    // Captures by value, since the answer may come after Post has returned.
    request.callback = [parse, callback = std::move(callback)](const eng::HttpResponse& response) {
        if (!callback) return;
        Form result;
        bool ok = false;
        if (!response.succeed) {
            result =
                errorEntry(StringHelper::format("%s [%d, %d]", GameText::getInstance()->getText(kFailTextKey),
                                                response.errorCode, static_cast<int>(response.statusCode)));
        } else {
            ok = DecodeAnswer(response.body, parse, result);
        }
        callback(ok, std::move(result));
    };
    eng::HttpClient::getInstance().send(std::move(request));
}

std::string CHttpHelper::Base64Encode(const unsigned char* bytes, size_t length) {
    if (length == 0) return {};
    if (!bytes || length > (static_cast<size_t>(1) << 30)) return {};
    // Each group of up to 3 bytes gives 4 characters, and EVP_EncodeBlock adds a zero: 5 bytes
    // need 8 + 1, and the resize below drops the zero.
    std::string out(4 * ((length + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, static_cast<int>(length));
    if (n < 0) return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

std::vector<char> CHttpHelper::Base64Decode(const std::string& text, bool terminate) {
    std::vector<char> out;
    // Keeps the size inside the int that the OpenSSL calls take.
    if (text.size() > (static_cast<size_t>(1) << 30)) return out;
    EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
    if (!ctx) return out;
    out.resize(text.size() / 4 * 3 + 4);
    int total = 0;
    int n = 0;
    EVP_DecodeInit(ctx);
    bool ok = EVP_DecodeUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                               reinterpret_cast<const unsigned char*>(text.data()),
                               static_cast<int>(text.size())) >= 0;
    total = n;
    if (ok) {
        n = 0;
        // Fails when characters remain that do not fill a group of four; on success the bytes it
        // adds are counted.
        ok = EVP_DecodeFinal(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &n) == 1;
        total += n;
    }
    EVP_ENCODE_CTX_free(ctx);
    // An error gives an empty vector even when terminate is set, so a caller cannot count on the
    // zero being there.
    if (!ok) return {};
    out.resize(static_cast<size_t>(total));
    if (terminate) out.push_back('\0');
    return out;
}
