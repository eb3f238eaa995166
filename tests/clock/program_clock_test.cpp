// The program's time: exact delays, its own work counted, the host's late
// wake-ups not.

#include "host/clock/program_clock.h"

#include <gtest/gtest.h>

namespace glimtok::host {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

const auto t0 = ProgramClock::Clock::time_point{} + std::chrono::hours(1);

// Waits for a delay as a host does: until its end, waking `late`.
ProgramClock::Clock::time_point delay(ProgramClock& clock, std::uint32_t delay_ms,
                                      ProgramClock::Clock::time_point now,
                                      ProgramClock::Clock::duration late) {
  const auto end = clock.start_delay(delay_ms, now) + late;
  clock.end_delay(end);
  return end;
}

TEST(ProgramClock, TimesAToneByItsDelayNotByTheHostsLateWakeUp) {
  ProgramClock clock(milliseconds(10));
  // Sound(50); Delay(50); NoSound, the host waking 0.7 ms late.
  const auto start = clock.program_time_at(t0);
  EXPECT_TRUE(start.caught_up);
  EXPECT_EQ(clock.start_delay(50, t0), t0 + milliseconds(50)) << "the wall time to wait for";
  clock.end_delay(t0 + milliseconds(50) + microseconds(700));
  const auto stop = clock.program_time_at(t0 + milliseconds(50) + microseconds(710));
  EXPECT_FALSE(stop.caught_up);
  EXPECT_EQ(stop.time - start.time, milliseconds(50) + microseconds(10));
}

TEST(ProgramClock, CountsTheProgramsOwnWorkBetweenTwoClicks) {
  ProgramClock clock(milliseconds(10));
  // Two clicks with 2 ms of drawing between them.
  const auto first = clock.program_time_at(t0).time;
  auto now = delay(clock, 50, t0, microseconds(600));
  const auto first_stop = clock.program_time_at(now).time;
  now += milliseconds(2);
  const auto second = clock.program_time_at(now).time;
  now = delay(clock, 50, now, microseconds(900));
  const auto second_stop = clock.program_time_at(now).time;
  EXPECT_EQ(first_stop - first, milliseconds(50));
  EXPECT_EQ(second - first_stop, milliseconds(2));
  EXPECT_EQ(second_stop - second, milliseconds(50));
}

TEST(ProgramClock, RunsOfDelaysDoNotDriftUntilTheLagPassesTheSlack) {
  ProgramClock clock(milliseconds(10));
  const auto start = clock.program_time_at(t0).time;
  auto now = t0;
  // Ten late wake-ups of 0.9 ms: 9 ms behind the wall clock, within the slack.
  for (int i = 0; i < 10; ++i) now = delay(clock, 200, now, microseconds(900));
  const auto after_ten = clock.program_time_at(now);
  EXPECT_EQ(after_ten.time - start, milliseconds(2000));
  EXPECT_FALSE(after_ten.caught_up);
  // Two more pass it: the program's time is the wall clock's again.
  for (int i = 0; i < 2; ++i) now = delay(clock, 200, now, microseconds(900));
  const auto caught = clock.program_time_at(now);
  EXPECT_TRUE(caught.caught_up);
  EXPECT_EQ(caught.time, now);
}

TEST(ProgramClock, IsTheWallClockAfterAKeyWait) {
  ProgramClock clock(milliseconds(10));
  clock.program_time_at(t0);
  const auto now = delay(clock, 50, t0, milliseconds(1));
  clock.waited_for_key();
  const auto after_key = clock.program_time_at(now + milliseconds(2500));
  EXPECT_TRUE(after_key.caught_up);
  EXPECT_EQ(after_key.time, now + milliseconds(2500));
  EXPECT_FALSE(clock.program_time_at(now + milliseconds(2501)).caught_up);
}

TEST(ProgramClock, CountsTheHostsOwnWorkInACallAsLatenessNotAsTheTone) {
  ProgramClock clock(milliseconds(250));
  clock.waited_for_key();
  // Sound(50) opens the audio device first, which takes 7 ms; then Delay(50); NoSound.
  clock.host_took(milliseconds(7));
  const auto start = clock.program_time_at(t0 + milliseconds(7));
  EXPECT_TRUE(start.caught_up);
  EXPECT_EQ(start.time, t0) << "the tone keeps the moment the program made it";
  const auto now = delay(clock, 50, t0 + milliseconds(7), microseconds(400));
  EXPECT_EQ(clock.program_time_at(now).time - start.time, milliseconds(50));
  // Beyond the slack the program's time catches up with the wall clock.
  clock.host_took(milliseconds(300));
  EXPECT_EQ(clock.program_time_at(now + milliseconds(300)).time, now + milliseconds(300));
}

}  // namespace
}  // namespace glimtok::host
