#include "support/RefusedClones.h"

#include <algorithm>

#include "engine/ui/LayoutReader.h"

namespace eng::test {

UncloneableLayout* UncloneableLayout::create() {
    return createRef<UncloneableLayout>();
}

namespace {

RefusedClones::Predicate& currentPredicate() {
    static RefusedClones::Predicate predicate;
    return predicate;
}

// A layout read from a file while RefusedClones lives: it copies itself unless the predicate
// picks it; then it gives what a class without a clone instance of its own gives.
class PickedLayout : public eng::ui::Layout {
public:
    static PickedLayout* create() { return createRef<PickedLayout>(); }

protected:
    eng::ui::Widget* createCloneInstance() const override {
        const RefusedClones::Predicate& refuses = currentPredicate();
        if (refuses && refuses(*this)) return eng::ui::Layout::createCloneInstance();
        return create();
    }
};

}  // namespace

RefusedClones::RefusedClones(Predicate refuses) {
    currentPredicate() = std::move(refuses);
    eng::ui::LayoutReader::getInstance()->registerTypeAndCallBack(
        "Layout", [] { return PickedLayout::create(); }, nullptr);
    m_before = eng::setLogSink([this](const std::string& line) { m_lines.push_back(line); });
}

RefusedClones::~RefusedClones() {
    eng::setLogSink(std::move(m_before));
    eng::ui::LayoutReader::getInstance()->unregisterType("Layout");
    currentPredicate() = nullptr;
}

void RefusedClones::refuse(Predicate refuses) {
    currentPredicate() = std::move(refuses);
}

bool RefusedClones::named(const std::string& name) const {
    return std::any_of(m_lines.begin(), m_lines.end(), [&](const std::string& line) {
        return line.find("\"" + name + "\"") != std::string::npos;
    });
}

}  // namespace eng::test
