/*
 * Packs script keys into a run of bytes and reads them back in order. The first byte of a step
 * tells its kind, and a wait is a step of its own before the key it belongs to. The reader checks
 * no bounds inside a step, so it relies on append() writing each one whole.
 */
#include "host/keys/compact_key_script.h"

#include "machine/bios_keys.h"

namespace glimtok::host {
namespace {

// Bytes below the printable ones that start a step other than a typed character.
constexpr std::uint8_t kKeyCode = 0x00;    // then the character and the scan code
constexpr std::uint8_t kCtrlBreak = 0x01;  // Ctrl+Break
constexpr std::uint8_t kWait = 0x02;       // then the wait before the next key, 7 bits a byte

bool is_typed_character(const machine::BiosKey& key) {
  // The range keeps typed characters clear of the step bytes 0 to 2. The comparison makes sure the
  // reader can rebuild the scan code from the character alone.
  return key.character >= 32 && key.character <= 126 &&
         machine::character_key(key.character) == key;
}

}  // namespace

CompactKeyScript::CompactKeyScript(const std::vector<ScriptKey>& keys) {
  for (const ScriptKey& key : keys) append(key);
}

void CompactKeyScript::append(const ScriptKey& key) {
  if (key.wait_ms != 0) {
    bytes_.push_back(kWait);
    std::uint32_t rest = key.wait_ms;
    // Low bits go first, and the high bit says that more follow: 300 is stored as 0xAC, 0x02, read
    // back as 44 + (2 << 7).
    for (; rest >= 0x80; rest >>= 7) bytes_.push_back(static_cast<std::uint8_t>(rest | 0x80));
    bytes_.push_back(static_cast<std::uint8_t>(rest));
  }
  if (key.ctrl_break) {
    bytes_.push_back(kCtrlBreak);
  } else if (is_typed_character(key.key)) {
    bytes_.push_back(key.key.character);
  } else {
    bytes_.insert(bytes_.end(), {kKeyCode, key.key.character, key.key.scan_code});
  }
}

std::optional<ScriptKey> CompactKeyScript::Reader::next() {
  ScriptKey key;
  while (!done()) {
    const std::uint8_t step = take();
    if (step == kWait) {
      int shift = 0;
      std::uint8_t part = 0;
      do {
        part = take();
        key.wait_ms |= static_cast<std::uint32_t>(part & 0x7F) << shift;
        shift += 7;
      } while ((part & 0x80) != 0);
      // The wait stays in `key` while the loop goes on to the key's own step.
      continue;
    }
    if (step == kCtrlBreak) {
      key.ctrl_break = true;
    } else if (step == kKeyCode) {
      key.key.character = take();
      key.key.scan_code = take();
    } else {
      key.key = machine::character_key(step);
    }
    return key;
  }
  return std::nullopt;
}

std::vector<ScriptKey> CompactKeyScript::keys() const {
  std::vector<ScriptKey> keys;
  Reader read = reader();
  while (auto key = read.next()) keys.push_back(*key);
  return keys;
}

}  // namespace glimtok::host
