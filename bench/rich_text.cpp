// What decoding mark-up costs as the text grows: a text of 4,000 tag pairs must cost at most 12 times
// one of 500 (a decoder linear in the text gives about 8; one that keeps a copy of the rest of the
// text for every pair grows with the square of the pairs, about 64). Each pair is followed by a
// word, so the decoder makes one text element per pair as a chat line or an announcement would.
#include <string>

#include "RatioReporter.h"
#include "engine/EngineReset.h"
#include "engine/FileUtils.h"
#include "engine/Ref.h"
#include "ui/NodeHelper.h"
#include "ui/RichText.h"

namespace {

std::string pairsText(int pairs) {
    std::string text;
    for (int i = 0; i < pairs; ++i) text += "[b]a[/b]x";
    return text;
}

void decodePairs(benchmark::State& state, int pairs) {
    const std::string text = pairsText(pairs);
    NodeHelper* helper = NodeHelper::getInstance();
    for (auto _ : state) {
        eng::RefPtr<RichTextUI> view(RichTextUI::create());
        eng::Color3B color = eng::Color3B::WHITE;
        int tag = 0;
        helper->DecodeRichText(view.get(), text.c_str(), color, 20, tag, false, 1.f);
        if (view->getElements().size() != static_cast<size_t>(pairs)) {
            state.SkipWithError("the decoder lost elements");
            break;
        }
        benchmark::DoNotOptimize(view->getElements().data());
        eng::AutoreleasePool::getInstance()->clear();
    }
}

}  // namespace

int main(int argc, char** argv) {
    eng::resetEngineForTests();
    eng::FileUtils::getInstance().setResourceRoot(std::string(HC_RES_DIR) + "/");
    // Each case is judged by its fastest repetition: the machine's other work only ever adds time.
    for (int pairs : {500, 4000})
        benchratio::fastest(
            benchmark::RegisterBenchmark(("BM_DecodePairs" + std::to_string(pairs)).c_str(),
                                         [pairs](benchmark::State& s) { decodePairs(s, pairs); }));
    benchratio::Reporter reporter;
    benchratio::runRepeated(argc, argv, reporter, 9);
    return reporter.check("BM_DecodePairs4000", "BM_DecodePairs500", 12.0) ? 0 : 1;
}
