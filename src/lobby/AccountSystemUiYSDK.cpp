/*
 * Builds a chooser with one button per login type and turns a tap, or the platform the SDK
 * reports, into a login request. Both ways meet in requestLogin, which records the type in the
 * static CurrentLoginType, closes the chooser and hands control to the running main menu scene.
 * ShowAccountUi keeps one chooser per scene by looking it up under its tag, and asks the Java side
 * for the platform on each call.
 */
#include "lobby/AccountSystemUiYSDK.h"

#include "core/CPrjCommonJNIHelper.h"
#include "core/ProcessSettings.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "lobby/MainMenuScene.h"
#include "ui/NodeHelper.h"

// Static because the choice must outlive the chooser, which removes itself before the login goes
// on. It reads kQQ until a login is requested.
int AccountSystemUiYSDK::CurrentLoginType = kQQ;

namespace {

constexpr struct {
    const char* path;
    AccountSystemUiYSDK::LoginType type;
} kButtons[] = {{"..Panel_login_type/..Button_login_qq", AccountSystemUiYSDK::kQQ},
                {"..Panel_login_type/..Button_login_wx", AccountSystemUiYSDK::kWeChat},
                {"..Panel_login_type/..Button_guest", AccountSystemUiYSDK::kGuest}};

std::string callSdk(const char* function) {
    return CPrjCommonJNIHelper::getInstance()->invokeJavaFunction(AccountSystemUiYSDK::kStaticCallClass,
                                                                  function, {}, nullptr);
}

}  // namespace

bool AccountSystemUiYSDK::IsYSDKAccountUi(const std::string& pluginName) {
    return pluginName == "ysdk" || pluginName == "ptpay";
}

AccountSystemUiYSDK* AccountSystemUiYSDK::create() {
    return eng::createRef<AccountSystemUiYSDK>();
}

AccountSystemUiYSDK::~AccountSystemUiYSDK() = default;

bool AccountSystemUiYSDK::init() {
    if (!Layout::init()) return false;
    initWithFile(BuildGameUiType == 5 ? "publish/AccountSystemUi05_YSDK.csb"
                                      : "publish/AccountSystem_YSDK.csb");
    for (const auto& entry : kButtons) {
        auto* button =
            dynamic_cast<eng::ui::Widget*>(NodeHelper::GetChildByNameDesc(getRootWidget(), entry.path));
        // A layout without one of the buttons still gives a working chooser: the gap is logged and
        // the other buttons are wired.
        if (!button) {
            NodeHelper::logOnce(std::string("AccountSystemUiYSDK: no ") + entry.path);
            continue;
        }
        const LoginType type = entry.type;
        button->addTouchEventListener([this, type](eng::Ref*, eng::ui::Widget::TouchEventType event) {
            if (event == eng::ui::Widget::TouchEventType::ENDED) requestLogin(type);
        });
    }
    return true;
}

void AccountSystemUiYSDK::open() {
    UIBase::open();
}

// Closing also takes the node out of its scene, so a later ShowAccountUi that finds no chooser
// builds a new one.
void AccountSystemUiYSDK::close() {
    UIBase::close();
    runAction(eng::RemoveSelf::create(true));
}

void AccountSystemUiYSDK::requestLogin(LoginType type) {
    auto* menu = dynamic_cast<MainMenuScene*>(eng::Director::getInstance()->getRunningScene());
    if (!menu) return;
    // The type is stored before guestLogin runs, so whatever reads CurrentLoginType during the
    // login sees this choice and not the previous one.
    CurrentLoginType = type;
    close();
    menu->guestLogin();
}

void AccountSystemUiYSDK::ShowAccountUi() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return;
    // A chooser already on the scene is reused without being opened again; the platform question
    // below is asked in either case.
    auto* chooser = dynamic_cast<AccountSystemUiYSDK*>(scene->getChildByTag(kTag));
    if (!chooser) {
        chooser = create();
        if (!chooser) return;
        chooser->setTag(kTag);
        chooser->setLocalZOrder(kZOrder);
        chooser->setSwitchAnimType(kNone);
        scene->addChild(chooser, kZOrder);
        chooser->open();
    }
    // The answer is compared as text: "1" logs in with QQ, "2" with WeChat and "7" as guest. With
    // another answer, an empty one included, the chooser stays up and waits for a tap.
    const std::string platform = callSdk("getLoginPlatform");
    if (platform == "1")
        chooser->requestLogin(kQQ);
    else if (platform == "2")
        chooser->requestLogin(kWeChat);
    else if (platform == "7")
        chooser->requestLogin(kGuest);
}

void AccountSystemUiYSDK::Logout() {
    callSdk("logout");
}
