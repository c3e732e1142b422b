// CSProto golden-miner messages (block 1901: enter answer, play again, grabs) and the phrase-captcha
// messages (block 1910: the server's picture puzzle, a new puzzle, the answer, a missing picture).
// Each class lists its fields once, in wire order; the codec machinery (proto/Codec.h) does the rest.
#pragma once

#include "proto/msg/Records.h"

namespace CSProto {

// One item on the field.
struct MineHeap {
    PROTO_RECORD(MineHeap)
    uint32_t itemId;  // reported back when caught
    uint8_t kind;     // picks the picture
    uint8_t size;     // size step; scales pictures of kind 1
    uint8_t caught;   // 1: already caught, not placed
    int32_t points;
    template <class V>
    void Fields(V& v) {
        v(itemId);
        v(kind);
        v(size);
        v(caught);
        v(points);
    }
};

// The state of one game.
struct GoldMinerGameData {
    PROTO_RECORD(GoldMinerGameData)
    int32_t points;
    uint8_t grabsLeft;
    List<MineHeap, 5> items;
    template <class V>
    void Fields(V& v) {
        v(points);
        v(grabsLeft);
        v(items);
    }
};

// One picture word, two parts joined by one underscore.
struct PhraseWord {
    PROTO_RECORD(PhraseWord)
    Text<64> word;
    template <class V>
    void Fields(V& v) {
        v(word);
    }
};

// One captcha: four target pictures and eight candidates.
struct PhraseGameData {
    PROTO_RECORD(PhraseGameData)
    Text<128> pictureBase;  // start of every picture address
    int32_t award;          // coins for solving it
    uint8_t changeNumber;   // shown before a new captcha is requested
    uint8_t changeAllowed;  // not 0: the player may ask for a new captcha
    List<PhraseWord, 4> targets;
    List<PhraseWord, 8> candidates;
    template <class V>
    void Fields(V& v) {
        v(pictureBase);
        v(award);
        v(changeNumber);
        v(changeAllowed);
        v(targets);
        v(candidates);
    }
};

// 1901: the enter answer.
struct CMD_GOLDMINER_ENTERDATASC {
    PROTO_RECORD(CMD_GOLDMINER_ENTERDATASC)
    uint16_t mapId;
    uint32_t value2;
    uint32_t value3;
    GoldMinerGameData game;
    template <class V>
    void Fields(V& v) {
        v(mapId);
        v(value2);
        v(value3);
        v(game);
    }
};

// 1902: a new game after the play-again request.
struct CMD_GOLDMINER_GAME_AGAINSC {
    PROTO_RECORD(CMD_GOLDMINER_GAME_AGAINSC)
    uint32_t value1;
    GoldMinerGameData game;
    template <class V>
    void Fields(V& v) {
        v(value1);
        v(game);
    }
};

// 1903: the caught item's id, 0 when the hook came back empty.
struct CMD_GOLDMINER_ONEGRAB_RETCS {
    PROTO_RECORD(CMD_GOLDMINER_ONEGRAB_RETCS)
    uint32_t itemId;
    template <class V>
    void Fields(V& v) {
        v(itemId);
    }
};

// 1903: the state after a grab; at the game's end, the reward.
struct CMD_GOLDMINER_ONEGRAB_RETSC {
    PROTO_RECORD(CMD_GOLDMINER_ONEGRAB_RETSC)
    uint32_t value1;
    GoldMinerGameData game;
    uint8_t gameOver;
    uint32_t reward;
    template <class V>
    void Fields(V& v) {
        v(value1);
        v(game);
        v(gameOver);
        v(reward);
    }
};

// 1910: the server asks for a captcha; state 0 carries it.
struct CMD_CHINESEPHRASE_DO_GAMESC {
    PROTO_RECORD(CMD_CHINESEPHRASE_DO_GAMESC)
    uint8_t state;
    PhraseGameData captcha;
    template <class V>
    void Fields(V& v) {
        v(state);
        v(captcha, IfEq(state, 0));
    }
};

// 1911: result 0 replaces the captcha; the captcha is always on the wire.
struct CMD_CHINESEPHRASE_REFRESHSC {
    PROTO_RECORD(CMD_CHINESEPHRASE_REFRESHSC)
    uint8_t result;
    PhraseGameData captcha;
    template <class V>
    void Fields(V& v) {
        v(result);
        v(captcha);
    }
};

// 1912: the MD5 digest of the picked words, lowercase hexadecimal, length counting its zero (33).
struct CMD_CHINESEPHRASE_FINALCOMMITCS {
    PROTO_RECORD(CMD_CHINESEPHRASE_FINALCOMMITCS)
    Text<64> digest;
    template <class V>
    void Fields(V& v) {
        v(digest);
    }
};

// 1912: the answer's result code.
struct CMD_CHINESEPHRASE_FINALCOMMITSC {
    PROTO_RECORD(CMD_CHINESEPHRASE_FINALCOMMITSC)
    uint8_t result;
    template <class V>
    void Fields(V& v) {
        v(result);
    }
};

// 1913: a target picture could not be downloaded.
struct CMD_CHINESEPHRASE_PICNOTFOUNDCS {
    PROTO_RECORD(CMD_CHINESEPHRASE_PICNOTFOUNDCS)
    int32_t failure;  // what the picture download reported
    PhraseWord word;
    template <class V>
    void Fields(V& v) {
        v(failure);
        v(word);
    }
};

using GoldMinerClasses =
    ProtoCodec::ClassList<MineHeap, GoldMinerGameData, PhraseWord, PhraseGameData, CMD_GOLDMINER_ENTERDATASC,
                          CMD_GOLDMINER_GAME_AGAINSC, CMD_GOLDMINER_ONEGRAB_RETCS,
                          CMD_GOLDMINER_ONEGRAB_RETSC, CMD_CHINESEPHRASE_DO_GAMESC,
                          CMD_CHINESEPHRASE_REFRESHSC, CMD_CHINESEPHRASE_FINALCOMMITCS,
                          CMD_CHINESEPHRASE_FINALCOMMITSC, CMD_CHINESEPHRASE_PICNOTFOUNDCS>;

}  // namespace CSProto
