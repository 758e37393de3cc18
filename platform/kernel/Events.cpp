/*
 * Passes reported lines to one process-wide sink; while none is set, lines are dropped.
 */
#include <atomic>

#include "tsy_events.h"

namespace {
std::atomic<tsy::EventSink> g_sink{nullptr};
}

namespace tsy {

void ReportEvent(const std::string& line) {
  EventSink sink = g_sink.load();
  if (sink) sink(line);
}

void SetEventSink(EventSink sink) { g_sink.store(sink); }

}  // namespace tsy
