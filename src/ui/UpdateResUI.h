// The download-progress dialog ("publish/UpdateResUi_1_new.csb"): type 1 follows the new package's
// download through the app-wide event "updata_download_status" ({bytes done, bytes total, seconds
// left}); type 2 shows a game's resource update, its texts and bar written by its caller.
#pragma once

#include <functional>
#include <string>

#include "engine/EventDispatcher.h"
#include "ui/UIBase.h"

namespace eng::ui {
class Layout;
}

class UpdateResUI : public UIBase {
public:
    enum UP_TYPE { UP_APK = 1, UP_SENCE = 2 };
    static constexpr int kBarActionTag = 16;
    static constexpr float kBarSeconds = 0.1f;
    static constexpr int kTitleFontSize = 26;
    // Each formatted text fits a buffer of this many bytes (one kept for its end).
    static constexpr size_t kTextBuffer = 60;
    static constexpr const char* kLayoutFile = "publish/UpdateResUi_1_new.csb";
    static constexpr const char* kStatusEvent = "updata_download_status";

    static UpdateResUI* create(UP_TYPE type);
    ~UpdateResUI() override;
    std::string getDescription() const override { return "UpdateResUI"; }
    virtual bool init(UP_TYPE type);

    void setTitle(const std::string& text);
    void setLText(const std::string& text);
    void setRText(const std::string& text);
    void setHint(const std::string& text);
    // The bar to percent (0..100), at once or over 0.1 s.
    void setProcessbar(float percent, bool animate);
    void setCurUpdatedBytes(int bytes) { m_done = bytes; }
    void setTotalNeedUpdateBytes(int bytes) { m_total = bytes; }
    void setLeftTime(int seconds) { m_secondsLeft = seconds; }
    int getCurUpdatedBytes() const { return m_done; }
    int getTotalNeedUpdateBytes() const { return m_total; }
    int getLeftTime() const { return m_secondsLeft; }
    // Bytes done / bytes total in 0..1; 0 when either is 0.
    float getCurUpdatePercent() const;
    void setCloseCalback(std::function<void()> callback) { m_onClose = std::move(callback); }
    void open() override;
    // Runs the close callback, then removes the dialog (no dialog event).
    void close() override;
    // In "Panel_subs" shows the child whose tag is the type and hides the others.
    void swithPanel(int type);

    UP_TYPE getType() const { return m_type; }
    eng::ui::Layout* getCurrentPanel() const { return m_panel; }

private:
    using UIBase::init;
    void refresh(bool animate);
    void setLabel(const char* name, const std::string& text);

    int m_done = 0;
    int m_total = 0;
    int m_secondsLeft = 0;
    eng::ui::Layout* m_panel = nullptr;
    UP_TYPE m_type = UP_APK;
    std::function<void()> m_onClose;
    eng::ListenerId m_listener = eng::kNoListener;
};
