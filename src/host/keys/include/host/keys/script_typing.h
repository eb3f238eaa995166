#pragma once
// Typing a key script as the replay tool and the page do: each key as soon as
// the program has read the one before it, so that a key after a move waits in
// the buffer as a typed-ahead key does. A Ctrl+Break on the way is pressed
// then, and the key after it typed too.

#include <optional>

#include "host/keys/key_script.h"
#include "machine/machine.h"

namespace glimtok::host {

// `next()` gives the script's next key, nothing once it is all typed.
template <class NextKey>
void type_next_script_key(machine::Machine& machine, NextKey next) {
  while (const std::optional<ScriptKey> key = next()) {
    if (!key->ctrl_break) {
      machine.keyboard.push(key->key);
      return;
    }
    machine.ctrl_break = true;
  }
}

}  // namespace glimtok::host
