// The rolling digit of the dragon prize box: one digit label that runs through a queue of texts
// (0 to 9 and separators, then the final digit) on a timer its owner schedules. Pooled.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "engine/Node.h"

namespace eng {
class Label;
}

class AndroidGetGoldAction : public eng::Node {
public:
    static constexpr const char* kPoolKey = "AndroidGetGoldAction";
    static constexpr int kRollLength = 20;

    static AndroidGetGoldAction* create();
    using eng::Node::init;
    bool init() override { return eng::Node::init(); }

    void onGenerate(std::function<void()> callback);
    // Queue for the first, second and third place: 0 to 9 over and over (n + 20 digits, each
    // followed by ":"), then n.
    void setNum(int n) { fill(m_queues[0], n); }
    void setNum1(int n) { fill(m_queues[1], n); }
    void setNum2(int n) { fill(m_queues[2], n); }
    void changePic() { step(0, "changePic"); }
    void changePic1() { step(1, "changePic1"); }
    void changePic2() { step(2, "changePic2"); }
    void onRemove();
    void unuse();
    void reuse();

    const std::string& shownText() const;
    size_t queued(int place) const { return place >= 0 && place < 3 ? m_queues[place].size() : 0; }

private:
    static void fill(std::deque<std::string>& queue, int n);
    void step(int place, const char* key);

    eng::Label* m_label = nullptr;
    std::deque<std::string> m_queues[3];
    std::function<void()> m_callback;
};

// The decimal text of n.
std::string int2str(int n);
