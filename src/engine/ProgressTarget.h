// What ProgressTo/ProgressFromTo drive: any node that shows a percentage (a progress timer, a
// loading bar) implements this beside its Node base; the action finds it by dynamic_cast.
#pragma once

namespace eng {

class ProgressTarget {
public:
    virtual ~ProgressTarget() = default;
    // 0..100.
    virtual float getPercentage() const = 0;
    virtual void setPercentage(float percentage) = 0;
};

}  // namespace eng
