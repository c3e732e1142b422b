/*
 * Passes report lines to one replaceable process-wide sink, or to stderr while it is empty.
 */
#include "engine/EngineLog.h"

#include <cstdio>
#include <utility>

namespace eng {

namespace {
LogSink& sink() {
    // Never deleted, so it can still be used during static destruction.
    static LogSink* current = new LogSink;
    return *current;
}
}  // namespace

LogSink setLogSink(LogSink next) {
    LogSink previous = std::move(sink());
    sink() = std::move(next);
    return previous;
}

void logLine(const std::string& line) {
    if (sink()) {
        sink()(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace eng
