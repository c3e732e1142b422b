// The reel slot's award lines: after a winning spin it outlines the winning pay lines one at a time
// (a box round each matching item, a connector between boxes two rows apart, a polyline through the
// line's other cells), wobbles the items of the line that becomes current, and calls the game flow
// back once the show time is over. Drawn on the engine's draw node, one line per frame.
#pragma once

#include <functional>
#include <vector>

#include "engine/DrawNode.h"
#include "games/table/ReelSlotDataManager.h"

class CReelSlotLineLayer : public eng::DrawNode {
public:
    struct Segment {
        float x1, y1, x2, y2;
    };
    struct LineLayerInfo {
        int line = 0;
        std::vector<eng::Vec2> boxes;
        int count = 0;
        std::vector<Segment> segments;
        eng::Color4F color;
    };

    static CReelSlotLineLayer* create();
    std::string getDescription() const override { return "CReelSlotLineLayer"; }

    // Replaces the lines and starts the show: each line stays perLineTime seconds, the end call runs
    // once showTime seconds have passed (the cycling goes on until StopLineAnimation).
    void SetLinesInfo(const std::vector<CReelSlotDataManager::AwardLineInfo>& lines, float lineWidth,
                      float frameTime, float perLineTime, float showTime, std::function<void()> endCall);
    void StopLineAnimation() { m_lines.clear(); }
    void OnUpdate(float dt);
    void draw() override;

    const std::vector<LineLayerInfo>& getLines() const { return m_lines; }
    int getCurrentLine() const { return m_current; }

    // The crossing of segments ab and cd; false when they do not cross.
    static bool SegmentCrossing(const eng::Vec2& a, const eng::Vec2& b, const eng::Vec2& c,
                                const eng::Vec2& d, eng::Vec2& out);
    // Where the segment from the cell's centre to p leaves the cell (origin, width w, height h).
    static bool BorderPoint(const eng::Vec2& origin, float w, float h, const eng::Vec2& p, eng::Vec2& out);

private:
    std::vector<LineLayerInfo> m_lines;
    float m_lineWidth = 1.f;
    float m_frameTime = 0.f;
    float m_perLineTime = 0.f;
    float m_elapsed = 0.f;
    bool m_active = false;
    int m_current = 0;
    float m_showLeft = 0.f;
    std::function<void()> m_endCall;
};
