// A script file that tells the test gateway how to play a session: its authentication answer, the
// packets it writes right after authenticating, and its answers to the requests the client sends.
// Every packet is written as its body fields in wire order, so any message of the protocol can be
// scripted without code; each one is checked against the protocol when the script is loaded.
//
//   # a comment (to the end of the line, outside quotes)
//   include "login_session.txt"      the lines of another script (beside this one) in their place
//   auth 0 "ok" session-id-0001      the authentication answer: result, message, session id
//   after auth                       a block: packets written with the next authentication answer
//   on 200                           a block: the answer to the client's n-th request 200 (the n-th
//                                    "on 200" block; the last one answers every later request)
//   on 204 with i16 101              a block for the requests 204 whose body begins with these
//                                    fields (a warp to map 101, whatever its turn); several blocks
//                                    with the same fields answer in turn, the last repeating; a
//                                    request that no such block matches takes the plain blocks
//   send 300: u32 7001 text "name"   a game packet (enciphered) with its body fields
//   send 300 plain: ...              the same, sent without encipherment
//   close                            closes the client's link once what is queued is written
//
// Fields: u8 u16 u32 u64 i8 i16 i32 i64 with a decimal or 0x number, or "@N" for the bytes of that
// width at offset N of the request's body (an echo); text "..." (escapes \" \\ \n, the length
// counts the bytes as written); ztext "..." (the same with a terminating zero counted, as the
// client's own texts are filled); hex 00ff (raw bytes). A list is its u16 count and its items. A
// line that begins with a field goes on with the packet of the line before.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace peers {

class TestGateway;

class GatewayScript {
public:
    struct Field {
        enum Kind { Int, Echo, Bytes } kind = Int;
        int width = 0;  // Int and Echo
        unsigned long long value = 0;
        size_t offset = 0;  // Echo
        std::string bytes;  // Bytes
    };
    struct Packet {
        int cmd = 0;
        bool plain = false;
        std::vector<Field> fields;
        int line = 0;
    };
    struct Step {
        bool close = false;
        Packet packet;
    };
    struct Block {
        int trigger = 0;  // the game command answered; -1: right after authentication
        std::vector<Step> steps;
        std::string match;  // "with": the bytes the request's body begins with ("" for any)
    };

    // Reads a script; false with "line N: what" in error.
    bool load(const std::string& text, std::string& error);
    bool loadFile(const std::string& path, std::string& error);

    // Gives the gateway the script's authentication answer, its burst and its answers.
    void install(TestGateway& gateway) const;

    // Picks the block that answers a request: of the blocks of its command, the first group with a
    // condition its body begins with, else the group without one; within a group the blocks in turn,
    // the last repeating. Safe from any thread.
    class Chooser {
    public:
        explicit Chooser(const std::vector<Block>& blocks);
        // Null when no block answers the request.
        const Block* choose(int cmd, const std::string& body);

    private:
        struct Group {
            std::string match;
            std::vector<Block> blocks;
            size_t next = 0;
        };
        std::mutex m_mutex;
        std::map<int, std::vector<Group>> m_groups;
    };

    // The encoded game packet (head and body) of one scripted packet; request is the body of the
    // request it answers (for echoes; missing bytes read as zeros).
    static std::string encode(const Packet& packet, const std::string& request, unsigned seq = 0);

    int authResult() const { return m_authResult; }
    const std::string& authMessage() const { return m_authMessage; }
    const std::string& sessionId() const { return m_sessionId; }
    const std::vector<Block>& blocks() const { return m_blocks; }

private:
    bool parse(const std::string& text, const std::string& folder, int depth, std::string& error);
    static bool check(const Packet& packet, std::string& error);

    int m_authResult = 0;
    std::string m_authMessage = "ok";
    std::string m_sessionId = "gw-session-0001";
    std::vector<Block> m_blocks;
};

}  // namespace peers
