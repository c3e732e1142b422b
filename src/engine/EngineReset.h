// One reset of every engine-wide registry, for tests: the director (scenes, actions, schedules,
// screen settings), the render queue, every listener except those of process-wide objects
// (EventDispatcher::keepOnReset), the notification centre, the picture, frame and shader caches, the
// keyboard stand-in, the touches down and the touch delivery order, the list views' clipping default,
// the layout class registry, the timelines, the armatures and the camera orbit records. The test
// fixtures call it before and after each test, so no test leaks state into the next.
#pragma once

namespace eng {

void resetEngineForTests();

}  // namespace eng
