// The client's view of a room's banker: whether the player is the banker or queued, the queue rank,
// the keep-alive while either holds, the current banker's record, the queue list, and the banners
// that announce a banker change at the end of a round. Display changes that arrive while a round is
// being shown are kept (dirty) and drawn at the next betting phase.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace banker {

class BankerQueue {
public:
    struct Current {
        std::string previousName;
        std::string name;
        uint32_t id = 0;
        int vip = 0;
        int terms = 0;
        long long coins = 0;
        std::string portraitUrl;
        bool dirty = false;
    };
    struct Entry {
        std::string name;
        long long coins = 0;
    };

    explicit BankerQueue(double keepAliveSeconds = 5.0, size_t listCapacity = 3)
        : m_keepAlive(keepAliveSeconds), m_capacity(listCapacity) {}

    // The state byte of the enter answer and of the sign-up, quit and state messages.
    void setState(int state);
    bool isBanker() const { return m_banker; }
    bool isQueued() const { return m_queued; }
    bool bankerOrQueued() const { return m_banker || m_queued; }

    void setRank(int rank) { m_rank = rank; }
    int rank() const { return m_rank; }
    // The rank as its label shows it: clamped into 0-999, 0 hides the label.
    static int shownRank(int rank) { return rank < 0 ? 0 : (rank > 999 ? 999 : rank); }

    // The keep-alive: due while banker or queued, at once in a visit and then after more than the
    // interval; a due keep-alive is marked sent at now.
    bool keepAliveDue(time_t now);
    void resetVisit() { m_lastKeepAlive = 0; }

    // The current banker.
    void setPresent(bool present) { m_present = present; }
    bool present() const { return m_present; }
    void setCurrent(uint32_t id, const std::string& name, int vip, int terms, long long coins, const std::string& url);
    const Current& current() const { return m_current; }
    // Applies a dirty record to the flags: true (and clean) when the panel is to be rewritten. With
    // no banker present the player's banker flags are cleared.
    bool takeCurrentForDisplay(uint32_t playerId);
    bool playerIsShownBanker() const { return m_shownBanker; }

    // The queue list (cut to the capacity).
    void setList(std::vector<Entry> entries);
    const std::vector<Entry>& list() const { return m_list; }
    bool takeListForDisplay();

private:
    double m_keepAlive;
    size_t m_capacity;
    bool m_banker = false;
    bool m_queued = false;
    bool m_shownBanker = false;
    bool m_present = false;
    int m_rank = 0;
    time_t m_lastKeepAlive = 0;
    Current m_current;
    std::vector<Entry> m_list;
    bool m_listDirty = false;
};

// The banker change of a round end.
struct BankerChange {
    int kind = 0;  // 0 none, 1 balance, 2 a banker starts, 3 the banker leaves, 4 replaced
    long long a = 0;
    long long b = 0;
    long long c = 0;
    bool bankrupt = false;
    bool summary = false;
};

// The text-table keys of a room's banner texts.
struct BannerKeys {
    const char* win = "fruit_win";
    const char* lose = "fruit_lose";
    const char* balance = "fruit_balance_noti";
    const char* balanceWide = "fruit_balance_noti_w";
    const char* start = "fruit_start_banker_noti";
    const char* quick = "fruit_quick_banker_noti";
    const char* quickWide = "fruit_quick_banker_noti_w";
    const char* switchOver = "fruit_switch_banker_noti";
    const char* switchOverWide = "fruit_switch_banker_noti_w";
    const char* suffixLose = "fruit_banker_balance_suffix_lose";
    const char* suffixLoseWide = "fruit_banker_balance_suffix_lose_w";
    const char* suffixWin = "fruit_banker_balance_suffix_win";
    const char* suffixWinWide = "fruit_banker_balance_suffix_win_w";
    const char* suffixWinBothWide = "fruit_banker_balance_suffix_win_ww";
    long long wideAbove = 99999;
};

struct Banner {
    bool any = false;         // kinds 0 and above 4 make nothing at all
    std::string firstLine;    // the toast's text
    std::string text;         // the chat line: the first line, and the summary after "\n"
    bool toast = false;
    float offsetY = 0;        // the toast's offset (x is 0)
    // The text keys used, for the trace and the tests.
    std::string key;
    std::string suffixKey;
};

// Formats a banner; text(key) gives the text table's format. Formats that do not take the
// arguments give an empty line.
Banner makeBanner(const BankerChange& change, const std::string& name, const std::string& previousName,
                  bool playerIsShownBanker, const BannerKeys& keys, const char* (*text)(const char* key));

}  // namespace banker
