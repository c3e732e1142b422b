/*
 * Reads a text script of gateway packets, checks it while loading and sets up a test gateway with
 * it. parse() cuts lines into words and builds blocks of steps, each block started by the login or
 * by a command, and check() runs each packet through the client's decoder, so a bad packet fails
 * the load. install() then gives the gateway its login answer, the burst after it and one reply
 * callback per command. The callbacks share a Chooser, which picks a block by the request's body
 * and by how often that block's group was asked before.
 */
#include "peers/GatewayScript.h"

#include <algorithm>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

#include "peers/TestGateway.h"
#include "proto/CSProto.h"

namespace peers {

namespace {

// Cuts a line into words; a quoted word keeps its blanks (escapes \" \\ \n). A "#" outside quotes
// ends the line. quoted[i] tells whether word i was quoted.
bool words(const std::string& line, std::vector<std::string>& out, std::vector<bool>& quoted,
           std::string& error) {
    // A quoted word ends at its quote, so the next may follow without a blank, while a quote
    // inside a bare word is part of it. The line text "a b" # note gives the words text and a b,
    // with quoted false and true.
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        if (c == '"') {
            std::string word;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && i < line.size()) {
                    char e = line[i++];
                    // Any other escaped character stands for itself and loses its backslash, so \t
                    // gives a plain t.
                    word.push_back(e == 'n' ? '\n' : e);
                } else {
                    word.push_back(d);
                }
            }
            if (!closed) {
                error = "a text without its closing quote";
                return false;
            }
            out.push_back(word);
            quoted.push_back(true);
            continue;
        }
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
               line[end] != '#')
            ++end;
        out.push_back(line.substr(i, end - i));
        quoted.push_back(false);
        i = end;
    }
    return true;
}

// Base 0 reads 16, 0x10 and 020 as the same number. Negative words go through the signed call, so
// one below the 64-bit range fails, and the result is kept as its two's complement bits. errno is
// cleared first because a success does not reset it; the test of end refuses words like "12a".
bool number(const std::string& word, unsigned long long& value) {
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    if (word[0] == '-') {
        const long long v = std::strtoll(word.c_str(), &end, 0);
        value = static_cast<unsigned long long>(v);
    } else {
        value = std::strtoull(word.c_str(), &end, 0);
    }
    return errno == 0 && end != word.c_str() && *end == '\0';
}

// A 0 means "no integer type", which parse() also uses to tell a line of fields from a line with a
// verb. Signed types need no mark of their own, since the sign is already in the value's bits.
int widthOf(const std::string& type) {
    static const std::map<std::string, int> widths = {{"u8", 1},  {"i8", 1},  {"u16", 2}, {"i16", 2},
                                                      {"u32", 4}, {"i32", 4}, {"u64", 8}, {"i64", 8}};
    auto it = widths.find(type);
    return it == widths.end() ? 0 : it->second;
}

// Takes two digits at a time, so 0a1f gives the bytes 0A 1F. A pair that is not hex fails in
// number(), which stops reading at the x or at the bad digit.
bool hexBytes(const std::string& word, std::string& out) {
    if (word.size() % 2 != 0) return false;
    for (size_t i = 0; i < word.size(); i += 2) {
        unsigned long long v = 0;
        if (!number("0x" + word.substr(i, 2), v)) return false;
        out.push_back(static_cast<char>(v));
    }
    return true;
}

// Highest byte first, and only the low width bytes are kept: 258 in two bytes gives 01 02, and -2
// gives FF FE.
void putBE(std::string& out, unsigned long long v, int width) {
    for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The fields of a "send" line from word `first` on.
bool fields(const std::vector<std::string>& w, const std::vector<bool>& quoted, size_t first,
            std::vector<GatewayScript::Field>& out, std::string& error) {
    // Words come in pairs of type and value and i moves over both, so quoted[i] below speaks of
    // the value. For example, u16 5 text "ab" gives 00 05 and then 00 02 61 62.
    for (size_t i = first; i < w.size(); ++i) {
        const std::string& type = w[i];
        if (i + 1 >= w.size()) {
            error = "\"" + type + "\" needs a value";
            return false;
        }
        const std::string& value = w[++i];
        GatewayScript::Field f;
        if (const int width = widthOf(type)) {
            f.width = width;
            // Only the offset can be kept at load time, as the request is not there yet: u32 @4
            // later copies bytes 4 to 7 of its body.
            if (!value.empty() && value[0] == '@') {
                unsigned long long offset = 0;
                if (!number(value.substr(1), offset)) {
                    error = "a bad echo offset \"" + value + "\"";
                    return false;
                }
                f.kind = GatewayScript::Field::Echo;
                f.offset = static_cast<size_t>(offset);
            } else if (!number(value, f.value)) {
                error = "a bad number \"" + value + "\"";
                return false;
            }
        } else if (type == "text" || type == "ztext") {
            if (!quoted[i]) {
                error = type + " needs a quoted text";
                return false;
            }
            std::string bytes = value;
            // The closing zero counts in the length, so ztext "ab" becomes 00 03 61 62 00. The
            // limit below is the most that the two length bytes can hold.
            if (type == "ztext") bytes.push_back('\0');
            if (bytes.size() > 0xFFFF) {
                error = "a text too long";
                return false;
            }
            f.kind = GatewayScript::Field::Bytes;
            putBE(f.bytes, bytes.size(), 2);
            f.bytes += bytes;
        } else if (type == "hex") {
            f.kind = GatewayScript::Field::Bytes;
            if (!hexBytes(value, f.bytes)) {
                error = "bad hex bytes \"" + value + "\"";
                return false;
            }
        } else {
            error = "an unknown field type \"" + type + "\"";
            return false;
        }
        out.push_back(std::move(f));
    }
    return true;
}

}  // namespace

// Builds the unencrypted packet, head and body; install() passes it on with the key. The body
// comes first because the head starts with the total length.
std::string GatewayScript::encode(const Packet& packet, const std::string& request, unsigned seq) {
    std::string body;
    for (const Field& f : packet.fields) {
        switch (f.kind) {
            case Field::Int:
                putBE(body, f.value, f.width);
                break;
            case Field::Echo:
                // Bytes past the end of the request become zero one by one: u32 @1 on a body of
                // three bytes copies two and adds two zeros.
                for (int i = 0; i < f.width; ++i)
                    body.push_back(f.offset + i < request.size() ? request[f.offset + i] : '\0');
                break;
            case Field::Bytes:
                body += f.bytes;
                break;
        }
    }
    std::string out;
    // The four head fields take 2 + 2 + 2 + 4 = 10 bytes. They must add up to kHeadSize, since
    // parse() cuts that many off to get a bare body.
    putBE(out, CSProto::kHeadSize + body.size(), 2);
    putBE(out, 34, 2);
    putBE(out, static_cast<unsigned>(packet.cmd), 2);
    putBE(out, seq, 4);
    return out + body;
}

// Text without a file has no folder, so its includes are opened relative to the working directory.
bool GatewayScript::load(const std::string& text, std::string& error) {
    m_blocks.clear();
    return parse(text, "", 0, error);
}

bool GatewayScript::parse(const std::string& text, const std::string& folder, int depth, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number_ = 0;
    // Both pointers reach into containers that may move their elements when they grow. block is
    // therefore set again after each new block, and pending is checked and dropped before a verb
    // can add anything.
    Block* block = nullptr;
    Packet* pending = nullptr;  // the packet whose fields may go on in the next line
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(number_) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++number_;
        std::vector<std::string> w;
        std::vector<bool> quoted;
        std::string why;
        if (!words(line, w, quoted, why)) return fail(why);
        // Blank and comment lines leave pending alone, so a packet's fields may go on below them.
        if (w.empty()) continue;
        const std::string& verb = w[0];
        // A line of fields goes on with the packet of the line before.
        if (pending && (widthOf(verb) != 0 || verb == "text" || verb == "ztext" || verb == "hex")) {
            if (!fields(w, quoted, 0, pending->fields, why)) return fail(why);
            continue;
        }
        // The packet is complete only now that a line with another verb has come. check() names
        // the packet's own line, so the error does not go through fail().
        if (pending && !check(*pending, error)) return false;
        pending = nullptr;
        if (verb == "include") {
            if (w.size() != 2 || !quoted[1]) return fail("include \"FILE\"");
            // Stops a file that includes itself. The script itself has depth 0, so eight levels of
            // includes are allowed.
            if (depth >= 8) return fail("includes nested too deep");
            // Included files get the same folder, so nested paths also start at the top script's
            // place: with folder "s/", an include "c.txt" inside "s/a/b.txt" opens "s/c.txt".
            const std::string path = folder + w[1];
            std::ifstream file(path, std::ios::binary);
            if (!file) return fail("cannot read " + path);
            std::ostringstream included;
            included << file.rdbuf();
            std::string inner;
            if (!parse(included.str(), folder, depth + 1, inner)) return fail(w[1] + ": " + inner);
            // The included file may have added blocks and moved the old ones, so a send after an
            // include needs a new block line first.
            block = nullptr;
        } else if (verb == "auth") {
            unsigned long long result = 0;
            if (w.size() != 4 || !number(w[1], result)) return fail("auth RESULT \"MESSAGE\" SESSION");
            // The cast through a signed type brings a negative result back: "-1" was read as all
            // bits set and becomes -1 again.
            m_authResult = static_cast<int>(static_cast<long long>(result));
            m_authMessage = w[2];
            m_sessionId = w[3];
        } else if (verb == "after") {
            if (w.size() != 2 || w[1] != "auth") return fail("after auth");
            // The trigger -1 cannot clash with a command, as those are held to 0 through 0xFFFF.
            m_blocks.push_back({-1, {}, {}});
            block = &m_blocks.back();
        } else if (verb == "on") {
            unsigned long long cmd = 0;
            if ((w.size() != 2 && (w.size() < 4 || w[2] != "with")) || !number(w[1], cmd) || cmd > 0xFFFF)
                return fail("on COMMAND [with FIELDS]");
            Block added{static_cast<int>(cmd), {}, {}};
            if (w.size() > 2) {
                Packet condition;
                if (!fields(w, quoted, 3, condition.fields, why)) return fail(why);
                for (const Field& f : condition.fields)
                    if (f.kind == Field::Echo) return fail("a condition cannot echo");
                // The fields' bytes, as a packet body would hold them.
                added.match = encode(condition, {}).substr(CSProto::kHeadSize);
                // An empty match is how the Chooser knows a block without a condition, so a
                // condition of no bytes, such as hex "", must not pass for one.
                if (added.match.empty()) return fail("on COMMAND with FIELDS: no fields");
            }
            m_blocks.push_back(std::move(added));
            block = &m_blocks.back();
        } else if (verb == "close") {
            if (!block) return fail("close outside a block");
            Step step;
            step.close = true;
            block->steps.push_back(step);
        } else if (verb == "send") {
            if (!block) return fail("send outside a block");
            if (w.size() < 2) return fail("send COMMAND: FIELDS");
            Packet packet;
            packet.line = number_;
            std::string cmdWord = w[1];
            size_t next = 2;
            // The colon may stand on the command, on "plain" or alone: "5:", "5 :", "5 plain:" and
            // "5 plain :" are all read. A packet without fields still needs it.
            bool colon = !cmdWord.empty() && cmdWord.back() == ':';
            if (colon) cmdWord.pop_back();
            unsigned long long cmd = 0;
            if (!number(cmdWord, cmd) || cmd > 0xFFFF) return fail("a bad command \"" + cmdWord + "\"");
            packet.cmd = static_cast<int>(cmd);
            if (!colon && next < w.size() && (w[next] == "plain" || w[next] == "plain:")) {
                packet.plain = true;
                colon = w[next] == "plain:";
                ++next;
            }
            if (!colon && next < w.size() && w[next] == ":") {
                colon = true;
                ++next;
            }
            if (!colon) return fail("a colon must follow the command");
            if (!fields(w, quoted, next, packet.fields, why)) return fail(why);
            Step step;
            step.packet = std::move(packet);
            block->steps.push_back(std::move(step));
            // Not checked yet, as the next line may add fields. The pointer is taken after the
            // move, so it points at the stored packet.
            pending = &block->steps.back().packet;
        } else {
            return fail("unknown word \"" + verb + "\"");
        }
    }
    // The last packet has no verb after it to set off its check, so it is checked here.
    return !pending || check(*pending, error);
}

bool GatewayScript::check(const Packet& packet, std::string& error) {
    // The packet must be what the client's codec reads: every byte, nothing more.
    const std::string encoded = encode(packet, std::string());
    auto decoded = std::make_unique<CSProto::packs>();
    unsigned int left = static_cast<unsigned int>(encoded.size());
    const std::string where =
        "line " + std::to_string(packet.line) + ": packet " + std::to_string(packet.cmd);
    try {
        decoded->Decode(encoded.data(), left);
    } catch (const CSProto_Invalid& e) {
        error = where + " does not decode: " + e.what();
        return false;
    }
    if (left != 0) {
        error = where + " has " + std::to_string(left) + " bytes too many";
        return false;
    }
    return true;
}

bool GatewayScript::loadFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    m_blocks.clear();
    const size_t slash = path.rfind('/');
    // The slash stays on the folder, so an include path is a plain joining of the two: "a/b/x.txt"
    // gives "a/b/". A path without a slash gives "".
    return parse(text.str(), slash == std::string::npos ? "" : path.substr(0, slash + 1), 0, error);
}

// Blocks with the same command and condition form one group and are used in turn, in script order.
// They are copied, so a Chooser does not depend on the script it was made from.
GatewayScript::Chooser::Chooser(const std::vector<Block>& blocks) {
    for (const Block& b : blocks) {
        if (b.trigger == -1) continue;
        auto& groups = m_groups[b.trigger];
        auto group =
            std::find_if(groups.begin(), groups.end(), [&b](const Group& g) { return g.match == b.match; });
        if (group == groups.end()) group = groups.insert(groups.end(), Group{b.match, {}, 0});
        group->blocks.push_back(b);
    }
}

const GatewayScript::Block* GatewayScript::Chooser::choose(int cmd, const std::string& body) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_groups.find(cmd);
    if (found == m_groups.end()) return nullptr;
    // A group whose condition fits wins over the one without a condition, wherever they stand.
    // Among fitting groups the first in the script wins, so a longer condition must come before a
    // shorter one that begins the same way.
    Group* plain = nullptr;
    Group* matched = nullptr;
    for (Group& g : found->second) {
        if (g.match.empty()) {
            if (!plain) plain = &g;
        } else if (!matched && body.compare(0, g.match.size(), g.match) == 0) {
            matched = &g;
        }
    }
    Group* group = matched ? matched : plain;
    if (!group) return nullptr;
    // The last block repeats once the others are used up: with two blocks, next runs 0, 1, 2 and
    // the index 0, 1, 1. The pointer stays good after the unlock, as the blocks do not change once
    // the Chooser is built.
    const Block* chosen = &group->blocks[std::min(group->next, group->blocks.size() - 1)];
    ++group->next;
    return chosen;
}

void GatewayScript::install(TestGateway& gateway) const {
    gateway.setAuthAnswer(m_authResult, m_authMessage, m_sessionId);
    const std::string key = TestGateway::deriveKey(m_sessionId);
    // A set, because several blocks may share a command while the gateway gets one callback for
    // it.
    std::set<int> commands;
    for (const Block& b : m_blocks) {
        if (b.trigger == -1) {
            std::string burst;
            for (const Step& s : b.steps)
                if (!s.close)
                    burst += TestGateway::gameFrameBytes(encode(s.packet, {}), s.packet.plain ? "" : key);
            gateway.setBurstAfterAuth(burst);
            continue;
        }
        commands.insert(b.trigger);
    }
    // Each install() makes a new Chooser, so gateways set up from one script count their requests
    // apart. The callbacks keep it alive through the shared pointer.
    auto chooser = std::make_shared<Chooser>(m_blocks);
    for (const int command : commands) {
        TestGateway* gw = &gateway;
        gateway.setReply(command, [chooser, command, key, gw](const TestGateway::Received& request) {
            const Block* chosen = chooser->choose(command, request.body);
            if (!chosen) return std::vector<std::string>{};
            std::vector<std::string> frames;
            bool close = false;
            for (const Step& s : chosen->steps) {
                // A close is only noted here, so the block's sends after it are still turned into
                // frames.
                if (s.close) {
                    close = true;
                    continue;
                }
                frames.push_back(
                    TestGateway::gameFrameBytes(encode(s.packet, request.body), s.packet.plain ? "" : key));
            }
            if (close) gw->closeClient();
            return frames;
        });
    }
}

}  // namespace peers
