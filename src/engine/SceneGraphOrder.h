// Where a node stands in the screen's drawing order, for delivering touches and keys front-most
// first. The running scene is drawn first, then the notification node; inside a tree a node comes
// before its children, a widget's internal renderers before its children, and siblings follow their
// local z-order, then their order of arrival. Comparing two paths as sequences gives that order.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

namespace eng {

class Node;

struct DrawKey {
    int group = 0;  // root: 0 running scene, 1 notification node; below: 0 renderer, 1 child
    int z = 0;
    uint64_t arrival = 0;
    bool operator<(const DrawKey& o) const {
        return std::tie(group, z, arrival) < std::tie(o.group, o.z, o.arrival);
    }
    bool operator==(const DrawKey& o) const {
        return group == o.group && z == o.z && arrival == o.arrival;
    }
};
using DrawPath = std::vector<DrawKey>;

// Fills `out` with the path from the root down to the node; false (out empty) when the node is in
// neither the running scene nor the notification node.
bool screenDrawPath(const Node* node, DrawPath& out);

}  // namespace eng
