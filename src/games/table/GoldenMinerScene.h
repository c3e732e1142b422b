// The golden-miner grab game: a rope with a clip swings over a field of items; a tap sends the clip
// down along the rope's angle, an item it touches is caught, pulled up and scored, and each grab
// (the caught item's id, 0 for a miss) goes to the server, which answers with the round's points
// and grabs left, and at the end with the coins won. The server deals the items; the client lays
// them out, runs the rope and tests the hits.
//
// Rope states: swinging (action 0 on "Panel_rope"), going down (grabbing, actions 1 on the rope
// picture and the clip), coming up empty (the same actions, after reaching full length), pulling an
// item up (grabbing and caught, action 2 on the rope picture), resting (before the start panel is
// closed, at the round's end, with no grabs left).
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "games/table/TableGameScene.h"
#include "proto/CSProto.h"

namespace eng::ui {
class Text;
}

class GoldenMinerScene : public TableGameScene {
public:
    enum SubUI { kExit = 0, kGameStart = 1, kGameContinue = 2, kBalance = 3 };
    static constexpr int kSwingTag = 0;
    static constexpr int kGrabTag = 1;
    static constexpr int kPullTag = 2;
    static constexpr int kAutoStartTag = 3;
    static constexpr unsigned kNoSound = 0xFFFFFFFFu;

    static GoldenMinerScene* create();
    GoldenMinerScene();
    ~GoldenMinerScene() override;
    bool init() override;
    std::string getDescription() const override { return "GoldenMinerScene"; }
    void onEnter() override;
    void update(float dt) override;

    bool initEnterMsg(const CSProto::CMD_GOLDMINER_ENTERDATASC& msg);
    void setGoldMinerGameData(const CSProto::GoldMinerGameData& data, bool layOut, bool showStartPanel);

    void setVip(int level);
    void setCoin(long long coins);
    void setPName(const char* name);
    void setIntegral(int points);
    void setSurplusTimes(int grabs);
    void showGameInfo();
    void hideGameInfo();
    void openExitUi() { showSubUi(kExit); }
    void showSubUi(int which);
    // The round's end: coins won (32 bits unsigned on the wire) and the round's points.
    void openBalanceUi(long long coinsWon, int points);
    void startRotateRope();
    // Sends the clip down along the rope's current angle.
    void grab();
    // A tap on the touch area: a grab while the rope swings and grabs are left.
    void onTap();

    // The reach of a grab at a rope rotation (degrees), never below 0.
    static int reachAt(float rotation);

    bool isGrabbing() const { return m_grabbing; }
    bool isCaught() const { return m_caught; }
    int getPoints() const { return m_points; }
    int getGrabsLeft() const { return m_grabsLeft; }
    int getLastReach() const { return m_lastReach; }
    eng::Node* getItemField() const { return m_field; }
    eng::Node* getRope() const { return m_ropePanel; }
    const std::map<int, int>& getRadiusByKind() const { return m_radiusByKind; }
    const CSProto::MineHeap* recordOf(eng::Node* item) const;

private:
    void initPortait();
    void initButtons();
    void initSubUis();
    void initGameUi();
    void initActions();
    void initMsg();
    void initData();
    void initEvent();
    void initCoin();
    void catchItem(eng::Node* item);
    // The server ended the round (the round-ended byte of a grab answer).
    void endRound();
    void arrive(int64_t id, int value, int round);
    void resetAfterCatch(int round);
    void playCrank();
    void stopCrank();
    void playTimeline(const char* name);

    eng::Node* m_field = nullptr;
    eng::Node* m_ropePanel = nullptr;
    eng::Node* m_rope = nullptr;
    eng::Node* m_clip = nullptr;
    eng::Node* m_fullClip = nullptr;
    eng::ui::Text* m_pointsLabel = nullptr;
    eng::ui::Text* m_gainLabel = nullptr;
    float m_ropeScaleX = 0.f, m_ropeScaleY = 0.f;
    eng::Vec2 m_clipRest;
    bool m_grabbing = false;
    bool m_caught = false;
    int m_points = 0;
    int m_grabsLeft = 0;
    unsigned m_crank = kNoSound;
    std::function<void()> m_hidePanel;
    int m_clipRadius = 0;
    std::map<int, int> m_radiusByKind;
    std::map<eng::Node*, CSProto::MineHeap> m_records;
    int m_lastReach = 0;
    // The round a grab belongs to: counted up at each layout and at each end the server sends, so
    // the steps of a grab from an earlier round take nothing and report nothing.
    int m_round = 0;
    bool m_roundOver = false;
    int m_grabRound = 0;  // the round of the grab under way
};
