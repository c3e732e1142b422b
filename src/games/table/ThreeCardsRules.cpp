/*
 * Computes the three-card table's decisions from plain values, with no access to nodes or the
 * server link. The scene feeds it seats, file texts, chat bytes, button facts and result rows and
 * draws what comes back. Seats run from 1 to 5 and panels from 0 to 3, counted onward from the own
 * seat. The encode functions and decodeChat must stay in step, since one player's bytes are read
 * at another's table.
 */
#include "games/table/ThreeCardsRules.h"

#include <cstdlib>

#include "core/Saturate.h"
#include "core/StringHelper.h"

namespace zjh {

std::optional<int> panelForSeat(int seat, int ownSeat) {
    if (seat < 1 || seat > kSeats || ownSeat < 1 || ownSeat > kSeats || seat == ownSeat) return std::nullopt;
    // Seats before the own one count on past 5: from own seat 3, seats 4, 5, 1, 2 become 4, 5, 6,
    // 7 and give panels 0, 1, 2, 3.
    const int c = seat > ownSeat ? seat : seat + kSeats;
    return ((c - ownSeat - 1) % kPanels + kPanels) % kPanels;
}

int seatForPanel(int tag, int ownSeat) {
    // The inverse of panelForSeat: panel 1 from own seat 3 gives 4 % 5 + 1 = 5.
    return (ownSeat + tag) % kSeats + 1;
}

std::string cardNodeName(int byte) {
    if (byte == 53) return "Panel_joker_g";
    if (byte == 54) return "Panel_joker_c";
    if (byte < 1 || byte > 52) return "Panel_back";
    static const char kSuits[] = {'d', 'c', 'h', 's'};
    static const char* const kRanks[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "j", "q", "k", "a"};
    // Thirteen ranks per suit: byte 14 gives a = 13, suit 1 and rank 0, so "Panel_c2".
    const int a = byte - 1;
    return std::string("Panel_") + kSuits[a / 13] + kRanks[a % 13];
}

namespace {

std::vector<std::string> lines(std::string text) {
    StringHelper::Trim(text);
    std::vector<std::string> out;
    for (std::string& line : StringHelper::Split(text, "\n")) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        out.push_back(line);
    }
    return out;
}

bool toInt(const std::string& s, long long& out) {
    std::string t = s;
    StringHelper::Trim(t);
    if (t.empty()) return false;
    char* end = nullptr;
    out = std::strtoll(t.c_str(), &end, 10);
    return end && *end == '\0';
}

}  // namespace

std::map<int64_t, CounterCfg> parseCounterTable(const std::string& text, int mapId) {
    std::map<int64_t, CounterCfg> out;
    for (const std::string& line : lines(text)) {
        std::vector<std::string> f = StringHelper::Split(line, ",");
        if (f.size() < 4) continue;
        long long room, tag, kind, value;
        // A row with a field that is not a whole number is skipped, so a heading line does no
        // harm.
        if (!toInt(f[0], room) || !toInt(f[1], tag) || !toInt(f[2], kind) || !toInt(f[3], value)) continue;
        if (room != mapId) continue;
        CounterCfg& row = out[value];
        row.buttonTag = static_cast<int>(tag);
        row.kind = static_cast<int>(kind);
        row.value = value;
    }
    return out;
}

int pickArea(const std::vector<CounterArea>& areas, double r) {
    double sum = 0;
    for (size_t i = 0; i < areas.size(); ++i) {
        // With weights 30, 20 and 50, r = 31.5 passes 30 and stops at 50, giving index 1; r above
        // 100 gives -1.
        sum += areas[i].weight;
        if (sum >= r) return static_cast<int>(i);
    }
    return -1;
}

std::map<int, std::string> parsePreWords(const std::string& text) {
    std::map<int, std::string> out;
    for (const std::string& line : lines(text)) {
        const size_t at = line.find('^');
        if (at == std::string::npos) continue;
        long long id;
        if (!toInt(line.substr(0, at), id) || id < 0 || id > 254) continue;
        out[static_cast<int>(id)] = line.substr(at + 1);
    }
    return out;
}

std::string encodePhrase(int phraseId) {
    // The added 1 keeps id 0 from becoming a zero byte, which textOf would strip as padding; 254
    // is the highest id that fits.
    return std::string{'\x01', static_cast<char>(phraseId + 1)};
}
std::string encodeEmoji(int number) {
    return std::string{'\x02', static_cast<char>(number + 1)};
}
std::string encodeText(const std::string& text) {
    return std::string(1, '\x03') + text;
}

ChatItem decodeChat(const std::string& text) {
    ChatItem item;
    if (text.size() < 2) return item;
    const int kind = static_cast<unsigned char>(text[0]);
    const int second = static_cast<unsigned char>(text[1]);
    switch (kind) {
        case 1:
        case 2:
            item.kind = kind;
            item.value = second - 1;
            break;
        case 3:
            item.kind = 3;
            item.text = text.substr(1);
            break;
        default:
            break;
    }
    return item;
}

ButtonStates buttonStates(const ButtonFacts& f) {
    ButtonStates s;
    const bool active =
        f.handRunning && f.selfState == 3 && !f.foldPending && !(f.selfFlags & (kFolded | kLost));
    if (!active) return s;
    const bool myTurn = f.activeSeat == f.selfSeat;
    s.call = myTurn && !f.autoCall;
    // A player who has looked pays double: a unit of 100 needs 200 coins.
    const int64_t need = core::saturatingMul(f.betUnit, (f.selfFlags & kLooked) ? 2 : 1);
    s.raise = myTurn && (f.anyChipAboveStake || (f.isPrivate && f.selfCoins >= need));
    s.look = !(f.selfFlags & kLooked);
    s.compare = myTurn && f.curRound >= 4 && f.comparable > 0;
    s.fold = true;
    return s;
}

float turnPercent(float left, float total) {
    // Written as negations so that NaN also gives 0.
    if (!(total > 0.f) || !(left > 0.f)) return 0.f;
    const float p = left * 100.f / total;
    return p > 100.f ? 100.f : p;
}

std::vector<size_t> resultOrder(const std::vector<ResultRow>& rows, int64_t ownBornId) {
    const int64_t winner = resultWinner(rows);
    std::vector<size_t> own, win, others;
    for (size_t i = 0; i < rows.size(); ++i) {
        // One own row and one winner's row go first; further matches fall in with the others. An
        // own player who won appears once, as the own row.
        if (rows[i].bornId == ownBornId && own.empty())
            own.push_back(i);
        else if (winner != 0 && rows[i].bornId == winner && rows[i].result == 1 && win.empty())
            win.push_back(i);
        else
            others.push_back(i);
    }
    std::vector<size_t> out = own;
    out.insert(out.end(), win.begin(), win.end());
    out.insert(out.end(), others.begin(), others.end());
    return out;
}

int64_t resultWinner(const std::vector<ResultRow>& rows) {
    int64_t winner = 0;
    for (const ResultRow& row : rows)
        if (row.result == 1) winner = row.bornId;
    return winner;
}

}  // namespace zjh
