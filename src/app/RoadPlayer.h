// The runner's road: plays the lobby as a player would, frame by frame, and writes a readable
// trace of what happens, one line per event ("send 204 CMD_WARPCS", "recv 300 CMD_ROLE_MISCSC",
// "http acclogin -> 0", "lock user_account_login on", "box <text>", "road: ..."). Tokens,
// passwords, session ids and keys never appear in it: only command names, form commands, answer
// codes and the texts shown to the player.
//
// Before the login the start screen may update its resources ("update: ..." lines: its state, the
// progress dialog's title and count, each file placed below the writable folder).
//
// Steps: the start screen offers its login, the guest login is tapped (--login guest), the hall
// comes up with the player's coins, the card of a scene id is tapped (--open-game ID), the game's
// scene comes up and the player goes back to the hall. In the fruit machine the player first plays a
// round: one bet on the first area when betting opens, then, once the next round's betting opens,
// the exit box back to the hall. At the three-card table (700) the room list's first room is tapped
// and one hand is played: ready, a look at the own cards, one call on the own turn, the result,
// then the table's exit frame back to the hall. The reel slot (1200) is entered through the room
// chooser's room 1201: one spin, then its quit box at the next round. The golden miner (900) is
// entered through room 901 of its room list: the start panel, grabs until the round ends, then the
// balance panel's way back. Further games follow from the hall in turn. Each
// step has a time limit; the road ends
// when its last step is done (passed) or a step runs out of time or a message box comes up that the
// road did not open (failed, naming the step and quoting the box).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "net/MsgDispatcher.h"

class FishingVisit;
class GoldenMinerScene;

namespace eng {
class Node;
class Scene;
}  // namespace eng

struct RoadOptions {
    std::string directory;  // replaces the address table ("" keeps it)
    bool loginGuest = false;
    int openGame = -1;           // the scene id of the card to tap (-1: none)
    std::vector<int> moreGames;  // the cards tapped next, in turn, each time the road is back in the hall
    int buyGoods = -1;           // the goods to buy in the shop (-1: none)
    double stepSeconds = 20;     // wall-clock time limit of one step
    // Bar dialogs played in turn in the hall (after the purchase): tapped open, claimed, closed.
    std::vector<std::string> hallDialogs;
};

class RoadPlayer {
public:
    using LineSink = std::function<void(const std::string& line)>;

    RoadPlayer(RoadOptions options, LineSink sink);
    ~RoadPlayer();

    // Before the start-up runs: the directory and the trace hooks.
    void install();
    // After each frame: watches and acts; false once the road is over (passed or failed).
    bool frame();
    bool finished() const { return m_done; }
    bool passed() const { return m_passed; }
    const std::string& failedStep() const { return m_failedStep; }

    // The readable name of a game command ("CMD_WARPCS"), by direction.
    static std::string commandName(unsigned cmd, bool fromClient);

private:
    enum class Step {
        StartScreen,
        Login,
        Hall,
        Shop,
        Chooser,
        Paying,
        Collect,
        AfterPurchase,
        HallDialog,
        FishingHallBack,
        Card,
        RoomList,
        Game,
        RoomRound,
        TableHand,
        RoomChooser,
        MinerRoomList,
        ReelSpin,
        MinerRound,
        BackToHall,
        Done
    };
    void enter(Step step, const std::string& line);
    void fail(const std::string& why);
    void pass();
    void watchBoxes();
    bool tapCard();
    void afterHall();
    // One bar dialog: its button tapped, its claim pressed, the coin effect waited out, closed;
    // true once closed.
    bool playHallDialog();
    // A login-streak gift that popped up over the hall is claimed; true while it is still up.
    bool claimStreakGift();
    bool tapGoods();
    bool tapPayButton();
    bool tracePaySucc();
    // A betting room's round (fruit machine, shark, car); true once the player has left through
    // the exit box.
    bool playRoomRound();
    // The three-card room list: taps the first ordinary room; true once tapped.
    bool tapTableRoom();
    // One hand at the three-card table: ready, look, one call, the result, then the exit frame
    // back to the hall; true once the player has left.
    bool playTableHand();
    // The reel slot's room chooser (1200): taps room 1201; true once tapped.
    bool tapReelSlotRoom();
    // The golden miner's room list (900): taps room 901; true once tapped.
    bool tapMinerRoom();
    // One spin of the reel slot, then its quit box at the next round; true once the player has left.
    bool playReelSpin();
    // One round of the golden miner: the start panel, grabs until the round ends, the balance
    // panel's way back; true once the player has left.
    bool playMinerRound();
    // The rope's rotation that points at an item within its reach (NaN: none).
    static float minerAim(GoldenMinerScene* miner);
    static const char* stepName(Step step);

    RoadOptions m_options;
    LineSink m_sink;
    Step m_step = Step::StartScreen;
    double m_stepStart = 0;
    bool m_started = false;
    bool m_done = false;
    bool m_passed = false;
    std::string m_failedStep;
    std::set<const eng::Node*> m_boxesSeen;
    const eng::Node* m_ownBox = nullptr;  // the exit box the road opened and answered itself
    eng::Node* m_hallSeen = nullptr;
    int m_framesInStep = 0;
    bool m_bought = false;
    bool m_roomBet = false;
    uint32_t m_betRound = 0;
    int m_roomStatus = -1;
    std::string m_roomLeft;  // how the room round was left, for the trace
    MsgDispatcher::Callback m_onPacket;
    // The fishing game's own visit, once its first scene is up over the hall (--open-game 1101).
    std::unique_ptr<FishingVisit> m_fishing;
    int m_tableStage = 0;
    int m_arcadeStage = 0;
    // How the reel slot's spin ended (ShowResult or Error), 0 while it runs.
    int m_spinEnd = 0;
    int m_dialogStage = 0;
    int m_dialogFrames = 0;
    bool m_streakClaimed = false;
    bool m_tableResult = false;
    std::string m_tableShown;
    // The start screen's resource update: its state as last seen, the progress dialog's text as
    // last traced, and the listener that traces each file as it is placed.
    void traceUpdate(eng::Scene* scene);
    int m_menuStatus = -1;
    std::string m_updateShown;
    uint64_t m_fileListener = 0;
};
