// The dragon events' prize wheel and the dragon palace's jackpot roller. The wheel plays what the
// server decided: each step message names the wheel's kind, the sections of each round and the
// winning section of each; the pointer spins 155 turns onto it, round after round, and the prize box
// pays out after the last. The roller rolls random digits and stops on the outcome.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/Sprite.h"
#include "engine/Types.h"

namespace eng {
class Label;
class FiniteTimeAction;
}  // namespace eng

// The character-map fonts of the wheels' section numbers.
enum TURNTABLEFONTCOLOR { TURNTABLE_RED = 0, TURNTABLE_GREEN = 1, TURNTABLE_YELLOW = 2, TURNTABLE_BLUE = 3 };

struct _tCenterAttr {
    float x = 0;
    float y = 0;
    float anchorX = 0.5f;
    float anchorY = 0.5f;
};

// Wheel kinds: 3 the dragon house; 1, 2, 4 to 9 the dragon palace's draws by "dragon_type"; 0 any
// other step (it never spins). A dragon-palace step of an unknown draw removes the wheel.
//   state        enters                         leaves
//   round shown  initTurnTable, round < results  the spin's end -> next round (type 3: stays)
//   prize box    initTurnTable, round = results  -
class TurnTabel : public eng::Sprite {
public:
    static constexpr int kSections = 6;
    static constexpr int kPrizeLabelTag = 1;

    ENG_CREATE_FUNC(TurnTabel)
    bool init() override;

    void initMsgType(const rapidjson::Value& msg);
    void getMsgInfo(const rapidjson::Value& msg);
    void initTurnTable();
    void funCtionCB();
    void goRotate(int section, std::function<void()> done, int type);
    void pointSign();
    void showPrize(std::function<void()> done, int type);
    void setPrize(int prize);
    void funcPrizeBox();
    void changImgAction();
    void removeChildLong();
    void setPosBaseAttr();
    void setSectionAttr(eng::Node* node, int section);
    void setSectionWithText(const std::string& text, int section, TURNTABLEFONTCOLOR colour);
    void setSectionWithImage(const std::string& frame, int section);
    static std::string getColorResource(TURNTABLEFONTCOLOR colour);
    static int getRandomPointOffset(float section) { return static_cast<int>(60 * section + 30); }
    void addCover(const std::string& frame);
    void addPic(const std::string& frame);

    // Called by nothing in the game.
    void setSectionMultipleWithImage(const std::string& frame, int section);
    void changSectionWithImage(const std::string& file, int section);
    void changeSectionWithText(const std::string& text, int section, TURNTABLEFONTCOLOR colour);
    void addTitleWithAnimation(const std::string& file, eng::FiniteTimeAction* action, int section);
    void addTopTitle(eng::Sprite* sprite);
    void addBottomTitle(const std::string& file);
    void addTopTitleWithAnimation(const std::string& file, eng::FiniteTimeAction* action);
    void addBottomTitleWithAnimation(const std::string& file, eng::FiniteTimeAction* action);
    void setTableOffset(int radius);
    // The items of a server list, split at the separator; past kMaxListItems the rest is dropped
    // (and logged once).
    static std::vector<std::string> getMsgArray(const std::string& text, const std::string& separator);
    static constexpr size_t kMaxListItems = 1000;

    int getType() const { return m_type; }
    int getRoundIndex() const { return m_round; }
    int getPrize() const { return m_prize; }
    const std::vector<std::string>& getResults() const { return m_results; }
    const std::vector<std::vector<std::string>>& getRounds() const { return m_rounds; }
    eng::Node* getSection(int i) const;
    eng::Sprite* getPointer() const { return m_pointer; }
    eng::Sprite* getLight() const { return m_light; }
    eng::Label* getPrizeLabel() const { return m_prizeLabel; }
    const _tCenterAttr& getCenter(int i) const { return m_centers[i]; }
    int getSectionAngle(int i) const { return m_angles[i]; }
    int getDragonsFlown() const { return m_dragonsFlown; }

private:
    // A server section index of the current kind's six sections, or -1 (logged) outside them.
    static int sectionIndex(const std::string& text);

    eng::Sprite* m_dial = nullptr;
    _tCenterAttr m_centers[kSections];
    int m_angles[kSections] = {-60, 0, 60, 120, 180, -120};
    std::deque<eng::Node*> m_sectionNodes;
    std::deque<eng::Node*> m_extraPictures;
    eng::Sprite* m_pointer = nullptr;
    eng::Sprite* m_light = nullptr;
    eng::Sprite* m_cover = nullptr;
    eng::Sprite* m_topTitle = nullptr;
    eng::Sprite* m_bottomTitle = nullptr;
    int m_lastOffset = 90;
    int m_lastSection = 0;
    int m_radius = 90;
    eng::Sprite* m_prizeBoard = nullptr;
    eng::Label* m_prizeLabel = nullptr;
    eng::Sprite* m_picture = nullptr;
    int m_type = 0;
    int m_round = 0;
    bool m_dragonsMoved = false;
    std::vector<std::string> m_results;
    std::vector<std::vector<std::string>> m_rounds;
    std::vector<std::string> m_seq1;
    int m_prize = 0;
    int m_average = 0;
    int m_dragonsFlown = 0;
};

// The dragon palace's jackpot roller: 15 random digits 0-7 then the outcome, 0.2 s apart from 0.5 s
// on, then a flash and the done action. Its done action removes it.
class AndroidDPAction : public eng::Sprite {
public:
    static constexpr const char* kPoolKey = "ANDROIDDPACTION";
    static constexpr const char* kScheduleKey = "changePic";

    static AndroidDPAction* create();
    using eng::Sprite::init;
    bool init() override;

    void onGenerate(int number, std::function<void()> done);
    void changePic();
    void beforeRemove();
    void onRemove();
    void onRemove_1();
    void unuse();
    void reuse();

    const std::string& shownText() const;
    size_t queued() const { return m_numbers.size(); }
    eng::Sprite* flash() const { return m_flash; }

private:
    std::string m_poolKey = kPoolKey;
    std::function<void()> m_done;
    eng::Sprite* m_flash = nullptr;
    eng::Label* m_number = nullptr;
    std::deque<int> m_numbers;
    int m_rollLength = 40;
};
