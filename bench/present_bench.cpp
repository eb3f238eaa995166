// The window's present: the adapter's picture made from video memory and
// scaled into a window surface, as the window host does each time the
// program blocks with a changed screen. The surface's transfer to the
// display server is not included.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "game/board.h"
#include "game/practice.h"
#include "host/picture/scaler.h"
#include "machine/display.h"
#include "program_session.h"
#include "shell/title.h"

namespace glimtok::bench {
namespace {

class Surface {
 public:
  Surface(int width, int height)
      : pixels_(static_cast<std::size_t>(width) * height), width_(width), height_(height) {}

  // As the window does: the picture made into a kept buffer, then scaled.
  void present(const machine::VideoMemory& video) {
    machine::render_picture_into(video, false, picture_);
    rows_ = scaler_.scale(picture_, {pixels_.data(), width_, height_, width_});
    benchmark::DoNotOptimize(pixels_.data());
  }
  void forget() { scaler_.forget(); }
  host::RowSpan last_rows() const { return rows_; }

 private:
  std::vector<std::uint32_t> pixels_;
  int width_;
  int height_;
  machine::Picture picture_;
  host::Scaler scaler_;
  host::RowSpan rows_;
};

struct PracticeScreens {
  machine::VideoMemory empty_board;
  machine::VideoMemory bottom_row_shaded;
};

PracticeScreens DrawPracticeScreens(ProgramSession& session) {
  PracticeScreens screens;
  DrawBoard();
  session.type('z');
  PracticeTurn();
  screens.empty_board = session.machine().video;
  session.type('I');
  PracticeTurn();
  screens.bottom_row_shaded = session.machine().video;
  return screens;
}

void RenderPicture(benchmark::State& state) {
  AtTheTitle([&](ProgramSession& session) {
    DrawTitle();
    machine::Picture picture;
    for (auto _ : state) {
      machine::render_picture_into(session.machine().video, false, picture);
      benchmark::DoNotOptimize(picture.rgb.data());
    }
  });
}
BENCHMARK(RenderPicture)->Unit(benchmark::kMicrosecond);

// Everything drawn again: the first present, a resize, an exposed window.
void PresentWholeWindow(benchmark::State& state) {
  AtTheTitle([&](ProgramSession& session) {
    DrawTitle();
    Surface surface(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
      surface.forget();
      surface.present(session.machine().video);
    }
  });
}
BENCHMARK(PresentWholeWindow)->Args({1280, 960})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// A move's present: only the rows of the shaded row are scaled again.
void PresentAfterShadingRowOfSeven(benchmark::State& state) {
  AtTheTitle([&](ProgramSession& session) {
    const PracticeScreens screens = DrawPracticeScreens(session);
    Surface surface(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    surface.present(screens.empty_board);
    bool shaded = false;
    for (auto _ : state) {
      shaded = !shaded;
      surface.present(shaded ? screens.bottom_row_shaded : screens.empty_board);
    }
    if (surface.last_rows().empty()) state.SkipWithError("the present drew nothing");
  });
}
BENCHMARK(PresentAfterShadingRowOfSeven)
    ->Args({1280, 960})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

// The whole of one game step in the window but for the transfer: the frame,
// the key read, seven floods, the click, and the present of what changed.
void PracticeStepWithPresent(benchmark::State& state) {
  AtTheTitle([&](ProgramSession& session) {
    const PracticeScreens screens = DrawPracticeScreens(session);
    machine::VideoMemory& video = session.machine().video;
    Surface surface(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    session.type('I');
    for (auto _ : state) {
      state.PauseTiming();
      video = screens.empty_board;
      surface.present(video);
      state.ResumeTiming();
      PracticeTurn();
      surface.present(video);
    }
    if (surface.last_rows().empty()) state.SkipWithError("the step changed nothing on screen");
  });
}
BENCHMARK(PracticeStepWithPresent)
    ->Args({1280, 960})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace glimtok::bench
