/*
 * Reads the bytes left to right in one pass and makes at most one key from each, so the reserve is
 * enough.
 */
#include "key_bytes.h"

#include "machine/bios_keys.h"

namespace glimtok::fuzz {

std::vector<host::ScriptKey> keys_from_bytes(std::span<const std::uint8_t> bytes) {
  std::vector<host::ScriptKey> keys;
  keys.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] != 0) {
      keys.push_back({machine::character_key(bytes[at])});
      continue;
    }
    // Steps onto the scan code: 0, 0, 65 gives Ctrl+Break, then character 65.
    if (++at == bytes.size()) break;
    const std::uint8_t scan_code = bytes[at];
    keys.push_back(scan_code == 0 ? host::ScriptKey{.ctrl_break = true}
                                  : host::ScriptKey{machine::BiosKey{0, scan_code}});
  }
  return keys;
}

}  // namespace glimtok::fuzz
