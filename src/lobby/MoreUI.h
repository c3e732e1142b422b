// The hall's slide-out "more" menu. Its entries are the children of its layout's root widget, in
// child order (bind phone, customer service, settings, about...): the hall handles their buttons,
// the menu lays them out, slides them in on open and out on close, and hides the bind-phone entry
// when there is no login plug-in or the server switched that feature off. An entry's tag is the tag
// of its slide-in action, tag + 1 that of its slide-out action. Without animation the visible
// entries are stacked from the bottom and the menu opens and closes like any dialog.
#pragma once

#include "ui/UIBase.h"

class MoreUI : public UIBase {
public:
    enum ANIMA_TYPE { kSlideIn = 0, kSlideOut = 1 };
    static constexpr const char* kLayout = "publish/MoreUi_1_new.csb";
    static constexpr float kRise = 30.f;

    static MoreUI* create(bool animated);
    bool init(bool animated);
    bool init() override;
    std::string getDescription() const override { return "MoreUI"; }

    void open() override;
    void close() override;
    void setVisible(bool visible) override;
    void animaSwitch(bool animated) { m_animated = animated; }

    void initUI();
    void initalPosition();
    void showAnima(int type);

    bool isAnimated() const { return m_animated; }
    int getEntryCount() const { return m_entryCount; }
    int getLastVisibleTag() const { return m_lastVisibleTag; }

private:
    bool m_animated = false;
    int m_entryCount = 0;
    int m_lastVisibleTag = -1;
};
