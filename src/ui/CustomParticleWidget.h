// Widgets of classes the layout loader does not know, with the readers that apply their own options
// from a layout file: the particle widget (a particle effect from a particle file, registered at
// start-up as "CustomParticleWidget") and the picture widget with a text label on top.
#pragma once

#include <rapidjson/document.h>

#include <string>

#include "engine/ParticleSystem.h"
#include "engine/Types.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"

namespace eng {
class Label;
}

class CustomParticleWidget : public eng::ui::Widget {
public:
    static CustomParticleWidget* create();
    // The same, for the layout loader.
    static eng::ui::Widget* createInstance();
    std::string getDescription() const override { return "CustomParticleWidget"; }

    // Replaces the particle system by one made from the file (none when the file does not load).
    void setParticlePlist(const char* path);
    const std::string& getParticlePlist() const { return m_particlePath; }
    void setParticlePosition(const eng::Vec2& point);
    const eng::Vec2& getParticlePosition() const { return m_particlePosition; }
    // Restart and stop emitting; nothing without a system.
    void playParticle();
    void stopParticle();
    // The ordinary children only; the particle system stays.
    void removeAllChildren() override;
    eng::ParticleSystemQuad* getParticleSystem() const { return m_particle; }

protected:
    Widget* createCloneInstance() const override { return CustomParticleWidget::create(); }

private:
    eng::ParticleSystemQuad* m_particle = nullptr;  // a protected child
    std::string m_particlePath;
    eng::Vec2 m_particlePosition;
};

class CustomImageView : public eng::ui::ImageView {
public:
    static CustomImageView* create();
    static eng::ui::Widget* createInstance();
    bool init() override;
    std::string getDescription() const override { return "CustomImageView"; }

    void setText(const std::string& text);
    std::string getText() const;
    eng::Label* getLabel() const { return m_label; }

protected:
    Widget* createCloneInstance() const override { return CustomImageView::create(); }

private:
    eng::Label* m_label = nullptr;
};

// "PlistFile": the particle file, looked up as "publish/" + value.
class CustomParticleWidgetReader : public eng::ui::WidgetReaderProtocol {
public:
    static CustomParticleWidgetReader* getInstance();
    void setProperties(const std::string& className, eng::ui::Widget* widget,
                       const rapidjson::Value& options) override;
};

// "StringTest": the label's text.
class CustomImageViewReader : public eng::ui::WidgetReaderProtocol {
public:
    static CustomImageViewReader* getInstance();
    void setProperties(const std::string& className, eng::ui::Widget* widget,
                       const rapidjson::Value& options) override;
};

// "text", for the class "CustomImageView" only: when its boolean reading is true (true, a non-zero
// number, or a text other than "", "0" and "false"), its text reading becomes the label's text.
class CustomReader : public eng::ui::WidgetReaderProtocol {
public:
    static CustomReader* getInstance();
    void setProperties(const std::string& className, eng::ui::Widget* widget,
                       const rapidjson::Value& options) override;
};

// Registers the particle widget with the layout loader under "CustomParticleWidget".
void registerCustomWidgets();
