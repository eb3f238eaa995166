#pragma once
// How a save puts the settings file in place, and where it lies: a file per system.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace glimtok::sdl {

// The game's own mark on a save's temporary file: the folder it is written in may be
// a dotfiles folder of the person's, whose other files are none of the game's business.
inline constexpr std::string_view kTemporaryPrefix = ".glimtok-settings-";
inline constexpr std::string_view kTemporaryPattern = ".glimtok-settings-XXXXXX";

// The text written whole into a new temporary file (kTemporaryPattern) in the target's
// folder, with `mode` where the system keeps modes, flushed to the disk, then put in
// the target's place in one step, so that the file is the old or the new one, never a
// part; why not, when it failed (and the temporary file is gone).
std::optional<std::string> replace_file(const std::filesystem::path& target, std::string_view text,
                                        unsigned mode);

}  // namespace glimtok::sdl
