// The loading lock: a busy indicator (the spinning "flag_icon" and the caption "Label_title" of
// "publish/LoadingUi.csb") over the running scene while any caller still holds a lock on it. Each
// lock is a key with a remaining time in milliseconds, counted down on the engine's frame time, so
// a request whose answer never comes does not freeze the screen. The one instance is a heap object
// retained while it exists (tag 135, z-order 110); when the last lock runs out or is released the
// indicator closes, every key is forgotten and the next GetInstance builds a fresh one. Replacing
// the scene takes the indicator off the screen but keeps the instance and its keys; their
// count-down stands still until the next lock puts the indicator on the new scene.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "ui/UIBase.h"

class LoadingUI : public UIBase {
public:
    static constexpr int kTag = 135;
    static constexpr int kZOrder = 110;
    static constexpr const char* kLayoutFile = "publish/LoadingUi.csb";

    // The instance, created (and retained) when there is none.
    static LoadingUI* GetInstance();
    // Whether an instance exists (nothing is created).
    static bool hasInstance();

    bool init() override;
    std::string getDescription() const override { return "LoadingUI"; }

    // Takes the key for timeoutMs more (added to time it still has) and, for a positive timeout,
    // shows the indicator with the text over the running scene. With an anchor, the spinner and
    // caption move level with the anchor's middle.
    void lock(const std::string& key, const std::string& text, int timeoutMs, eng::Node* anchor = nullptr);
    // The key's time becomes 0; the indicator goes at once when no key has time left.
    void unlock(const std::string& key);
    // Counts every key down by elapsedMs; true when no key has time left.
    bool checkState(int elapsedMs);
    void open() override;
    void close() override;
    void update(float dt) override;

    // The remaining time of a key (0 for an unknown one), the caption and the keys held.
    int getRemaining(const std::string& key) const;
    bool hasKey(const std::string& key) const { return m_locks.count(key) != 0; }
    const std::string& getText() const { return m_text; }
    const std::map<std::string, int>& getLocks() const { return m_locks; }

    // Hears every key that starts or stops holding the indicator, as it happens, so a lock taken
    // and released within one frame is still heard (the runner's trace). Empty: nothing is told.
    using LockTrace = std::function<void(const std::string& key, bool held)>;
    static void setLockTrace(LockTrace trace);

    // Tests: drops the instance.
    static void resetForTest();

private:
    eng::Node* icon() const;
    static void traceHeld(const std::string& key, bool before, bool after);
    std::map<std::string, int> m_locks;
    std::string m_text;
};
