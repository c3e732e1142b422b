// The reel slot's game flow, one per process: the state machine of a spin, the three play modes,
// the start, free-start and stop buttons, the five reels' per-frame motion onto the server's stops,
// the result show (pay lines, award panels, falling coins, sounds), the idle prompt, and the ties of
// the layout to the data store (labels, bet chooser, menus, portraits, shop openers, quit box).
//
// Game states (ChangeGameState sets the state, then runs its handler; handlers may change again):
//   state       entered by                                   left by
//   NextRound   scene enter, level 0, the line show's end,    start tap (Running, mode 0), a hold
//               Error                                         (Running, mode 2), free-start (mode 1);
//                                                             at once in auto play
//   Running     the start buttons                             stake not covered (NextRound), reel 2
//                                                             at full speed (EnableStop), a refused
//                                                             spin (Error)
//   EnableStop  reel 2 reaching full speed                    reel 4 stopped (Stop) or timed out
//                                                             (Error), a refused spin (Error)
//   Stop        reel 4 stopped                                ShowResult at once
//   ShowResult  Stop                                          level 0 or the line show's end (NextRound)
//   Error       reel 4 without a result 10 s after its run,   NextRound at once, with a toast
//               a refused spin (its stake given back)
// A spin is out from its request to its answer, and live from its start until reel 4 stops, times
// out or the server refuses it. The reels' signals (reel 2 at full speed, reel 4 stopped or timed
// out) change the state only for a live spin, and an answer while no spin is out is dropped: what
// the reels of a dead spin or a late answer do reaches no later round.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Node;
namespace ui {
class Widget;
}
}  // namespace eng
class CReelSlotLineLayer;

class CReelSlotController {
public:
    enum GameState { Running = 1, EnableStop = 2, Stop = 3, ShowResult = 4, NextRound = 5, Error = 6 };
    enum StartButtonState { kStartButton = 1, kStopButton = 2 };
    enum RollerState { Idle = 0, Waiting = 1, Accelerating = 2, FullSpeed = 3, Stopping = 4, Stopped = 5 };
    enum PlayMode { kSingle = 0, kFree = 1, kAuto = 2 };
    static constexpr int kNoLineLayerTag = 0x5E7;

    struct RollerInfo {
        int state = Idle;
        float durations[5] = {};  // [0] the least stop travel in item heights, then seconds per state
        float unused = 0.f;
        float startOffset = 0.f;
        float totalStopTime = 0.f;
        float stopDistance = 0.f;
    };

    static CReelSlotController* GetInstance();

    void OnScentInit(eng::ui::Widget* root);
    void OnSceneEnter();
    void OnSceneExit() {}
    void OnSceneUpdate(float dt);
    // The scene is going: nothing of its layout is touched again.
    void OnSceneDestroyed(eng::Node* root);

    void RegisterStateHandler();
    void ChangeGameState(GameState state, void* arg = nullptr);
    void ChangeGameState(GameState state, int mode) { ChangeGameState(state, static_cast<void*>(&mode)); }
    int GetGameState() const { return m_state; }
    // Called with each new state as it is set, before its handler runs (the runner follows the
    // spins by it); empty: none.
    void SetStateObserver(std::function<void(int state)> observer) { m_stateObserver = std::move(observer); }
    // A spin request is out and unanswered.
    bool IsSpinOut() const { return m_spinOut; }
    // The server's answer to the spin that is out: accepted (its stops follow) or refused.
    void OnSpinAnswered(bool accepted);
    int GetPlayMode() const { return m_playMode; }
    void UpdateCurrentStartButtonState(int state, bool enabled);
    void PlayActionByName(const std::string& name, bool loop, std::function<void()> endCall);
    void PlaySound(const std::string& id, bool loop, bool preloadOnly);
    void StopSound(const std::string& id);
    void PreloadSounds();
    static int GetStringHashId(const std::string& text);

    // Reels.
    void SetupReelItemsByConfig();
    void OnSpinStart();
    void OnSpinItems(float dt, int reel);
    void OnSpinStop();
    void PlayRollerItemAnimation(int payLine, int count);
    const RollerInfo& GetRoller(int reel) const { return m_rollers[reel]; }
    const std::vector<eng::Node*>& GetReelItems(int reel) const { return m_items[reel]; }
    eng::Node* GetReelWidget(int reel) const;

    // Panels and bindings.
    void UpdateCommonUiView();
    void SetupUiEventHandler();
    void SetupUiDataHandler();
    void OnExitGame(bool fromKey);
    void OpenMall();
    void OpenExchangeUi();
    void PlayBigWinAnimation(int objectId);
    CReelSlotLineLayer* GetLineLayer() const { return m_lineLayer; }
    // The shop opener of the hosting scene (tab: 0 coins, 1 diamonds); empty: the controller's own.
    void SetMallOpener(std::function<void(eng::Node* host, int tab)> opener) {
        m_mallOpener = std::move(opener);
    }
    eng::ui::Widget* GetRoot() const { return m_root; }
    eng::Node* Find(const std::string& name) const;

private:
    CReelSlotController() = default;
    void OnGameStateRunning(void* arg);
    void OnGameStateEnableStop(void* arg);
    void OnGameStateStop(void* arg);
    void OnGameStateShowResult(void* arg);
    void OnGameStateNextRound(void* arg);
    void OnGameStateError(void* arg);
    void StopShowResultState();
    void ShowAwardPanel(const std::string& panel, int64_t amount, const std::string& glyph);
    void DropCoins(const std::string& path, int count);
    void bindStartButtons();
    void bindBetOption();
    void bindMenus();
    void refreshPortraits();
    void bindCoinPanel(const char* panelName, int id, const std::string& glyph);
    void wrapReelOffset(int reel, float y);

    eng::ui::Widget* m_root = nullptr;
    std::map<int, std::function<void(void*)>> m_handlers;
    int m_state = 0;
    RollerInfo m_rollers[5];
    std::vector<eng::Node*> m_items[5];
    float m_accelTime[5] = {};
    CReelSlotLineLayer* m_lineLayer = nullptr;
    int m_playMode = kSingle;
    float m_idleTime = 0.f;
    std::map<std::string, unsigned> m_sounds;
    std::function<void(eng::Node*, int)> m_mallOpener;
    std::function<void(int)> m_stateObserver;
    bool m_spinOut = false;
    bool m_spinLive = false;
    // The stake the running spin took from the local balance, and from which balance.
    int64_t m_spinStake = 0;
    int m_spinStakeId = 0;
    struct Picker;
};

// The short form of an amount: with maxLength above 0 and more digits than that, the leading digits
// and a few decimals with the ten-thousand or hundred-million unit of the text table. Negative
// amounts show as 0.
std::string FormatShortNumber(int64_t value, int maxLength);
