// The account system's form protocol: SMS codes, registration, setting and resetting passwords,
// binding a phone number and logging in, each a form of string fields posted enciphered to the
// account-system address the directory handed out. When that address is not known yet, a request
// made on the start screen first queries the directory and then posts; elsewhere it is dropped.
// An accepted "acclogin" stores the account, its token and its unique key. Stateless.
#pragma once

#include <functional>
#include <map>
#include <string>

class AccountSystemProtocol {
public:
    using Form = std::map<std::string, std::string>;
    using Done = std::function<void(bool ok, const Form& answer)>;

    static AccountSystemProtocol* GetInstance();

    void SendRequestVirifyCodeMessage(const std::string& mobile, const std::string& opreason, Done done);
    void SendRegisterAccountMessage(const std::string& mobile, const std::string& password,
                                    const std::string& code, Done done);
    // reset: "mobilerestpwd", else "mobilesetpwd".
    void SendSetPwdMessage(bool reset, const std::string& mobile, const std::string& password,
                           const std::string& code, Done done);
    void SendBindAccountMessage(const std::string& mobile, const std::string& password,
                                const std::string& code, Done done);
    // "acclogin" with the hash of the typed password (empty for a guest).
    void SendUserLoginMessage(int channel, const std::string& account, const std::string& password,
                              Done done);
    // "acclogin" with a password hash as it is sent (a remembered account's).
    void SendUserLoginHashed(int channel, const std::string& account, const std::string& hash, Done done);
    // "acclogin" of a login plug-in: the token as received and the plug-in's whole login text.
    void SendExternalLoginMessage(int channel, const std::string& account, const std::string& token,
                                  const std::string& authParam, Done done);

    Form BuildConfirmCodeMessage(const std::string& opreason, const std::string& mobile,
                                 const std::string& password, const std::string& code);
    // Upper-case hex of MD5 over the raw 16-byte MD5 digest of the password; "" for "".
    static std::string GetAccountPassword(const std::string& password);
    // Posts at once when the address is known (and force is off); otherwise, on the start screen,
    // queries the directory first; elsewhere drops the request.
    void SendHttpRequest(bool force, const Form& form, std::function<void()> send);

private:
    AccountSystemProtocol() = default;
    void post(const Form& form, Done done);
    void login(const Form& form, Done done);
    static Form withLoggedInAccount(Form form);
};
