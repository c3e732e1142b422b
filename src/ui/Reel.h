// A fruit-machine reel: a clipping window three cells high over a vertical strip of symbol
// pictures. It spins endlessly, then stops on the first position (after a minimum travel) that
// satisfies a list of conditions, reporting every cell that passes and the three symbols it stopped
// on. Each cell has a normal and a darkened picture and can blink between them.
//
// Strip geometry: with n sequence entries (the symbols followed by copies of the first three) and
// cell height h, the strip is n x h high; at y = -k x h it shows entries k, k + 1, k + 2 from the
// bottom up. Position m = n - 3 looks the same as position 0, so a lap ends there and jumps back.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Layout.h"

namespace eng {
class FiniteTimeAction;
}

class Reel : public eng::ui::Layout {
public:
    enum ReelType {
        SEVEN_BLUE = 0,
        SEVEN_RED = 1,
        AGAIN = 2,
        BELL = 3,
        LYCHEE = 4,
        MELON = 5,
        THREE_KINGDOM = 6,
    };

    // One stop condition on one of the three visible rows (0 the bottom).
    struct ReelResult {
        enum Kind { ANY = 0, IN_SET = 1, NOT_IN_SET = 2 };
        int kind = ANY;
        std::vector<ReelType> types;
        int row = 0;
    };

    using StopCallback = std::function<void(Reel*, const std::vector<ReelType>&)>;
    // (reel, cell index, that cell's symbol, flag)
    using ScrollCallback = std::function<void(Reel*, int, ReelType, bool)>;

    static constexpr int kStripTag = 0;
    static constexpr int kSpinActionTag = 0;
    static constexpr int kNormalPictureTag = 1;
    static constexpr int kDarkPictureTag = 2;
    static constexpr int kSplashActionTag = 1024;
    static constexpr unsigned kSplashForever = static_cast<unsigned>(-2);
    static constexpr float kSecondsPerPoint = 0.0006f;
    static constexpr float kSlowdownPerStep = 0.00002f;
    static constexpr float kSplashInterval = 0.2f;

    static Reel* create();
    bool init() override;
    std::string getDescription() const override { return "Reel"; }

    // Stores the symbols, appends the first three again and lays the strip out anew.
    void setSequece(const std::vector<ReelType>& sequence);
    const std::vector<ReelType>& getSequence() const { return m_sequence; }
    void setOnStopCallback(StopCallback callback) { m_onStop = std::move(callback); }
    void setOnScrollRellCallback(ScrollCallback callback) { m_onScroll = std::move(callback); }

    // Starts the endless spin (finishing the current lap first when the strip is off position 0).
    void toReel();
    // Stops on the first position, at least the minimum travel away (5 cells with notify, else 1),
    // where every condition holds; without one, after the minimum travel. The stop callback runs
    // after the last step, only with notify.
    void toStop(const std::vector<ReelResult>& conditions, bool notify);
    // After a stop: the symbols of the bottom, middle and top row; empty while not stopped.
    std::vector<ReelType> getStopTypes() const;

    void setCellsStatus(bool dark);
    // Blinks a cell: for ever (kSplashForever) or `times` rounds of dark then normal.
    void showCellSplashAnim(int cell, unsigned times);
    void clearCellSplashAnim(int cell);
    void clearCellSplashAnim(eng::Node* cell);
    void clearAllSplashAnim();

    // Appends, for each index k in [from, to), a move of the strip to y = -cellHeight x k and a
    // call of the scroll callback with k + 1. The first move takes t x firstStep seconds, the later
    // ones t x cellHeight, t growing by dt after each move.
    void addActions(std::vector<eng::FiniteTimeAction*>& actions, int cellHeight, int firstStep, int from,
                    int to, float t, float dt);

    bool isSpinning() const { return m_spinning; }
    bool isStopped() const { return m_stopped; }
    int getStopIndex() const { return m_stopIndex; }
    eng::ui::Layout* getStrip() const { return m_strip; }
    eng::Node* getCell(int index) const;
    float getCellHeight() const { return m_cellHeight; }
    // The picture files of a symbol: {normal, dark}.
    static std::pair<std::string, std::string> picturesOf(ReelType type);

protected:
    // Builds the strip of cells from the sequence.
    void layout();

private:
    void runForever();
    void showCell(eng::Node* cell, bool dark);
    eng::FiniteTimeAction* scrollCall(int index);

    std::vector<ReelType> m_sequence;
    std::map<ReelType, std::pair<std::string, std::string>> m_pictures;
    StopCallback m_onStop;
    ScrollCallback m_onScroll;
    bool m_spinning = false;
    bool m_stopped = false;
    int m_stopIndex = 0;
    eng::ui::Layout* m_strip = nullptr;
    float m_cellHeight = 0.f;
};
