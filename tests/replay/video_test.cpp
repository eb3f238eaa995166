// glimtok-replay --video: the run as a video with its sound, checked as a
// person's tools see it, through FFmpeg's own ffprobe and ffmpeg.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/files/wav_file.h"
#include "host/picture/scaler.h"
#include "host/replay/replay.h"
#include "machine/display.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/replay_run.h"
#include "support/scratch_folder.h"

namespace glimtok::replay {
namespace {

namespace fs = std::filesystem;
using glimtok::testing::Finished;
using glimtok::testing::LinesOf;
using glimtok::testing::ReadFile;
using glimtok::testing::RunCommand;
using glimtok::testing::ScratchFolder;

// A whole match as --record writes it: the title, fifteen moves a few seconds
// apart, the loser's fanfare and the pause after it, and X from the title.
// The keys come while the program waits, so the run lasts as long as the waits.
constexpr std::string_view kMatchKeys = "1ohcngbmflekjdaix";
constexpr std::uint32_t kFirstWaitMs = 2500;
constexpr std::uint32_t kMoveWaitMs = 3500;
constexpr std::uint32_t kLastWaitMs = 6000;
constexpr std::uint64_t kHoldMs = 2000;

std::string match_recording() {
  std::string text;
  for (std::size_t i = 0; i < kMatchKeys.size(); ++i) {
    const std::uint32_t wait = i == 0                       ? kFirstWaitMs
                               : i + 1 == kMatchKeys.size() ? kLastWaitMs
                                                            : kMoveWaitMs;
    text += "{Wait " + std::to_string(wait) + "}" + kMatchKeys[i] + "\n";
  }
  return text;
}

std::uint64_t match_waits_ms() {
  return kFirstWaitMs + kMoveWaitMs * (kMatchKeys.size() - 2) + kLastWaitMs;
}

Finished run_replay(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {GLIMTOK_REPLAY_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCommand({argv});
}

// One value that ffprobe reports, such as "stream=width" of the video stream.
std::string probe(const fs::path& file, const std::string& stream, const std::string& entry) {
  std::vector<std::string> argv = {"ffprobe", "-v", "error"};
  if (!stream.empty()) argv.insert(argv.end(), {"-select_streams", stream});
  argv.insert(argv.end(), {"-show_entries", entry, "-of", "default=nw=1:nk=1", file.string()});
  const Finished run = RunCommand({argv});
  EXPECT_EQ(run.exit_code, 0) << run.standard_error;
  const auto lines = LinesOf(run.standard_output);
  return lines.empty() ? std::string() : lines.front();
}

std::uint64_t ms_of(const std::string& seconds) {
  return static_cast<std::uint64_t>(std::llround(std::strtod(seconds.c_str(), nullptr) * 1000));
}

struct DecodedVideo {
  std::vector<std::uint64_t> start_ms;  // each frame's moment
  std::vector<std::vector<std::uint32_t>> frames;
};

// Every frame as ffmpeg decodes it, 0xXXRRGGBB, with the moment it is shown from.
DecodedVideo decode(const fs::path& file, int width, int height) {
  DecodedVideo video;
  const Finished times =
      RunCommand({{"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                   "frame=pts_time", "-of", "csv=p=0", file.string()}});
  EXPECT_EQ(times.exit_code, 0) << times.standard_error;
  for (const std::string& line : LinesOf(times.standard_output)) {
    if (!line.empty() && line != ",") video.start_ms.push_back(ms_of(line));
  }
  const Finished raw = RunCommand(
      {{"ffmpeg", "-v", "error", "-i", file.string(), "-map", "0:v:0", "-fps_mode", "passthrough",
        "-enc_time_base", "-1", "-f", "rawvideo", "-pix_fmt", "bgr0", "-"}});
  EXPECT_EQ(raw.exit_code, 0) << raw.standard_error;
  const std::size_t frame_bytes = sizeof(std::uint32_t) * width * height;
  for (std::size_t at = 0; at + frame_bytes <= raw.standard_output.size(); at += frame_bytes) {
    std::vector<std::uint32_t>& frame = video.frames.emplace_back(width * height);
    std::memcpy(frame.data(), raw.standard_output.data() + at, frame_bytes);
    for (std::uint32_t& pixel : frame) pixel &= 0xFFFFFF;
  }
  EXPECT_EQ(video.frames.size(), video.start_ms.size());
  return video;
}

// The frame on show at a moment: the last that began at or before it.
const std::vector<std::uint32_t>* frame_at(const DecodedVideo& video, std::uint64_t ms) {
  const std::vector<std::uint32_t>* shown = nullptr;
  for (std::size_t i = 0; i < video.frames.size() && video.start_ms[i] <= ms; ++i) {
    shown = &video.frames[i];
  }
  return shown;
}

// What a window of this size shows of the screen: the text cursor, as the
// adapter blinks it, on for 8 frames at 60 Hz and off for 8 from the start.
std::vector<std::uint32_t> scaled(const machine::VideoMemory& screen, std::uint64_t ms, int width,
                                  int height) {
  const bool cursor = screen.mode == machine::VideoMode::Text80x25 && ms / 133 % 2 == 0;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  host::Scaler scaler;
  scaler.scale(machine::render_picture(screen, cursor), {pixels.data(), width, height, width});
  for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
  return pixels;
}

struct ScreenOnShow {
  std::uint64_t at_ms;
  machine::VideoMemory video;
};

// Moments of the run with the screen a window shows then: a delay's screen from
// its start, a key's screen (as it stood when the key was read) just before
// the key came, when the program waited for it; and the final screen.
std::vector<ScreenOnShow> screens_on_show(const ReplayResult& run) {
  std::vector<ScreenOnShow> screens;
  const auto& shots = run.snapshots;
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const std::uint64_t next_ms =
        i + 1 < shots.size() ? shots[i + 1].virtual_ms : run.final_screen.virtual_ms;
    const std::uint64_t before_ms = i > 0 ? shots[i - 1].virtual_ms : 0;
    if (shots[i].kind == SnapshotKind::Delay && next_ms > shots[i].virtual_ms) {
      screens.push_back({shots[i].virtual_ms, shots[i].video});
    } else if (shots[i].kind == SnapshotKind::Key && before_ms < shots[i].virtual_ms) {
      screens.push_back({shots[i].virtual_ms - 1, shots[i].video});
    }
  }
  screens.push_back({run.final_screen.virtual_ms, run.final_screen.video});
  return screens;
}

std::string wav_samples(const fs::path& wav) {
  return ReadFile(wav).substr(files::kWavHeaderSize);
}

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder.path());
    std::ofstream(recording) << match_recording();
  }

  ScratchFolder folder{"glimtok-video"};
  fs::path recording = folder.path() / "match.keys";
};

// The lossless video of a recorded match at its pace: 960x720, the screen of
// every moment as its frame, scaled sharp, the speaker's samples as its sound,
// as long as the recording's waits and the held last screen.
TEST_F(VideoTest, LosslessVideoShowsEachScreenAtItsMomentWithTheSpeakersSamples) {
  const fs::path video = folder.path() / "m.mkv";
  const fs::path out = folder.path() / "record";
  const Finished run = run_replay(
      {"--pace", "--video", video.string(), "--out", out.string(), "@" + recording.string()});
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;

  EXPECT_EQ(probe(video, "v:0", "stream=codec_name"), "ffv1");
  EXPECT_EQ(probe(video, "v:0", "stream=width"), "960");
  EXPECT_EQ(probe(video, "v:0", "stream=height"), "720");
  EXPECT_EQ(probe(video, "a:0", "stream=codec_name"), "flac");
  EXPECT_EQ(probe(video, "a:0", "stream=sample_rate"), "44100");
  EXPECT_EQ(probe(video, "a:0", "stream=channels"), "1");
  EXPECT_EQ(ms_of(probe(video, "", "format=duration")), match_waits_ms() + kHoldMs);

  ReplayOptions paced;
  paced.pace = true;
  const ReplayResult screens = glimtok::testing::RunScript(match_recording(), paced);
  ASSERT_EQ(screens.final_screen.virtual_ms, match_waits_ms());
  const DecodedVideo decoded = decode(video, 960, 720);
  ASSERT_FALSE(decoded.frames.empty());
  EXPECT_EQ(decoded.start_ms.front(), 0u);
  const auto on_show = screens_on_show(screens);
  ASSERT_GE(on_show.size(), 2 * kMatchKeys.size());
  for (const ScreenOnShow& screen : on_show) {
    const auto* frame = frame_at(decoded, screen.at_ms);
    ASSERT_NE(frame, nullptr) << screen.at_ms;
    EXPECT_TRUE(*frame == scaled(screen.video, screen.at_ms, 960, 720))
        << "the frame at " << screen.at_ms << " ms";
  }
  // The held farewell blinks its cursor as the window does, to the video's end.
  const std::uint64_t end_ms = match_waits_ms() + kHoldMs;
  for (std::uint64_t ms = match_waits_ms(); ms < end_ms; ms += 50) {
    EXPECT_TRUE(*frame_at(decoded, ms) == scaled(screens.final_screen.video, ms, 960, 720))
        << "the held screen at " << ms << " ms";
  }

  const Finished sound = RunCommand(
      {{"ffmpeg", "-v", "error", "-i", video.string(), "-map", "0:a:0", "-f", "s16le", "-"}});
  ASSERT_EQ(sound.exit_code, 0) << sound.standard_error;
  const std::string silence(2 * kHoldMs * 441 / 10, '\0');
  const std::string heard = wav_samples(out / "speaker.wav");
  ASSERT_GT(heard.size(), 0u);
  EXPECT_TRUE(sound.standard_output == heard + silence)
      << sound.standard_output.size() << " bytes of sound against " << heard.size() << " + "
      << silence.size();
}

// Without --pace the keys take no time, as the replay has always typed them:
// the video lasts as long as the program's delays, and the hold.
TEST_F(VideoTest, UnpacedVideoLastsAsLongAsTheDelays) {
  const fs::path video = folder.path() / "m.mkv";
  const fs::path out = folder.path() / "record";
  const Finished run =
      run_replay({"--video", video.string(), "--out", out.string(), "@" + recording.string()});
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  std::uint64_t delays_ms = 0;
  for (const std::string& line : LinesOf(ReadFile(out / "speaker.log"))) {
    std::istringstream words(line);
    std::uint64_t at = 0;
    std::string kind;
    std::uint64_t value = 0;
    if (words >> at >> kind >> value && kind == "delay") delays_ms += value;
  }
  ASSERT_GT(delays_ms, 3000u);
  EXPECT_EQ(ms_of(probe(video, "", "format=duration")), delays_ms + kHoldMs);
  EXPECT_EQ(ReadFile(out / "speaker.wav").size() - files::kWavHeaderSize,
            2 * (delays_ms * 441 / 10));
}

// Another size: the picture in the largest 4:3 box, black around it, as in a window.
TEST_F(VideoTest, OtherSizeLetterboxesThePicture) {
  const fs::path video = folder.path() / "tall.mkv";
  const Finished run = run_replay({"--video", video.string(), "--video-size", "320x400", "1ad"});
  ASSERT_EQ(run.exit_code, 3) << run.standard_error;
  EXPECT_EQ(probe(video, "v:0", "stream=width"), "320");
  EXPECT_EQ(probe(video, "v:0", "stream=height"), "400");
  const DecodedVideo decoded = decode(video, 320, 400);
  const ReplayResult screens = glimtok::testing::RunScript("1ad");
  const auto* frame = frame_at(decoded, screens.final_screen.virtual_ms);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(*frame == scaled(screens.final_screen.video, 0, 320, 400));
  // 320x240 in the middle: the 80 rows above and below it are black.
  const auto black = [](std::uint32_t pixel) { return pixel == 0; };
  EXPECT_TRUE(std::all_of(frame->begin(), frame->begin() + 320 * 80, black));
  EXPECT_TRUE(std::all_of(frame->begin() + 320 * 320, frame->end(), black));
  EXPECT_FALSE(std::all_of(frame->begin() + 320 * 80, frame->begin() + 320 * 320, black));
}

struct CompressedCase {
  const char* extension;
  const char* video_codec;
  const char* audio_codec;
  const char* sample_rate;
  friend void PrintTo(const CompressedCase& format, std::ostream* out) { *out << format.extension; }
};

class CompressedVideoTest : public VideoTest,
                            public ::testing::WithParamInterface<CompressedCase> {};

// The formats for the web: they decode to their end with no error, last as
// long as the lossless one within a frame, and look like it (a wrong colour
// conversion or a picture at the wrong moment would be far off).
TEST_P(CompressedVideoTest, PlaysToItsEndAndLooksLikeTheScreens) {
  const CompressedCase& format = GetParam();
  const fs::path video = folder.path() / (std::string("m") + format.extension);
  const Finished run = run_replay({"--pace", "--video", video.string(), "@" + recording.string()});
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_EQ(run.standard_error, "");
  EXPECT_EQ(probe(video, "v:0", "stream=codec_name"), format.video_codec);
  EXPECT_EQ(probe(video, "a:0", "stream=codec_name"), format.audio_codec);
  EXPECT_EQ(probe(video, "a:0", "stream=sample_rate"), format.sample_rate);
  const auto duration_ms = static_cast<std::int64_t>(ms_of(probe(video, "", "format=duration")));
  EXPECT_LE(std::abs(duration_ms - static_cast<std::int64_t>(match_waits_ms() + kHoldMs)), 33);

  const Finished played =
      RunCommand({{"ffmpeg", "-v", "error", "-xerror", "-i", video.string(), "-fps_mode",
                   "passthrough", "-enc_time_base", "-1", "-f", "null", "-"}});
  EXPECT_EQ(played.exit_code, 0);
  EXPECT_EQ(played.standard_error, "");

  ReplayOptions paced;
  paced.pace = true;
  const ReplayResult screens = glimtok::testing::RunScript(match_recording(), paced);
  const DecodedVideo decoded = decode(video, 960, 720);
  for (const ScreenOnShow& screen : screens_on_show(screens)) {
    // A key's screen a little earlier, a delay's a little later: a container's
    // start offset (Opus's lead-in) moves the frames by a few milliseconds.
    const std::uint64_t at_ms = screen.at_ms % 10 == 9 ? screen.at_ms - 9 : screen.at_ms + 10;
    const auto* frame = frame_at(decoded, at_ms);
    ASSERT_NE(frame, nullptr);
    const auto expected = scaled(screen.video, at_ms, 960, 720);
    std::uint64_t difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      for (int shift : {0, 8, 16}) {
        difference +=
            static_cast<std::uint64_t>(std::abs(static_cast<int>((*frame)[i] >> shift & 0xFF) -
                                                static_cast<int>(expected[i] >> shift & 0xFF)));
      }
    }
    const double mean = static_cast<double>(difference) / (3.0 * expected.size());
    EXPECT_LT(mean, 4.0) << "the frame at " << at_ms << " ms";
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, CompressedVideoTest,
                         ::testing::Values(CompressedCase{".webm", "vp9", "opus", "48000"},
                                           CompressedCase{".mp4", "h264", "aac", "44100"}),
                         [](const auto& info) { return std::string(info.param.extension + 1); });

struct RefusedCase {
  const char* name;
  std::vector<std::string> args;  // FOLDER stands for the test's folder
  std::string error_start;
  bool with_usage = false;  // a bad option's value: where to find the usage follows the line
  friend void PrintTo(const RefusedCase& refused, std::ostream* out) { *out << refused.name; }
};

class RefusedVideoTest : public ::testing::TestWithParam<RefusedCase> {};

// Refused before the run, in one line, exit 2, leaving nothing behind.
TEST_P(RefusedVideoTest, IsRefusedInOneLineWithTwo) {
  ScratchFolder folder{"glimtok-video"};
  fs::create_directories(folder.path());
  std::vector<std::string> args;
  for (std::string arg : GetParam().args) {
    if (const auto at = arg.find("FOLDER"); at != std::string::npos) {
      arg.replace(at, 6, folder.path().string());
    }
    args.push_back(arg);
  }
  const Finished run = run_replay(args);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.standard_output, "");
  const std::string& error = run.standard_error;
  EXPECT_TRUE(error.starts_with(GetParam().error_start)) << error;
  const std::string first_line = error.substr(0, error.find('\n') + 1);
  EXPECT_EQ(error.substr(first_line.size()),
            GetParam().with_usage ? "Try 'glimtok-replay --help'.\n" : "")
      << error;
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, RefusedVideoTest,
    ::testing::Values(
        RefusedCase{"UnknownExtension",
                    {"--video", "FOLDER/m.avi", "1x"},
                    "glimtok-replay: cannot tell the video's format from "},
        RefusedCase{"NoExtension", {"--video", "FOLDER/m", "1x"}, "glimtok-replay: cannot tell"},
        RefusedCase{"MissingFolder",
                    {"--video", "FOLDER/none/m.webm", "1x"},
                    "glimtok-replay: cannot write the video "},
        RefusedCase{"UnwritableFolder",
                    {"--video", "/proc/m.webm", "1x"},
                    "glimtok-replay: cannot write the video /proc/m.webm: "},
        RefusedCase{
            "OddSize",
            {"--video", "FOLDER/m.mkv", "--video-size", "961x720", "1x"},
            "glimtok-replay: --video-size takes WxH, even numbers from 16 to 7680, not \"961x720\"",
            true},
        RefusedCase{"NoSize",
                    {"--video", "FOLDER/m.mkv", "--video-size", "big", "1x"},
                    "glimtok-replay: --video-size takes WxH",
                    true},
        RefusedCase{"HugeSize",
                    {"--video", "FOLDER/m.mkv", "--video-size", "99999x720", "1x"},
                    "glimtok-replay: --video-size takes WxH",
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoTest, AFolderOfThatNameIsRefusedAndLeftAsItWas) {
  const fs::path video = folder.path() / "m.webm";
  fs::create_directory(video);
  const Finished run = run_replay({"--video", video.string(), "1x"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.standard_error,
            "glimtok-replay: cannot write the video " + video.string() + ": it is a folder\n");
  EXPECT_TRUE(fs::is_empty(video));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

// A failure on the way (here the file size limit, as a full disk would be) is
// said, ends with 4, and leaves no half-written video, nor spoils the one before.
TEST_F(VideoTest, FailedWriteLeavesNoPartAndTheEarlierVideoAsItWas) {
  const fs::path video = folder.path() / "m.mkv";
  std::ofstream(video) << "an earlier video";
  const Finished run =
      RunCommand({{"prlimit", "--fsize=200000", "--", GLIMTOK_REPLAY_BINARY, "--pace", "--video",
                   video.string(), "@" + recording.string()}});
  EXPECT_EQ(run.exit_code, 4) << run.standard_error;
  EXPECT_TRUE(run.standard_error.starts_with("glimtok-replay: video: " + video.string() + ": "))
      << run.standard_error;
  EXPECT_TRUE(run.standard_error.ends_with("File too large\n")) << run.standard_error;
  EXPECT_EQ(ReadFile(video), "an earlier video");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"m.mkv", "match.keys"}));
}

// FFmpeg's libraries (and the codec libraries they bring) are loaded for a
// video only: the replay tool itself needs none of them to start.
TEST(VideoLibrariesTest, AreNoneOfTheReplayToolsOwn) {
  const Finished needed = RunCommand({{"readelf", "-d", GLIMTOK_REPLAY_BINARY}});
  ASSERT_EQ(needed.exit_code, 0) << needed.standard_error;
  ASSERT_NE(needed.standard_output.find("(NEEDED)"), std::string::npos);
  EXPECT_EQ(needed.standard_output.find("libav"), std::string::npos) << needed.standard_output;
}

// A match of a minute, at its pace, into the web's format: many times faster
// than it plays, with every core at work.
TEST_F(VideoTest, OneMinuteMatchEncodesToWebmWithinTenSeconds) {
  const fs::path video = folder.path() / "m.webm";
  const auto start = std::chrono::steady_clock::now();
  const Finished run = run_replay({"--pace", "--video", video.string(), "@" + recording.string()});
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  ASSERT_GE(match_waits_ms(), 60000u);
  EXPECT_LT(took, std::chrono::seconds(10))
      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

}  // namespace
}  // namespace glimtok::replay
