/*
 * Holds the one process-wide registry, built on first use, and empties its slot groups.
 */
#include "core/ServiceRegistry.h"

ServiceRegistry& ServiceRegistry::get() {
    static ServiceRegistry registry;
    return registry;
}

void ServiceRegistry::clear() {
    startup = {};
    link = {};
    pictures = {};
    messageBox = {};
    lobby = {};
    games = {};
    hall = {};
    fishing = {};
}
