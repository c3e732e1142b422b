// The three-card table's widgets: a card (back and face, turned in two quarter turns), a chip
// picture taken from the chip layout, and the seat of another player with his marks and his turn
// timer rings.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/ProgressTimer.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "net/MsgDispatcher.h"

#include <utility>

class CardUI : public eng::ui::Layout {
public:
    enum Suit { kJoker = 0, kDiamonds = 1, kClubs = 2, kHearts = 3, kSpades = 4 };
    static constexpr int kBackTag = 1;
    static constexpr int kFaceTag = 2;
    // Card numbers: 0..12 the ranks two to ace; then the two jokers (suit kJoker) and the back.
    static constexpr int kFirstJoker = 52;
    static constexpr int kSecondJoker = 53;
    static constexpr int kBack = 54;

    static CardUI* create();
    bool init() override;

    // The node of the card layout for a byte, cloned and shown inside a plain node of its size
    // (the back for a byte outside 1..54). The layout is read once per process.
    static eng::Node* createCardByte(int byte);
    // The same by suit and number (the byte (suit - 1) * 13 + num + 1, the jokers 53 and 54).
    static eng::Node* createCard(Suit suit, int num);
    static int cardByte(Suit suit, int num);
    void setCard(Suit suit, int num) { setCard(cardByte(suit, num)); }
    // Sets the face for a card byte (hidden until shown or turned).
    void setCard(int byte);
    int getCardByte() const { return m_byte; }
    void showBack();
    void showFront();
    bool isFrontShown() const;
    // Turns the card over (back to face when the face is hidden), 0.25 s each half, after the delay
    // (none when 0). A card without a face turns the same way and comes back to its back: its done
    // also comes after the delay and 0.5 s.
    void turnover(std::function<void()> done = nullptr) { turnover(0.f, std::move(done)); }
    void turnover(float delay, std::function<void()> done);

protected:
    // The face of a card byte (0 the back); a card of another game draws its own.
    virtual eng::Node* makeFace(int byte) const { return createCardByte(byte); }
    // A clone is a card of the same class with the same byte and the same side up; its back and
    // face are drawn anew, not copied.
    eng::ui::Widget* createCloneInstance() const override { return CardUI::create(); }
    void copyClonedWidgetChildren(const eng::ui::Widget* model) override;

private:
    int m_byte = 0;
};

// The bull fight's card: the same card with its own faces, drawn from "Panel_default" of the
// bull-fight card layout. A byte outside 1..54 shows the back; 55 leaves the card without a front.
class HBCardUI : public CardUI {
public:
    enum Num { kSmallJoker = 52, kBigJoker = 53, kBackNum = 54 };
    static constexpr int kNoFront = 55;
    static constexpr const char* kLayoutFile = "publish/HBCardUi_1.csb";

    static HBCardUI* create();
    // One face: suit 1..4 and num 0..12, or suit 0 with a joker or the back.
    static eng::Node* createCard(Suit suit, int num);
    // A byte as its (suit, num) pair (the back for bytes outside 1..54).
    static std::pair<Suit, int> suitAndNum(int byte);
    void setCard(char value);

protected:
    eng::Node* makeFace(int byte) const override;
    eng::ui::Widget* createCloneInstance() const override { return HBCardUI::create(); }
};

class CounterUI {
public:
    // The chip picture of a kind (its tag in the chip layout), cloned and shown; null when none.
    static eng::Node* createCounter(int kind);
    // The chip layout, read once and kept; releaseDefNode lets it go (read again on next use).
    static eng::Node* getDefNode();
    static void releaseDefNode();
};

class WebImageSprite;

namespace zjh {
// Lays the bet panel's coin icon, gap and amount ("Image_icon", "Panel_space", "Label_betcoin")
// side by side, the group centred in the panel.
void layoutBetGroup(eng::Node* panel);
}  // namespace zjh

class ZJHPlayerUI : public eng::ui::Layout {
public:
    static constexpr int kRunTag = 16;
    static constexpr int kWarnStartTag = 17;
    static constexpr int kBlinkTag = 18;

    static ZJHPlayerUI* create();
    ~ZJHPlayerUI() override;
    bool init() override;

    eng::Node* findNode(const std::string& name) const;

    void setCardGroup(eng::Node* group) { m_cardGroup = group; }
    eng::Node* getCardGroup() const { return m_cardGroup; }

    void showReady();
    void hideReady();
    void setReady(bool ready) { ready ? showReady() : hideReady(); }
    void setOffline(bool offline);
    void showOffline() { setOffline(true); }
    void hideOffline() { setOffline(false); }
    void setOnLine(bool online) { setOffline(!online); }
    bool isReadyShown() const { return m_ready; }

    void setCheck(bool on);
    void setDiscard(bool on);
    void setCompareFairVisibel(bool on);
    void setCardsVisible(bool on);
    void showCompareFair() { setCompareFairVisibel(true); }
    void hideCompareFair() { setCompareFairVisibel(false); }
    void showCards() { setCardsVisible(true); }
    void hideCards() { setCardsVisible(false); }
    void check();
    void unCheck();
    bool discard(bool say);
    void unDiscard();
    bool isLooked() const { return m_looked; }
    bool isFolded() const { return m_folded; }

    void showSelectUI() { setSelectable(true); }
    void hideSelectUI() { setSelectable(false); }
    void setSelectable(bool on);

    eng::Vec2 getCounterStartPos();
    eng::Vec2 getCounterEndPos();

    void setPlayerName(const std::string& name);
    void setPlayerGold(long long coins);
    void setVip(int level);
    void setBetCoint(long long bet);
    void setBornId(long long id) { m_bornId = id; }
    long long getBornId() const { return m_bornId; }
    // Applies a portrait once per name: the own picture when mine, else the named picture
    // downloaded (an empty name hides the portrait's frame).
    void setPlayerPortait(const std::string& name, bool mine = false);
    WebImageSprite* getPortrait() const { return m_portrait; }
    const std::string& getPortraitName() const { return m_portraitName; }
    bool isPortraitSet() const { return m_portraitSet; }
    // A speech bubble over the seat for 2 s (alt: the second bubble picture).
    void say(const std::string& text, bool alt = false);
    // The bubble group: a rich text (at most 300 x 300, black, size 24) on a nine-slice picture at
    // least the picture's size; mirrored, the picture is flipped and the group anchored at its bottom
    // right. Named "Node_say"; it rises and fades out after 1.5 s and removes itself.
    static eng::Node* createBubble(const std::string& text, bool alt, bool mirrored);
    // Widgets 3 and 4 (the far side) move their state marks 200 points to the left; called once the
    // table has given the widget its panel number as its tag.
    void placeForPanel();
    void emoji(int n);

    // The seat's turn timer: both rings at left/total, running down in left seconds, the warning
    // ring blinking for the last 5 s.
    void setCountDown(float left, float total, bool same);
    float getRingPercent() const;
    bool isWarningShown() const;
    bool areRingsShown() const;

    void reset();

    std::function<void()> onSelect;
    std::function<void(eng::Node*)> onEmoji;
    std::function<void(ZJHPlayerUI*)> onTouch;

private:
    void warningStep();
    void initPortait();
    void initSelectAnim();

    eng::ui::Widget* m_root = nullptr;
    eng::Node* m_cardGroup = nullptr;
    eng::ProgressTimer* m_ring = nullptr;
    eng::ProgressTimer* m_warnRing = nullptr;
    WebImageSprite* m_portrait = nullptr;
    bool m_placed = false;
    bool m_looked = false, m_folded = false, m_ready = false;
    bool m_portraitSet = false;
    std::string m_portraitName;
    long long m_bornId = -1;
    int m_vip = 0;
    std::string m_fullName;
    bool m_chipPosKnown = false;
    std::unique_ptr<std::function<void(const KConnectProto::packs&, const CSProto::packs&)>> m_onError;
    eng::Vec2 m_chipStart, m_chipEnd;
};
