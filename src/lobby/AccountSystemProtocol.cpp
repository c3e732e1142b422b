/*
 * Turns account actions into forms of string fields and posts them to the login address held by
 * DataManager. The methods for single actions build a form and hand it to post, or to login for
 * "acclogin", and both go through SendHttpRequest, which decides whether the form leaves now,
 * after a directory query or not at all. Answers arrive later through the caller's Done, which a
 * dropped request never calls. DataManager holds the shared login state: login writes it, and
 * withLoggedInAccount reads the channel and account back for the SMS forms.
 */
#include "lobby/AccountSystemProtocol.h"

#include "core/DataManager.h"
#include "core/DeviceManager.h"
#include "core/FileHelper.h"
#include "core/ServiceRegistry.h"
#include "engine/Director.h"
#include "lobby/MainMenuScene.h"
#include "net/CHttpHelper.h"

namespace {
std::string deviceId() {
    return DM::DeviceManager::getInstance()->getDeviceUniqueId();
}

bool hallIsRunning() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    return running && running->getTag() == SceneTag::kHall;
}
}  // namespace

AccountSystemProtocol* AccountSystemProtocol::GetInstance() {
    static AccountSystemProtocol instance;
    return &instance;
}

// The first pass is needed for its raw digest alone; its hex text is overwritten by the second
// pass. Hashing the 32 hex characters instead of the 16 raw bytes would give a different value
// from the one the protocol sends now.
std::string AccountSystemProtocol::GetAccountPassword(const std::string& password) {
    if (password.empty()) return "";
    unsigned char first[16];
    char hex[33] = {};
    FileHelper::CalcMd5Capital(password.data(), static_cast<unsigned long>(password.size()), first, hex);
    unsigned char second[16];
    FileHelper::CalcMd5Capital(first, sizeof first, second, hex);
    return std::string(hex, 32);
}

// Outside the hall the two "login_auth_" fields are still present but empty, so the form has the
// same keys in both cases. The form comes in by value and is filled and returned, which lets
// callers pass a braced list.
AccountSystemProtocol::Form AccountSystemProtocol::withLoggedInAccount(Form form) {
    const bool inHall = hallIsRunning();
    const DataManager* data = DataManager::getInstance();
    form["login_auth_channel"] = inHall ? std::to_string(data->getAuthChannel()) : "";
    form["login_auth_account"] = inHall ? data->getAuthAccount() : "";
    form["device_id"] = deviceId();
    return form;
}

// The form takes no part in the decision, as the send closure already carries its own copy. With
// force on, the directory is queried even when an address is known, and that again works on the
// start screen alone.
void AccountSystemProtocol::SendHttpRequest(bool force, const Form& form, std::function<void()> send) {
    (void)form;
    if (!force && !DataManager::getInstance()->getLoginAddr().empty()) {
        send();
        return;
    }
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (auto* menu = dynamic_cast<MainMenuScene*>(running)) {
        // The closure may run long after this call returns, so whatever it needs must be captured
        // by value.
        menu->queryAddress(std::move(send), true);
        return;
    }
    // No address and no start screen to ask for one: the request is dropped; the caller's loading
    // lock ends by its own time limit.
}

void AccountSystemProtocol::post(const Form& form, Done done) {
    SendHttpRequest(false, form, [form, done] {
        // The address is read when the closure runs, not when it is made. A request that had to
        // wait for the directory thus uses the address that was stored in the meantime.
        CHttpHelper::GetInstance()->Post(DataManager::getInstance()->getLoginAddr(), form,
                                         [done](bool ok, CHttpHelper::Form answer) {
                                             if (done) done(ok, answer);
                                         });
    });
}

// Works like post, but notes the channel and account from the form so that an accepted answer can
// be stored under them. Both fields must be in the form, because at() throws when a key is
// missing; the two callers here set them.
void AccountSystemProtocol::login(const Form& form, Done done) {
    const int channel = std::atoi(form.at("auth_channel").c_str());
    const std::string account = form.at("auth_account");
    SendHttpRequest(false, form, [form, done, channel, account] {
        CHttpHelper::GetInstance()->Post(DataManager::getInstance()->getLoginAddr(), form,
                                         [done, channel, account](bool ok, CHttpHelper::Form answer) {
                                             if (ok) {
                                                 auto code = answer.find("ret_code");
                                                 // Transport success alone is not enough: the account
                                                 // is stored when "ret_code" is exactly "0", so a
                                                 // refused login leaves the earlier account in place.
                                                 if (code != answer.end() && code->second == "0") {
                                                     DataManager* data = DataManager::getInstance();
                                                     data->setAuthChannel(channel);
                                                     data->setAuthAccount(account);
                                                     // A field missing from the answer is stored as an
                                                     // empty string, because operator[] adds it.
                                                     data->setAuthToken(answer["auth_token"]);
                                                     data->setAccUniqKey(answer["acc_uniq_key"]);
                                                 }
                                             }
                                             // Runs after the account is stored, so the caller's
                                             // callback already finds the new login in
                                             // DataManager. Refusals and transport errors are
                                             // passed on here too.
                                             if (done) done(ok, answer);
                                         });
    });
}

void AccountSystemProtocol::SendRequestVirifyCodeMessage(const std::string& mobile,
                                                         const std::string& opreason, Done done) {
    Form form = withLoggedInAccount({{"cmd", "reqsmscode"}, {"opreason", opreason}, {"mobile", mobile}});
    post(form, std::move(done));
}

// Registering, binding, setting and resetting a password all send this same form and differ in
// "opreason" alone. That word has to match the one used when the SMS code was requested, for
// example "bindmobile" in both.
AccountSystemProtocol::Form AccountSystemProtocol::BuildConfirmCodeMessage(const std::string& opreason,
                                                                           const std::string& mobile,
                                                                           const std::string& password,
                                                                           const std::string& code) {
    return withLoggedInAccount({{"cmd", "confirmsmscode"},
                                {"mobile", mobile},
                                {"pwd", GetAccountPassword(password)},
                                {"verify_code", code},
                                {"opreason", opreason}});
}

void AccountSystemProtocol::SendRegisterAccountMessage(const std::string& mobile, const std::string& password,
                                                       const std::string& code, Done done) {
    post(BuildConfirmCodeMessage("mobilereg", mobile, password, code), std::move(done));
}

void AccountSystemProtocol::SendSetPwdMessage(bool reset, const std::string& mobile,
                                              const std::string& password, const std::string& code,
                                              Done done) {
    post(BuildConfirmCodeMessage(reset ? "mobilerestpwd" : "mobilesetpwd", mobile, password, code),
         std::move(done));
}

void AccountSystemProtocol::SendBindAccountMessage(const std::string& mobile, const std::string& password,
                                                   const std::string& code, Done done) {
    post(BuildConfirmCodeMessage("bindmobile", mobile, password, code), std::move(done));
}

void AccountSystemProtocol::SendUserLoginMessage(int channel, const std::string& account,
                                                 const std::string& password, Done done) {
    SendUserLoginHashed(channel, account, GetAccountPassword(password), std::move(done));
}

// The hash goes out as given, without another pass through GetAccountPassword; hashing it again
// would change the value. The typed-password variant ends up here after its one hashing.
void AccountSystemProtocol::SendUserLoginHashed(int channel, const std::string& account,
                                                const std::string& hash, Done done) {
    login({{"cmd", "acclogin"},
           {"auth_channel", std::to_string(channel)},
           {"auth_account", account},
           {"device_id", deviceId()},
           {"pwd_or_token", hash}},
          std::move(done));
}

void AccountSystemProtocol::SendExternalLoginMessage(int channel, const std::string& account,
                                                     const std::string& token, const std::string& authParam,
                                                     Done done) {
    login({{"cmd", "acclogin"},
           {"auth_channel", std::to_string(channel)},
           {"auth_account", account},
           {"device_id", deviceId()},
           {"pwd_or_token", token},
           {"auth_param", authParam}},
          std::move(done));
}
