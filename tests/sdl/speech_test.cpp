// The window's speech: with --speak, what appears on the screen after each key
// is said through speech-dispatcher. The test runs a dispatcher of its own whose
// only output module, the generic one, writes what it is given into a file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/scratch_folder.h"
#include "support/virtual_display.h"

namespace glimtok::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kDispatcher = "/usr/bin/speech-dispatcher";
constexpr const char* kModules = "/usr/lib/speech-dispatcher-modules";

// A dispatcher on a socket in the folder, saying everything into said.txt.
class OwnDispatcher {
 public:
  ~OwnDispatcher() {
    server_.reset();
    std::error_code ignored;
    fs::remove(socket_, ignored);
  }
  explicit OwnDispatcher(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder / "conf" / "modules");
    fs::create_directories(folder / "home");
    fs::create_directories(folder / "log");
    std::ofstream(folder / "conf" / "speechd.conf")
        << "AddModule \"tofile\" \"sd_generic\" \"tofile.conf\"\n"
           "DefaultModule tofile\n"
           "AudioOutputMethod \"libao\"\n";
    // One line per message; the module needs an audio output even though it plays
    // nothing, and libao's null driver is one.
    std::ofstream(folder / "conf" / "modules" / "tofile.conf")
        << "GenericExecuteSynth \"printf '%s\\\\n' \\'$DATA\\' >> " << said().string() << "\"\n"
        << "GenericStripPunctChars \"\"\n"
        << "AddVoice \"en\" \"MALE1\" \"x\"\n";
    std::ofstream(folder / "home" / ".libao") << "default_driver=null\n";
    server_ = std::make_unique<ChildProcess>(Command{
        {kDispatcher, "-s", "-t", "60", "-C", (folder / "conf").string(), "-S", socket().string(),
         "-P", (folder / "pid").string(), "-L", (folder / "log").string(), "-m", kModules},
        {{"HOME", (folder / "home").string()}}});
    for (int i = 0; i < 100 && !fs::exists(socket()); ++i) std::this_thread::sleep_for(20ms);
  }

  bool running() const { return fs::exists(socket()); }
  // A socket's path must be short (108 bytes), so it is not in the test's folder.
  fs::path socket() const { return socket_; }
  fs::path said() const { return folder_ / "said.txt"; }
  std::string address() const { return "unix_socket:" + socket().string(); }
  std::string log() const { return ReadFile(folder_ / "log" / "speech-dispatcher.log"); }

 private:
  fs::path folder_;
  fs::path socket_ = fs::temp_directory_path() / ("glimtok-spd-" + std::to_string(::getpid()) +
                                                  "-" + std::to_string(++sockets_));
  std::unique_ptr<ChildProcess> server_;
  static inline int sockets_ = 0;
};

// The lines said so far, waiting up to a few seconds for at least `count` of them.
std::vector<std::string> SaidUntil(const fs::path& file, std::size_t count) {
  std::vector<std::string> lines;
  for (int i = 0; i < 250; ++i) {
    lines = LinesOf(ReadFile(file));
    if (lines.size() >= count) break;
    std::this_thread::sleep_for(20ms);
  }
  return lines;
}

class WindowSpeech : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kDispatcher)) GTEST_SKIP() << "no speech-dispatcher (scripts/packages.sh)";
  }
  ScratchFolder folder{"glimtok-speech"};
  const bool made_ = fs::create_directories(folder.path());
};

TEST_F(WindowSpeech, SaysWhatAppearedAfterEachKey) {
  OwnDispatcher dispatcher(folder.path() / "speechd");
  ASSERT_TRUE(dispatcher.running()) << dispatcher.log();
  VirtualDisplay display(1024, 768);
  // A match: One takes A to C, Two D to H; then leave it, and the program.
  const fs::path keys = folder.path() / "keys";
  std::ofstream(keys) << "{Wait 400}1{Wait 400}a{Wait 400}d{Wait 400}x{Wait 400}x";
  Environment environment = display.environment();
  environment["SPEECHD_ADDRESS"] = dispatcher.address();
  environment["SDL_AUDIODRIVER"] = "dummy";
  const Finished run =
      RunCommand({{GLIMTOK_PROGRAM, "--speak", "--mute", "--quit-at-end", "--watch", keys.string()},
                  environment},
                 30s);
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_EQ(run.standard_error, "");
  const std::string title =
      "Glim-Tok Version 2.0 A Game of Nim for Two <x> Exit to DOS <1> Two Player Mode "
      "<2> Kwedits `n` Tanks <3> Dumb Mode (Practice)";
  // The farewell is said in pieces, and the game ends with it, which cuts it off: what
  // comes before it is what is checked.
  std::vector<std::string> said = SaidUntil(dispatcher.said(), 5);
  if (said.size() > 5) said.resize(5);
  EXPECT_EQ(said, (std::vector<std::string>{
                      title,
                      "Two Player Mode A B C Player One D E F G H I J K L M N O Press <x> to "
                      "Exit Two Player Mode",
                      "Player Two", "Player One", title}))
      << dispatcher.log();
}

TEST_F(WindowSpeech, ScrollLockReadsTheWholeScreenAgainWithoutSpeechAskedFor) {
  OwnDispatcher dispatcher(folder.path() / "speechd");
  ASSERT_TRUE(dispatcher.running()) << dispatcher.log();
  VirtualDisplay display(1024, 768);
  // Practice, a pause for Scroll Lock, then C, and leave.
  const fs::path keys = folder.path() / "keys";
  std::ofstream(keys) << "{Wait 300}3{Wait 3000}c{Wait 400}x{Wait 300}x";
  Environment environment = display.environment();
  environment["SPEECHD_ADDRESS"] = dispatcher.address();
  environment["SDL_AUDIODRIVER"] = "dummy";
  // Without --speak: Scroll Lock brings speech itself.
  ChildProcess game(
      {{GLIMTOK_PROGRAM, "--mute", "--quit-at-end", "--watch", keys.string()}, environment});
  const std::string window = display.find_window({"--name", "Glim-Tok"});
  ASSERT_FALSE(window.empty());
  std::this_thread::sleep_for(1500ms);
  RunCommand({{"xdotool", "key", "--window", window, "Scroll_Lock"}, display.environment()});
  const auto exit = game.wait(20s);
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 0) << game.standard_error();
  const std::string practice =
      "Dumb Mode A B C D E F G H I J K L M N O Press <x> to Exit Dumb Mode Press <q> to clear "
      "the screen";
  std::vector<std::string> said = SaidUntil(dispatcher.said(), 2);
  ASSERT_FALSE(said.empty()) << dispatcher.log();
  // Only what Scroll Lock asked for, then what each key made appear: C's shading made
  // nothing new appear, and the x two screens.
  EXPECT_EQ(said.front(), practice);
  EXPECT_EQ(said.at(1).substr(0, 8), "Glim-Tok");
}

TEST_F(WindowSpeech, WithoutADispatcherSaysWhyInOneLineAndPlaysOnSilent) {
  VirtualDisplay display(1024, 768);
  const fs::path keys = folder.path() / "keys";
  std::ofstream(keys) << "{Wait 200}x";
  Environment environment = display.environment();
  // Nowhere to connect, and no dispatcher to start in its place.
  environment["SPEECHD_ADDRESS"] = "unix_socket:" + (folder.path() / "none").string();
  environment["SDL_AUDIODRIVER"] = "dummy";
  environment["PATH"] = folder.path().string();
  const Finished run =
      RunCommand({{GLIMTOK_PROGRAM, "--speak", "--mute", "--quit-at-end", "--watch", keys.string()},
                  environment},
                 30s);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.standard_error, "glimtok: no speech: speech-dispatcher cannot be reached\n");
  EXPECT_TRUE(run.standard_output.starts_with("Thanks for playing GlimTok!!!\n"));
}

}  // namespace
}  // namespace glimtok::testing
