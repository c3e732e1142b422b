/*
 * Searches the recorded calls for one that starts with a prefix.
 */
#include "fishing/play/PlayLayers.h"

bool CallLog::called(const std::string& prefix) const {
    for (const std::string& c : m_calls)
        if (c.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}
