// Fuzzes the readers of outside files in the engine layer: picture headers (PNG, JPEG), XML plists
// with the point and rect texts they hold, and label layout of arbitrary (also broken) UTF-8 text.
// Any input is measured, parsed or refused without a crash, a hang or a leak.
#include <cstdint>
#include <string>

// Compiled into this target so that the fuzzer sees their branches (the libraries carry no
// coverage instrumentation); the archive's copies are then not pulled in.
#include "engine/Label.cpp"
#include "engine/Plist.cpp"
#include "engine/TextureCache.cpp"

#include "engine/Ref.h"

namespace {

size_t walk(const eng::PlistValue& v, int depth) {
    size_t n = 1;
    (void)v.asString();
    (void)v.asInt64();
    (void)v.asBool();
    if (depth > 80) return n;
    for (const auto& e : v.asArray()) n += walk(e, depth + 1);
    for (const auto& kv : v.asDict()) n += walk(kv.second, depth + 1);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    int w = -1, h = -1;
    if (eng::TextureCache::readImageSize(bytes, w, h) && (w <= 0 || h <= 0)) __builtin_trap();

    bool ok = false;
    eng::PlistValue v = eng::parsePlist(bytes, &ok);
    if (ok) walk(v, 0);
    (void)eng::parsePlistRect(bytes);
    (void)eng::parsePlistPoint(bytes);

    if (size <= 512) {
        eng::Label* label = eng::Label::createWithSystemFont(bytes, "Arial", 20, eng::Size(size % 97, 0));
        if (!label) __builtin_trap();
        size_t chars = 0;
        for (const std::string& line : label->getLines()) chars += line.size();
        if (chars > bytes.size()) __builtin_trap();
    }
    eng::AutoreleasePool::getInstance()->clear();
    return 0;
}
