// The pay-channel choosers: a goods that more than one pay plug-in can pay opens one of them, which
// lists the usable plug-ins as buttons; a tap pays with that plug-in. The general chooser shows
// picture buttons two to a row, the UC chooser one text button a row, the YSDK chooser picks each
// row's button from its template by the plug-in's charge platform.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/UIBase.h"

class PayChooserBase : public UIBase {
public:
    // One row of "config/PayChannelCfg.csv": plug-in name, label text, button picture base name.
    struct PayResCfg {
        std::string name;
        std::string label;
        std::string picture;
    };

    bool init() override;
    virtual void updatePayItems(int goodsId) = 0;
    // Prepares one button to pay the goods with the plug-in (nothing when the node is no button).
    void setupPayItem(eng::Node* node, const std::string& name, int goodsId);
    std::optional<PayResCfg> getPayResInfo(const std::string& name) const;

protected:
    virtual const char* layoutFile() const = 0;
    virtual void loadCfg();
    virtual void initUI();
    virtual void decorate(eng::Node* /*button*/, const std::string& /*name*/) {}
    std::vector<PayResCfg> m_cfg;
};

class PayTypeSelectUi : public PayChooserBase {
public:
    static PayTypeSelectUi* create();
    std::string getDescription() const override { return "PayTypeSelectUi"; }
    void updatePayItems(int goodsId) override;

protected:
    const char* layoutFile() const override { return "publish/PayTypeSelectUi.csb"; }
    void decorate(eng::Node* button, const std::string& name) override;
};

class UcPayTypeSelectUi : public PayChooserBase {
public:
    static UcPayTypeSelectUi* create();
    std::string getDescription() const override { return "UcPayTypeSelectUi"; }
    void updatePayItems(int goodsId) override;

protected:
    const char* layoutFile() const override { return "publish/UcPayTypeSelectUi.csb"; }
    void decorate(eng::Node* button, const std::string& name) override;
};

class YSDKTypeSelectUi : public PayChooserBase {
public:
    static YSDKTypeSelectUi* create();
    std::string getDescription() const override { return "YSDKTypeSelectUi"; }
    void updatePayItems(int goodsId) override;
    std::string getButtonNameByPayid(int chargePlatform) const;

protected:
    const char* layoutFile() const override { return "publish/YSDKPayTypeSelectUi.csb"; }
    void loadCfg() override {}
    void initUI() override;

private:
    std::map<int, std::string> m_buttons;
};
