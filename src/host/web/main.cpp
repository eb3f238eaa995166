// The web page's program: the entry points that the page's script calls.

#include <emscripten.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "host/keys/key_script.h"
#include "host/web/picture_indices.h"
#include "host/web/web_host.h"
#include "session/opponent.h"
#include "shell/program.h"

namespace {

using glimtok::web::WebHost;

// The run on the page; the last one stays after its end, for its screen and log.
std::unique_ptr<WebHost> run;
glimtok::web::IndexedPicture picture;
std::string script_error;
std::string said;
// The computer's seat and level as the page chose them, for every run from now on.
std::optional<glimtok::session::OpponentChoice> opponent;
std::uint64_t opponent_seed = 0;
// The pointer's targets as glimtok_pointer_targets hands them out: their count, then six
// words each.
std::array<std::int32_t, 1 + 6 * glimtok::session::PointerTargets::kMost> targets;
// The friend's seat as peer.js gave it (glimtok_seats), for every run from now on.
int friend_seat = 0;

void seat_friend(WebHost& host) {
  using glimtok::session::Seat;
  // Both seats shared and no friend are alike: anyone here or there moves for either.
  host.seat_friend(friend_seat == 1   ? std::optional(Seat::One)
                   : friend_seat == 2 ? std::optional(Seat::Two)
                                      : std::nullopt);
}

}  // namespace

extern "C" {

// Runs the program to its end; the page awaits it.
EMSCRIPTEN_KEEPALIVE void glimtok_run() {
  // The run before goes first, so that two are never in memory at once.
  run.reset();
  run = std::make_unique<WebHost>();
  run->choose_opponent(opponent, opponent_seed);
  seat_friend(*run);
  run->finish(glimtok::RunProgram(run->machine(), run->words()));
}

// Bit 1 when the page takes the event, bit 2 when it types a key (or Ctrl+Break).
EMSCRIPTEN_KEEPALIVE int glimtok_key_down(const char* key, const char* code, int modifiers) {
  if (!run) return 0;
  const glimtok::web::KeyOutcome outcome =
      run->key_down(key, code, static_cast<std::uint8_t>(modifiers));
  const bool typed = outcome.key || outcome.command == glimtok::web::PageCommand::CtrlBreak;
  return (outcome.taken ? 1 : 0) | (typed ? 2 : 0);
}

// 0 when typed, -1 when the run has ended (or a script comes while a recording plays); otherwise
// the 1-based position of the fault, described by glimtok_script_error. `watched` 1: a recording
// played at its pace from now on, each key typed at its time whatever the seats and nothing else
// typed until the last (share.js, a shared link); 0: a key script typed as the program reads it.
EMSCRIPTEN_KEEPALIVE int glimtok_type(const char* script, int watched) {
  auto parsed = glimtok::host::parse_key_script(script);
  if (auto* error = std::get_if<glimtok::host::ScriptError>(&parsed)) {
    script_error = error->message;
    return static_cast<int>(error->position);
  }
  // Not std::get: its throw for the wrong alternative would bring its exception into the page.
  auto& keys = *std::get_if<std::vector<glimtok::host::ScriptKey>>(&parsed);
  if (!run) return -1;
  const bool typed = watched != 0 ? run->watch(std::move(keys)) : run->type(std::move(keys));
  return typed ? 0 : -1;
}

// 1 while a recording plays, until its last key is typed.
EMSCRIPTEN_KEEPALIVE int glimtok_watching() {
  return run && run->watching() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* glimtok_script_error() {
  return script_error.c_str();
}

// Seat 1 or 2 with level 1 (casual) or 2 (perfect); anything else: a person plays both
// seats. Takes effect when the next match starts.
EMSCRIPTEN_KEEPALIVE void glimtok_choose_opponent(int seat, int level, double seed) {
  using glimtok::session::Level;
  using glimtok::session::Seat;
  opponent.reset();
  if ((seat == 1 || seat == 2) && (level == 1 || level == 2)) {
    opponent = glimtok::session::OpponentChoice{seat == 1 ? Seat::One : Seat::Two,
                                                level == 1 ? Level::Casual : Level::Perfect};
  }
  opponent_seed = static_cast<std::uint64_t>(seed);
  if (run) run->choose_opponent(opponent, opponent_seed);
}

// The screen as palette indices: mode (0 text, 1 graphics), width, height, cursor row and
// column, then the pointer to the pixels, as six 32-bit words.
EMSCRIPTEN_KEEPALIVE const std::int32_t* glimtok_picture() {
  if (!run) return nullptr;
  picture = glimtok::web::picture_indices(run->machine().video);
  return picture.header();
}

// Another page's keys: 1 when they give a BIOS key or Ctrl+Break, typed as the friend's: a letter
// for a seat that the friend does not hold is refused (and told to peer.js for the friend).
EMSCRIPTEN_KEEPALIVE int glimtok_peer_key(const char* key, const char* code, int modifiers) {
  return run && run->peer_key(key, code, static_cast<std::uint8_t>(modifiers)) ? 1 : 0;
}

// Where video memory lies, for a page that streams its screen to another or shows one streamed
// to it (peer.js reads and writes it at these places). A page that runs no program of its own
// gets a host that only shows.
static_assert(offsetof(glimtok::machine::VideoMemory, pixels) == 1 &&
              offsetof(glimtok::machine::VideoMemory, cells) == 64001 &&
              offsetof(glimtok::machine::VideoMemory, cursor) == 68004 &&
              offsetof(glimtok::machine::VideoMemory, generation) == 68016);
EMSCRIPTEN_KEEPALIVE glimtok::machine::VideoMemory* glimtok_video() {
  if (!run) run = std::make_unique<WebHost>();
  return &run->machine().video;
}

// Presents video memory that the page wrote.
EMSCRIPTEN_KEEPALIVE void glimtok_show(int cursor_allowed) {
  if (run) run->show(cursor_allowed != 0);
}

// What the screen says now: its lines in reading order, one per line.
EMSCRIPTEN_KEEPALIVE const char* glimtok_said() {
  said.clear();
  if (run) {
    for (const std::string& line : run->words().lines()) said += line + '\n';
  }
  return said.c_str();
}

// Pointing at the picture: x and y in its own pixels (the canvas's: 320x200 in graphics, 640x200
// on the text screen), a pixel's centre at +0.5. The character code of the key that a click or
// a tap there types, 0 for none (a shaded circle, the board between circles). `type` 0 only
// asks; 1 types the key as the person's at this page, 2 as the friend's (a tap on the guest's
// page, sent here), each judged by the seats.
EMSCRIPTEN_KEEPALIVE int glimtok_point(double x, double y, int type) {
  if (!run) return 0;
  using glimtok::session::Source;
  const auto key = type == 0 ? run->pointer_key(x, y)
                             : run->point(x, y, type == 2 ? Source::Peer : Source::Keyboard);
  return static_cast<unsigned char>(key.value_or('\0'));
}

// The targets on show, for a page that shows this one's screen (a guest's), as 32-bit words:
// their count, then six for each: the key's character code, left, top, width, height (in the
// picture's pixels) and 1 when only the ellipse inside the box counts (a circle), 0 when the
// whole box does (a line that names a key).
EMSCRIPTEN_KEEPALIVE const std::int32_t* glimtok_pointer_targets() {
  std::size_t count = 0;
  if (run) {
    for (const auto& target : run->pointer_targets()) {
      std::int32_t* at = &targets[1 + 6 * count++];
      at[0] = static_cast<unsigned char>(target.key);
      at[1] = target.left;
      at[2] = target.top;
      at[3] = target.width;
      at[4] = target.height;
      at[5] = target.round ? 1 : 0;
    }
  }
  targets[0] = static_cast<std::int32_t>(count);
  return targets.data();
}

// The seats. `friend_seat_now`, the friend's on the other page: 1 Player One, 2 Player Two, 0
// both, shared with the person here, which is as with no friend; -2 as it is. At once; a computer's
// seat holds over the friend's. Gives who holds each seat now: Player One's holder, plus Player
// Two's times 4; a holder is 0 anyone (at this page or the friend who shares both seats), 1 the
// person here alone, 2 the computer, 3 the friend.
EMSCRIPTEN_KEEPALIVE int glimtok_seats(int friend_seat_now) {
  if (friend_seat_now != -2) {
    friend_seat = friend_seat_now;
    if (run) seat_friend(*run);
  }
  if (!run) return 0;
  using glimtok::session::Seat;
  return static_cast<int>(run->seats()[Seat::One]) | static_cast<int>(run->seats()[Seat::Two]) << 2;
}

EMSCRIPTEN_KEEPALIVE const char* glimtok_speaker_log() {
  return run ? run->speaker_log().c_str() : "";
}

}  // extern "C"
