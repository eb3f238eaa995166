#include "program_session.h"

#include "console/crt.h"
#include "graphics/graph_api.h"
#include "machine/bios_keys.h"
#include "shell/carried_images.h"
#include "shell/globals.h"
#include "shell/registration.h"

namespace glimtok::bench {

ProgramSession::ProgramSession() {
  BindConsole(&console_);
  BindGraph(&graph_);
  Carry(ProgramImages());
  RegisterFonts();
  RegisterDrivers();
  GraphMode = 3;
  GraphDriver = 1;
  initgraph(GraphDriver, GraphMode, "");
  setfillstyle(9, 4);
}

ProgramSession::~ProgramSession() {
  BindGraph(nullptr);
  BindConsole(nullptr);
}

void ProgramSession::type(char character) {
  host_.next_key = machine::character_key(static_cast<std::uint8_t>(character));
}

}  // namespace glimtok::bench
