/*
 * Tracks who holds or waits for the banker seat between incoming messages and the display, and
 * words the banner for a banker change. Records and lists are stored with a dirty flag, and the
 * take functions hand each one over once, so drawing code may ask repeatedly without redrawing.
 * makeBanner touches none of that state and works only from its arguments and the text table.
 */
#include "games/banker/BankerQueue.h"

#include <cstdio>
#include <cstdlib>

#include "core/StringHelper.h"

namespace banker {

// State 2 means banker and 1 means queued; any other value clears both flags.
void BankerQueue::setState(int state) {
    m_banker = state == 2;
    m_queued = state == 1;
}

bool BankerQueue::keepAliveDue(time_t now) {
    if (!bankerOrQueued()) return false;
    // A last time of 0 means nothing was sent yet, so the first call is due at once. With the
    // default 5 seconds, a gap of exactly 5 is not due and 6 is.
    if (m_lastKeepAlive != 0 && !(std::difftime(now, m_lastKeepAlive) > m_keepAlive)) return false;
    m_lastKeepAlive = now;
    return true;
}

void BankerQueue::setCurrent(uint32_t id, const std::string& name, int vip, int terms, long long coins,
                             const std::string& url) {
    // Must come before name is overwritten, or both fields would hold the new name.
    m_current.previousName = m_current.name;
    m_current.id = id;
    m_current.name = name.substr(0, 21);
    m_current.vip = vip;
    m_current.terms = terms;
    m_current.coins = coins;
    m_current.portraitUrl = url;
    m_current.dirty = true;
}

bool BankerQueue::takeCurrentForDisplay(uint32_t playerId) {
    // The dirty flag is left as it is here, so a record set while no banker is present is still
    // handed over once one is.
    if (!m_present) {
        m_banker = false;
        m_shownBanker = false;
        return false;
    }
    if (!m_current.dirty) return false;
    m_current.dirty = false;
    // The record overrides what setState last said: matching ids make the player banker, differing
    // ids clear the flag. The queued flag is not touched.
    m_shownBanker = m_current.id == playerId;
    m_banker = m_shownBanker;
    return true;
}

void BankerQueue::setList(std::vector<Entry> entries) {
    if (entries.size() > m_capacity) entries.resize(m_capacity);
    m_list = std::move(entries);
    m_listDirty = true;
}

bool BankerQueue::takeListForDisplay() {
    bool dirty = m_listDirty;
    m_listDirty = false;
    return dirty;
}

namespace {

long long absWide(long long v, long long wideAbove, bool& wide) {
    // Negating in unsigned arithmetic also gives the smallest 64-bit value a magnitude. With
    // wideAbove 99999, -99999 yields 99999, while -123456 yields 12 with wide set.
    unsigned long long a = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    wide = a > static_cast<unsigned long long>(wideAbove);
    if (wide) a /= 10000;
    return static_cast<long long>(a > 0x7fffffffffffffffULL ? 0x7fffffffffffffffULL : a);
}

using FA = FormatArg;

}  // namespace

Banner makeBanner(const BankerChange& change, const std::string& name, const std::string& previousName,
                  bool playerIsShownBanker, const BannerKeys& keys, const char* (*text)(const char* key)) {
    Banner banner;
    if (change.kind < 1 || change.kind > 4) return banner;
    banner.any = true;
    bool wide = false;
    long long a = absWide(change.a, keys.wideAbove, wide);
    // The amount is printed without its sign, so this word alone tells gain from loss; 0 counts as
    // a win.
    std::string word = text(change.a >= 0 ? keys.win : keys.lose);
    const char* n = name.c_str();
    const char* p = previousName.c_str();
    char line[512] = {};
    const char* fmt = nullptr;
    switch (change.kind) {
        case 1:
            banner.key = wide ? keys.balanceWide : keys.balance;
            fmt = text(banner.key.c_str());
            // The format comes from the text table, and snprintf with mismatched arguments is
            // undefined behaviour. The types listed here must therefore follow the argument order
            // of the call below.
            if (StringHelper::FormatTakes(fmt, {FA::String, FA::String, FA::Int64}))
                std::snprintf(line, sizeof line, fmt, n, word.c_str(), a);
            banner.toast = playerIsShownBanker;
            banner.offsetY = 60;
            break;
        case 2:
            banner.key = keys.start;
            fmt = text(banner.key.c_str());
            if (StringHelper::FormatTakes(fmt, {FA::String})) std::snprintf(line, sizeof line, fmt, n);
            banner.toast = true;
            banner.offsetY = 100;
            break;
        case 3:
            banner.key = wide ? keys.quickWide : keys.quick;
            fmt = text(banner.key.c_str());
            if (StringHelper::FormatTakes(fmt, {FA::String, FA::String, FA::Int64, FA::String}))
                std::snprintf(line, sizeof line, fmt, n, word.c_str(), a, n);
            banner.toast = true;
            banner.offsetY = 0;
            break;
        case 4:
            banner.key = wide ? keys.switchOverWide : keys.switchOver;
            fmt = text(banner.key.c_str());
            // The result belongs to the outgoing banker, so the previous name comes first and the
            // new name only last.
            if (StringHelper::FormatTakes(fmt, {FA::String, FA::String, FA::Int64, FA::String, FA::String}))
                std::snprintf(line, sizeof line, fmt, p, word.c_str(), a, p, n);
            banner.toast = true;
            banner.offsetY = -60;
            break;
    }
    banner.firstLine = line;
    banner.text = banner.firstLine;
    if ((change.kind == 3 || change.kind == 4) && change.summary) {
        bool wideB = false;
        long long b = absWide(change.b, keys.wideAbove, wideB);
        char second[512] = {};
        if (change.b < 0) {
            banner.suffixKey = wideB ? keys.suffixLoseWide : keys.suffixLose;
            fmt = text(banner.suffixKey.c_str());
            if (StringHelper::FormatTakes(fmt, {FA::Int64})) std::snprintf(second, sizeof second, fmt, b);
        } else {
            bool wideC = false;
            long long c = absWide(change.c, keys.wideAbove, wideC);
            // The key must match how the amounts were scaled: b 250000 and c 3000 print as 25 and
            // 3000 under suffixWinWide.
            banner.suffixKey = !wideB ? keys.suffixWin : (!wideC ? keys.suffixWinWide : keys.suffixWinBothWide);
            fmt = text(banner.suffixKey.c_str());
            if (StringHelper::FormatTakes(fmt, {FA::Int64, FA::Int64}))
                std::snprintf(second, sizeof second, fmt, b, c);
        }
        banner.text += "\n";
        banner.text += second;
        // The joined text keeps to the 511 bytes of the first line's buffer, cut on a character.
        if (banner.text.size() > 511) banner.text = StringHelper::CutUTF8(banner.text, 511);
    }
    return banner;
}

}  // namespace banker
