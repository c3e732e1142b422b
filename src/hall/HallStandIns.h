// Fills the hall services' slots of the service registry with the stand-ins of this folder.
#pragma once

void registerHallStandIns();
