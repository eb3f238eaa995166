#pragma once
// One run of the whole program on the replay host with the given keys, watched at every
// key read.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/replay/replay.h"

namespace glimtok::fuzz {

struct KeyRun {
  int exit_code = 0;
  int key_reads = 0;
  int match_reads = 0;  // key reads with the match on the screen
  std::optional<std::string> fault;
};

KeyRun run_keys(std::vector<host::ScriptKey> keys);
KeyRun run_key_bytes(std::span<const std::uint8_t> bytes);

}  // namespace glimtok::fuzz
