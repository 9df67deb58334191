/*
 * Tests that process_events increments its counter, calls the observer and then the dispatcher's
 * hook, and that delay_with_events hands its millisecond wait to the dispatcher.
 */
#include "platform/events.h"

#include <gtest/gtest.h>

#include <vector>

namespace lilan::platform {
namespace {

TEST(ProcessEvents, CountsObservesAndDispatches) {
  std::vector<int> seen;
  set_event_dispatcher({.process_events = [&] { seen.push_back(2); }, .delay_with_events = {}});
  set_process_events_observer([&] { seen.push_back(1); });
  const auto before = process_events_count();

  process_events();

  EXPECT_EQ(process_events_count(), before + 1);
  // 1 before 2: the observer runs before the dispatcher.
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  // Resetting both hooks stops later tests from calling lambdas that capture this test's locals.
  set_event_dispatcher({});
  set_process_events_observer({});
}

TEST(DelayWithEvents, HandsTheWaitToTheDispatcher) {
  std::int32_t asked = 0;
  set_event_dispatcher(
      {.process_events = {}, .delay_with_events = [&](std::int32_t ms) { asked = ms; }});
  delay_with_events(100);
  EXPECT_EQ(asked, 100);
  set_event_dispatcher({});
}

}  // namespace
}  // namespace lilan::platform
