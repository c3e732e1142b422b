// The hall's dialogs for the lobby's tests, which run without the hall services: an empty dialog
// under the bar's or the pop-up queue's panel name that records each opening and keeps the coin
// callbacks the hall gives it, so the hall's coin effects can be driven as the real dialog would.
#pragma once

#include <string>
#include <vector>

#include "core/ServiceRegistry.h"
#include "engine/Ref.h"
#include "ui/UIBase.h"

class RecordingHallDialog : public UIBase {
public:
    static RecordingHallDialog* create(const std::string& panelName) {
        auto* dialog = eng::createRef<RecordingHallDialog>();
        if (dialog) dialog->setName(panelName);
        return dialog;
    }
    std::string getDescription() const override { return "RecordingHallDialog"; }
    void open() override {
        openings().push_back(getName());
        UIBase::open();
    }
    // Panel names in the order their dialogs were opened.
    static std::vector<std::string>& openings() {
        static std::vector<std::string> list;
        return list;
    }
    const GainCoinCallbacks& getCoinCallbacks() const { return m_coinCallbacks; }
    void setCoinCallbacks(const GainCoinCallbacks& callbacks) { m_coinCallbacks = callbacks; }

    // Makes these the hall's dialogs for every panel name (and clears the openings).
    static void install() {
        openings().clear();
        HallServices& hall = ServiceRegistry::get().hall;
        hall.createHallDialog = [](const std::string& name) -> eng::Node* { return create(name); };
        hall.setGainCoinCallbacks = [](eng::Node* dialog, const GainCoinCallbacks& callbacks) {
            if (auto* recording = dynamic_cast<RecordingHallDialog*>(dialog))
                recording->setCoinCallbacks(callbacks);
        };
    }

private:
    GainCoinCallbacks m_coinCallbacks;
};
