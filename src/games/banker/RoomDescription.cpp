/*
 * Keeps the fixed data of the five betting rooms as constant records and answers lookups on them.
 * A caller takes a record from roomDescription or allRoomDescriptions, then asks it to turn a wire
 * id into an area and back, to name a numbered widget or to test a status. The records are filled
 * by position, so a value's meaning comes from the order of the fields in RoomDescription, and
 * fields left off the end keep their defaults. Nothing here changes after start-up.
 */
#include "games/banker/RoomDescription.h"

#include <algorithm>

namespace banker {

namespace {

// Builds consecutive wire ids: run(31, 8) gives 31 to 38, so area 0 is wire 31 and area 7 is wire
// 38. A count of 0 or less gives an empty list.
std::vector<int> run(int first, int count) {
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) ids.push_back(first + i);
    return ids;
}

// The status group reads waiting 0, betting 1, closed 2, delayed chat released in 1, result
// missing 9, round-id error 10, settlement 8. The widget numbers have gaps, such as 9 and 56, and
// widgetName answers null for those.
const RoomDescription kFruit{
    "SlotScene",
    RoomId::Fruit,
    "fruit",
    8,
    run(31, 8),
    UnitKind::Coins,
    true,
    "iLastBetNumFruit",
    false,
    0,
    "publish/SlotmachineUi_1_new.csb",
    "SlotmachineUi_1_new.csb",
    "music/sgj_bg1.mp3",
    3,
    18,
    true,
    50,
    12,
    {{0, "Label_minename"},
     {1, "AtlasLabel_minevip"},
     {2, "Label_minecoin"},
     {3, "AtlasLabel_coin"},
     {4, "AtlasLabel_countdown"},
     {5, "AtlasLabel_betsum"},
     {6, "AtlasLabel_wincoin"},
     {7, "AtlasLabel_losecoin"},
     {8, "Label_onlinesum"},
     {10, "Label_bankername"},
     {11, "AtlasLabel_bankervip"},
     {12, "Label_bankercoin"},
     {13, "Label_bankersurplus"},
     {49, "Button_rebet"},
     {50, "Button_autobet"},
     {51, "Button_autobet1"},
     {52, "Button_letbanker"},
     {53, "Button_bebankersmall"},
     {54, "Button_bebanker"},
     {55, "Panel_rollmask"},
     {57, "Panel_sending"},
     {58, "Panel_waitlastround"},
     {59, "Panel_bankruptcy"},
     {60, "Panel_countdown"},
     {61, "Panel_eff_machine_countdown"}},
    {0, 1, 2, {1}, 9, 10, 8},
    30.f,
    7,
    {SettleStep::BigWinnerBox, SettleStep::CountUp},
    false,
    false,
    {"Image_hlbg", true, true, "music/sgj_start.ogg", "music/sgj_loop.ogg", 1.25f},
    "slot_nobanker_tips",
};

// Betting is status 2 and closing 3 here, one higher than in the fruit room, so shared code has to
// compare with desc.statuses and not with fixed numbers. The widget numbers differ as well:
// Button_rebet is 16 here and 49 in the fruit room.
const RoomDescription kShark{
    "SharkScene",
    RoomId::Shark,
    "shark",
    12,
    run(51, 12),
    UnitKind::Coins,
    false,
    "iLastBetNumShark",
    false,
    0,
    "publish/SharkUi_1_new.csb",
    "SharkUi_1_new.csb",
    "music/jsys_bg1.mp3",
    4,
    18,
    false,
    50,
    20,
    {{0, "Label_minename"},        {1, "AtlasLabel_minevip"},   {2, "Label_minecoin"},
     {3, "AtlasLabel_coin"},       {4, "AtlasLabel_countdown"}, {6, "AtlasLabel_wincoin"},
     {7, "AtlasLabel_losecoin"},   {10, "Label_bankername"},    {11, "AtlasLabel_bankervip"},
     {12, "Label_bankercoin"},     {13, "Label_bankersurplus"}, {14, "Label_tobebankerrank"},
     {16, "Button_rebet"},         {17, "Button_autobet"},      {18, "Button_letbanker"},
     {19, "Button_bebankersmall"}, {20, "Button_bebanker"},     {21, "Panel_rollmask"},
     {23, "Panel_sending"},        {24, "Panel_waitlastround"}, {25, "Panel_bankruptcy"},
     {26, "Panel_countdown"}},
    {0, 2, 3, {1, 2}, 10, 11, 9},
    0.f,
    7,
    {SettleStep::CountUp, SettleStep::BigWinnerBox},
    false,
    false,
    {"Image_rect", false, false, "music/sgj_start.ogg", "music/sgj_loop.ogg", 1.25f},
    "shark_nobanker_tips",
};

// The widget list is empty, so widgetName returns null for every number. The missing last value
// leaves noBankerTip null, in line with a bankerNameWidth of 0.
const RoomDescription kCar{
    "CarScene",
    RoomId::Car,
    "car",
    8,
    run(71, 8),
    UnitKind::Coins,
    false,
    "iLastBetNumCar",
    false,
    601,
    "publish/CarUi_1_new.csb",
    "CarUi_1_new.csb",
    "music/bcbm_bg1.mp3",
    5,
    17,
    true,
    50,
    0,
    {},
    {0, 1, 2, {1}, 8, 9, 7},
    -36.f,
    7,
    {SettleStep::CountUp, SettleStep::BigWinnerBox},
    false,
    false,
    {"Image_hlbg", true, true, "music/bcbm_start.ogg", "music/bcbm_loop.ogg", 3.1f},
};

// The wire ids are out of order, so an area index can't be computed from a wire id by subtraction:
// area 0 is wire 5, area 5 is wire 3, and wire 7 belongs to no area. The status group stops after
// the round-id error, which leaves settlement at -1.
const RoomDescription kBigWheel{
    "BigWheelScene",
    RoomId::BigWheel,
    "wheel",
    7,
    {5, 6, 1, 2, 4, 3, 8},
    UnitKind::Units,
    true,
    "iLastBetNum",
    true,
    201,
    "publish/BigWheelUi_1_new.csb",
    "BigWheelUi_1_new.csb",
    "music/dfc_bg1.mp3",
    2,
    17,
    true,
    50,
    0,
    {{0, "Label_name"},       {1, "AtlasLabel_vip"},  {2, "Label_coin"},        {3, "Label_happiness"},
     {4, "Label_countdown"},  {5, "Label_poolnum"},   {6, "Label_betsum"},      {7, "Label_wincoinnum"},
     {8, "Label_recordinfo"}, {9, "AtlasLabel_red7"}, {10, "AtlasLabel_blue7"}, {11, "AtlasLabel_tz"},
     {12, "AtlasLabel_qz"},   {13, "AtlasLabel_xg"},  {14, "AtlasLabel_lz"},    {15, "AtlasLabel_fc"},
     {17, "Button_bet"},      {18, "Button_rebet"},   {19, "Button_autobet"},   {20, "Panel_rollmask"},
     {21, "Panel_countdown"}, {22, "Panel_result"},   {23, "Panel_sending"},    {24, "Image_resultbg"},
     {25, "Image_lightblue"}, {26, "Image_lightred"}},
    {0, 1, 2, {1}, 11, 12},
    60.f,
    0,
    {SettleStep::BigWinnerBox, SettleStep::CountUp},
};

// The bull fight keeps its own stage model: its betting status is the bet stage (1), its close the
// deal (3), its waiting the wait for the last round (5), its round-id error stage 10.
const RoomDescription kBullFight{
    "HBullFightScene",
    RoomId::BullFight,
    "bull",
    4,
    run(0, 4),
    UnitKind::Chips,
    true,
    "hbullfightBetInfo_",
    false,
    0,
    "publish/HBullfightUi_1.csb",
    "HBullfightUi_1.csb",
    "music/hBullfight/bg.mp3",
    -1,
    3,
    true,
    200,
    0,
    // The buttons and panels bound by number (btnFunc 11 to 36).
    {{11, "Button_back"},      {12, "Button_recharge"},   {13, "Button_addcoin"},    {14, "Button_addiamond"},
     {15, "Button_emoji"},     {16, "Button_chat"},       {17, "Button_send"},       {18, "Button_help"},
     {19, "Button_more"},      {20, "Button_cardtype"},   {21, "Button_trend"},      {22, "Button_rank"},
     {23, "Button_bebanker"},  {24, "Button_downbanker"}, {25, "Button_upbank"},     {26, "Button_downbank"},
     {27, "Button_closerank"}, {28, "Button_closebank"},  {29, "Button_closetrend"}, {30, "Panel_more"},
     {31, "Button_closequit"}, {32, "Panel_cardsgroup"},  {33, "Button_okquit"},     {34, "TextField_chat"},
     {35, "Panel_detachat"},   {36, "Button_rebet"}},
    {5, 1, 3, {1}, -1, 10},
    0.f,
    0,
    {SettleStep::CountUp},
    true,
    true,
};

}  // namespace

// Searches the list from the front and returns the position of the first match: for the big wheel
// wire 3 gives area 5 and wire 7 gives -1. Area 0 is a valid answer, so callers must test for a
// negative result and not for zero.
int RoomDescription::areaOfWire(int wireId) const {
    // Both limits count: ids beyond the number of areas are ignored, and a list shorter than areas
    // is not read past its end.
    for (size_t i = 0; i < wireIds.size() && static_cast<int>(i) < areas; ++i)
        if (wireIds[i] == wireId) return static_cast<int>(i);
    return -1;
}

// The inverse of areaOfWire: for the shark, wireOf(11) is 62 and areaOfWire(62) is 11, while
// wireOf(12) is -1. Wire id 0 is real in the bull fight, so only -1 means that there is none.
int RoomDescription::wireOf(int area) const {
    return area >= 0 && area < areas && static_cast<size_t>(area) < wireIds.size()
               ? wireIds[static_cast<size_t>(area)]
               : -1;
}

bool RoomDescription::releasesDelayed(int status) const {
    return std::find(statuses.releaseDelayed.begin(), statuses.releaseDelayed.end(), status) !=
           statuses.releaseDelayed.end();
}

// Numbers have a meaning only within their own room, so the same number names different widgets in
// different records. The returned pointer is a string literal and stays valid for the whole run.
const char* RoomDescription::widgetName(int number) const {
    for (const auto& [n, name] : widgets)
        if (n == number) return name;
    return nullptr;
}

// The records hold vectors and are therefore built during static initialisation; a static
// initialiser in another source file must not call this, as the record may not be built yet.
const RoomDescription& roomDescription(RoomId id) {
    switch (id) {
        case RoomId::Fruit:
            return kFruit;
        case RoomId::Shark:
            return kShark;
        case RoomId::Car:
            return kCar;
        case RoomId::BigWheel:
            return kBigWheel;
        case RoomId::BullFight:
            return kBullFight;
    }
    // Reached only by a value outside the enum, since each RoomId has its case; a reference has to
    // name some record.
    return kFruit;
}

// The list is built on the first call and points at the same records that roomDescription returns.
// A new room has to be added both here and in that switch.
const std::vector<const RoomDescription*>& allRoomDescriptions() {
    static const std::vector<const RoomDescription*> all{&kFruit, &kShark, &kCar, &kBigWheel, &kBullFight};
    return all;
}

}  // namespace banker
