/*
 * Builds the work settings from a built-in preset and the game's configuration file, writes them
 * as JSON text, and owns the network worker. loadSettings fills preset 0 and copies it to the
 * settings in use, whose toJson gives the text. Replaced workers go through a retired list before
 * they are freed, so the caller of setNetWorker may still be inside a callback of the old one.
 */
#include "fishing/state/SystemConst.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>

#include "core/DataManager.h"
#include "core/IniReader.h"
#include "core/ProcessSettings.h"
#include "core/ServiceRegistry.h"
#include "engine/FileUtils.h"
#include "fishing/net/NetWorkWorker.h"

namespace {

constexpr const char* kGameConfigFile = "res/game_config.ini";

std::string formatted(const char* fmt, const char* name, const char* value, const char* separator) {
    // The result holds at most 1023 characters and a longer one is cut. Null arguments become
    // empty texts because printing a null with %s is undefined.
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, fmt, name ? name : "", value ? value : "",
                  separator ? separator : "");
    return buffer;
}

}  // namespace

// ---- _tWorkSetting ----

_tWorkSetting::_tWorkSetting() {
    // Each settings object reads the configuration file when it is constructed, so building
    // SystemConst reads it eight times: seven presets and the settings in use.
    setCoinBuy(100, 500, 1000);
    loadBulletConfig();
}

void _tWorkSetting::loadBulletConfig() {
    const char* section = CurrentGameUiType == 5 ? "bulletvaluesmall" : "bulletvalue";
    const std::string text = eng::FileUtils::getInstance().getStringFromFile(kGameConfigFile);
    const int count = IniReader::getIntValueByData(section, "_valueListcount", text.c_str(), 0);
    // Leaving before the clear keeps the earlier values when the count cannot be read and comes
    // back as the default 0.
    if (count < 1) return;
    _valueList.clear();
    // Keys are numbered from 0: a count of 3 reads "_valueList0", "_valueList1" and "_valueList2",
    // with 0 as the default for each.
    for (int i = 0; i < count; ++i) {
        const std::string key = "_valueList" + std::to_string(i);
        _valueList.push_back(IniReader::getIntValueByData(section, key.c_str(), text.c_str(), 0));
    }
}

void _tWorkSetting::setBuyBoxRes(const std::string& a, const std::string& b, const std::string& c,
                                 const std::string& d, const std::string& e, const std::string& f) {
    buyBoxRes = {a, b, c, d, e, f};
}

// Values are appended, unlike in setBuyBoxRes, which replaces its list. A second call on the same
// object would leave six entries, which is why loadtestCloud keeps the constructor's three.
void _tWorkSetting::setCoinBuy(int a, int b, int c) {
    coinBuy.push_back(a);
    coinBuy.push_back(b);
    coinBuy.push_back(c);
}

// The key names differ from the field names in places, and the three fish flags are nested under
// "displayQuality". buyCoinMin2 is not written.
std::string _tWorkSetting::toJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    auto text = [&](const char* key, const std::string& value) {
        w.Key(key);
        w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    };
    w.StartObject();
    text("name", name);
    text("server", server);
    w.Key("plat_type");
    w.Int(platType);
    w.Key("guessBox");
    w.Bool(guessBox);
    w.Key("systemBlurMaxCount");
    w.Int(systemBlurMaxCount);
    w.Key("displayQuality");
    w.StartObject();
    w.Key("FISHBODY");
    w.Bool(fishBody);
    w.Key("FISHSHADOW");
    w.Bool(fishShadow);
    w.Key("FISHHITEFFECT");
    w.Bool(fishHitEffect);
    w.EndObject();
    w.Key("watchBulletShoot");
    w.Bool(watchBulletShoot);
    w.Key("userShootDuration");
    w.Int(userShootDuration);
    w.Key("loginType");
    w.Int(loginType);
    text("topHost", topHost);
    w.Key("BuyBoxRes");
    w.StartArray();
    for (const std::string& r : buyBoxRes) w.String(r.c_str(), static_cast<rapidjson::SizeType>(r.size()));
    w.EndArray();
    w.Key("coinBuy");
    w.StartArray();
    for (int c : coinBuy) w.Int(c);
    w.EndArray();
    // Written as a double, 0.1f would show its rounding error, as 0.10000000149011612. Formatting
    // it first gives 0.10, and RawValue copies that text unquoted and unchecked.
    char ratioText[64];
    std::snprintf(ratioText, sizeof ratioText, "%.2f", static_cast<double>(ratio));
    w.Key("ratio");
    w.RawValue(ratioText, std::strlen(ratioText), rapidjson::kNumberType);
    w.Key("quitButton");
    w.Bool(quitButton);
    w.Key("buyCoinMin");
    w.Int(buyCoinMin);
    text("loadingImg", loadingImg);
    text("logoImg", logoImg);
    w.Key("_valueList");
    w.StartArray();
    for (int v : _valueList) w.Int(v);
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// ---- text fragments ----

std::string AddMember(const char* name, const char* text, const char* separator) {
    // Nothing is escaped, so the text must not contain quotes or backslashes that JSON would need
    // escaped. The name "a", the text "b" and a comma as separator give "a":"b", with the comma at
    // the end.
    return formatted("\"%s\":\"%s\"%s", name, text, separator);
}

std::string AddMember(const char* name, int value, const char* separator) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "\"%s\":%d%s", name ? name : "", value, separator ? separator : "");
    return buffer;
}

std::string AddMember(const char* name, float value, const char* separator) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "\"%s\":%.2f%s", name ? name : "", static_cast<double>(value),
                  separator ? separator : "");
    return buffer;
}

std::string AddMember(const char* name, bool value, const char* separator) {
    return formatted("\"%s\":%s%s", name, value ? "true" : "false", separator);
}

// The value goes in as it stands, without quotes, so it must already be complete JSON, such as an
// object or an array.
std::string AddObjectMember(const char* name, const char* jsonText, const char* separator) {
    return formatted("\"%s\":%s%s", name, jsonText, separator);
}

// ---- SystemConst ----

SystemConst* SystemConst::getInstance() {
    // Kept for the whole process; never destroyed, so nothing runs after the engine is gone.
    static SystemConst* instance = new SystemConst();
    return instance;
}

SystemConst::SystemConst()
    : m_utf8Codec(CCharsetCodec::codecForName("UTF-8")), m_gbkCodec(CCharsetCodec::codecForName("GBK")) {}

// Defined here because deleting the workers held by unique_ptr needs the complete NetWorkWorker
// type, which the header only declares.
SystemConst::~SystemConst() = default;

void SystemConst::loadtestCloud() {
    _tWorkSetting& p = m_presets[0];
    p.name = "Cloud Test";
    // The address is read at the time of the call; a later change reaches the settings in use
    // through another loadSettings.
    p.server = DataManager::getInstance()->getBuyuAddr();
    p.platType = 200;
    p.guessBox = false;
    p.systemBlurMaxCount = 2;
    p.fishBody = true;
    p.fishShadow = false;
    p.fishHitEffect = true;
    p.watchBulletShoot = false;
    p.userShootDuration = 600000;
    p.loginType = 0;
    p.topHost = "https://top.fishing.invalid/";
    p.setBuyBoxRes("res/UI/10dou.png", "res/UI/50dou.png", "res/UI/100dou.png", "res/UI/100G.png",
                   "res/UI/500G.png", "res/UI/1000G.png");
    p.ratio = 0.1f;
    p.quitButton = false;
    p.buyCoinMin = 100;
    p.buyCoinMin2 = 100;
    p.loadingImg = "res/loading.png";
    p.logoImg = "logo-02.png";
    p.loadBulletConfig();
}

void SystemConst::loadSettings() {
    loadtestCloud();
    m_setting = m_presets[0];
}

// Only exact multiples match, with no rounding to a neighbour: 30 gives 3, but 35 is not in the
// table and gives 1.
int SystemConst::getCount(int coinMultiple) {
    static const std::map<int, int> kTable = {{2, 1},   {3, 1},   {5, 2},  {10, 2}, {30, 3},
                                              {40, 3},  {50, 4},  {60, 4}, {80, 5}, {100, 5},
                                              {200, 6}, {300, 6}, {500, 7}};
    const auto it = kTable.find(coinMultiple);
    return it == kTable.end() ? 1 : it->second;
}

// The old worker loses its status callback before close, so closing it reports nothing through
// that callback. It is then parked, not destroyed. With workers A, B and C set in turn, setting B
// parks A, and setting C frees A and parks B. A null worker parks the current one and leaves none.
void SystemConst::setNetWorker(std::unique_ptr<NetWorkWorker> worker) {
    freeRetiredWorkers();
    if (m_netWorker) {
        m_netWorker->m_statusCallback = nullptr;
        m_netWorker->close();
        m_retiredWorkers.push_back(std::move(m_netWorker));
    }
    m_netWorker = std::move(worker);
}

void SystemConst::freeRetiredWorkers() {
    m_retiredWorkers.clear();
}
