#include "hall/SXScoreUnion.h"

#include "core/FileHelper.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextField.h"
#include "net/MsgHelper.h"
#include "proto/CSProto.h"
#include "ui/ToastUI.h"

namespace {
constexpr int kProcCommand = 96;
constexpr int kExchangeAnswer = 1611;
}  // namespace

SXScoreUnion* SXScoreUnion::create(const std::string& text) {
    return eng::createRef<SXScoreUnion>(text);
}

bool SXScoreUnion::init(const std::string& text) {
    if (!Layer::init()) return false;
    setName("SXScoreUnion");
    m_text = text;
    m_account = eng::ui::TextField::create();
    m_password = eng::ui::TextField::create();
    m_send = eng::ui::Button::create();
    if (!m_account || !m_password || !m_send) return false;
    m_account->setName("TextField_account");
    m_password->setName("TextField_password");
    m_send->setName("Button_send");
    addChild(m_account);
    addChild(m_password);
    addChild(m_send);
    m_send->addClickEventListener([this](eng::Ref*) { onSend(); });
    m_onResult = [this](const KConnectProto::packs&, const CSProto::packs& packet) {
        onExchangeResult(packet.Body<CSProto::CMD_SHANXI_POINTS_EXCHANGESC>().result);
    };
    return true;
}

SXScoreUnion::~SXScoreUnion() {
    if (m_opener) m_opener->release();
}

void SXScoreUnion::onEnter() {
    Layer::onEnter();
    MsgDispatcher::getInstance()->addObserver(this, &m_onResult, kProcCommand, kExchangeAnswer);
}

void SXScoreUnion::onExit() {
    MsgDispatcher::getInstance()->deleteAllObserverByTarget(this);
    Layer::onExit();
}

void SXScoreUnion::setOpener(eng::Node* opener) {
    if (opener) opener->retain();
    if (m_opener) m_opener->release();
    m_opener = opener;
}

void SXScoreUnion::onSend() {
    const std::string account = m_account->getString();
    const std::string password = m_password->getString();
    if (account.empty() || password.empty()) {
        if (ToastUI* toast = ToastUI::getInstance()) toast->addMsgByGameText("sxunion_ui_error1");
        return;
    }
    unsigned char digest[16];
    char hex[33] = {};
    FileHelper::CalcMd5Capital(password.data(), static_cast<unsigned long>(password.size()), digest, hex);
    MsgHelper::SendSXUnion(m_text, account, std::string(hex, 32));
}

void SXScoreUnion::onExchangeResult(int result) {
    if (result != 0) return;
    // Both go by removal; this one last, as the observer that called here belongs to it.
    eng::Node* opener = m_opener;
    if (opener && opener->getParent()) opener->removeFromParent();
    retain();
    if (getParent()) removeFromParent();
    release();
}
