// What the program itself spends on one step of a game mode and on drawing
// its two busiest screens, with keys and delays costing nothing.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "game/board.h"
#include "game/match.h"
#include "game/practice.h"
#include "graphics/graph_api.h"
#include "machine/video.h"
#include "program_session.h"
#include "shell/globals.h"
#include "shell/title.h"

namespace glimtok::bench {
namespace {

// A key that no screen knows: a step with it draws the frame and nothing else.
constexpr char kIdleKey = 'z';
// The first circle of the bottom row: its move shades all seven circles of the row.
constexpr char kRowOfSeven = 'I';

bool BottomRowTaken() {
  return std::all_of(Taken.begin() + BoardIndex('I'), Taken.end(),
                     [](std::int16_t flag) { return flag == 1; });
}

void PracticeStepShadingRowOfSeven(benchmark::State& state) {
  AtTheTitle([&](ProgramSession& session) {
    machine::VideoMemory& video = session.machine().video;
    DrawBoard();
    session.type(kIdleKey);
    PracticeTurn();
    const machine::VideoMemory empty_board = video;
    const graphics::DrawnWords empty_board_words = session.words();
    session.type(kRowOfSeven);
    PracticeTurn();
    if (video.pixels == empty_board.pixels) state.SkipWithError("the step shaded nothing");

    for (auto _ : state) {
      state.PauseTiming();
      video = empty_board;
      session.words() = empty_board_words;
      state.ResumeTiming();
      PracticeTurn();
      benchmark::DoNotOptimize(video.pixels.data());
    }
  });
}
BENCHMARK(PracticeStepShadingRowOfSeven)->Unit(benchmark::kMicrosecond);

void ResetMatch(ProgramSession& session, const machine::VideoMemory& opening,
                const graphics::DrawnWords& opening_words) {
  session.machine().video = opening;
  session.words() = opening_words;
  Taken.fill(0);
  ModeMarker = "NosePick";
  PlayerOneState = "On";
  PlayerTwoState = "Off";
}

// Player One takes the bottom row: seven floods, the click, the turn label rewritten.
void MatchStepShadingRowOfSeven(benchmark::State& state) {
  AtTheTitle([&](ProgramSession& session) {
    machine::VideoMemory& video = session.machine().video;
    DrawBoard();
    // Handing the turn from Player Two writes "Player One" as the match's start does.
    PlayerOneState = "Off";
    PlayerTwoState = "On";
    settextstyle(1, 0, 1);
    ToggleTurn();
    session.type(kIdleKey);
    TwoPlayerTurn();
    const machine::VideoMemory opening = video;
    const graphics::DrawnWords opening_words = session.words();
    ResetMatch(session, opening, opening_words);
    session.type(kRowOfSeven);
    TwoPlayerTurn();
    if (!BottomRowTaken() || PlayerTwoState != "On") state.SkipWithError("the move was not made");

    for (auto _ : state) {
      state.PauseTiming();
      ResetMatch(session, opening, opening_words);
      state.ResumeTiming();
      TwoPlayerTurn();
      benchmark::DoNotOptimize(video.pixels.data());
    }
  });
}
BENCHMARK(MatchStepShadingRowOfSeven)->Unit(benchmark::kMicrosecond);

void DrawBoardOnce(benchmark::State& state) {
  AtTheTitle([&](ProgramSession& session) {
    for (auto _ : state) {
      DrawBoard();
      benchmark::DoNotOptimize(session.machine().video.pixels.data());
    }
  });
}
BENCHMARK(DrawBoardOnce)->Name("DrawBoard")->Unit(benchmark::kMicrosecond);

// The title drawn on a cleared screen, as on a return from a mode: drawn over
// itself, every text would be on show already and the library would skip it.
void DrawTitleOnce(benchmark::State& state) {
  AtTheTitle([&](ProgramSession& session) {
    machine::VideoMemory& video = session.machine().video;
    clearviewport();
    const machine::VideoMemory cleared = video;
    const graphics::DrawnWords cleared_words = session.words();
    DrawTitle();
    if (video.pixels == cleared.pixels) state.SkipWithError("the title drew nothing");

    for (auto _ : state) {
      state.PauseTiming();
      video = cleared;
      session.words() = cleared_words;
      state.ResumeTiming();
      DrawTitle();
      benchmark::DoNotOptimize(video.pixels.data());
    }
  });
}
BENCHMARK(DrawTitleOnce)->Name("DrawTitle")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace glimtok::bench
