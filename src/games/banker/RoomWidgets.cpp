/*
 * Animates coin labels under one shared looping sound and puts the hidden target of the flying
 * coins on the scene. The first count to start begins the loop and the callback of a finished
 * count stops it, with m_sound marking whether it is playing. The callbacks hold a plain this, so
 * the CountUp has to live as long as the actions on the labels.
 */
#include "games/banker/RoomWidgets.h"

#include <cstdlib>

#include "core/StringHelper.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "games/banker/RoundClock.h"
#include "ui/CustomActions.h"
#include "ui/NodeHelper.h"

namespace banker {

CountUp::CountUp(int actionTag, std::string loopSound, std::string stopSound)
    : m_tag(actionTag), m_loopSound(std::move(loopSound)), m_stopSound(std::move(stopSound)) {}

void CountUp::set(eng::ui::TextAtlas* label, long long value) {
    if (label) label->setString(StringHelper::Lltoa(value));
}

void CountUp::run(eng::ui::TextAtlas* label, long long value, std::function<void()> done) {
    if (!label) return;
    // The start value is read back from the label's own text; text that does not begin with a
    // number counts as 0.
    long long current = std::strtoll(label->getString().c_str(), nullptr, 10);
    int seconds = countUpSeconds(current, value);
    if (seconds == 0) return;
    if (m_sound < 0) m_sound = static_cast<int>(eng::Audio::getInstance().playEffect(m_loopSound, true));
    auto* seq = eng::Sequence::create(
        {ScrollNumberTo::create(seconds, value), eng::CallFunc::create([this, label, value, done] {
             label->setString(StringHelper::Lltoa(value));
             // With two labels counting, the first to finish stops the loop; the second then finds
             // -1 and plays no stop sound. m_sound is cleared before done runs, so done can start
             // a new count with its own loop.
             if (m_sound >= 0) {
                 eng::Audio::getInstance().stopEffect(static_cast<unsigned>(m_sound));
                 m_sound = -1;
                 eng::Audio::getInstance().playEffect(m_stopSound);
             }
             if (done) done();
         })});
    seq->setTag(m_tag);
    label->runAction(seq);
}

eng::ui::ImageView* placeCoinTarget(eng::Node* scene, eng::Node* root, const char* coinName, int zOrder) {
    if (!scene) return nullptr;
    if (auto* existing = dynamic_cast<eng::ui::ImageView*>(scene->getChildByName("Image_coinfg")))
        return existing;
    auto* coin = dynamic_cast<eng::ui::ImageView*>(root ? NodeHelper::GetChildByNameRecursion(root, coinName)
                                                        : nullptr);
    if (!coin) return nullptr;
    auto* copy = eng::ui::ImageView::create();
    copy->setName("Image_coinfg");
    // The coin's own position is relative to its parent, so its anchor point is converted to world
    // space.
    copy->setPosition(coin->convertToWorldSpaceAR(eng::Vec2(0, 0)));
    copy->setVisible(false);
    scene->addChild(copy, zOrder);
    return copy;
}

}  // namespace banker
