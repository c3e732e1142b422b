/*
 * Runs named frame ranges as timers and keeps them in a registry by file name. Playing one
 * schedules a step that turns elapsed seconds into frames and adds them to a running total; once
 * the total covers the range, the timeline either wraps around or stops and calls its end
 * callback. Timelines come from a file's JSON list or are added singly, and lookups first cut the
 * given path to its last component. Load numbers from one shared counter let a caller stop the
 * timelines of the load it knows and leave a later load's alone.
 */
#include "engine/Timeline.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/JsonRead.h"
#include "engine/Scheduler.h"

namespace eng {

namespace {
// Frames by which summed frame times may fall short of the range and still count as its end.
constexpr double kFrameTolerance = 1e-4;
}  // namespace

TimelineAction* TimelineAction::create(const std::string& name, int startFrame, int endFrame, bool loop,
                                       float speed) {
    auto* t = new (std::nothrow) TimelineAction();
    if (!t) return nullptr;
    t->_name = name;
    t->_startFrame = startFrame;
    t->_endFrame = endFrame < startFrame ? startFrame : endFrame;
    t->_loop = loop;
    // Goes through the setter so that a zero, negative or non-finite speed leaves the default of
    // 1.
    t->setSpeed(speed);
    t->autorelease();
    return t;
}

TimelineAction::~TimelineAction() {
    // The scheduled update captures this object's bare pointer, so it must be gone before the
    // object is.
    if (_playing) Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

float TimelineAction::getDuration() const {
    // Looping and pauses are not counted: frames 0 to 30 last 0.5 s at speed 1 and 0.25 s at speed
    // 2.
    return static_cast<float>(getFrameCount()) / (kFramesPerSecond * _speed);
}

void TimelineAction::setSpeed(float speed) {
    // NaN fails the comparison and infinity fails isfinite. The speed thus stays above zero, which
    // the division in getDuration relies on.
    if (speed > 0.f && std::isfinite(speed)) _speed = speed;
}

void TimelineAction::play(std::function<void()> onEnd) {
    _onEnd = std::move(onEnd);
    _framesDone = 0.0;
    _loops = 0;
    _paused = false;
    _playing = true;
    Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, [this](float dt) { step(dt); });
}

void TimelineAction::stop() {
    // A stopped timeline has nothing scheduled. The frame total is left as it is, so
    // getCurrentFrame keeps reporting where the timeline stopped.
    if (!_playing) return;
    _playing = false;
    _paused = false;
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void TimelineAction::pause() {
    // The update stays scheduled while paused; step just returns without counting the time.
    if (_playing) _paused = true;
}

void TimelineAction::resume() {
    _paused = false;
}

int TimelineAction::getCurrentFrame() const {
    // The tolerance keeps a total such as 4.99995, short through rounding, from showing as frame 4
    // instead of 5.
    const int frame = _startFrame + static_cast<int>(std::floor(_framesDone + kFrameTolerance));
    return frame > _endFrame ? _endFrame : frame;
}

void TimelineAction::step(float dt) {
    if (!_playing || _paused) return;
    const double frames = getFrameCount();
    _framesDone += static_cast<double>(dt) * kFramesPerSecond * _speed;
    if (_framesDone + kFrameTolerance < frames) return;
    if (_loop) {
        // An empty range would make the loop below subtract zero forever. Such a timeline keeps
        // playing at its start frame and counts no passes.
        if (frames <= 0.0) {
            _framesDone = 0.0;
            return;
        }
        // One long frame may cover several passes: with 30 frames in the range and a total of 70,
        // two passes are counted and 10 frames carry over.
        while (_framesDone + kFrameTolerance >= frames) {
            _framesDone -= frames;
            ++_loops;
        }
        // A pass accepted within the tolerance can leave a tiny negative rest, such as 29.99995 -
        // 30.
        if (_framesDone < 0.0) _framesDone = 0.0;
        return;
    }
    // Drops any overshoot, so the finished timeline reports exactly its end frame.
    _framesDone = frames;
    stop();
    if (_onEnd) {
        // Moved to a local because the callback may call play, which assigns _onEnd and would
        // otherwise destroy the function while it runs.
        auto onEnd = std::move(_onEnd);
        _onEnd = nullptr;
        onEnd();  // may play this timeline again, or release it: nothing of this object is used after
    }
}

// ---- TimelineManager ----

TimelineManager* TimelineManager::getInstance() {
    static TimelineManager instance;
    return &instance;
}

std::string TimelineManager::keyForFile(const std::string& file) {
    // Files of the same name in different folders share one entry, so loading one replaces the
    // other's timelines.
    const auto slash = file.find_last_of('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

bool TimelineManager::loadFromJson(const std::string& file, const std::string& jsonText) {
    rapidjson::Document doc;
    // Checked before the registry is touched: a text that fails to parse leaves the file's earlier
    // timelines registered.
    if (!json::parse(doc, jsonText, json::kFileBounds) || !doc.IsObject()) return false;
    FileTimelines& entry = _files[keyForFile(file)];
    entry.byName.clear();  // the earlier load's timelines stay with the instances read with them
    // Counting starts at 1, so 0 remains the answer for a file that was never loaded.
    entry.loadNumber = ++_loads;
    auto& timelines = entry.byName;
    const json::Value* animations = json::getArray(doc, "animations");
    // A layout without animations is still a successful load, and hasFile then answers true for
    // it.
    if (!animations) return true;
    for (const auto& a : animations->GetArray()) {
        const json::Value* name = json::member(a, "name");
        if (!name || !name->IsString()) continue;
        TimelineAction* t = TimelineAction::create(
            name->GetString(), json::getInt(a, "startFrame", 0), json::getInt(a, "endFrame", 0),
            json::getBool(a, "loop", false), json::getFloat(a, "speed", 1.f));
        // When a name occurs twice in the list, the later entry wins.
        if (t) timelines[t->getName()] = t;
    }
    return true;
}

bool TimelineManager::loadFile(const std::string& path) {
    FileUtils& files = FileUtils::getInstance();
    if (!files.isFileExist(path)) return false;
    return loadFromJson(path, files.getStringFromFile(path));
}

void TimelineManager::addTimeline(const std::string& file, TimelineAction* timeline) {
    if (!timeline) return;
    // Creates the entry for an unknown file, with load number 0. An existing entry keeps its
    // number, so stopLoad for that load also stops timelines added here.
    auto& timelines = _files[keyForFile(file)].byName;
    auto it = timelines.find(timeline->getName());
    // Adding the same object again must not interrupt it; only a different timeline of that name
    // is stopped.
    if (it != timelines.end() && it->second.get() != timeline) it->second->stop();
    timelines[timeline->getName()] = timeline;
}

TimelineAction* TimelineManager::getTimeline(const std::string& file, const std::string& name) const {
    const auto f = _files.find(keyForFile(file));
    if (f == _files.end()) return nullptr;
    const auto t = f->second.byName.find(name);
    return t == f->second.byName.end() ? nullptr : t->second.get();
}

TimelineAction* TimelineManager::playTimeline(const std::string& file, const std::string& name,
                                              std::function<void()> onEnd) {
    TimelineAction* t = getTimeline(file, name);
    if (t) t->play(std::move(onEnd));
    return t;
}

std::vector<std::string> TimelineManager::getTimelineNames(const std::string& file) const {
    std::vector<std::string> names;
    const auto f = _files.find(keyForFile(file));
    if (f != _files.end())
        for (const auto& [name, t] : f->second.byName) names.push_back(name);
    return names;
}

bool TimelineManager::hasFile(const std::string& file) const {
    return _files.count(keyForFile(file)) != 0;
}

void TimelineManager::releaseTimelines(const std::string& file) {
    const auto f = _files.find(keyForFile(file));
    if (f == _files.end()) return;
    // The entry leaves the registry before the stops, and the local map holds the timelines until
    // they are done.
    auto timelines = std::move(f->second.byName);
    _files.erase(f);
    for (auto& [name, t] : timelines) t->stop();
}

uint64_t TimelineManager::getLoadNumber(const std::string& file) const {
    const auto f = _files.find(keyForFile(file));
    return f == _files.end() ? 0 : f->second.loadNumber;
}

void TimelineManager::stopLoad(const std::string& file, uint64_t loadNumber) {
    const auto f = _files.find(keyForFile(file));
    // A different number means the file was loaded again. If load 3 was followed by load 4,
    // stopping load 3 does nothing here.
    if (f == _files.end() || f->second.loadNumber != loadNumber) return;
    auto timelines = f->second.byName;  // a stop may not change the map, but keep the walk safe
    for (auto& [name, t] : timelines) t->stop();
}

std::map<std::string, RefPtr<TimelineAction>> TimelineManager::getTimelines(const std::string& file) const {
    const auto f = _files.find(keyForFile(file));
    if (f == _files.end()) return {};
    return f->second.byName;
}

void TimelineManager::releaseAll() {
    auto files = std::move(_files);
    // A moved-from map is only guaranteed to be valid, not empty. The load counter is not reset,
    // so old numbers are not given out again.
    _files.clear();
    for (auto& [file, entry] : files)
        for (auto& [name, t] : entry.byName) t->stop();
}

}  // namespace eng
