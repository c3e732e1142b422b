// What decoding mark-up costs as the text grows: a text of 4,000 tag pairs must cost at most 12 times
// one of 500 (a decoder linear in the text gives about 8; one that kept a copy of the rest of the text
// for every pair measured 17.7 here). Each pair is followed by a word, so the decoder makes one text
// element per pair as a chat line or an announcement would.
#include <filesystem>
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
    // A resource root without smiley pictures: the decoder's look at the emoji table is one missing
    // file per text, and what is measured is the mark-up's own cost.
    const std::string root = (std::filesystem::temp_directory_path() / "hc_bench_rich_text").string();
    std::filesystem::create_directories(root);
    eng::FileUtils::getInstance().setResourceRoot(root + "/");
    // Each case is judged by its fastest repetition: the machine's other work only ever adds time.
    for (int pairs : {500, 4000})
        benchratio::fastest(
            benchmark::RegisterBenchmark(("BM_DecodePairs" + std::to_string(pairs)).c_str(),
                                         [pairs](benchmark::State& s) { decodePairs(s, pairs); }));
    benchratio::Reporter reporter;
    benchratio::runRepeated(argc, argv, reporter, 9);
    return reporter.check("BM_DecodePairs4000", "BM_DecodePairs500", 12.0) ? 0 : 1;
}
