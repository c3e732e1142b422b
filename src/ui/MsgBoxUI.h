// Stand-in for the shared message box until the toolkit's own box exists: a node over the running
// scene at z-order 108 that keeps its type, rich content and font size; a box with a positive tag
// replaces the box of that tag already there.
#pragma once

#include <string>

#include "engine/Scene.h"

class MsgBoxUI : public eng::Layer {
public:
    static constexpr int kZOrder = 108;
    static constexpr int kCommonTag = 129;

    static MsgBoxUI* create();
    // Adds a box to the running scene (null without one).
    static MsgBoxUI* showRichMessage(int type, const std::string& content, int fontSize, int tag);
    std::string getDescription() const override { return "MsgBoxUI"; }

    int getType() const { return m_type; }
    const std::string& getRichContent() const { return m_content; }
    int getFontSize() const { return m_fontSize; }

private:
    int m_type = 0;
    std::string m_content;
    int m_fontSize = 0;
};
