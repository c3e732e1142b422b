#include "core/AccountKey.h"

namespace {
std::string& accountKey() {
    static std::string key;
    return key;
}
}  // namespace

namespace AccountKey {
void setAccountUniqueKey(const std::string& key) {
    accountKey() = key;
}
const std::string& getAccountUniqueKey() {
    return accountKey();
}
}  // namespace AccountKey

std::string getAccountKey(const char* name) {
    return accountKey() + "_" + (name != nullptr ? name : "");
}
