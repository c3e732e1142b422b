// Wire sizes of the login, view and shared-record messages: zero-filled at the protocol version,
// and with the version lowered below their gates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "proto/CSProto.h"

namespace {

// Encodes zero-filled records and compares the byte counts with a table, so that a field added,
// dropped or resized shows as a wrong size. ZeroSize builds the record on the heap, lets Encode
// replace the room in len by the bytes written, and returns that. The table holds pointers to
// ZeroSize and not sizes, because the row's protocol version must be set before the encoder runs.
// A second test goes through the packet union to probe the capacity of one byte block.
template <class R>
unsigned ZeroSize() {
    auto r = std::make_unique<R>();
    std::vector<char> buf(1 << 17);
    unsigned len = static_cast<unsigned>(buf.size());
    r->Encode(buf.data(), len);
    return len;
}

struct Row {
    const char* name;
    unsigned (*size)();
    int version;
    unsigned expected;
};

// An empty text or block still costs its 2 length bytes, which is all that CMD_UPLOAD_HEADPHOTOCS
// has here. Names repeated at lower versions show what the gates leave out: CMD_CHATSC takes 22
// bytes at 34, 10 at 18 and 5 at 1.
TEST(MessageSizeTest, ZeroFilledMessagesHaveTheirTableSizes) {
    using namespace CSProto;
    const Row rows[] = {
        {"CMD_ERRORSC", &ZeroSize<CMD_ERRORSC>, 34, 5},
        {"CMD_GOLD_NOTENOUGH_ERRORSC", &ZeroSize<CMD_GOLD_NOTENOUGH_ERRORSC>, 34, 13},
        {"CMD_GOLD_NOTENOUGH_ERRORSC", &ZeroSize<CMD_GOLD_NOTENOUGH_ERRORSC>, 12, 5},
        {"CMD_ALOGINCS", &ZeroSize<CMD_ALOGINCS>, 34, 22},
        {"CMD_ALOGINCS", &ZeroSize<CMD_ALOGINCS>, 24, 20},
        {"CMD_ALOGINCS", &ZeroSize<CMD_ALOGINCS>, 5, 8},
        {"CMD_ALOGINSC", &ZeroSize<CMD_ALOGINSC>, 34, 5},
        {"CMD_ALOGINSC", &ZeroSize<CMD_ALOGINSC>, 9, 3},
        {"CMD_PINGCS", &ZeroSize<CMD_PINGCS>, 34, 8},
        {"CMD_PINGCS", &ZeroSize<CMD_PINGCS>, 6, 4},
        {"CMD_ROLE_MISCSC", &ZeroSize<CMD_ROLE_MISCSC>, 34, 37},
        {"CMD_ATT_CHANGESC", &ZeroSize<CMD_ATT_CHANGESC>, 34, 7},
        {"CMD_CONFIRM_BIND_SMSCODESC", &ZeroSize<CMD_CONFIRM_BIND_SMSCODESC>, 34, 26},
        {"CMD_NOTIFY_ROUNDINDEXERRCS", &ZeroSize<CMD_NOTIFY_ROUNDINDEXERRCS>, 34, 17},
        {"CMD_REQUEST_RESSC", &ZeroSize<CMD_REQUEST_RESSC>, 34, 7},
        {"CMD_WARPCS", &ZeroSize<CMD_WARPCS>, 34, 6},
        {"CMD_WARPSC", &ZeroSize<CMD_WARPSC>, 33, 2},
        {"CMD_CHATCS", &ZeroSize<CMD_CHATCS>, 34, 4},
        {"CMD_CHATCS", &ZeroSize<CMD_CHATCS>, 16, 3},
        {"CMD_CHATSC", &ZeroSize<CMD_CHATSC>, 34, 22},
        {"CMD_CHATSC", &ZeroSize<CMD_CHATSC>, 18, 10},
        {"CMD_CHATSC", &ZeroSize<CMD_CHATSC>, 1, 5},
        {"CMD_COMM_HYPER_MSGBOXSC", &ZeroSize<CMD_COMM_HYPER_MSGBOXSC>, 34, 11},
        {"CMD_NOTIFY_UPT_EXTAPP_TIPSSC", &ZeroSize<CMD_NOTIFY_UPT_EXTAPP_TIPSSC>, 34, 17},
        {"CMD_UPLOAD_HEADPHOTOCS", &ZeroSize<CMD_UPLOAD_HEADPHOTOCS>, 34, 2},
        {"OneChatHisMsg", &ZeroSize<OneChatHisMsg>, 34, 18},
        {"OneChatHisMsg", &ZeroSize<OneChatHisMsg>, 2, 8},
        {"ENTERVIEW_PLAYER", &ZeroSize<ENTERVIEW_PLAYER>, 34, 44},
        {"PageBreakPara", &ZeroSize<PageBreakPara>, 34, 10},
        {"MD5Code", &ZeroSize<MD5Code>, 34, 4},
        {"ButtonDef", &ZeroSize<ButtonDef>, 34, 5},
    };
    for (const Row& r : rows) {
        ScopedProtoVersion v(r.version);
        EXPECT_EQ(r.size(), r.expected) << r.name << " at version " << r.version;
    }
}

TEST(MessageSizeTest, UploadedPictureOfFullCapacityEncodesAndOneMoreDoesNot) {
    auto pk = std::make_unique<CSProto::packc>();
    pk->cmd = 921;
    auto& pic = pk->Body<CSProto::CMD_UPLOAD_HEADPHOTOCS>().picture;
    // 20480 is the last length accepted. Only the length is set, since the test looks at the size
    // and not at the picture's bytes.
    pic.len = 20480;
    std::vector<char> buf(1 << 16);
    unsigned len = static_cast<unsigned>(buf.size());
    pk->Encode(buf.data(), len);
    EXPECT_EQ(len, 10u + 2 + 20480);
    pic.len = 20481;
    // The first Encode lowered len to 20492. Left at that, a picture of 20481 bytes would lack
    // room and fail with the same text, so the full 65536 is restored to leave the capacity as the
    // only cause.
    len = static_cast<unsigned>(buf.size());
    try {
        pk->Encode(buf.data(), len);
        ADD_FAILURE() << "no exception";
    } catch (const CSProto_Invalid& e) {
        EXPECT_STREQ(e.what(), "CSProto:CMD_UPLOAD_HEADPHOTOCS encode fail: buffersize is too short");
    }
}

}  // namespace
