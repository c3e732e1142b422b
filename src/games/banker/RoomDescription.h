// One constant description per betting room: its name and id, its areas and their wire ids, what a
// bet counts, where its last bets are kept, its layout, timeline and music, its tutorial bit, its
// numbered widgets, the statuses the shared glue asks about, the big-winner box offset and the order
// of its settlement. The glue (RoomShape, BoardWire, ChatFeed, Settlement, WidgetTable) reads these
// values instead of each room writing them into its own copy of the code.
//
//   const banker::RoomDescription& desc = banker::roomDescription(banker::RoomId::Shark);
//   desc.areaOfWire(53);          // 2
//   desc.releasesDelayed(status); // the shark releases delayed chat lines in 1 and 2
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace banker {

enum class RoomId { Fruit, Shark, Car, BigWheel, BullFight };

// What the board's values count: coins, units of the selected chip (the big wheel), or chips of the
// bull fight's chip table.
enum class UnitKind { Coins, Units, Chips };

// The statuses of a room the glue needs to know; each room keeps its own enum.
struct RoomStatuses {
    int waiting = 0;
    int betting = 1;
    int closed = 2;
    // The statuses in which a delayed chat line is released to the banner as it comes.
    std::vector<int> releaseDelayed;
    int resultMissing = -1;
    int roundIdError = -1;
    // The settlement, whose deadline opens the next round (-1: the room decides on its own).
    int settlement = -1;
};

// The steps of a settlement, in the room's order.
enum class SettleStep { BigWinnerBox, CountUp };

// The light ring of the fruit, shark and car rooms: the marks of its item panels and the sounds of
// its run. A room without a ring leaves frame null.
struct RingLook {
    const char* frame = nullptr;   // the child that frames an item ("Image_hlbg", "Image_rect")
    bool framesLit = true;         // a lit item shows its frame; else the frame stays and unlit items grey
    bool firstLitAtStart = false;  // collecting the items makes the first light opaque, the others clear
    const char* startSound = nullptr;
    const char* loopSound = nullptr;
    float loopDelay = 0.f;  // the loop sound starts this long after the start sound
};

struct RoomDescription {
    const char* name;  // the scene's name as its trace lines carry it
    RoomId id;
    const char* requestsKey;  // its set of RoomRequests
    int areas;
    std::vector<int> wireIds;  // the wire id of area 0..areas-1
    UnitKind unitKind;
    // The board is scheduled for sending even when the own total is 0.
    bool sendsOnZero;
    const char* lastBetKey;  // the prefix of the stored last bets
    bool lastBetAsInt;       // stored as 32-bit values
    // The code a round-id error report carries; 0 for the room's map id.
    int roundIdCode;
    const char* layout;
    const char* timeline;
    const char* music;
    int tutorialBit;  // -1: the room has no tutorial
    int sendTag;      // the action tag of the delayed send
    // The chat: a line whose skip byte is set is ignored; the list keeps at most chatCap lines.
    bool honoursSkipByte;
    int chatCap;
    // The banker list's name width in characters; 0 for a room without a player banker.
    int bankerNameWidth;
    // The room's numbered widgets (the number its code uses, the layout name).
    std::vector<std::pair<int, const char*>> widgets;
    RoomStatuses statuses;
    float bigWinnerOffset;  // added to the big-winner box's y
    int settleSeconds;      // the settlement's deadline after it starts
    std::vector<SettleStep> settleOrder;
    // The board goes out with every area, those at 0 too (the bull fight); otherwise only the areas
    // with a bet.
    bool sendsEveryArea = false;
    // The stored last bets' keys chain the area indices ("_0", "_01", ...; the bull fight).
    bool lastBetKeysChained = false;
    RingLook ring{};
    // The text of the banker list's tip while no one is banker (rooms with a player banker).
    const char* noBankerTip = nullptr;

    // The area of a wire id, or -1 when the room has no such area.
    int areaOfWire(int wireId) const;
    // The wire id of an area, or -1.
    int wireOf(int area) const;
    bool releasesDelayed(int status) const;
    // The layout name of a numbered widget, or null.
    const char* widgetName(int number) const;
};

const RoomDescription& roomDescription(RoomId id);
// All five, in the order of RoomId.
const std::vector<const RoomDescription*>& allRoomDescriptions();

}  // namespace banker
