// Fuzz target for what the fishing game does with a server frame: the frame goes through the link's
// bounded job parse into the queue, the worker's handler runs the queued job on a play scene (its
// layers, seats and wheel as in a room), the state control takes its step, a wheel frame is handed
// to the dragon wheel as the state control does once the entry animation ended, and the play runs on
// for a while on the fake clock. Every input ends the visit as the game does.
//
// Input: byte 0 picks the form, bytes 1-2 a count, the rest is the text. Form 0 is a job text as is;
// forms 1 to 3 build a dragon-house frame whose "seq1", a dragon-palace frame whose "result", and a
// hands wheel frame whose "seqs" list holds the text count * 8 times, so that short inputs reach
// lists far past the wheel's bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/DataManager.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EngineReset.h"
#include "engine/FileUtils.h"
#include "engine/Plist.h"
#include "engine/SpriteFrameCache.h"
#include "engine/UserDefault.h"
#include "fishing/FishingModule.h"
#include "fishing/net/NetWorkWorker.h"
#include "fishing/net/PostOffice.h"
#include "fishing/play/PlayLayers.h"
#include "fishing/play/Scenes.h"
#include "fishing/state/Common.h"
#include "fishing/state/GameCenter.h"
#include "fishing/state/JsonMember.h"
#include "fishing/state/Pool.h"
#include "fishing/state/StateControl.h"
#include "fishing/state/SystemConst.h"

namespace {

std::string g_writable;
NetWorkWorker* g_worker = nullptr;

void startOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    eng::Clock::useFake(true);
    char folder[] = "/tmp/hc_fuzz_fishing_XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    g_writable = std::string(folder) + "/";
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_writable, ec);
    });
    eng::FileUtils::getInstance().setResourceRoot(std::string(HC_RES_DIR) + "/");
    eng::FileUtils::getInstance().setWritableRoot(g_writable);
    installFishingModule();
    SystemConst* sc = SystemConst::getInstance();
    sc->loadSettings();
    sc->m_scaleX = 0.625f;
    sc->m_routeTable = eng::readPlistFile("res/fish/new_points.plist");
    sc->m_fishImageTable = eng::readPlistFile("res/fish/FishImageFileName.plist")["fishTeamID"];
    sc->m_fishBodyTable = eng::readPlistFile("res/fish/fish_body_chipmunk.plist");
    // A worker without a link: its handler runs the jobs, nothing is sent anywhere.
    sc->setNetWorker(std::make_unique<NetWorkWorker>(nullptr));
    g_worker = sc->getNetWorker();
}

// A room of the player (seat 0) and another player (seat 1), with the play scene's layers.
void enterRoom() {
    eng::Director* director = eng::Director::getInstance();
    director->setDesignResolutionSize(450, 800, eng::ResolutionPolicy::EXACT_FIT);
    auto* frames = eng::SpriteFrameCache::getInstance();
    for (const char* sheet : {"res/UI/UI1", "res/UI/UI2", "res/UI/UI3", "res/UI/UI4", "res/UI/UI5"})
        frames->addSpriteFramesWithFile(std::string(sheet) + ".plist", std::string(sheet) + ".png");
    eng::Scene* scene = eng::Scene::create();
    director->runWithScene(scene);
    director->step(1.f / 60.f);
    GameCenter* gc = GameCenter::getInstance();
    SystemConst* sc = SystemConst::getInstance();
    gc->init();
    gc->m_playScene = scene;
    GameBgLayer* bg = GameBgLayer::create();
    FishLayer* fish = FishLayer::create();
    TouchLayer* touch = TouchLayer::create();
    UserLayer* user = UserLayer::create();
    EffectLayer* effect = EffectLayer::create();
    scene->addChild(bg, PlayZ::kBackground);
    scene->addChild(fish, PlayZ::kFish);
    scene->addChild(touch, PlayZ::kTouch);
    scene->addChild(user, PlayZ::kUser);
    scene->addChild(effect, PlayZ::kEffect);
    UILayer* ui = UILayer::create(scene);
    scene->addChild(ui, PlayZ::kUI);
    gc->m_fishLayer = fish;
    gc->m_userLayer = user;
    gc->m_effectLayer = effect;
    gc->m_inPlayScene = true;
    sc->m_bgLayer = bg;
    sc->m_touchLayer = touch;
    sc->m_userLayer = user;
    sc->m_effectLayer = effect;
    sc->m_uiLayer = ui;
    const auto deal = [](const char* text) {
        rapidjson::Document d;
        d.Parse(text);
        POSTOFFICE::DealMessage(d);
    };
    deal(R"({"type":"get_user_info","user_id":"u1","bullet":"5000","ship_number":"0","qtbullet":"2"})");
    deal(R"({"type":"into_ship","status":1,"scene":"1","user_id":"u1","plat_coin":"1000","cb_status":"2"})");
    gc->m_sceneNumber = 1;
    deal(R"({"type":"get_users_from_ship","bullet1":"5000","ship_number1":"0","user_id1":"u1","ex1":"3",)"
         R"("bullet2":"3000","ship_number2":"1","user_id2":"u2","ex2":"1"})");
    gc->m_sceneState = 1;
    sc->m_sceneStatePending = true;
    StateControl::step();
    deal(R"({"type":"refresh_dragon","scene":"1","types":"r1,r2","ids":"f1,f2"})");
    gc->m_dragonUser = "u1";
    gc->m_seats[0]->userId = "u1";
    gc->clearJobs();
}

std::string listOf(const std::string& item, size_t n) {
    std::string out;
    for (size_t i = 0; i < n && out.size() < (1u << 20); ++i) out += (i ? "," : "") + item;
    return out;
}

std::string frameText(const uint8_t* data, size_t size) {
    if (size < 3) return std::string(reinterpret_cast<const char*>(data), size);
    const size_t count = (static_cast<size_t>(data[1]) << 8 | data[2]) * 8;  // up to 524,280 items
    std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);
    // The text stands in one JSON string.
    for (char& c : text)
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '9';
    const std::string wrap = "{\"jobType\":\"Receive\",\"jobData\":";
    switch (data[0] % 4) {
        case 1:
            return wrap + R"({"type":"dd_step1","user_id":"u1","seq":"0","result":"1","seq1":")" +
                   listOf(text, count) + "\"}}";
        case 2:
            return wrap +
                   R"({"type":"dp_step1","user_id":"u1","dragon_type":"max600","seq":"1,2,3,4,5,6",)"
                   R"("result":")" +
                   listOf(text, count) + "\"}}";
        case 3:
            return wrap +
                   R"({"type":"dp_step1","user_id":"u1","dragon_type":"hands","results":"1,2",)"
                   R"("seqs":")" +
                   listOf(text, count) + "\"}}";
        default:
            return text;
    }
}

bool handledHere(const std::string& jobType) {
    // The jobs a server frame or the link's end becomes; link jobs (Init, Send, Status) would open
    // or use a link and are left out.
    return jobType == "Receive" || jobType == "ReceiveOtherShoot" || jobType == "ReceiveKillFish" ||
           jobType == "ReceiveCB" || jobType == "ChatInfo";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    startOnce();
    eng::resetEngineForTests();
    eng::UserDefault::getInstance().reset();
    enterRoom();
    GameCenter* gc = GameCenter::getInstance();
    eng::Director* director = eng::Director::getInstance();
    NetWorkWorker::postMessage(frameText(data, size));
    if (std::unique_ptr<rapidjson::Document> job = gc->takeJob()) {
        if (handledHere(COMMON::getStrValue(*job, "jobType"))) {
            g_worker->onMessage(*job);
            StateControl::step();
            const rapidjson::Value* frame = jsonMember(*job, "jobData");
            const std::string type = frame ? COMMON::getStrValue(*frame, "type") : std::string();
            GameBgLayer* bg = SystemConst::getInstance()->m_bgLayer;
            if (bg && frame && (type == "dd_step1" || type == "dp_step1" || type == "into_ship"))
                bg->generateTurnTable(*frame);
            // The flights and spins play out (a spin takes a minute).
            for (int i = 0; i < 90; ++i) director->step(1.f);
        }
    }
    gc->clearJobs();
    gc->endVisit();
    gc->m_playScene = nullptr;
    eng::resetEngineForTests();
    Pool::getInstance()->releaseTaken();
    return 0;
}
