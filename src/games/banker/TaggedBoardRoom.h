// The board of the rooms whose bet buttons and board cells carry their areas' wire ids as tags (the
// shark and the car rooms): a tap or a hold on a button places one unit on its area, the cell's
// "AtlasLabel_mine" shows the own bet, the repeat sets the last bets, and every change of the board
// shows the coins left and asks the wire for a send. The room says whether the player may bet now
// and keeps the book's banker flag in step. Both rooms' rounds end on a result that an extra result
// may follow, each with its win; the board room keeps them.
//
//   class CarScene : public banker::TaggedBoardRoom {
//       bool canBetNow() const override { return m_noMinimum || m_book.snapshot() >= m_minCoins; }
//   };
#pragma once

#include <string>
#include <vector>

#include "games/banker/RoomShape.h"

namespace eng::ui {
class Button;
}

namespace banker {

class TaggedBoardRoom : public RoomShape {
public:
    // One tap's amount on the area of wire id areaId: false when nothing was placed.
    bool addBetCoin(long long amount, int areaId, bool sync);
    // The area's own bet set to value (capped at the limit): true when kept as asked.
    bool setBetCoin(long long value, int areaId, bool sync);
    void clearBetCoin() override;
    // The coins left shown (when updateCoin) and a send asked for.
    void updateBetSum(bool updateCoin) override;
    void setBetCoinByLastData() override;

    // The button of an area (its tag) under "Panel_betbuttons".
    eng::ui::Button* betButton(int areaId) const;
    eng::ui::Widget* firstAreaButton() const override;
    // A tap on a bet button as the button's touch places it (bet and sound).
    bool tapBet(int areaId);
    const std::string& lastBetSound() const { return m_lastBetSound; }

    // The round's result and the extra result that may follow it (none for 0), the win and the
    // extra result's win (kept only above 0); the result has come.
    void setRetByServerIdx(int result, int extraResult);
    void setWinCoinRet(long long win, long long extraWin);
    const std::vector<int>& extraResults() const { return m_extraResults; }
    // The won area flashes times, every seconds, under tag: the shown children of its board cell
    // (but the room total) blink and its button brightens and dims; flashWinLabels blinks the
    // shown win or loss label likewise.
    void flashArea(int areaId, float seconds, int times, int tag);
    void flashWinLabels(float seconds, int times, int tag);

protected:
    TaggedBoardRoom(const RoomDescription& desc, BetBookConfig bookConfig, int countUpTag, int holdTag)
        : RoomShape(desc, bookConfig, countUpTag), m_holdTag(holdTag) {}

    // The player may bet now (the room's minimum rule).
    virtual bool canBetNow() const = 0;
    // The book learns whether the player is the banker (rooms with a player banker).
    virtual void syncBanker() {}

    // Every button under "Panel_betbuttons": hold-to-repeat, its sound by its place.
    void initBetButton();

    std::string m_lastBetSound;

    // The next extra result becomes the result and its win adds to the round's: false when none
    // is left.
    bool takeExtraResult();

    int m_result = 0;
    std::vector<int> m_extraResults;
    std::vector<long long> m_extraWins;

private:
    eng::Node* cellLabel(int areaId, const char* name) const;
    void playBetSound(int place);

    int m_holdTag;
};

}  // namespace banker
