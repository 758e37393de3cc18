// Events the layer reports to a driver (the robot prints them); not part of the system's interface.
#pragma once

#include <string>

namespace tsy {

using EventSink = void (*)(const std::string& line);

// Reports one event line, such as "sound PeelWAVE"; dropped when no sink is set. Thread-safe.
void ReportEvent(const std::string& line);
// Sets the sink that receives every event line; nullptr removes it.
void SetEventSink(EventSink sink);

}  // namespace tsy
