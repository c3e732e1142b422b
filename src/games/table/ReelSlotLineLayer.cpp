/*
 * Turns award lines into boxes and segments once, then shows them in turn. SetLinesInfo computes
 * the geometry in the panel's units and resets the clocks; OnUpdate advances the current line,
 * starts its item animation and fires the end call; draw rebuilds the shapes of the current line
 * each frame. The three share m_lines and m_current, and an empty m_lines means that no show is
 * running.
 */
#include "games/table/ReelSlotLineLayer.h"

#include <algorithm>
#include <cmath>

#include "core/Saturate.h"
#include "games/table/ReelSlotConfig.h"
#include "games/table/ReelSlotController.h"

namespace {
float cross(const eng::Vec2& u, const eng::Vec2& v) {
    return u.x * v.y - u.y * v.x;
}
}  // namespace

CReelSlotLineLayer* CReelSlotLineLayer::create() {
    return eng::createRef<CReelSlotLineLayer>();
}

bool CReelSlotLineLayer::SegmentCrossing(const eng::Vec2& a, const eng::Vec2& b, const eng::Vec2& c,
                                         const eng::Vec2& d, eng::Vec2& out) {
    // The signs of o and q tell on which side of line ab the points c and d lie. Example: a (0,0),
    // b (10,0), c (5,-5), d (5,5) give o = -50, q = 50, e = 50, so t = 0.5 and the crossing is
    // (5,0).
    const float o = cross(a - c, b - c);
    const float q = cross(a - d, b - d);
    // Touching counts as no crossing. Parallel segments have o equal to q and leave here too, so q
    // - o is not 0 in the division below.
    if (o * q >= 0) return false;
    const float e = cross(c - a, d - a);
    if (e * (e + o - q) >= 0) return false;
    const float t = e / (q - o);
    out = eng::Vec2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    return true;
}

bool CReelSlotLineLayer::BorderPoint(const eng::Vec2& origin, float w, float h, const eng::Vec2& p,
                                     eng::Vec2& out) {
    const float x = origin.x, y = origin.y;
    const eng::Vec2 centre(x + static_cast<float>(static_cast<int>(w) / 2),
                           y + static_cast<float>(static_cast<int>(h) / 2));
    // The sides reach 2 units past the corners because SegmentCrossing rejects a hit on an end
    // point. In a 100 by 100 cell at the origin, the way from (50,50) to (150,150) passes exactly
    // through the corner (100,100) and is found on the lengthened top side.
    const eng::Vec2 sides[4][2] = {{{x, y}, {x + w + 2, y}},
                                   {{x, y - 2}, {x, y + h + 2}},
                                   {{x, y + h}, {x + w + 2, y + h}},
                                   {{x + w, y - 2}, {x + w, y + h + 2}}};
    for (const auto& side : sides)
        if (SegmentCrossing(centre, p, side[0], side[1], out)) return true;
    out = eng::Vec2::ZERO;
    return false;
}

void CReelSlotLineLayer::SetLinesInfo(const std::vector<CReelSlotDataManager::AwardLineInfo>& lines,
                                      float lineWidth, float frameTime, float perLineTime, float showTime,
                                      std::function<void()> endCall) {
    m_lineWidth = lineWidth;
    m_frameTime = frameTime;
    m_perLineTime = perLineTime;
    m_showLeft = showTime;
    m_elapsed = 0.f;
    m_current = 0;
    m_active = true;
    m_endCall = std::move(endCall);
    m_lines.clear();
    CReelSlotConfig* config = CReelSlotConfig::GetInstance();
    const float w = static_cast<float>(config->GetRollerItemWidth());
    const float h = static_cast<float>(config->GetRollerItemHeight());
    const float halfW = static_cast<float>(config->GetRollerItemWidth() / 2);
    const float halfH = static_cast<float>(config->GetRollerItemHeight() / 2);
    for (const CReelSlotDataManager::AwardLineInfo& award : lines) {
        const CReelSlotConfig::AwardLineInfo pay = config->GetAwardLineInfo(award.line);
        // At least 1, because the tail below starts from cell count - 1; at most 5, the cells of a
        // line.
        const int count = std::clamp(award.count, 1, 5);
        LineLayerInfo info;
        info.line = award.line;
        const uint32_t v = static_cast<uint32_t>(pay.color);
        // A colour without a top byte is opaque: 0xFF8000 gives alpha 1.
        info.color = eng::Color4F(((v >> 16) & 0xFF) / 255.f, ((v >> 8) & 0xFF) / 255.f, (v & 0xFF) / 255.f,
                                  v < 0x1000000u ? 1.f : ((v >> 24) & 0xFF) / 255.f);
        auto origin = [&](int i) { return eng::Vec2(w * pay.cells[i].first, h * pay.cells[i].second); };
        auto centre = [&](int i) { return origin(i) + eng::Vec2(halfW, halfH); };
        auto segment = [&info](const eng::Vec2& a, const eng::Vec2& b) {
            info.segments.push_back({a.x, a.y, b.x, b.y});
        };
        for (int i = 0; i < count; ++i) {
            info.boxes.push_back(origin(i));
            // Boxes in the same or the next row already share a side or a corner and need no
            // connector.
            if (i == 0 || std::abs(pay.cells[i].second - pay.cells[i - 1].second) < 2.f) continue;
            eng::Vec2 from, to;
            // A side without a crossing drops its connector.
            if (BorderPoint(origin(i - 1), w, h, centre(i), from) &&
                BorderPoint(origin(i), w, h, centre(i - 1), to))
                segment(from, to);
        }
        // With count 3 the tail runs from the border of box 2 to the centre of cell 3, on to cell
        // 4 and half a cell further to its right edge. With count 5 there is no tail.
        for (int i = count; i < 5; ++i) {
            if (i == count) {
                eng::Vec2 from;
                if (BorderPoint(origin(i - 1), w, h, centre(i), from)) segment(from, centre(i));
            } else {
                segment(centre(i - 1), centre(i));
            }
            if (i == 4) segment(centre(4), centre(4) + eng::Vec2(halfW, 0));
        }
        info.count = static_cast<int>(info.boxes.size());
        m_lines.push_back(std::move(info));
    }
}

void CReelSlotLineLayer::OnUpdate(float dt) {
    if (m_lines.empty()) return;
    if (m_current >= static_cast<int>(m_lines.size())) m_current = 0;
    // Zero elapsed time marks a line's first frame, so its items are animated once per turn.
    if (m_elapsed == 0.f)
        CReelSlotController::GetInstance()->PlayRollerItemAnimation(m_lines[m_current].line,
                                                                    m_lines[m_current].count);
    m_elapsed += dt;
    m_showLeft -= dt;
    if (m_showLeft <= 0.f && m_endCall) {
        // Moved out first, since the call may start a new show and set a new end call. It may also
        // stop the show, and then the modulo below would divide by zero.
        auto call = std::move(m_endCall);
        m_endCall = nullptr;
        call();
        if (m_lines.empty()) return;
    }
    if (m_elapsed >= m_perLineTime) {
        m_elapsed = 0.f;
        m_current = (m_current + 1) % static_cast<int>(m_lines.size());
    }
}

void CReelSlotLineLayer::draw() {
    // Runs without lines too, so a stopped show leaves nothing on the screen.
    clear();
    if (!m_lines.empty()) {
        setLineWidth(m_lineWidth);
        const int w = CReelSlotConfig::GetInstance()->GetRollerItemWidth();
        const int h = CReelSlotConfig::GetInstance()->GetRollerItemHeight();
        const LineLayerInfo& line = m_lines[static_cast<size_t>(m_current) % m_lines.size()];
        for (const eng::Vec2& box : line.boxes) {
            // Whole units, clamped: a cell far out of the layout draws at the edge of the int range.
            const float x = static_cast<float>(core::clampedCast<int>(box.x));
            const float y = static_cast<float>(core::clampedCast<int>(box.y));
            drawRect(eng::Vec2(x, y), eng::Vec2(x + static_cast<float>(w), y + static_cast<float>(h)),
                     line.color);
        }
        for (const Segment& s : line.segments)
            drawLine(eng::Vec2(s.x1, s.y1), eng::Vec2(s.x2, s.y2), line.color);
    }
    eng::DrawNode::draw();
}
