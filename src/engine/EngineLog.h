// Lines the engine layer reports about a request it refuses (a widget that cannot be cloned, ...).
// The application hands them to the system's log by installing a sink at start-up; until one is
// installed they go to stderr. Render thread only, as the requests that cause them.
#pragma once

#include <functional>
#include <string>

namespace eng {

using LogSink = std::function<void(const std::string& line)>;

// Replaces the sink (an empty one restores stderr); returns the sink it replaced.
LogSink setLogSink(LogSink sink);
void logLine(const std::string& line);

}  // namespace eng
