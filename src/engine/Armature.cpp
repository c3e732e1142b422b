/*
 * Parses JSON armature descriptions into shared read-only data and plays their movements by
 * counting frames. A description passes through addArmatureFromJson into the store; Armature::init
 * looks it up there by name, builds the bones and keeps a share of the data. Playing only records
 * the movement in the player, and Armature::update then advances it by dt and sends the events. A
 * description therefore has to be registered before its armature is created, since the lookup is
 * not repeated later.
 */
#include "engine/Armature.h"

#include <algorithm>
#include <cmath>

#include "engine/FileUtils.h"
#include "engine/JsonRead.h"

namespace eng {

namespace {

// Summed frame fractions can land just short of a whole frame, so a count within this distance is
// taken as reached: 9.99995 reads as frame 10.
constexpr double kFrameTolerance = 1e-4;

// Only the last extension is cut: "ui/hero.v2.json" gives "hero.v2".
std::string baseNameWithoutExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

// The result points into the movements vector, so it lasts only as long as this data. Of two
// movements with one name, the first is found.
const MovementData* ArmatureData::findMovement(const std::string& movementName) const {
    for (const auto& m : movements)
        if (m.name == movementName) return &m;
    return nullptr;
}

// ---- ArmatureDataManager ----

ArmatureDataManager* ArmatureDataManager::getInstance() {
    static ArmatureDataManager instance;
    return &instance;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& path) {
    // To load a changed file again, remove it first; addArmatureFromJson, in contrast, replaces
    // what the path had registered.
    if (_files.count(path)) return true;
    FileUtils& files = FileUtils::getInstance();
    if (!files.isFileExist(path)) return false;
    return addArmatureFromJson(path, files.getStringFromFile(path));
}

bool ArmatureDataManager::addArmatureFromJson(const std::string& path, const std::string& jsonText) {
    rapidjson::Document doc;
    // Parsing finishes before either map is touched, so bad text leaves an earlier registration of
    // the path in place.
    if (!json::parse(doc, jsonText, json::kFileBounds) || !doc.IsObject()) return false;

    auto data = std::make_shared<ArmatureData>();
    data->file = path;
    data->name = json::getString(doc, "name", baseNameWithoutExtension(path));
    const float rate = json::getFloat(doc, "frameRate", 0.f);
    // A missing, zero or negative rate keeps the default of 60, so getDuration() has no zero
    // divisor from here. The movement speed below is guarded the same way.
    if (rate > 0.f) data->frameRate = rate;

    if (const json::Value* movements = json::getArray(doc, "movements")) {
        for (const auto& m : movements->GetArray()) {
            const json::Value* name = json::member(m, "name");
            if (!name || !name->IsString()) continue;
            MovementData movement;
            movement.name = name->GetString();
            movement.frames = std::max(0, json::getInt(m, "frames", 0));
            movement.loop = json::getBool(m, "loop", false);
            const float speed = json::getFloat(m, "speed", 1.f);
            if (speed > 0.f) movement.speed = speed;
            data->movements.push_back(movement);
        }
    }
    if (const json::Value* bones = json::getArray(doc, "bones")) {
        for (const auto& b : bones->GetArray()) {
            const json::Value* name = json::member(b, "name");
            if (!name || !name->IsString()) continue;
            BoneData bone;
            bone.name = name->GetString();
            // An entry that is not a string becomes an empty name instead of being dropped, so the
            // displays after it keep their indices and displayIndex still matches.
            if (const json::Value* displays = json::getArray(b, "displays"))
                for (const auto& d : displays->GetArray())
                    bone.displays.push_back(d.IsString() ? d.GetString() : "");
            bone.displayIndex = json::getInt(b, "displayIndex", 0);
            data->bones.push_back(bone);
        }
    }

    // Clears the path's old entry first, otherwise a file whose armature name changed would leave
    // the old name behind.
    removeArmatureFileInfo(path);
    _files[path] = data->name;
    // An armature of the same name from another file is replaced here, while that file's path
    // stays in _files.
    _armatures[data->name] = std::move(data);
    return true;
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& path) {
    const auto f = _files.find(path);
    if (f == _files.end()) return;
    const auto a = _armatures.find(f->second);
    // Two paths can map to one armature name. The entry is erased only if it came from this path,
    // so removing the earlier file keeps the later file's armature.
    if (a != _armatures.end() && a->second->file == path) _armatures.erase(a);
    _files.erase(f);
}

bool ArmatureDataManager::isFileRegistered(const std::string& path) const {
    return _files.count(path) != 0;
}

// The pointer is borrowed: it stays valid while the store or some armature still shares the data.
const ArmatureData* ArmatureDataManager::getArmatureData(const std::string& name) const {
    return getSharedArmatureData(name).get();
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::getSharedArmatureData(
    const std::string& name) const {
    const auto a = _armatures.find(name);
    return a == _armatures.end() ? nullptr : a->second;
}

void ArmatureDataManager::clear() {
    _armatures.clear();
    _files.clear();
}

// ---- Bone ----

Bone* Bone::create(const std::string& name) {
    Bone* bone = createRef<Bone>();
    if (bone) bone->setName(name);
    return bone;
}

// No gap is ever made: with two displays, index 5 appends at index 2. The shown index does not
// change, so a new bone shows nothing until changeDisplayWithIndex is called.
void Bone::addDisplay(const std::string& picture, int index) {
    Display d{picture, nullptr};
    if (index < 0 || index >= static_cast<int>(_displays.size()))
        _displays.push_back(d);
    else
        _displays[static_cast<size_t>(index)] = d;
}

void Bone::addDisplay(Node* display, int index) {
    Display d{"", display};
    if (index < 0 || index >= static_cast<int>(_displays.size()))
        _displays.push_back(d);
    else
        _displays[static_cast<size_t>(index)] = d;
}

void Bone::changeDisplayWithIndex(int index, bool force) {
    if (index < -1 || index >= static_cast<int>(_displays.size())) return;
    if (index == _displayIndex && !force) return;
    _displayIndex = index;
}

std::string Bone::getDisplayName(int index) const {
    if (index < 0 || index >= static_cast<int>(_displays.size())) return "";
    return _displays[static_cast<size_t>(index)].picture;
}

Node* Bone::getDisplayRenderNode() const {
    // The index is -1 until a display is chosen. A shown picture display also gives null, as its
    // node is empty.
    if (_displayIndex < 0 || _displayIndex >= static_cast<int>(_displays.size())) return nullptr;
    return _displays[static_cast<size_t>(_displayIndex)].node.get();
}

// ---- ArmatureAnimation ----

void ArmatureAnimation::play(const std::string& name, int, int loop) {
    const ArmatureData* data = _armature->getArmatureData();
    const MovementData* movement = data ? data->findMovement(name) : nullptr;
    if (movement) start(*movement, loop);
}

void ArmatureAnimation::playWithIndex(int index, int, int loop) {
    const ArmatureData* data = _armature->getArmatureData();
    if (!data || index < 0 || index >= static_cast<int>(data->movements.size())) return;
    start(data->movements[static_cast<size_t>(index)], loop);
}

void ArmatureAnimation::start(const MovementData& movement, int loop) {
    // Points into the data that the armature shares, so it outlives removal of the file from the
    // store.
    _movement = &movement;
    _movementID = movement.name;
    _loop = loop < 0 ? movement.loop : loop > 0;
    _playing = true;
    _paused = false;
    _complete = false;
    // START waits for the next update, so a callback set right after play() still receives it.
    // Playing the current movement again also restarts it at frame 0 with a new START.
    _startPending = true;
    _framesDone = 0.0;
}

// The movement and its frame count are kept, so gotoAndPlay can start it again; resume() alone
// cannot, as _playing is false.
void ArmatureAnimation::stop() {
    _playing = false;
    _paused = false;
    _startPending = false;
}

void ArmatureAnimation::pause() {
    if (_playing) _paused = true;
}

void ArmatureAnimation::resume() {
    _paused = false;
}

void ArmatureAnimation::gotoAndPause(int frame) {
    // Has to come before the pause, because gotoAndPlay clears _paused.
    gotoAndPlay(frame);
    if (_movement) _paused = true;
}

void ArmatureAnimation::gotoAndPlay(int frame) {
    if (!_movement) return;
    const int last = _movement->frames;
    // Clamped to 0 up to the frame count: frame 50 of a 30-frame movement becomes 30, which
    // completes or wraps at the next update.
    _framesDone = frame < 0 ? 0.0 : static_cast<double>(frame > last ? last : frame);
    _playing = true;
    _paused = false;
    _complete = false;
}

void ArmatureAnimation::setSpeedScale(float scale) {
    // Zero, negative, infinite or NaN values keep the previous scale, which getDuration() divides
    // by.
    if (scale > 0.f && std::isfinite(scale)) _speedScale = scale;
}

int ArmatureAnimation::getCurrentFrameIndex() const {
    // A completed movement stands at its frame count, so 30 frames end at index 30, not 29.
    return static_cast<int>(std::floor(_framesDone + kFrameTolerance));
}

int ArmatureAnimation::getMovementCount() const {
    const ArmatureData* data = _armature->getArmatureData();
    return data ? static_cast<int>(data->movements.size()) : 0;
}

float ArmatureAnimation::getDuration() const {
    const ArmatureData* data = _armature->getArmatureData();
    if (!_movement || !data) return 0.f;
    // For example, 30 frames at rate 60, speed 1 and scale 2 last 0.25 seconds.
    return static_cast<float>(_movement->frames) / (data->frameRate * _movement->speed * _speedScale);
}

void ArmatureAnimation::emit(MovementEventType type) {
    if (_callback) {
        auto callback = _callback;  // the callback may replace itself
        callback(_armature, type, _movementID);
    }
}

void ArmatureAnimation::update(float dt) {
    if (!_playing || _paused || !_movement) return;
    if (_startPending) {
        _startPending = false;
        emit(MovementEventType::START);
        // A movement begun by the callback has its own START pending, so it waits for the next
        // update and does not use up this dt.
        if (!_playing || _paused || _startPending) return;  // the callback changed the movement
    }
    const double frames = _movement->frames;
    _framesDone +=
        static_cast<double>(dt) * _armature->getArmatureData()->frameRate * _movement->speed * _speedScale;
    if (_framesDone + kFrameTolerance < frames) return;
    if (_loop) {
        // A looping movement without frames would never leave the subtraction below, so it stays
        // at 0 and sends no LOOP_COMPLETE.
        if (frames <= 0.0) {
            _framesDone = 0.0;
            return;
        }
        while (_framesDone + kFrameTolerance >= frames) _framesDone -= frames;
        // The wrap keeps the remainder: 95 of 30 frames leaves 5, with one event for all three
        // wraps. The tolerance can wrap slightly early, as 29.99995 does to -0.00005, which is
        // raised to 0.
        if (_framesDone < 0.0) _framesDone = 0.0;
        emit(MovementEventType::LOOP_COMPLETE);
        return;
    }
    _framesDone = frames;
    // The end state is set before the event, so a play() inside the callback is not overwritten.
    _playing = false;
    _complete = true;
    emit(MovementEventType::COMPLETE);  // may play the next movement
}

// ---- Armature ----

Armature* Armature::create(const std::string& name) {
    return createRef<Armature>(name);
}

Armature* Armature::create() {
    return createRef<Armature>(std::string());
}

Armature::~Armature() = default;

bool Armature::init(const std::string& name) {
    if (!Node::init()) return false;
    setName(name);
    _animation = std::make_unique<ArmatureAnimation>(this);
    _data = name.empty() ? nullptr : ArmatureDataManager::getInstance()->getSharedArmatureData(name);
    if (_data) {
        for (const auto& b : _data->bones) {
            Bone* bone = Bone::create(b.name);
            if (!bone) return false;
            for (const auto& d : b.displays) bone->addDisplay(d, -1);
            // Has to follow the displays, since an index outside them is ignored. A bad index in
            // the file leaves the bone at -1, showing nothing.
            bone->changeDisplayWithIndex(b.displayIndex, true);
            addChild(bone);
            // With duplicate bone names the last one is found by name, though all of them are
            // children.
            _bones[b.name] = bone;
        }
    }
    scheduleUpdate();
    return true;
}

Bone* Armature::getBone(const std::string& name) const {
    const auto b = _bones.find(name);
    return b == _bones.end() ? nullptr : b->second.get();
}

void Armature::update(float dt) {
    _animation->update(dt);
}

}  // namespace eng
