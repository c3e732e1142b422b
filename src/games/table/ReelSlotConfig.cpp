/*
 * Turns one JSON text and three CSV texts into the reel slot's settings and answers lookups on
 * them from the maps of a single shared instance. Loading runs one loader per text: the CSV
 * loaders clear their tables before refilling them, while the JSON loader overwrites only what it
 * finds in usable form. The room kind from CReelSlotDataManager picks the bet list at load time
 * but the free-play values at each call, so it has to be known before loading. A lookup with an
 * unknown key gives zero, an empty string or a default struct instead of failing.
 */
#include "games/table/ReelSlotConfig.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/Log.h"
#include "core/StringHelper.h"
#include "engine/FileUtils.h"
#include "engine/JsonRead.h"
#include "games/table/ReelSlotDataManager.h"

namespace {

// Numbers of the files as floats, held within the float range.
float toFloat(double v) {
    // The clamp has to come before the cast, because converting a double beyond the float range is
    // undefined in C++; 1e300 becomes FLT_MAX.
    return static_cast<float>(std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// A number of a file as a float, or false when it is not finite (nan, inf): a duration or a speed
// like that would never run out, so it is refused and the file named.
bool finiteFloat(double v, float& out, const char* file, const std::string& what) {
    // On refusal out is not written, so a setting read this way keeps the value it had before.
    if (!std::isfinite(v)) {
        Log::log(Log::kWarn, "reel slot: %s: %s is not a finite number and is left out", file, what.c_str());
        return false;
    }
    out = toFloat(v);
    return true;
}

std::string fileText(const char* name) {
    return eng::FileUtils::getInstance().getStringFromFile(name);
}

// "state:seconds;state:seconds" into the map (entries without both parts, or whose seconds are not
// a finite number, are skipped).
void readDurations(const std::string& text, std::map<int, float>& out) {
    // Adds to the map without clearing it, which loadStrips relies on. "1:0.5;3:2" sets state 1 to
    // 0.5 and state 3 to 2; a state named twice keeps the last value, and text that is no number
    // counts as 0.
    for (const std::string& entry : StringHelper::Split(text, ";")) {
        std::vector<std::string> parts = StringHelper::Split(entry, ":");
        if (parts.size() < 2) continue;
        float seconds = 0.f;
        if (finiteFloat(std::strtod(parts[1].c_str(), nullptr), seconds, CReelSlotConfig::kStripFile,
                        "the duration \"" + entry + "\""))
            out[std::atoi(parts[0].c_str())] = seconds;
    }
}

}  // namespace

CReelSlotConfig* CReelSlotConfig::GetInstance() {
    // Built on the first call and kept until the program ends; callers must not delete it.
    static CReelSlotConfig instance;
    return &instance;
}

std::vector<std::string> CReelSlotConfig::ReadCsvLines(const std::string& text, int headLines) {
    std::string whole = text;
    StringHelper::Trim(whole);
    std::vector<std::string> lines = StringHelper::Split(whole, "\n");
    std::vector<std::string> out;
    // The head is counted in raw lines, before comments are dropped, so a '#' line inside the head
    // uses up one of them. With headLines 3 the fourth line is the first that can be returned; a
    // negative count acts as 0.
    for (size_t i = static_cast<size_t>(std::max(headLines, 0)); i < lines.size(); ++i) {
        std::string line = lines[i];
        // A file with CRLF ends leaves '\r' on each line after the split. Without this a blank
        // line would not look empty, and the last field would carry the extra character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        out.push_back(line);
    }
    return out;
}

void CReelSlotConfig::LoadConfig() {
    LoadConfigTexts(fileText(kCommonFile), fileText(kStripFile), fileText(kPayLineFile),
                    fileText(kGoodsFile));
}

void CReelSlotConfig::LoadConfigTexts(const std::string& common, const std::string& strips,
                                      const std::string& payLines, const std::string& goods) {
    // The three tables have no such guard: an empty text leaves its table empty.
    if (!common.empty()) loadCommon(common);
    loadStrips(strips);
    loadPayLines(payLines);
    loadGoods(goods);
}

void CReelSlotConfig::loadCommon(const std::string& text) {
    rapidjson::Document doc;
    // Iterative: a deeply nested file cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    // Nothing has been written yet at this point, so a text that does not parse leaves all earlier
    // values in place.
    if (doc.HasParseError() || !doc.IsObject()) return;
    // IsInt is false for 90.0, so a size written with a fraction leaves the member as it was.
    auto integer = [&doc](const char* name, float& out) {
        const rapidjson::Value* it = eng::json::member(doc, name);
        if (it && it->IsInt()) out = static_cast<float>(it->GetInt());
    };
    // A fraction or an exponent makes a floating-point member; an integer literal is not taken.
    auto floating = [&doc](const char* name, float& out) {
        const rapidjson::Value* it = eng::json::member(doc, name);
        if (it && it->IsDouble())
            finiteFloat(it->GetDouble(), out, kCommonFile, std::string("\"") + name + "\"");
    };
    integer("rolleritem_width", m_itemWidth);
    integer("rolleritem_height", m_itemHeight);
    floating("rollaction_acceleration", m_acceleration);
    floating("autostart_holdtime", m_holdTime);
    floating("awardline_animframetime", m_lineFrameTime);
    floating("awardline_animdelay", m_lineDelay);
    floating("awardline_animtime", m_linePlayTime);
    floating("numberpicker_touchspeedratio", m_pickerRatio);
    floating("kickout_time", m_kickoutTime);

    const rapidjson::Value* lines = eng::json::member(doc, "linenum_list");
    // The old list is dropped only once a new array is there; entries that are not integers are
    // passed over.
    if (lines && lines->IsArray()) {
        m_lineNumbers.clear();
        for (const auto& v : lines->GetArray())
            if (v.IsInt()) m_lineNumbers.push_back(v.GetInt());
    }
    // The list is chosen once, at load. After a change of room kind the bets stay those of the old
    // kind until the next load.
    const char* betList =
        CReelSlotDataManager::GetInstance()->IsNormalMap() ? "betnum_list_coin" : "betnum_list_diamond";
    const rapidjson::Value* bets = eng::json::member(doc, betList);
    if (bets && bets->IsArray()) {
        m_betNumbers.clear();
        m_betRanges.clear();
        for (const auto& row : bets->GetArray()) {
            // A row is [bet, lower, upper]: [100, 5000, 20000] offers bet 100 from a balance of
            // 5000 up to, but not including, 20000. The size is tested first because indexing past
            // the end of a rapidjson array is an error.
            if (!row.IsArray() || row.Size() < 3 || !row[0].IsInt() || !row[1].IsNumber() ||
                !row[2].IsNumber())
                continue;
            const int bet = row[0].GetInt();
            float lower = 0.f, upper = 0.f;
            const std::string what = std::string("a row of \"") + betList + "\"";
            // Both limits must pass before either container is touched, so no bet is listed
            // without its range. The list keeps the file's order and repeats; the map sorts by bet
            // and keeps the last range of a repeated one.
            if (!finiteFloat(row[1].GetDouble(), lower, kCommonFile, what) ||
                !finiteFloat(row[2].GetDouble(), upper, kCommonFile, what))
                continue;
            m_betNumbers.push_back(bet);
            m_betRanges[bet] = {lower, upper};
        }
    }
    const rapidjson::Value* freePlay = eng::json::member(doc, "freeplay_info");
    if (freePlay && freePlay->IsArray() && freePlay->Size() >= 4) {
        const rapidjson::Value& a = *freePlay;
        // The four values are taken together or not at all, so lines and bets of two different
        // loads never mix.
        if (a[0].IsInt() && a[1].IsInt() && a[2].IsInt() && a[3].IsInt()) {
            m_freeCoinLines = a[0].GetInt();
            m_freeCoinBet = a[1].GetInt();
            m_freeDiamondLines = a[2].GetInt();
            m_freeDiamondBet = a[3].GetInt();
        }
    }
    // By index: the member iterators' comparison is ambiguous in C++20.
    const auto first = doc.MemberBegin();
    // Top-level strings and floating-point numbers are also kept under their own names for
    // GetSoundName and GetAwardAnimTime. An integer literal goes into neither map: a time must be
    // written 2.0, not 2. The maps are not cleared, so a name that disappears from the file keeps
    // its earlier value.
    for (rapidjson::SizeType i = 0; i < doc.MemberCount(); ++i) {
        const auto& member = first[i];
        const std::string name(member.name.GetString(), member.name.GetStringLength());
        if (member.value.IsString())
            m_texts[name] = std::string(member.value.GetString(), member.value.GetStringLength());
        else if (float number = 0.f; member.value.IsDouble() && finiteFloat(member.value.GetDouble(), number,
                                                                            kCommonFile, "\"" + name + "\""))
            m_numbers[name] = number;
    }
}

void CReelSlotConfig::loadStrips(const std::string& text) {
    m_normalLines.clear();
    m_autoLines.clear();
    for (const std::string& line : ReadCsvLines(text, 3)) {
        std::vector<std::string> fields = StringHelper::Split(line, ",");
        if (fields.size() < 4) continue;
        const int reel = std::atoi(fields[0].c_str());
        RollerLineInfo normal;
        for (const std::string& id : StringHelper::Split(fields[1], ":"))
            normal.items.push_back(std::atoi(id.c_str()));
        readDurations(fields[2], normal.durations);
        // Auto play starts as a copy of the normal reel, and its own field then overrides single
        // states. Normal "1:2;3:0.5" with auto "1:0.8" gives auto play 0.8 for state 1 and 0.5 for
        // state 3. The copy must be made before normal is moved away below.
        RollerLineInfo autoPlay = normal;
        readDurations(fields[3], autoPlay.durations);
        m_normalLines[reel] = std::move(normal);
        m_autoLines[reel] = std::move(autoPlay);
    }
}

void CReelSlotConfig::loadPayLines(const std::string& text) {
    m_payLines.clear();
    for (const std::string& line : ReadCsvLines(text, 3)) {
        std::vector<std::string> fields = StringHelper::Split(line, ",");
        if (fields.size() < 3) continue;
        AwardLineInfo info;
        int cell = 0;
        for (const std::string& entry : StringHelper::Split(fields[1], ";")) {
            // Stops at the size of cells; further entries are ignored, and cells without an entry
            // stay at (0, 0).
            if (cell >= 5) break;
            std::vector<std::string> parts = StringHelper::Split(entry, ":");
            // A malformed entry does not advance cell, so the next good one takes its place.
            if (parts.size() < 2) continue;
            info.cells[cell++] = {static_cast<float>(std::atoi(parts[0].c_str())),
                                  static_cast<float>(std::atoi(parts[1].c_str()))};
        }
        const long long colour = std::strtoll(fields[2].c_str(), nullptr, 16);
        info.color = static_cast<int32_t>(std::clamp<long long>(colour, INT32_MIN, INT32_MAX));
        m_payLines[std::atoi(fields[0].c_str())] = info;
    }
}

void CReelSlotConfig::loadGoods(const std::string& text) {
    m_goods.clear();
    for (const std::string& line : ReadCsvLines(text, 1)) {
        std::vector<std::string> f = StringHelper::Split(line, ",");
        // Index 8 is the highest one read below, hence at least nine fields.
        if (f.size() < 9) continue;
        ExchangeGoodsInfo g;
        g.id = std::atoi(f[0].c_str());
        g.name = f[1];
        g.price = std::atoi(f[2].c_str());
        g.icon = f[3];
        g.inputTitle = f[4];
        g.inputPlaceholder = f[5];
        g.order = std::atoi(f[6].c_str());
        g.stock = std::atoi(f[7].c_str());
        // The file's flag works in reverse: 0 means shown, any other number hidden.
        g.shown = std::atoi(f[8].c_str()) == 0;
        // A later row with the same id replaces the earlier one. The hot flag is not in the file,
        // so each load resets it to false, along with any stock set at run time.
        m_goods[g.id] = g;
    }
}

int CReelSlotConfig::GetFreePlayLineNum() const {
    return CReelSlotDataManager::GetInstance()->IsNormalMap() ? m_freeCoinLines : m_freeDiamondLines;
}

int CReelSlotConfig::GetFreePlayBetNum() const {
    return CReelSlotDataManager::GetInstance()->IsNormalMap() ? m_freeCoinBet : m_freeDiamondBet;
}

int CReelSlotConfig::GetBetNumByCurrentMoney() const {
    const float balance = static_cast<float>(CReelSlotDataManager::GetInstance()->GetCurrentNormalMoneyNum());
    // The map runs in ascending bet order, so where ranges overlap the smallest bet wins. With 10
    // for 0 to 1000 and 50 for 1000 to -1, a balance of 1000 fails the first range, whose top is
    // exclusive, and gives 50.
    for (const auto& [bet, range] : m_betRanges) {
        if (range.first == -1.f) continue;
        if (range.first <= balance && (balance < range.second || range.second == -1.f)) return bet;
    }
    return GetFreePlayBetNum();
}

std::vector<int> CReelSlotConfig::GetRollerLineItems(int reel) const {
    // The normal strips serve both modes, since the auto lines hold a copy of the same items.
    auto it = m_normalLines.find(reel);
    return it == m_normalLines.end() ? std::vector<int>() : it->second.items;
}

int CReelSlotConfig::GetRollerLineItemsCount(int reel) const {
    auto it = m_normalLines.find(reel);
    return it == m_normalLines.end() ? 0 : static_cast<int>(it->second.items.size());
}

float CReelSlotConfig::GetRollerActionTime(int reel, int state, bool autoPlay) const {
    const auto& lines = autoPlay ? m_autoLines : m_normalLines;
    auto it = lines.find(reel);
    // A result of 0 can mean an unknown reel, a state without an entry or a real 0; callers cannot
    // tell them apart.
    if (it == lines.end()) return 0.f;
    auto d = it->second.durations.find(state);
    return d == it->second.durations.end() ? 0.f : d->second;
}

CReelSlotConfig::AwardLineInfo CReelSlotConfig::GetAwardLineInfo(int index) const {
    auto it = m_payLines.find(index);
    return it == m_payLines.end() ? AwardLineInfo() : it->second;
}

float CReelSlotConfig::GetAwardAnimTime(bool bonus, bool autoPlay) const {
    // These spellings are the lookup keys and must equal the JSON member names letter for letter;
    // a mismatch gives 0 seconds.
    const char* key = bonus ? (autoPlay ? "supper_awradanim_time_auto" : "supper_awradanim_time")
                            : (autoPlay ? "normal_awradanim_time_auto" : "normal_awradanim_time");
    auto it = m_numbers.find(key);
    return it == m_numbers.end() ? 0.f : it->second;
}

std::string CReelSlotConfig::GetSoundName(const std::string& id) const {
    // m_texts holds every top-level string that was read, not just sounds, which is why
    // GetLineUnlockVipLevel can go through here.
    auto it = m_texts.find(id);
    return it == m_texts.end() ? std::string() : it->second;
}

int CReelSlotConfig::GetLineUnlockVipLevel() const {
    // The level must be a JSON string such as "3"; written as a bare number it is not in m_texts.
    // A missing or empty text gives level 0.
    return std::atoi(GetSoundName("unlcok_line_viplevel").c_str());
}

std::vector<CReelSlotConfig::ExchangeGoodsInfo> CReelSlotConfig::GetExchangeGoods() const {
    std::vector<ExchangeGoodsInfo> shown;
    for (const auto& [id, goods] : m_goods)
        if (id != 0 && goods.shown) shown.push_back(goods);
    // Sold-out goods get key 0 and so fall behind those in stock with a positive order. Orders 5,
    // 9 and 7 with stocks 2, 0 and 1 give keys 5, 0 and 7, so the result runs 7, 5, 9. The stable
    // sort keeps equal keys in ascending id order, as the map delivered them.
    auto key = [](const ExchangeGoodsInfo& g) { return g.stock > 0 ? g.order : 0; };
    std::stable_sort(
        shown.begin(), shown.end(),
        [&key](const ExchangeGoodsInfo& a, const ExchangeGoodsInfo& b) { return key(a) > key(b); });
    return shown;
}

CReelSlotConfig::ExchangeGoodsInfo CReelSlotConfig::GetExchangeGoods(int id) const {
    auto it = m_goods.find(id);
    return it == m_goods.end() ? ExchangeGoodsInfo() : it->second;
}

void CReelSlotConfig::SetExchangeGoodsStock(int id, int stock) {
    // An unknown id is ignored rather than added, so no goods without a name or price can appear.
    auto it = m_goods.find(id);
    if (it != m_goods.end()) it->second.stock = stock;
}

void CReelSlotConfig::SetExchangeGoodsHotFlag(int id, bool hot) {
    auto it = m_goods.find(id);
    if (it != m_goods.end()) it->second.hot = hot;
}
