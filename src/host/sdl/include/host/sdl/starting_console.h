#pragma once
// The console that the game was started from, for its standard streams.

namespace glimtok::sdl {

// On Windows the game is a window program, which gets no console: started from
// one, it writes its answers and the farewell there all the same (streams given to
// it, as pipes or files, stay); started from Explorer, with neither, its streams
// go to NUL. Nothing to do on Linux, where a closed stream is the person's choice.
void use_the_starting_console();

}  // namespace glimtok::sdl
