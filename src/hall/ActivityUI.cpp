/*
 * Builds a dialog from a layout and fills its root with the text entries read from an XML file
 * that XmlTextList picks from two candidate paths. The announcement goes through the same loading
 * with its own files, then switches off its opening animation.
 */
#include "hall/ActivityUI.h"

ActivityUI* ActivityUI::create() {
    return eng::createRef<ActivityUI>();
}

bool ActivityUI::init() {
    return initList("publish/ActivityUi_1_new.csb", "config/activity", "config/activity_buyu");
}

bool ActivityUI::initList(const char* layout, const char* base, const char* buyuBase) {
    if (!initDialog(layout)) return false;
    m_entries = XmlTextList::read(XmlTextList::fileFor(base, buyuBase));
    XmlTextList::fill(getRootWidget(), m_entries);
    return true;
}

AnouncementUI* AnouncementUI::create() {
    return eng::createRef<AnouncementUI>();
}

bool AnouncementUI::init() {
    if (!initList("publish/AnnouncementUi_1_new.csb", "config/Anouncement", "config/Anouncement_buyu"))
        return false;
    setSwitchAnimType(kNone);
    return true;
}

void AnouncementUI::close() {
    UIBase::close();
    // The callback runs after the base close, and closing without one set is allowed.
    if (m_onClose) m_onClose();
}
