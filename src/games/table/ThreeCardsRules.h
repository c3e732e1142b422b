// The three-card table's rules that need no scene: where a seat is drawn, the card byte's picture,
// the room's chip table, the chip landing areas, the table chat encoding, the enabling rule of the
// action buttons, the order of the result rows and the turn bar's fill.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zjh {

constexpr int kSeats = 5;
constexpr int kPanels = 4;

// Player flag bits.
constexpr uint32_t kLooked = 0x01;
constexpr uint32_t kFolded = 0x02;
constexpr uint32_t kNoCompare = 0x04;
constexpr uint32_t kLost = 0x10;
constexpr uint32_t kOffline = 0x20;

// The seat panel (0..3) of a player at seat, seen from ownSeat; none for the own seat or a seat
// outside 1..5 (and for an own seat outside 1..5).
std::optional<int> panelForSeat(int seat, int ownSeat);
// The seat shown in panel tag (0..3).
int seatForPanel(int tag, int ownSeat);

// The card layout's node for a card byte: "Panel_" and the suit letter and rank name, the jokers,
// or "Panel_back" for a byte outside 1..54.
std::string cardNodeName(int byte);

struct CounterCfg {
    int buttonTag = -1;  // below 0: no raise button
    int kind = 0;        // chip picture tag
    int64_t value = 0;
};
// The chip table rows of one room, keyed by value (a later row with the same value wins).
std::map<int64_t, CounterCfg> parseCounterTable(const std::string& text, int mapId);

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};
struct CounterArea {
    Rect rect;
    int weight = 0;
};
// The area for r in [1, 101): the first whose running weight sum reaches r; -1 when none does.
int pickArea(const std::vector<CounterArea>& areas, double r);

// Preset phrases "id^text", keyed by id.
std::map<int, std::string> parsePreWords(const std::string& text);

// Table chat texts: kind 1 phrase, 2 emoji, 3 free text.
std::string encodePhrase(int phraseId);
std::string encodeEmoji(int number);
std::string encodeText(const std::string& text);
struct ChatItem {
    int kind = 0;   // 0: not a table chat text
    int value = 0;  // phrase id or emoji number
    std::string text;
};
ChatItem decodeChat(const std::string& text);

// What the action buttons are given (see ThreeCardsScene::updateBottomBtnsStatus).
struct ButtonFacts {
    bool handRunning = false;
    int selfState = 0;
    bool foldPending = false;
    uint32_t selfFlags = 0;
    int activeSeat = 0;
    int selfSeat = 0;
    bool autoCall = false;
    int64_t betUnit = 0;
    int64_t selfCoins = 0;
    bool isPrivate = false;
    unsigned curRound = 0;
    bool anyChipAboveStake = false;
    int comparable = 0;
};
struct ButtonStates {
    bool call = false, raise = false, look = false, compare = false, fold = false;
};
ButtonStates buttonStates(const ButtonFacts& f);

// The turn bar's percentage for a timer of left of total seconds (0 when total is not above 0).
float turnPercent(float left, float total);

// The order of result rows: the own row, the winner's, then the others in row order.
struct ResultRow {
    int64_t bornId = 0;
    int result = 0;
};
std::vector<size_t> resultOrder(const std::vector<ResultRow>& rows, int64_t ownBornId);
// The born id of the last winning row (0 when none won).
int64_t resultWinner(const std::vector<ResultRow>& rows);

}  // namespace zjh
