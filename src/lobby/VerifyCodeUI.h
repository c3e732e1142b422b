// Stand-in for the phrase-captcha dialog until the lobby's own exists: it asks for a new captcha
// under the loading lock "sendChangeVerifyCodeMsg" (released by the answer), keeps the captcha's
// target and candidate words, and once four candidates are picked sends the MD5 of their words
// joined in pick order under the lock "onVerifyCompletedEvent". A target picture that cannot be
// downloaded is reported with its word.
#pragma once

#include <string>
#include <vector>

#include "engine/Scene.h"
#include "net/MsgDispatcher.h"
#include "proto/CSProto.h"

class VerifyCodeUI : public eng::Layer {
public:
    static constexpr int kLockMs = 10000;
    static constexpr int kPicks = 4;
    // Target pictures carry tags of 10000 + their index in the target list.
    static constexpr int kTargetTagBase = 10000;

    static VerifyCodeUI* create();
    bool init() override;
    std::string getDescription() const override { return "VerifyCodeUI"; }
    void onEnter() override;
    void onExit() override;

    // Asks for a new captcha (1911, a bare head).
    void sendChangeVerifyCodeMsg();
    // The captcha on show.
    void setCaptcha(const CSProto::PhraseGameData& captcha);
    // The player picks a candidate picture (index into the candidates); the fourth pick commits.
    void pickCandidate(int index);
    // Sends the digest of the four picked words (1912); nothing before four are picked.
    void onVerifyCompletedEvent();
    // A picture failed to download: for a target picture (tag above 9999) the failure and the word go
    // out (1913); other tags send nothing.
    void onCodeImageDownloadFailEvent(eng::Node* node, int value);

    const std::vector<int>& getPicks() const { return m_picks; }
    // The digest of the picked words as it is sent.
    std::string pickedDigest() const;

private:
    CSProto::PhraseGameData m_captcha{};
    std::vector<int> m_picks;
    MsgDispatcher::Callback m_onRefresh;
};
