/*
 * Runs the program on a bench host, swaps its first wait for a key for the benchmark body, then
 * unwinds the program by throwing ProgramExit.
 */
#include "program_session.h"

#include "machine/bios_keys.h"
#include "shell/program.h"

namespace glimtok::bench {

void ProgramSession::type(char character) {
  host_.next_key = machine::character_key(static_cast<std::uint8_t>(character));
}

void AtTheTitle(const std::function<void(ProgramSession&)>& body) {
  ProgramSession session;
  session.host_.at_first_key_wait = [&] {
    body(session);
    throw machine::ProgramExit{0};
  };
  RunProgram(session.machine(), session.words_);
}

}  // namespace glimtok::bench
