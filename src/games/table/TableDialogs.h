// The hall's room lists of the three-card table and the golden miner, and the card games' rules
// panel read from an XML rules file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "games/table/TableNodes.h"
#include "net/MsgDispatcher.h"
#include "ui/UIBase.h"

class ZJHelperUI : public UIBase {
public:
    struct HelperInfo {
        std::string title;
        std::vector<std::string> contents;
        int titleFontSize = 24;
        int contentsFontSize = 0;
    };

    static ZJHelperUI* create(int type, bool showMask, bool swallowTouches);
    bool init(int type, bool showMask, bool swallowTouches);
    bool init() override;
    std::string getDescription() const override { return "ZJHelperUI"; }
    void close() override;

    // Appends one section per child of the document's root element.
    void parseCfg(const std::string& file);
    // The same from the XML text itself.
    void parseText(const std::string& xml);
    // The sections of an XML rules text (none when it does not parse).
    static std::vector<HelperInfo> readSections(const std::string& xml);
    const std::vector<HelperInfo>& getSections() const { return m_sections; }
    void showMask(bool on);
    void swallowTouchs(bool on);
    // Moves the panel body "Panel_content" to the point.
    void setInnerPosition(const eng::Vec2& point);

private:
    void initUI();
    void initComInfo();

    int m_type = 1;
    bool m_showMask = true;
    bool m_swallow = true;
    std::vector<HelperInfo> m_sections;
};

class ThreeCardsSessionUI : public UIBase {
public:
    enum UI_TYPE { kMall = 0, kHelper = 1 };
    enum PrivateUiType { kPrivateMain = 0, kPrivateCreate = 1, kPrivateCreateSucc = 2, kPrivateJoin = 3 };
    static constexpr int kPrivateRoomMap = 704;

    static ThreeCardsSessionUI* create();
    ~ThreeCardsSessionUI() override;
    bool init() override;
    std::string getDescription() const override { return "ThreeCardsSessionUI"; }

    eng::Node* findNode(const std::string& name) const;
    void setCoin(long long coins);
    void setDiamonds(long long diamonds);
    void setVip(int level);
    void setPName(const std::string& name);
    void initSubUI(const std::string& name, UI_TYPE kind);
    void openSubUi(PrivateUiType type);
    void showAlertWithTimer();
    void hideLoadingResAlert();
    // The room button's action (tag = the room's map id).
    void pressRoom(int tag);
    void submitCreate();
    void submitJoin();

private:
    void initUI();
    void initBtns();
    void initMsg();
    void initPrivateUI();

    table::CallbackHolders m_callbackHolders;
};

class GoldenMinerSessionUI : public UIBase {
public:
    static GoldenMinerSessionUI* create();
    ~GoldenMinerSessionUI() override;
    bool init() override;
    std::string getDescription() const override { return "GoldenMinerSessionUI"; }
    eng::Node* findNode(const std::string& name) const;
    void setCoin(long long coins);
    void setVip(int level);
    void setPName(const std::string& name);
    void initSubUI(const std::string& name);

private:
    void initMsg();

    table::CallbackHolders m_callbacks;
};
