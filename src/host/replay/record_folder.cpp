/*
 * Writes a run's screens, texts and sound into a folder as they come. open clears an earlier
 * record before the constructor creates the logs and the wave; snapshot and speaker add to them,
 * and finish writes the last screen and closes them. The first failure goes through stop, which
 * keeps the reason in failure_ and removes what is incomplete. From then on snapshot, speaker and
 * finish return at once, so a failure, even one in the constructor, is reported by finish.
 */
#include "host/replay/record_folder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "host/files/png_file.h"
#include "host/files/text_dump.h"
#include "host/system/system_files.h"
#include "host/system/utf8_path.h"
#include "machine/display.h"

namespace glimtok::replay {
namespace {

namespace fs = std::filesystem;

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> choices) {
  return std::ranges::find(choices, text) != choices.end();
}

// Every name a record writes, so that a new record never sits beside an older, longer one.
bool is_record_file(std::string_view name) {
  if (is_one_of(name, {"speaker.log", "speaker.wav", "said.log", "told.log"})) return true;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos ||
      !is_one_of(name.substr(dot + 1), {"png", "txt", "attr", "said"})) {
    return false;
  }
  const std::string_view stem = name.substr(0, dot);
  if (stem == "final") return true;
  const std::size_t dash = stem.find('-');
  // Numbers are padded to four digits but may grow longer: "0012-key.png" and "10000-key.png"
  // match, while "12-key.png", with its dash at 2, is left alone.
  if (dash == std::string_view::npos || dash < 4) return false;
  const std::string_view number = stem.substr(0, dash);
  return std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; }) &&
         is_one_of(stem.substr(dash + 1), {"key", "delay"});
}

std::string_view kind_name(SnapshotKind kind) {
  // In the order of SnapshotKind, whose value is the index. The views cover whole literals, so
  // data() ends in a null character, as the %s in snapshot needs.
  constexpr std::array<std::string_view, 3> kNames = {"key", "delay", "final"};
  return kNames[static_cast<std::size_t>(kind)];
}

// A line per text on show, in reading order.
std::string said_file(const std::vector<words::SaidText>& said) {
  std::string text;
  for (const words::SaidText& each : said) text += each.words + "\n";
  return text;
}

}  // namespace

std::variant<std::unique_ptr<RecordFolder>, std::string> RecordFolder::open(
    const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return "cannot create " + host::utf8_of(folder) + ": " + error.message();
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    std::error_code ignored;
    // Only regular files under a record's own names go; whatever else the folder holds stays. A
    // failed removal is passed over.
    if (entry.is_regular_file(ignored) && is_record_file(host::utf8_of(entry.path().filename()))) {
      fs::remove(entry.path(), ignored);
    }
  }
  if (error) return "cannot read " + host::utf8_of(folder) + ": " + error.message();
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<RecordFolder>(new RecordFolder(folder));
}

// The sink holds `this`, so the object must stay at one address, which the unique_ptr from open
// provides. wav_ is declared before wave_, so it exists before the wave that writes to it and
// outlives it.
RecordFolder::RecordFolder(fs::path folder)
    : folder_(std::move(folder)),
      wave_([this](std::span<const std::int16_t> samples) { wav_.append(samples); }) {
  const fs::path log_path = folder_ / "speaker.log";
  const fs::path said_log_path = folder_ / "said.log";
  const fs::path told_log_path = folder_ / "told.log";
  log_ = host::open_to_write(log_path);
  if (log_ == nullptr) {
    stop(host::utf8_of(log_path) + ": " + std::strerror(errno));
    return;
  }
  said_log_ = host::open_to_write(said_log_path);
  if (said_log_ == nullptr) {
    stop(host::utf8_of(said_log_path) + ": " + std::strerror(errno));
    return;
  }
  told_log_ = host::open_to_write(told_log_path);
  if (told_log_ == nullptr) {
    stop(host::utf8_of(told_log_path) + ": " + std::strerror(errno));
  } else if (!wav_.open(folder_ / "speaker.wav", files::kSampleRate)) {
    stop(wav_.error());
  }
}

// Closes logs only when the run ended without finish or stop: both set each handle to null once
// closed, so none is closed twice.
RecordFolder::~RecordFolder() {
  if (log_ != nullptr) std::fclose(log_);
  if (said_log_ != nullptr) std::fclose(said_log_);
  if (told_log_ != nullptr) std::fclose(told_log_);
}

void RecordFolder::snapshot(const Snapshot& snapshot) {
  if (stopped()) return;
  std::array<char, 32> stem{};
  // Key and delay snapshots share one counter, raised before use: 0001-key, 0002-delay, 0003-key.
  std::snprintf(stem.data(), stem.size(), "%04u-%s", ++sequence_, kind_name(snapshot.kind).data());
  write_screen(stem.data(), snapshot);
}

// What went and what appeared since the snapshot before, at this one's moment.
void RecordFolder::log_changes(const Snapshot& snapshot) {
  // Compared with the texts of the snapshot before, of which there are none at first. A text that
  // goes at 1500 ms gives the line "1500 - " and its words; one that appears has a plus.
  const words::SaidChanges changes = words::said_changes(said_before_, snapshot.said);
  said_before_ = snapshot.said;
  std::string lines;
  const std::string at = std::to_string(snapshot.virtual_ms);
  for (const words::SaidText& text : changes.went) lines += at + " - " + text.words + "\n";
  for (const words::SaidText& text : changes.appeared) lines += at + " + " + text.words + "\n";
  if (!lines.empty() && std::fwrite(lines.data(), 1, lines.size(), said_log_) != lines.size()) {
    stop(host::utf8_of(folder_ / "said.log") + ": " + std::strerror(errno));
    return;
  }
  if (snapshot.told.empty()) return;
  const std::string line = at + " " + snapshot.told + "\n";
  if (std::fwrite(line.data(), 1, line.size(), told_log_) != line.size()) {
    stop(host::utf8_of(folder_ / "told.log") + ": " + std::strerror(errno));
  }
}

void RecordFolder::speaker(const SpeakerEvent& event) {
  if (stopped()) return;
  if (std::fprintf(log_, "%s\n", speaker_log_line(event).c_str()) < 0) {
    stop(host::utf8_of(folder_ / "speaker.log") + ": " + std::strerror(errno));
    return;
  }
  // A delay is only logged: the wave needs no event for passing time, since the next change or
  // finish renders everything up to its own moment.
  if (event.kind == SpeakerEvent::Kind::Tone) wave_.set_frequency(event.virtual_ms, event.value);
  if (event.kind == SpeakerEvent::Kind::Stop) wave_.set_frequency(event.virtual_ms, 0);
  // set_frequency returns nothing; a write that failed inside the sink shows only in wav_'s state.
  if (!wav_.ok()) stop(wav_.error());
}

std::optional<std::string> RecordFolder::finish(const Snapshot& final_screen) {
  if (stopped()) return failure_;
  // Comes while the logs are still open, because write_screen ends by adding to them.
  write_screen("final", final_screen);
  if (stopped()) return failure_;
  // The sound since the last change exists only as a frequency until now, so it must be rendered
  // before the wave is closed.
  wave_.run_until(final_screen.virtual_ms);
  if (!wav_.close()) {
    stop(wav_.error());
    return failure_;
  }
  // Buffered lines may reach the disk only at the close, so its result counts as a write. The
  // handle is set to null before the result is looked at: even a failed fclose ends the stream,
  // and stop would close it again.
  const bool closed = std::fclose(log_) == 0;
  log_ = nullptr;
  if (!closed) {
    stop(host::utf8_of(folder_ / "speaker.log") + ": " + std::strerror(errno));
    return failure_;
  }
  const bool said_closed = std::fclose(said_log_) == 0;
  said_log_ = nullptr;
  if (!said_closed) {
    stop(host::utf8_of(folder_ / "said.log") + ": " + std::strerror(errno));
    return failure_;
  }
  const bool told_closed = std::fclose(told_log_) == 0;
  told_log_ = nullptr;
  if (!told_closed) stop(host::utf8_of(folder_ / "told.log") + ": " + std::strerror(errno));
  return failure_;
}

void RecordFolder::write_screen(const std::string& stem, const Snapshot& snapshot) {
  const machine::VideoMemory& video = snapshot.video;
  const fs::path picture = folder_ / (stem + ".png");
  std::string error;
  // The snapshots show the screen as it stands; the cursor's blink phase is no part of it.
  if (!files::write_png(picture, machine::render_picture(video), &error)) {
    stop(error, {picture});
    return;
  }
  // Grows with each file that is whole, so that a later failure can take the entire snapshot away.
  std::vector<fs::path> written = {picture};
  if (video.mode == machine::VideoMode::Text80x25) {
    // A text screen is whole only with its text and attributes beside it.
    const fs::path text = folder_ / (stem + ".txt");
    const fs::path attributes = folder_ / (stem + ".attr");
    if (auto failed = write_text(text, files::text_dump(video))) {
      // The text file is listed although its write failed, since a part of it may be there; the
      // attributes have not been started yet.
      stop(*failed, {picture, text});
      return;
    }
    if (auto failed = write_text(attributes, files::attribute_dump(video))) {
      stop(*failed, {picture, text, attributes});
      return;
    }
    written.push_back(text);
    written.push_back(attributes);
  }
  // And every screen with what it says.
  const fs::path said = folder_ / (stem + ".said");
  if (auto failed = write_text(said, said_file(snapshot.said))) {
    // Added only on failure, for the same reason: the list must include the file that broke off.
    written.push_back(said);
    stop(*failed, written);
    return;
  }
  // Last, once all the snapshot's files are whole: a failure in the logs stops the record but
  // leaves this snapshot in place.
  log_changes(snapshot);
}

std::optional<std::string> RecordFolder::write_text(const fs::path& path, const std::string& text) {
  std::FILE* file = host::open_to_write(path);
  bool ok = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Closed even after a short write, so the handle does not leak, and a failed close makes the
  // file count as not written.
  if (file != nullptr && std::fclose(file) != 0) ok = false;
  if (ok) return std::nullopt;
  return host::utf8_of(path) + ": " + std::strerror(errno);
}

void RecordFolder::stop(std::string what, std::span<const fs::path> unfinished) {
  failure_ = std::move(what);
  // Everything is closed before it is removed, since some systems refuse to delete an open file;
  // null handles are those never opened or already closed by finish.
  for (std::FILE** log : {&log_, &said_log_, &told_log_}) {
    if (*log == nullptr) continue;
    std::fclose(*log);
    *log = nullptr;
  }
  wav_.close();
  // Removal errors are dropped so that failure_ keeps the first cause. A file not yet made, such
  // as told.log when speaker.log could not be opened, is simply not there to remove.
  std::error_code ignored;
  for (const fs::path& path : unfinished) fs::remove(path, ignored);
  fs::remove(folder_ / "speaker.log", ignored);
  fs::remove(folder_ / "said.log", ignored);
  fs::remove(folder_ / "told.log", ignored);
  fs::remove(folder_ / "speaker.wav", ignored);
}

}  // namespace glimtok::replay
