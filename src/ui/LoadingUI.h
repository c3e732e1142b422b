// The loading lock: a busy indicator (spinning "flag_icon", caption "Label_title") over the running
// scene while any caller still holds a lock on it. Each lock is a key with a remaining time in
// milliseconds, counted down on the engine's frame time, so a request whose answer never comes does
// not freeze the screen. The one instance is a heap object retained while it exists; when the last
// lock runs out or is released the indicator closes and the next GetInstance builds a fresh one.
#pragma once

#include <map>
#include <string>

#include "engine/Scene.h"

namespace eng::ui {
class Text;
}

class LoadingUI : public eng::Layer {
public:
    static constexpr int kTag = 135;
    static constexpr int kZOrder = 110;

    // The instance, created (and retained) when there is none.
    static LoadingUI* GetInstance();
    // Whether an instance exists (nothing is created).
    static bool hasInstance();

    bool init() override;
    std::string getDescription() const override { return "LoadingUI"; }

    // Takes the key for timeoutMs more (added to time it still has) and, for a positive timeout,
    // shows the indicator with the text over the running scene. anchor may be null.
    void lock(const std::string& key, const std::string& text, int timeoutMs, eng::Node* anchor = nullptr);
    // The key's time becomes 0; the indicator goes at once when no key has time left.
    void unlock(const std::string& key);
    // Counts every key down by elapsedMs; true when no key has time left.
    bool checkState(int elapsedMs);
    void open();
    void close();
    void update(float dt) override;

    // The remaining time of a key (0 for an unknown one), the caption and the keys held.
    int getRemaining(const std::string& key) const;
    bool hasKey(const std::string& key) const { return m_locks.count(key) != 0; }
    const std::string& getText() const;
    const std::map<std::string, int>& getLocks() const { return m_locks; }

    // Tests: drops the instance.
    static void resetForTest();

private:
    std::map<std::string, int> m_locks;
    eng::Node* m_icon = nullptr;
    eng::ui::Text* m_title = nullptr;
};
