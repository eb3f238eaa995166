/*
 * Carries the replay tool from its arguments to its exit code. The key script is loaded, and the
 * record folder and the video are opened if asked for, before the run starts, so a refusal comes
 * before the game has read a key. During the run the callbacks in the options pass output,
 * snapshots, speaker events and screens on as they come. Afterwards the record and the video are
 * finished with the final screen, and a failure there replaces the game's exit code.
 */
#include "host/replay/replay_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "host/replay/command_line.h"
#include "host/replay/record_folder.h"
#include "host/replay/replay.h"
#include "host/replay/video_record.h"
#include "host/system/standard_streams.h"

namespace glimtok::replay {
using host::write_all;

namespace {

// As any command whose output could not be written.
constexpr int kFailedHelpExitCode = 1;

// Every message of the tool's own is named so.
constexpr std::string_view kName = "glimtok-replay: ";

// A bad command line gets the reason and where the usage is, as glimtok's does.
int refuse(std::string_view message, bool bad_command_line) {
  // The exit code is the same either way; the flag only decides whether the hint at the usage
  // follows.
  std::string text = std::string(kName) + std::string(message) + "\n";
  if (bad_command_line) text += "Try 'glimtok-replay --help'.\n";
  write_all(STDERR_FILENO, text);
  return kUsageExitCode;
}

// --help and --version: 0, or 1 with the reason when it could not be written.
int answer(std::string_view text, std::string_view what) {
  if (write_all(STDOUT_FILENO, text)) return 0;
  // errno is read while the message is put together, before this second write can change it.
  write_all(STDERR_FILENO, std::string(kName) + "cannot write the " + std::string(what) + ": " +
                               std::strerror(errno) + "\n");
  return kFailedHelpExitCode;
}

// The text is gone once its keys are parsed: a long script is held compactly.
std::variant<host::CompactKeyScript, std::string> load_script(std::string_view keys_argument) {
  auto text = read_key_script(keys_argument);
  // A string in the returned variant is the reason for a refusal, for the caller to print.
  if (auto* error = std::get_if<UsageError>(&text)) return error->message;
  auto keys = host::parse_compact_key_script(std::get<std::string>(text));
  if (auto* error = std::get_if<host::ScriptError>(&keys)) {
    return "key script: " + host::error_text(*error);
  }
  return std::get<host::CompactKeyScript>(std::move(keys));
}

}  // namespace

int replay_command(std::span<const std::string_view> args) {
  auto parsed = parse_command_line(args);
  if (auto* error = std::get_if<UsageError>(&parsed)) return refuse(error->message, true);
  const CommandLine& line = std::get<CommandLine>(parsed);
  if (line.help) return answer(usage_text(), "usage");
  if (line.version) return answer("glimtok-replay " GLIMTOK_VERSION "\n", "version");
  auto script = load_script(line.keys);
  // The command line itself was well formed here, so the usage hint is left out.
  if (auto* error = std::get_if<std::string>(&script)) return refuse(*error, false);

  ReplayOptions options;
  options.keys = std::get<host::CompactKeyScript>(std::move(script));
  options.refuse_font = line.refuse_font;
  options.refuse_driver = line.refuse_driver;
  options.no_graphics = line.no_graphics;
  options.no_graphics_after = line.no_graphics_after;
  options.opponent = line.opponent;
  options.seed = line.seed;
  options.pace = line.pace;
  options.output_is_terminal = ::isatty(STDOUT_FILENO) == 1;
  options.on_write = [](bool error_stream, std::string_view bytes) {
    return write_all(error_stream ? STDERR_FILENO : STDOUT_FILENO, bytes);
  };

  std::unique_ptr<RecordFolder> record;
  if (line.out) {
    auto opened = RecordFolder::open(*line.out);
    if (auto* error = std::get_if<std::string>(&opened)) return refuse(*error, false);
    record = std::get<std::unique_ptr<RecordFolder>>(std::move(opened));
    options.on_snapshot = [&](const Snapshot& snapshot) { record->snapshot(snapshot); };
    options.on_speaker = [&](const SpeakerEvent& event) { record->speaker(event); };
  } else {
    // Nothing to keep: without a record the run needs neither snapshots nor events.
    options.snapshots = false;
    options.on_snapshot = [](const Snapshot&) {};
    // With no callback set, ReplayHost would gather the events in the result, so one that does
    // nothing is set to drop them.
    options.on_speaker = [](const SpeakerEvent&) {};
  }

  std::unique_ptr<VideoRecord> video;
  if (line.video) {
    auto opened = VideoRecord::open(*line.video, line.video_size);
    if (auto* error = std::get_if<std::string>(&opened)) return refuse(*error, false);
    video = std::get<std::unique_ptr<VideoRecord>>(std::move(opened));
    options.on_present = [&](std::uint64_t virtual_ms, const machine::VideoMemory& screen) {
      video->present(virtual_ms, screen);
    };
    // The record's callback is copied into the new one before the assignment replaces it; captured
    // by reference, it would be the new callback and call itself without end. An event thus
    // reaches the record first, then the video.
    options.on_speaker = [&, to_record = options.on_speaker](const SpeakerEvent& event) {
      to_record(event);
      video->speaker(event);
    };
  }

  const ReplayResult result = run_replay(options);
  bool whole = true;
  if (record) {
    if (auto failure = record->finish(result.final_screen)) {
      write_all(STDERR_FILENO, std::string(kName) + "record: " + *failure + "\n");
      whole = false;
    }
  }
  if (video) {
    // Finished even if the record failed; final_screen is there even with snapshots off, as
    // ReplayHost::finish fills it either way.
    if (auto failure = video->finish(result.final_screen)) {
      write_all(STDERR_FILENO, std::string(kName) + "video: " + *failure + "\n");
      whole = false;
    }
  }
  return whole ? result.exit_code : kRecordFailedExitCode;
}

}  // namespace glimtok::replay
