/*
 * Climbs from a node to its root, collecting one draw key per level, then reverses them so that
 * paths compare from the root down.
 */
#include "engine/SceneGraphOrder.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace eng {

bool screenDrawPath(const Node* node, DrawPath& out) {
    out.clear();
    if (!node) return false;
    Director* director = Director::getInstance();
    const Node* scene = director->getRunningScene();
    const Node* top = director->getNotificationNode();
    const Node* n = node;
    for (; n->getParent(); n = n->getParent())
        out.push_back(DrawKey{n->isProtectedChild() ? 0 : 1, n->getLocalZOrder(), n->getOrderOfArrival()});
    if (n != scene && n != top) {
        out.clear();
        return false;
    }
    // The root's key differs in group alone, which sorts the whole notification tree after the
    // running scene.
    out.push_back(DrawKey{n == scene ? 0 : 1, 0, 0});
    std::reverse(out.begin(), out.end());
    return true;
}

}  // namespace eng
