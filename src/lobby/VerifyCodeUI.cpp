#include "lobby/VerifyCodeUI.h"

#include "core/FileHelper.h"
#include "core/GameText.h"
#include "net/MsgHelper.h"
#include "ui/LoadingUI.h"

namespace {
constexpr int kProcCommand = 96;
constexpr int kRefresh = 1911;
constexpr const char* kRefreshLock = "sendChangeVerifyCodeMsg";
constexpr const char* kCommitLock = "onVerifyCompletedEvent";

std::string gameText(const char* key) {
    const char* text = GameText::getInstance()->getText(key);
    return text ? text : "";
}
}  // namespace

VerifyCodeUI* VerifyCodeUI::create() {
    return eng::createRef<VerifyCodeUI>();
}

bool VerifyCodeUI::init() {
    if (!Layer::init()) return false;
    setName("VerifyCodeUI");
    m_onRefresh = [this](const KConnectProto::packs&, const CSProto::packs& packet) {
        if (LoadingUI::hasInstance()) LoadingUI::GetInstance()->unlock(kRefreshLock);
        setCaptcha(packet.Body<CSProto::CMD_CHINESEPHRASE_REFRESHSC>().captcha);
    };
    return true;
}

void VerifyCodeUI::onEnter() {
    Layer::onEnter();
    MsgDispatcher::getInstance()->addObserver(this, &m_onRefresh, kProcCommand, kRefresh);
}

void VerifyCodeUI::onExit() {
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
    Layer::onExit();
}

void VerifyCodeUI::sendChangeVerifyCodeMsg() {
    LoadingUI::GetInstance()->lock(kRefreshLock, gameText("verifycode_load_tip"), kLockMs);
    MsgHelper::SendChangeVerifyCode();
}

void VerifyCodeUI::setCaptcha(const CSProto::PhraseGameData& captcha) {
    m_captcha = captcha;
    m_picks.clear();
}

void VerifyCodeUI::pickCandidate(int index) {
    if (index < 0 || index >= static_cast<int>(m_captcha.candidates.count) ||
        index >= static_cast<int>(decltype(m_captcha.candidates)::kCapacity) ||
        static_cast<int>(m_picks.size()) >= kPicks)
        return;
    m_picks.push_back(index);
    if (static_cast<int>(m_picks.size()) == kPicks) onVerifyCompletedEvent();
}

std::string VerifyCodeUI::pickedDigest() const {
    std::string joined;
    for (int index : m_picks) joined.append(m_captcha.candidates.items[index].word.View());
    unsigned char digest[16];
    char hex[33] = {};
    FileHelper::CalcFileMd5(joined.data(), static_cast<unsigned long>(joined.size()), digest, hex);
    return std::string(hex, 32);
}

void VerifyCodeUI::onVerifyCompletedEvent() {
    if (static_cast<int>(m_picks.size()) < kPicks) return;
    LoadingUI::GetInstance()->lock(kCommitLock, gameText("verifycode_commit_tip"), kLockMs);
    MsgHelper::SendVerifyCodeCommit(pickedDigest());
}

void VerifyCodeUI::onCodeImageDownloadFailEvent(eng::Node* node, int value) {
    if (!node || node->getTag() <= kTargetTagBase - 1) return;
    const int index = node->getTag() % kTargetTagBase;
    if (index >= static_cast<int>(m_captcha.targets.count) ||
        index >= static_cast<int>(decltype(m_captcha.targets)::kCapacity))
        return;
    MsgHelper::SendVerifyCodePicNotFound(value, std::string(m_captcha.targets.items[index].word.View()));
}
