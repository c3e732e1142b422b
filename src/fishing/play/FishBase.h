// The base of everything in the fishing physics space: a sprite of one kind (0 fish, 1 bullet,
// 2 net). The play layers build on it.
#pragma once

#include "engine/Sprite.h"

class FishBase : public eng::Sprite {
public:
    enum Kind { kFish = 0, kBullet = 1, kNet = 2 };
    int getKind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }

protected:
    int m_kind = kFish;
};
