// Fuzz target for the address directory's answer as the start screen reads it: any text is read or
// refused without a crash, a hang or a leak. The first byte picks the form: the text as it is, the
// text nested inside arrays as deep as the next two bytes say (up to 262,140 levels), or the text
// repeated past the size the start screen accepts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lobby/MainMenuScene.h"

namespace {

bool plainPort(const std::string& port) {
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (c < '0' || c > '9') return false;
    const int value = std::stoi(port);
    return value >= 1 && value <= 65535;
}

void check(const std::string& text) {
    MainMenuScene::DirectoryAnswer answer;
    const bool read = MainMenuScene::readDirectoryAnswer(text, answer);
    if (read && text.size() > MainMenuScene::kMaxDirectoryAnswer) __builtin_trap();
    if (!read && (!answer.code.empty() || !answer.functionControls.empty())) __builtin_trap();
    if (answer.gatewayUsable && (answer.host.empty() || !plainPort(answer.port))) __builtin_trap();
    if (!answer.packageOffered && answer.pkgUpdateType != 0) __builtin_trap();
    if (!answer.resRoot.empty() && (answer.resRoot.front() == ' ' || answer.resRoot.back() == ' '))
        __builtin_trap();
    if (answer.functionControls.size() > text.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            check(rest);
            break;
        case 1: {
            if (rest.size() < 2) return 0;
            const size_t depth =
                ((static_cast<size_t>(static_cast<uint8_t>(rest[0])) << 8) | static_cast<uint8_t>(rest[1])) *
                4;
            std::string text = "{\"func_ctl\":";
            text.append(depth, '[');
            text += rest.substr(2);
            text.append(depth, ']');
            text += ",\"ret_code\":\"0\",\"svr_addr\":\"127.0.0.1\",\"svr_port\":\"4321\"}";
            check(text);
            break;
        }
        default: {
            if (rest.empty()) return 0;
            std::string text;
            while (text.size() <= MainMenuScene::kMaxDirectoryAnswer) text += rest;
            check(text);
            check(text.substr(0, MainMenuScene::kMaxDirectoryAnswer));
            break;
        }
    }
    return 0;
}
