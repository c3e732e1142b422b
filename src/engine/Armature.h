// Skeletal animations as headless stand-ins: the data manager registers armature files (the project's
// JSON form, whatever their extension: see res/README.md), an armature is created by name with its
// bones and their displays, and its animation plays movements by name or index for their frame counts,
// sending start, loop-complete and complete events. Nothing is drawn or moved.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng {

struct MovementData {
    std::string name;
    int frames = 0;     // length in frames
    bool loop = false;  // the file's loop setting
    float speed = 1.f;  // the file's speed factor
};

struct BoneData {
    std::string name;
    std::vector<std::string> displays;  // picture names, by display index
    int displayIndex = 0;               // shown at creation (-1 none)
};

struct ArmatureData {
    std::string name;
    std::string file;
    float frameRate = 60.f;  // frames per second at speed 1
    std::vector<MovementData> movements;
    std::vector<BoneData> bones;

    const MovementData* findMovement(const std::string& name) const;
};

// The engine's armature store.
class ArmatureDataManager {
public:
    static ArmatureDataManager* getInstance();

    // Reads an armature file through FileUtils and registers its armature (named by the file's "name",
    // else by the file name without folders and extension). A file already registered is not read
    // again. False when the file is missing or is no armature description.
    bool addArmatureFileInfo(const std::string& path);
    // Registers an armature description given as JSON text under a file name.
    bool addArmatureFromJson(const std::string& path, const std::string& jsonText);
    void removeArmatureFileInfo(const std::string& path);
    bool isFileRegistered(const std::string& path) const;

    const ArmatureData* getArmatureData(const std::string& name) const;
    std::shared_ptr<const ArmatureData> getSharedArmatureData(const std::string& name) const;
    void clear();

private:
    ArmatureDataManager() = default;
    std::map<std::string, std::shared_ptr<const ArmatureData>> _armatures;  // by armature name
    std::map<std::string, std::string> _files;                              // path -> armature name
};

// One bone: a node carrying displays (pictures by name, or nodes), one of which is shown.
class Bone : public Node {
public:
    static Bone* create(const std::string& name);
    std::string getDescription() const override { return "Bone"; }

    // Puts a picture name, or a node, at the display index (appending when index is -1 or past the end).
    void addDisplay(const std::string& picture, int index);
    void addDisplay(Node* display, int index);
    // Shows display index (-1: none). An index outside the displays is ignored.
    void changeDisplayWithIndex(int index, bool force = false);
    int getDisplayIndex() const { return _displayIndex; }
    int getDisplayCount() const { return static_cast<int>(_displays.size()); }
    // The picture name at an index ("" for a node display or a bad index).
    std::string getDisplayName(int index) const;
    // The node of the shown display, when it is one.
    Node* getDisplayRenderNode() const;

private:
    struct Display {
        std::string picture;
        RefPtr<Node> node;
    };
    std::vector<Display> _displays;
    int _displayIndex = -1;
};

class Armature;

enum class MovementEventType { START, COMPLETE, LOOP_COMPLETE };
using MovementEventCallback =
    std::function<void(Armature*, MovementEventType, const std::string& movementID)>;

// An armature's player. Events are sent from the armature's per-frame update (so only while the armature
// is in the running scene): START in the first frame of a movement, LOOP_COMPLETE at each wrap of a
// looping movement, COMPLETE when a movement that does not loop has played all its frames.
class ArmatureAnimation {
public:
    explicit ArmatureAnimation(Armature* armature) : _armature(armature) {}

    // durationTo is accepted for the blend time and has no effect here. loop: -1 the file's setting,
    // 0 once, above 0 looping. An unknown name or index plays nothing and leaves the current movement.
    void play(const std::string& name, int durationTo = -1, int loop = -1);
    void playWithIndex(int index, int durationTo = -1, int loop = -1);
    void stop();
    void pause();
    void resume();
    // Goes to a frame of the current movement and stands (or plays on) there.
    void gotoAndPause(int frame);
    void gotoAndPlay(int frame);

    void setSpeedScale(float scale);
    float getSpeedScale() const { return _speedScale; }
    const std::string& getCurrentMovementID() const { return _movementID; }
    int getCurrentFrameIndex() const;
    int getMovementCount() const;
    // Seconds the current movement lasts at the current speed (0 without one).
    float getDuration() const;
    bool isPlaying() const { return _playing && !_paused; }
    bool isPaused() const { return _paused; }
    bool isComplete() const { return _complete; }

    void setMovementEventCallFunc(MovementEventCallback callback) { _callback = std::move(callback); }

    void update(float dt);

private:
    void start(const MovementData& movement, int loop);
    void emit(MovementEventType type);

    Armature* _armature;
    const MovementData* _movement = nullptr;
    std::string _movementID;
    bool _loop = false;
    bool _playing = false;
    bool _paused = false;
    bool _complete = false;
    bool _startPending = false;
    double _framesDone = 0.0;
    float _speedScale = 1.f;
    MovementEventCallback _callback;
};

class Armature : public Node {
public:
    // The armature of a registered name; an unknown name gives an armature without movements or bones.
    static Armature* create(const std::string& name);
    static Armature* create();
    ~Armature() override;
    std::string getDescription() const override { return "Armature"; }

    bool init(const std::string& name);
    bool init() override { return init(""); }

    ArmatureAnimation* getAnimation() { return _animation.get(); }
    // Null when the name was not registered.
    const ArmatureData* getArmatureData() const { return _data.get(); }
    Bone* getBone(const std::string& name) const;
    const std::map<std::string, RefPtr<Bone>>& getBoneDic() const { return _bones; }

    void update(float dt) override;

private:
    std::shared_ptr<const ArmatureData> _data;  // kept even when the store forgets the file
    std::unique_ptr<ArmatureAnimation> _animation;
    std::map<std::string, RefPtr<Bone>> _bones;  // also children of this node
};

}  // namespace eng
