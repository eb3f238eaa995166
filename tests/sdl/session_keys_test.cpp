// The keys of a window session against a full keyboard buffer.

#include "host/sdl/session_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/compact_key_script.h"
#include "host/common/key_script.h"
#include "machine/bios_keys.h"
#include "support/recording_host.h"

namespace glimtok::sdl {
namespace {

using Clock = SessionKeys::Clock;

// Empties the buffer as it reads, keeping the characters and dropping the scan codes.
std::string drained(machine::KeyBuffer& keyboard) {
  std::string characters;
  while (const auto key = keyboard.pop()) characters += static_cast<char>(key->character);
  return characters;
}

// A text that does not parse makes std::get throw, which fails the test.
host::CompactKeyScript script_of(const std::string& text) {
  return host::CompactKeyScript(
      std::get<std::vector<host::ScriptKey>>(host::parse_key_script(text)));
}

// Seventeen letters due at once, two more than the buffer holds.
const std::string kSeventeen = "abcdefghijklmnopq";

// The buffer takes a to o at first. Reading a makes room for p alone, so the next drain gives b to
// p, and q follows only after that.
TEST(SessionKeys, AWatchedRecordingsKeysWaitForRoomAndNoneIsLost) {
  testing::RecordingHost host;
  SessionKeys session(host.machine);
  const Clock::time_point start = Clock::now();
  session.watch(script_of(kSeventeen), start);
  session.type_due_keys(start);
  EXPECT_EQ(host.machine.keyboard.size(), machine::KeyBuffer::kCapacity);
  // Due, but no room: nothing to wake for until a read.
  EXPECT_EQ(session.next_due(), std::nullopt);
  ASSERT_EQ(host.machine.keyboard.pop()->character, 'a');
  // The read is reported to the session, after which the waiting key is due again at its original
  // time, not at the time of the read.
  session.key_read();
  EXPECT_EQ(session.next_due(), start);
  session.type_due_keys(start);
  EXPECT_EQ(drained(host.machine.keyboard), kSeventeen.substr(1, 15));
  session.type_due_keys(start);
  EXPECT_EQ(drained(host.machine.keyboard), "q");
  EXPECT_FALSE(session.watching());
}

// Unlike the keys of a recording, those typed by the player do not wait: a to o stay in the
// buffer, p and q are lost, and nothing brings them back.
TEST(SessionKeys, ThePlayersKeysBeyondAFullBufferAreDroppedAsOnThePC) {
  testing::RecordingHost host;
  SessionKeys session(host.machine);
  const Clock::time_point start = Clock::now();
  for (char letter : kSeventeen) {
    session.type(machine::character_key(static_cast<std::uint8_t>(letter)), start);
  }
  EXPECT_EQ(drained(host.machine.keyboard), kSeventeen.substr(0, 15));
}

}  // namespace
}  // namespace glimtok::sdl
