// Fuzz target for the fishing link's job texts (a server frame wrapped as a job, or a local signal):
// the bounded parse, the queue and the masking of traced texts. Texts past the size or nesting bound
// are refused before parsing; whatever is queued is within the bounds and writes back as JSON.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FishingJobInput.h"
#include "engine/JsonRead.h"
#include "fishing/net/NetWorkWorker.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/JsonMember.h"

namespace {

int depthOf(const rapidjson::Value& v) {
    int deepest = 0;
    if (v.IsObject())
        for (const auto& m : v.GetObject()) deepest = std::max(deepest, depthOf(m.value));
    else if (v.IsArray())
        for (const auto& e : v.GetArray()) deepest = std::max(deepest, depthOf(e));
    else
        return 0;
    return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzzinput::fishingJobText(data, size);
    GameCenter* gc = GameCenter::getInstance();
    gc->clearJobs();
    NetWorkWorker::postMessage(text);
    if (std::unique_ptr<rapidjson::Document> job = gc->takeJob()) {
        if (text.size() > NetWorkWorker::kMaxJobBytes) __builtin_trap();
        if (depthOf(*job) > NetWorkWorker::kMaxJobDepth) __builtin_trap();
        rapidjson::Document again;
        if (!eng::json::parse(again, jsonText(*job),
                              {NetWorkWorker::kMaxJobBytes * 2, NetWorkWorker::kMaxJobDepth}))
            __builtin_trap();
    }
    if (gc->takeJob()) __builtin_trap();  // one text, at most one job
    // The same text as a server frame's trace and as a frame.
    maskSecrets(text);
    rapidjson::Document frame;
    eng::json::parse(frame, text, {NetWorkWorker::kMaxFrameBytes, NetWorkWorker::kMaxFrameDepth});
    return 0;
}
