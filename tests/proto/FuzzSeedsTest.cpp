// The seed packets of the two packet fuzz targets. Run with HC_WRITE_FUZZ_SEEDS=1 to (re)write
// fuzz/corpus/proto_packs/ and fuzz/corpus/kconnect_packs/; every run checks that each committed
// seed decodes whole and encodes back to itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "proto/CSProto.h"
#include "proto/KConnectProto.h"

namespace {

namespace fs = std::filesystem;
using Seed = std::pair<std::string, std::string>;  // file name, bytes

// HC_SOURCE_DIR is a macro set by the build, so seeds are written into and read from the source
// tree, where they can be committed, not the build directory.
const fs::path kCorpus = fs::path(HC_SOURCE_DIR) / "fuzz/corpus";

// Serves the packet types of both protocols, which share the same Encode signature.
template <class P>
std::string Encoded(const P& pk) {
    // 1 << 18 is 262144 bytes, kept on the heap because that is a lot for a stack frame.
    std::vector<char> buf(1 << 18);
    unsigned len = static_cast<unsigned>(buf.size());
    // len goes in as the room in the buffer and comes back as the number of bytes written, which
    // is why the string below is cut to len and not to the buffer's size.
    pk.Encode(buf.data(), len);
    return std::string(buf.data(), len);
}

// Sets only the head fields a seed needs; the caller fills the body through Body<T>(), where T has
// to be the message that belongs to cmd. Decoding has nothing but the id in the bytes to choose a
// body by.
std::unique_ptr<CSProto::packs> Packs(uint16_t cmd, uint32_t seq = 1) {
    auto pk = std::make_unique<CSProto::packs>();
    pk->cmd = cmd;
    pk->seq = seq;
    return pk;
}

// Fills every field of a body: integers with `value`, texts with `textLen` bytes of a pattern,
// lists with `listCount` entries (each cut to its capacity).
struct Filler {
    // Cast to the type of the integer field it is written to, so one small number serves all
    // widths.
    int value;
    unsigned textLen;
    unsigned listCount;

    // The entry point that a body's Fields calls with a field. Whatever else Fields passes along,
    // such as a condition, is ignored here, so conditional fields are filled too and it is left to
    // Encode to decide which of them go on the wire.
    template <class T, class... O>
    void operator()(T& f, const O&...) {
        Fill(f);
    }
    // Picks the branch at compile time from the field's type and recurses through lists and
    // records until it reaches integers, texts or number arrays. A type that matches none of the
    // four tests must offer a Fields member, or this does not compile.
    template <class T>
    void Fill(T& f) {
        using namespace ProtoCodec;
        if constexpr (kIsInt<T>) {
            f = static_cast<T>(value);
        } else if constexpr (IsText<T>::value) {
            // Cut to the capacity before the loop, which then stays inside data. With textLen 12,
            // a text of capacity 8 gets 8 bytes, "abcdefgh"; after 26 letters the pattern starts
            // again at 'a'.
            f.len = static_cast<uint16_t>(textLen < T::kCapacity ? textLen : T::kCapacity);
            for (unsigned i = 0; i < f.len; ++i) f.data[i] = static_cast<char>('a' + i % 26);
        } else if constexpr (IsList<T>::value) {
            // Entries past count are left as they were.
            f.count = static_cast<uint16_t>(listCount < T::kCapacity ? listCount : T::kCapacity);
            for (unsigned i = 0; i < f.count; ++i) Fill(f.items[i]);
        } else if constexpr (IsNumbers<T>::value) {
            // Entries differ from one another, unlike plain integers: value 2 with three entries
            // gives 2, 3, 4. A swapped or skipped entry would therefore change the bytes.
            f.count = static_cast<uint16_t>(listCount < T::kCapacity ? listCount : T::kCapacity);
            for (unsigned i = 0; i < f.count; ++i)
                f.items[i] = static_cast<std::remove_reference_t<decltype(f.items[i])>>(value + i);
        } else {
            // A nested record: its Fields calls back into this same filler, with the same value
            // and lengths.
            f.Fields(*this);
        }
    }
};

// The order of the first entries matters: GatewaySeeds takes the warp packet at index 4 and the
// role packet at index 8. Add new seeds after those, or adjust the indexes there.
std::vector<Seed> GameSeeds() {
    using namespace CSProto;
    std::vector<Seed> s;
    // Encodes at once, so the packet can go away at the end of its block while the seed keeps the
    // bytes.
    auto add = [&](const std::string& name, const packs& pk) { s.push_back({name, Encoded(pk)}); };
    {
        auto pk = Packs(101);
        auto& b = pk->Body<CMD_ERRORSC>();
        b.code = 4;
        b.message.Assign("not enough coins");
        add("error_101.bin", *pk);
    }
    {
        auto pk = Packs(200);
        auto& b = pk->Body<CMD_ALOGINSC>();
        b.result = 1;
        b.message.Assign("update please");
        b.packageUrl.Assign("http://127.0.0.1/pkg.apk");
        add("login_answer_200.bin", *pk);
    }
    {
        auto pk = Packs(202);
        pk->Body<CMD_PINGSC>().stamp = 9999999;
        add("ping_202.bin", *pk);
    }
    {
        auto pk = Packs(203);
        pk->Body<CMD_KICKOFF_ACCOUNTSC>().reason = 2;
        add("kickoff_203.bin", *pk);
    }
    {
        auto pk = Packs(204);
        pk->Body<CMD_WARPSC>().mapId = 1;
        add("warp_204.bin", *pk);
    }
    {
        auto pk = Packs(205);
        auto& b = pk->Body<CMD_NTF_ENTERVIEWSC>();
        // Three objects cover kind 2 with a filled player, kind 1, and kind 2 with the player left
        // at its defaults.
        b.objects.count = 3;
        b.objects[0] = {};
        b.objects[0].objId = 11;
        b.objects[0].kind = 2;
        b.objects[0].player.name.Assign("seat one");
        b.objects[0].player.hasPortrait = 1;
        b.objects[0].player.portraitUrl.Assign("http://127.0.0.1/p.jpg");
        b.objects[0].player.coins = 123456789;
        b.objects[0].player.seat = 3;
        b.objects[1].objId = 12;
        b.objects[1].kind = 1;
        b.objects[2].objId = 13;
        b.objects[2].kind = 2;
        add("enter_view_205.bin", *pk);
    }
    {
        auto pk = Packs(206);
        auto& b = pk->Body<CMD_NTF_LEAVEVIEWSC>();
        b.objects.count = 2;
        b.objects[0] = {11, 2};
        b.objects[1] = {12, 1};
        add("leave_view_206.bin", *pk);
    }
    {
        auto pk = Packs(207);
        auto& b = pk->Body<CMD_SCENE_HISTORY_CHATMSGSC>();
        b.lines.count = 2;
        b.lines[0].name.Assign("amy");
        b.lines[0].text.Assign("hello [em3] all");
        b.lines[0].channel = 2;
        b.lines[0].senderId = 42;
        b.lines[1].name.Assign("sys");
        b.lines[1].text.Assign("[c=ff0000]notice");
        b.lines[1].channel = 6;
        add("chat_history_207.bin", *pk);
    }
    {
        auto pk = Packs(300);
        auto& r = pk->Body<CMD_ROLE_MISCSC>().role;
        r.objId = 77;
        r.base.name.Assign("player");
        r.base.phoneNumber.Assign("13800000000");
        r.base.attributes.count = 4;
        r.base.attributes[0] = {1, 10};
        r.base.attributes[1] = {2, 5000000};
        r.base.attributes[2] = {7, 3};
        r.base.attributes[3] = {17, 900001};
        r.onlineGift = {1, 60, 100, 150};
        r.bullOnlineGift = {0, 0, 0, 0};
        r.key.Assign("fishing-key");
        add("role_misc_300.bin", *pk);
    }
    {
        auto pk = Packs(302);
        auto& b = pk->Body<CMD_ATT_CHANGESC>();
        b.objId = 77;
        b.attributes.count = 2;
        // A negative value next to a positive one keeps the sign in the round trip.
        b.attributes[0] = {2, -5};
        b.attributes[1] = {22, 1};
        add("att_change_302.bin", *pk);
    }
    {
        auto pk = Packs(108);
        auto& b = pk->Body<CMD_COMM_HYPER_MSGBOXSC>();
        b.title.Assign("title");
        b.content.Assign("content [url]http://127.0.0.1[/url]");
        b.buttons.count = 1;
        b.buttons[0].caption.Assign("ok");
        add("hyper_msgbox_108.bin", *pk);
    }
    {
        auto pk = Packs(904);
        auto& b = pk->Body<CMD_CHATSC>();
        b.channel = 1;
        b.name.Assign("bob");
        // Control bytes instead of letters: the text has to survive as raw bytes.
        b.text.Assign("\x01\x03");
        b.tableLine = 1;
        b.senderObjId = 9;
        add("chat_904.bin", *pk);
    }
    {
        auto pk = Packs(919);
        pk->Body<CMD_MODIFY_NICKSC>().nick.Assign("new nick");
        add("modify_nick_919.bin", *pk);
    }
    {
        auto pk = Packs(924);
        auto& b = pk->Body<CMD_NOTIFY_UPT_EXTAPP_TIPSSC>();
        b.vipLevel = 3;
        b.loginReward = 100;
        b.moneyTreeAddition = 7;
        add("exit_tips_924.bin", *pk);
    }
    {
        auto pk = Packs(1202);
        auto& b = pk->Body<CMD_CONFIRM_BIND_SMSCODESC>();
        b.phone.Assign("13800000000");
        b.result = 2;
        b.otherName.Assign("other");
        b.otherCoins = 1;
        add("confirm_bind_1202.bin", *pk);
    }
    {
        auto pk = Packs(107);
        auto& b = pk->Body<CMD_GOLD_NOTENOUGH_ERRORSC>();
        b.message.Assign("more coins");
        b.coinsNeeded = 20000;
        add("gold_not_enough_107.bin", *pk);
    }
    {
        auto pk = Packs(104);
        auto& b = pk->Body<CMD_REQUEST_RESSC>();
        b.path.Assign("config/Config.csv");
        // The explicit length of 10 keeps the zero byte and the 0xff after it; built from the bare
        // literal, the string would stop after the second newline, at 8 bytes.
        b.content.Assign(std::string("a,b\n1,2\n\0\xff", 10));
        add("request_res_104.bin", *pk);
    }
    // Room, table and hall bodies filled field by field; integers of 1 and 2 take both sides of the
    // value conditions (kind 2, present when not 0).
    auto filled = [&](const std::string& name, uint16_t cmd, auto body, Filler f) {
        auto pk = Packs(cmd, 7);
        // The body argument is passed only for its type, read with decltype; its value is never
        // used. What gets filled is the body inside the packet.
        f.Fill(pk->Body<decltype(body)>());
        add(name, *pk);
    };
    // The braces are value, textLen and listCount: integers of 1, texts of up to 12 bytes, lists
    // of up to 10 entries.
    filled("velkora_enter_701.bin", 701, CMD_VELKORA_ENTERDATASC{}, {1, 12, 10});
    filled("shark_enter_801.bin", 801, CMD_SHARK_ENTERDATASC{}, {1, 12, 6});
    filled("car_enter_1001.bin", 1001, CMD_CAR_ENTERDATASC{}, {2, 8, 8});
    filled("bull_enter_1701.bin", 1701, CMD_BULL_ENTERDATASC{}, {1, 10, 4});
    filled("zjh_enter_1500.bin", 1500, CMD_ZJH_ENTERDATASC{}, {2, 9, 5});
    filled("zjh_player_1506.bin", 1506, CMD_ZJH_PLAYER_ALLDATASC{}, {1, 3, 3});
    filled("zjh_compare_1514.bin", 1514, CMD_ZJH_DO_COMPARESC{}, {2, 3, 3});
    filled("laba_enter_2000.bin", 2000, CMD_LABA_ENTERDATASC{}, {1, 6, 15});
    filled("laba_round_2001.bin", 2001, CMD_LABA_PLAY_ONE_ROUNDSC{}, {2, 6, 15});
    filled("goldminer_enter_1901.bin", 1901, CMD_GOLDMINER_ENTERDATASC{}, {1, 5, 4});
    filled("goldminer_grab_1903.bin", 1903, CMD_GOLDMINER_ONEGRAB_RETSC{}, {2, 5, 4});
    filled("slotround_begin_404.bin", 404, CMD_DO_SLOTROUND_BEGINSC{}, {1, 7, 5});
    filled("pay_notify_1603.bin", 1603, CMD_PAYCENTER_NOTIFY_CLIENT_SUCCSC{}, {1, 11, 3});
    filled("login_gift_1610.bin", 1610, CMD_GET_CONLOGIN_GIFT_NEWVERSIONSC{}, {2, 11, 7});
    filled("item_store_2100.bin", 2100, CMD_ITEMSTORE_GETSALEHISSC{}, {1, 9, 4});
    // No body is filled for this id or the next, yet both must be consumed to the last byte when
    // decoded.
    add("head_only_901.bin", *Packs(901));
    add("unknown_50.bin", *Packs(50));
    return s;
}

// Wraps bytes as the payload of a gateway packet. The seeds below use flags 0 for a plain payload,
// which is a whole encoded game packet with its own head, and 1 for an enciphered one.
std::string Proc(uint8_t flags, const std::string& payload, uint16_t cmd = 96) {
    auto pk = std::make_unique<KConnectProto::packs>();
    pk->cmd = cmd;
    auto& b = pk->Body<KConnectProto::WX_CMD_PROCSC>();
    b.flags = flags;
    b.payload.Assign(payload);
    return Encoded(*pk);
}

std::vector<Seed> GatewaySeeds() {
    using namespace KConnectProto;
    std::vector<Seed> s;
    const std::vector<Seed> game = GameSeeds();
    // Index 8 is role_misc_300.bin and index 4 below is warp_204.bin, a long and a short payload.
    s.push_back({"proc_plain_role.bin", Proc(0, game[8].second)});
    s.push_back({"proc_plain_warp.bin", Proc(0, game[4].second)});
    s.push_back(
        {"proc_enciphered.bin",
         Proc(1, std::string("\x13\x57\x9b\xdf\x02\x46\x8a\xce\x11\x22\x33\x44\x55\x66\x77\x88", 16))});
    {
        auto pk = std::make_unique<packs>();
        pk->cmd = 22;
        auto& b = pk->Body<WX_CMD_NEW_UNIAUTHSC>();
        b.result = 0;
        b.message.Assign("ok");
        b.sessionId.Assign("0123456789abcdef0123456789abcdef");
        s.push_back({"uniauth_ok.bin", Encoded(*pk)});
        // The same packet is changed and encoded a second time. The first seed already holds its
        // own copy of the bytes, and sessionId keeps its earlier value in the object.
        b.result = 7;
        b.message.Assign("token expired");
        s.push_back({"uniauth_refused.bin", Encoded(*pk)});
    }
    {
        auto pk = std::make_unique<packs>();
        pk->cmd = 1;
        pk->Body<WX_CMD_ERRORSC>().code = -3;
        s.push_back({"error_1.bin", Encoded(*pk)});
    }
    {
        auto pk = std::make_unique<packs>();
        pk->cmd = 16;
        auto& b = pk->Body<WX_CMD_AUTHSC>();
        b.text2.Assign("acct");
        b.message.Assign("fine");
        b.sessionId.Assign("sid");
        s.push_back({"auth_16.bin", Encoded(*pk)});
    }
    {
        auto pk = std::make_unique<packs>();
        pk->cmd = 18;
        pk->Body<WX_CMD_REPLAYSC>().status = 1;
        s.push_back({"replay_18.bin", Encoded(*pk)});
    }
    {
        auto pk = std::make_unique<packs>();
        pk->cmd = 21;
        auto& b = pk->Body<WX_CMD_AUTH_EXTERNALSC>();
        b.text1.Assign("ext");
        b.status = 1;
        b.message.Assign("no");
        s.push_back({"auth_external_21.bin", Encoded(*pk)});
    }
    {
        auto pk = std::make_unique<packs>();
        pk->cmd = 50;
        s.push_back({"unknown_50.bin", Encoded(*pk)});
    }
    return s;
}

// A file that cannot be opened gives an empty string, not an error, so the problem shows up only
// when the bytes are decoded. Binary mode keeps newline bytes untouched.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void MaybeWrite(const fs::path& dir, const std::vector<Seed>& seeds) {
    // Only the presence of the variable counts: setting it to 0 turns writing on as well.
    if (std::getenv("HC_WRITE_FUZZ_SEEDS") == nullptr) return;
    // Creates missing parents and accepts an existing directory. Files already there under other
    // names stay, and the check that follows still reads them.
    fs::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the same test reads it back.
    for (const auto& [name, bytes] : seeds) std::ofstream(dir / name, std::ios::binary) << bytes;
}

// Decodes whole and encodes back to the same bytes.
template <class P, class E>
void ExpectSeedsRoundTrip(const fs::path& dir) {
    // Leaves the function at once, since the directory iterator would throw on a missing path.
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    int n = 0;
    // Walks the files on disk, not the generated list, so a seed added by hand is checked too.
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string bytes = ReadFile(entry.path());
        auto pk = std::make_unique<P>();
        unsigned len = static_cast<unsigned>(bytes.size());
        try {
            // len holds the bytes available before the call and the bytes left over after it; zero
            // left means the seed was decoded whole.
            pk->Decode(bytes.data(), len);
        } catch (const E& e) {
            ADD_FAILURE() << entry.path().filename() << ": " << e.what();
            continue;
        }
        EXPECT_EQ(len, 0u) << entry.path().filename();
        EXPECT_EQ(Encoded(*pk), bytes) << entry.path().filename();
        ++n;
    }
    // Keeps an empty or nearly empty directory from passing: at least six files must have decoded.
    EXPECT_GT(n, 5);
}

// Writing comes first, so a run that rewrites the corpus also checks the new bytes. GameSeeds() is
// evaluated even when nothing is written, but its result is not compared with the committed files.
TEST(FuzzSeedsTest, GamePacketSeedsDecodeWholeAndEncodeBack) {
    MaybeWrite(kCorpus / "proto_packs", GameSeeds());
    ExpectSeedsRoundTrip<CSProto::packs, CSProto_Invalid>(kCorpus / "proto_packs");
}

// GatewaySeeds builds the game seeds as well, so a change to the role or warp packet also changes
// two files here once they are rewritten.
TEST(FuzzSeedsTest, GatewaySeedsDecodeWholeAndEncodeBack) {
    MaybeWrite(kCorpus / "kconnect_packs", GatewaySeeds());
    ExpectSeedsRoundTrip<KConnectProto::packs, KConnectProto_Invalid>(kCorpus / "kconnect_packs");
}

}  // namespace
