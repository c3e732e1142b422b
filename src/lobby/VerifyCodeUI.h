// The picture-phrase captcha: four pictures in the top row spell a phrase, eight in the bottom row
// are the choices, and the player taps four bottom pictures in order. The choices are shuffled
// after each tap; the fourth tap sends the MD5 of the chosen words (1912) and the server's verdict
// comes back as a code whose text the table holds ("verifycode_result_tip" + code). The player may
// start over, or ask for a new puzzle (1911) while the server allows it. Every picture is
// downloaded over HTTP; one that fails is reported (1913) when its word exists.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/MsgDispatcher.h"
#include "proto/CSProto.h"
#include "ui/UIBase.h"

namespace eng::ui {
class ImageView;
}

class VerifyCodeUI : public UIBase {
public:
    enum VerifyState { kAhead = 0, kCurrent = 1, kDone = 2 };
    static constexpr const char* kLayout = "publish/VerifyCodeUi.csb";
    static constexpr int kTopCount = 4;
    static constexpr int kBottomCount = 8;
    static constexpr int kTopTagBase = 10000;
    static constexpr int kBottomTagBase = 20000;
    static constexpr int kLockMs = 10000;
    static constexpr float kShuffleHalf = 0.3f;
    static constexpr float kSuccessSeconds = 1.025f;
    static constexpr const char* kCommitLock = "onVerifyCompletedEvent";
    static constexpr const char* kRefreshLock = "sendChangeVerifyCodeMsg";
    static constexpr const char* kLoadingPicture = "publish/UI_new/loading.png";

    VerifyCodeUI();
    ~VerifyCodeUI() override;
    static VerifyCodeUI* create();
    bool init() override;
    std::string getDescription() const override { return "VerifyCodeUI"; }
    void close() override;

    void setCloseCallback(std::function<void()> callback) { m_closeCallback = std::move(callback); }
    // Starts the picture downloads of the puzzle held by the player state.
    void initUiByServerData();

    void resetUiState();
    void updateUiShowState();
    void setCodeItemState(int index, int state);
    void randVerifyItemPosition();
    void onVerifyInputEvent(int index);
    bool isVerifyCompleted() const { return true; }
    void onVerifyCompletedEvent();
    void onVerifyResultEvent(int result);
    void showCodeVerifyMessage(int code, std::function<void(int)> callback = nullptr);
    void requestChangeVerifyCode(bool ask);
    void sendChangeVerifyCodeMsg();
    void showVerifySuccessAnim();
    void onCodeImageDownloadFailEvent(eng::Node* target, long status);

    // The picture's address: base + first piece + "/" + word + ".png" for a word of two pieces
    // joined by one "_" (the word's bytes percent-encoded), else "".
    static std::string getImageUrl(const std::string& base, const std::string& word);
    // The digest sent for the picks: MD5 of the chosen words joined, 32 lower-case hex digits.
    std::string answerDigest() const;

    bool isInputEnabled() const { return m_inputEnabled; }
    int getPickCount() const { return m_pickCount; }
    const std::array<int, 4>& getPicks() const { return m_picks; }
    const std::vector<eng::ui::Widget*>& getTopItems() const { return m_topItems; }
    const std::vector<eng::ui::Widget*>& getBottomItems() const { return m_bottomItems; }
    // The permutation the last shuffle used.
    const std::array<int, kBottomCount>& getLastShuffle() const { return m_lastShuffle; }

private:
    void initBtns();
    void initItems();
    void initMsg();
    void downloadCodeImage(eng::ui::Widget* item, const std::string& name, const std::string& url);
    void onRefreshAnswer(const CSProto::packs& packet);

    std::function<void()> m_closeCallback;
    bool m_inputEnabled = true;
    std::vector<eng::ui::Widget*> m_topItems;
    std::vector<eng::ui::Widget*> m_bottomItems;
    int m_pickCount = 0;
    std::array<int, 4> m_picks{};
    std::array<int, kBottomCount> m_lastShuffle{};
    MsgDispatcher::Callback m_onRefresh;
    MsgDispatcher::Callback m_onResult;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
