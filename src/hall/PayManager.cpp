#include "hall/PayManager.h"

#include "core/JniHelper.h"
#include "core/Log.h"

PayManager* PayManager::getInstance() {
    static PayManager instance;
    return &instance;
}

void PayManager::pay(const GoodsManager::GoodsInfo& goods) {
    m_paid.push_back(goods.id);
    Log::log(Log::kInfo, "[PayManager] pay : goods %d", goods.id);
}

bool PayManager::isChinaMobile() const {
    return isChinaMobileJNI();
}

bool PayManager::isChinaUnicom() const {
    return isChinaUnicomJNI();
}

bool PayManager::isChinaTelecom() const {
    return isChinaTelecomJNI();
}

void PayManager::resetForTest() {
    m_channelCode.clear();
    m_paid.clear();
}
