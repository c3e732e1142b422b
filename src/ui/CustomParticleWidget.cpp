/*
 * Builds two custom widgets and turns their JSON layout options into setter calls. Each reader
 * casts the widget it is handed and fetches its option through one shared helper; a widget of
 * another class or an absent option leaves everything as it was. The particle widget swaps its
 * whole effect whenever a path is set, while the picture widget keeps the one label made in init,
 * so text set before init is dropped.
 */
#include "ui/CustomParticleWidget.h"

#include "engine/FileUtils.h"
#include "engine/Label.h"

namespace {

// The object test comes first because FindMember may only be called on a JSON object. The result
// points into the options, so it is valid only as long as they are.
const rapidjson::Value* member(const rapidjson::Value& options, const char* name) {
    if (!options.IsObject()) return nullptr;
    auto it = options.FindMember(name);
    return it == options.MemberEnd() ? nullptr : &it->value;
}

// The text comparison is exact, so "False" and "0.0" both read as true; null, arrays and objects
// read as false.
bool booleanOf(const rapidjson::Value& v) {
    if (v.IsBool()) return v.GetBool();
    if (v.IsNumber()) return v.GetDouble() != 0.0;
    if (v.IsString()) {
        std::string s(v.GetString(), v.GetStringLength());
        return !s.empty() && s != "0" && s != "false";
    }
    return false;
}

std::string textOf(const rapidjson::Value& v) {
    if (v.IsString()) return std::string(v.GetString(), v.GetStringLength());
    if (v.IsBool()) return v.GetBool() ? "true" : "false";
    // Whole numbers are tested before IsNumber, which accepts them too: 5 gives "5", while 2.5
    // falls to the double branch and gives "2.500000".
    if (v.IsInt64()) return std::to_string(v.GetInt64());
    if (v.IsNumber()) return std::to_string(v.GetDouble());
    return {};
}

// One instance per reader class, kept for the whole run.
template <class R>
R* keptInstance() {
    static R* instance = new R();
    return instance;
}

}  // namespace

// --- CustomParticleWidget ---------------------------------------------------------------------------

CustomParticleWidget* CustomParticleWidget::create() {
    return eng::createRef<CustomParticleWidget>();
}

eng::ui::Widget* CustomParticleWidget::createInstance() {
    return create();
}

void CustomParticleWidget::setParticlePlist(const char* path) {
    // The old system leaves the protected children before the pointer is overwritten; otherwise it
    // would stay attached with nothing here left to reach it.
    if (m_particle) {
        removeProtectedChild(m_particle);
        m_particle = nullptr;
    }
    m_particlePath = path ? path : "";
    m_particle = eng::ParticleSystemQuad::create(m_particlePath);
    if (!m_particle) return;
    m_particle->setLocalZOrder(getLocalZOrder() + 1);
    m_particle->setPosition(0, 0);
    addProtectedChild(m_particle);
}

void CustomParticleWidget::setParticlePosition(const eng::Vec2& point) {
    m_particlePosition = point;
    if (m_particle) m_particle->setPosition(point);
}

void CustomParticleWidget::playParticle() {
    if (m_particle) m_particle->resetSystem();
}

void CustomParticleWidget::stopParticle() {
    if (m_particle) m_particle->stopSystem();
}

// Calls the Node version by name. m_particle is a plain pointer, so a removal that also took the
// protected children would have to null it.
void CustomParticleWidget::removeAllChildren() {
    eng::Node::removeAllChildren();
}

// --- CustomImageView --------------------------------------------------------------------------------

CustomImageView* CustomImageView::create() {
    return eng::createRef<CustomImageView>();
}

eng::ui::Widget* CustomImageView::createInstance() {
    return create();
}

bool CustomImageView::init() {
    if (!ImageView::init()) return false;
    m_label = eng::Label::create();
    if (!m_label) return false;
    addChild(m_label, getLocalZOrder() + 1);
    return true;
}

void CustomImageView::setText(const std::string& text) {
    if (m_label) m_label->setString(text);
}

std::string CustomImageView::getText() const {
    return m_label ? m_label->getString() : std::string();
}

// --- readers ----------------------------------------------------------------------------------------

CustomParticleWidgetReader* CustomParticleWidgetReader::getInstance() {
    return keptInstance<CustomParticleWidgetReader>();
}

void CustomParticleWidgetReader::setProperties(const std::string&, eng::ui::Widget* widget,
                                               const rapidjson::Value& options) {
    auto* particle = dynamic_cast<CustomParticleWidget*>(widget);
    const rapidjson::Value* file = member(options, "PlistFile");
    if (!particle || !file || !file->IsString()) return;
    std::string name = std::string("publish/") + file->GetString();
    std::string full = eng::FileUtils::getInstance().fullPathForFilename(name);
    // When the lookup gives an empty path, the relative name goes on instead, such as
    // "publish/fire.plist" for the option "fire.plist".
    particle->setParticlePlist((full.empty() ? name : full).c_str());
}

CustomImageViewReader* CustomImageViewReader::getInstance() {
    return keptInstance<CustomImageViewReader>();
}

void CustomImageViewReader::setProperties(const std::string&, eng::ui::Widget* widget,
                                          const rapidjson::Value& options) {
    auto* view = dynamic_cast<CustomImageView*>(widget);
    const rapidjson::Value* text = member(options, "StringTest");
    if (view && text && text->IsString()) view->setText(text->GetString());
}

CustomReader* CustomReader::getInstance() {
    return keptInstance<CustomReader>();
}

void CustomReader::setProperties(const std::string& className, eng::ui::Widget* widget,
                                 const rapidjson::Value& options) {
    if (className != "CustomImageView") return;
    auto* view = dynamic_cast<CustomImageView*>(widget);
    const rapidjson::Value* text = member(options, "text");
    // The number 0 leaves the label alone, 5 shows as "5", and true shows as the word "true".
    if (view && text && booleanOf(*text)) view->setText(textOf(*text));
}

void registerCustomWidgets() {
    eng::ui::LayoutReader::getInstance()->registerTypeAndCallBack("CustomParticleWidget",
                                                                  &CustomParticleWidget::createInstance,
                                                                  CustomParticleWidgetReader::getInstance());
}
