// The shape shared by the hall's reward and information dialogs: a dialog built from one layout
// file, its nodes found by name below the layout root, its buttons acting when a touch ends on
// them, its server answers delivered through observers that the dialog base drops when the dialog
// is destroyed, and every coin gain handed back to the hall through a start callback (the claim went
// out) and an end callback (the node the coins fly from and the amount).
//
// The claim pattern: the claim control runs the start callback and sends the request; the answer
// (after the dialog's own animation, if any) runs the end callback. A claim is kept per item (its
// id, or one item where the answers name none): from the tap its control is untouchable until the
// answer or the wait, then touchable again; an answer applies once, only to an item whose claim
// went out and was not answered yet, however late it comes. Answers can be limited to the time the
// dialog is shown; attribute notices (302) count only for the player's own object id; a dialog that
// sells stamps its purchase channel code on the purchase flow.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ServiceRegistry.h"
#include "core/StringHelper.h"
#include "engine/Ref.h"
#include "net/MsgDispatcher.h"
#include "proto/CSProto.h"
#include "ui/UIBase.h"

namespace eng::ui {
class Text;
class Widget;
}  // namespace eng::ui

class HallRewardDialog : public UIBase {
public:
    using StartCallback = std::function<void()>;
    using EndCallback = std::function<void(eng::Node* from, long long amount)>;

    std::string getDescription() const override { return "HallRewardDialog"; }

    // The hall's coin effect callbacks (its start and end; the lucky draw takes its own three).
    virtual void setCoinCallbacks(const GainCoinCallbacks& callbacks);
    const StartCallback& getStartCallback() const { return m_start; }
    const EndCallback& getEndCallback() const { return m_end; }

    // A text of the text table ("" when the key is missing).
    static std::string text(const char* key);
    // The text of the key as a white toast at (0, 0) in that font size.
    static void toast(const char* key, int fontSize);
    // A text-table format filled with the arguments, cut to capacity - 1 bytes. A format that does
    // not take exactly those arguments shows the first argument as a plain number or text instead.
    template <class... A>
    static std::string formatText(size_t capacity, const char* key, A... args) {
        const std::string fmt = text(key);
        std::string out;
        if (StringHelper::FormatTakes(fmt.c_str(), {kindOf(args)...}))
            out = StringHelper::format(fmt.c_str(), args...);
        else
            out = plain(args...);
        if (capacity > 0 && out.size() > capacity - 1) out.resize(capacity - 1);
        return out;
    }

    // A wire text up to its first NUL.
    static std::string wireText(std::string_view text) {
        return std::string(text.substr(0, text.find('\0')));
    }

    // The node of that name below the layout root (null when missing).
    eng::Node* node(const std::string& name) const;
    // Under parent: a direct child of that name first, else one at any depth.
    static eng::Node* childOf(eng::Node* parent, const std::string& name);
    template <class T>
    T* find(const std::string& name) const {
        return dynamic_cast<T*>(node(name));
    }
    static void show(eng::Node* node, bool visible);
    static void setText(eng::Node* label, const std::string& text);
    // Runs fn when a touch ends on the widget (nothing for a missing node).
    static void onRelease(eng::Node* widget, std::function<void()> fn);

    // The purchase flow's channel stamping.
    static void stampChannel(const char* code);
    static void setNeedPayChannel(bool need);

    // The value of the property type in a 302 notice for the player's own object; false otherwise.
    static bool ownAttribute(const CSProto::packs& packet, int type, long long* value = nullptr);

    static constexpr float kClaimWaitSeconds = 10.f;

protected:
    // Layout init and the layout file.
    bool initDialog(const char* layoutFile);
    // A dialog over the whole window: its root centred in it, the dialog window-sized and touchable
    // (so that touches stop there).
    void coverWindow();
    // Observes a game command of the gateway's game channel; with visibleOnly the answer is dropped
    // while the dialog is hidden.
    void observe(int gameCmd, std::function<void(const CSProto::packs&)> handler, bool visibleOnly);
    void runStart() const;
    void runEnd(eng::Node* from, long long amount) const;
    // An action on this dialog that runs fn after the delay (tagged when tag >= 0).
    void after(float seconds, std::function<void()> fn, int tag = -1);
    // A tap on the item's claim control: false while that claim is in flight (nothing is to be
    // sent); else the control turns untouchable until the answer or the wait (then lapsed runs) and
    // true tells the caller to send the claim.
    bool beginClaim(long long item, eng::Node* control, float waitSeconds = kClaimWaitSeconds,
                    std::function<void()> lapsed = nullptr);
    // A dialog that sends a request per tap counts one more claim of the item out instead.
    void countClaim(long long item) { ++m_claims[item].out; }
    // An answer for the item: true, once per claim out; with none left out the control is
    // touchable again.
    bool answerClaim(long long item);
    // The item's claim went out less than its wait ago and has not been answered.
    bool claimInFlight(long long item) const;

    StartCallback m_start;
    EndCallback m_end;

private:
    static FormatArg kindOf(int) { return FormatArg::Int; }
    static FormatArg kindOf(unsigned) { return FormatArg::Int; }
    static FormatArg kindOf(long long) { return FormatArg::Int64; }
    static FormatArg kindOf(double) { return FormatArg::Double; }
    static FormatArg kindOf(const char*) { return FormatArg::String; }
    static std::string plain() { return ""; }
    template <class F, class... R>
    static std::string plain(F first, R...) {
        if constexpr (std::is_same_v<F, const char*>)
            return first ? first : "";
        else
            return std::to_string(first);
    }

    struct Claim {
        eng::RefPtr<eng::Node> control;
        int waitTag = 0;  // the tag of the wait, running while the claim is in flight
        int out = 0;      // requests not answered yet
    };
    static void touchable(eng::Node* control, bool on);

    std::vector<std::unique_ptr<MsgDispatcher::Callback>> m_callbacks;
    std::map<long long, Claim> m_claims;
    int m_nextWaitTag = kFirstWaitTag;
    static constexpr int kFirstWaitTag = 0x434C0000;
};
