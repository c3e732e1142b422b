/*
 * Turns the betting board into bet requests and the server's lists into board entries, and decides
 * by round number whether a message may touch the board. A change goes through requestSend to the
 * BetSender, which calls send later; flush cancels that wait and calls send itself. Because send
 * reads the book when it runs, changes made while a send waits go out together as one board. The
 * hooks are asked at each call: without a round or unit hook 0 is used, and without a takesBets
 * hook nothing is scheduled.
 */
#include "games/banker/BoardWire.h"

#include <string>

#include "games/banker/RoomPorts.h"
#include "proto/msg/Records.h"

namespace banker {

// The description and the book are held by reference and the sender's callback captures this, so
// both must outlive the wire and the wire must stay at its address.
BoardWire::BoardWire(const RoomDescription& desc, BetBook& book, eng::Node* host, Hooks hooks,
                     SendTiming timing)
    : m_desc(desc),
      m_book(book),
      m_hooks(std::move(hooks)),
      m_sender(host, desc.sendTag, timing, [this] { return send(); }) {}

bool BoardWire::send() {
    std::vector<std::pair<int, long long>> bets;
    // With bets of 0, 5 and 0 on three areas, a room that sends every area sends three pairs,
    // zeros included; any other room sends only the 5.
    if (m_desc.sendsEveryArea)
        for (int area = 0; area < m_book.areas(); ++area) bets.emplace_back(area, m_book.bet(area));
    else
        bets = m_book.positiveBets();
    if (bets.empty()) return false;
    std::vector<int> ids;
    std::vector<long long> amounts;
    const uint32_t round = m_hooks.round ? m_hooks.round() : 0;
    const int unit = m_hooks.unit ? m_hooks.unit() : 0;
    std::string line = std::string("room ") + m_desc.name + " bet round " + std::to_string(round) + " unit " +
                       std::to_string(unit);
    for (const auto& [area, amount] : bets) {
        ids.push_back(m_desc.wireOf(area));
        amounts.push_back(amount);
        line += " " + std::to_string(ids.back()) + ":" + std::to_string(amount);
    }
    auto& req = roomRequests(m_desc.requestsKey);
    if (req.bet)
        req.bet(ids.data(), amounts.data(), static_cast<int>(ids.size()), static_cast<uint8_t>(unit), round);
    roomTrace(line);
    return true;
}

void BoardWire::requestSend(time_t now, time_t betEnd) {
    if (!m_hooks.takesBets || !m_hooks.takesBets()) return;
    if (!m_desc.sendsOnZero && m_book.total() <= 0) return;
    m_sender.request(now, betEnd);
}

void BoardWire::flush() {
    if (!m_sender.pending()) return;
    // Cancelled before sending, or the timer would send the same board a second time.
    m_sender.cancel();
    roomTrace(std::string("room ") + m_desc.name + " sends its pending bets at the close");
    send();
}

bool BoardWire::checkBets(uint32_t messageRound) {
    const uint32_t current = m_hooks.round ? m_hooks.round() : 0;
    switch (checkBetRound(messageRound, current)) {
        case RoundCheck::Apply:
            return true;
        case RoundCheck::Ignore:
            return false;
        case RoundCheck::Error:
            if (m_hooks.roundIdError) m_hooks.roundIdError();
            return false;
    }
    return false;
}

RoundCheck BoardWire::checkRoundEnd(uint32_t messageRound, uint32_t current, bool waiting) {
    // Tested before the comparison with the current round, so a repeat is recognised even after
    // the room has moved on. The optional keeps "none applied yet" apart from round 0.
    if (m_lastEnd && *m_lastEnd == messageRound) {
        roomTrace(std::string("room ") + m_desc.name + ": round end of round " +
                  std::to_string(messageRound) + " already applied");
        return RoundCheck::Ignore;
    }
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    RoundCheck check = banker::checkRoundEnd(messageRound, current, waiting);
    if (check == RoundCheck::Ignore)
        roomTrace(std::string("room ") + m_desc.name + ": round end of earlier round " +
                  std::to_string(messageRound) + " ignored");
    // An Error result leaves the pending send and m_lastEnd alone and, unlike in checkBets, does
    // not run the error hook; the caller acts on it.
    if (check == RoundCheck::Apply) {
        // Whatever waits to go out was bet on the round that has just ended.
        m_sender.cancel();
        m_lastEnd = messageRound;
    }
    return check;
}

// Entries keep the server's order and a repeated area gives a repeated entry. A null list gives an
// empty result.
std::vector<BoardEntry> BoardWire::read(const CSProto::PROPERTY* items, int count, const char* what,
                                        bool logUnknown) const {
    std::vector<BoardEntry> out;
    if (!items) return out;
    for (int i = 0; i < count; ++i) {
        const int wire = items[i].type;
        const int area = m_desc.areaOfWire(wire);
        if (area < 0) {
            if (logUnknown)
                roomTrace(std::string("room ") + m_desc.name + ": " + what + " on unknown area " +
                          std::to_string(wire) + " ignored");
            continue;
        }
        // Traced even when logUnknown is false, since that flag only silences unknown areas.
        if (items[i].value < 0) {
            roomTrace(std::string("room ") + m_desc.name + ": " + what + " " +
                      std::to_string(items[i].value) + " on area " + std::to_string(wire) + " refused");
            continue;
        }
        out.push_back({area, items[i].value});
    }
    return out;
}

std::vector<BoardEntry> BoardWire::readOwn(const CSProto::PROPERTY* items, int count) const {
    return read(items, count, "own bet", true);
}

std::vector<BoardEntry> BoardWire::readTotals(const CSProto::PROPERTY* items, int count) const {
    return read(items, count, "room total", false);
}

void BoardWire::reportRoundIdError(uint16_t mapId, uint8_t secondsLeft, uint32_t lastCommand,
                                   uint32_t lastRound) const {
    const uint32_t round = m_hooks.round ? m_hooks.round() : 0;
    // A code in the description takes precedence; 0 there means the map id is reported.
    const uint16_t code = m_desc.roundIdCode != 0 ? static_cast<uint16_t>(m_desc.roundIdCode) : mapId;
    auto& req = roomRequests(m_desc.requestsKey);
    if (req.roundIdError) req.roundIdError(code, round, secondsLeft, 0, 0, lastCommand, lastRound);
    roomTrace(std::string("room ") + m_desc.name + " round-id error: last message " +
              std::to_string(lastCommand) + " round " + std::to_string(lastRound) + ", room round " +
              std::to_string(round));
}

}  // namespace banker
