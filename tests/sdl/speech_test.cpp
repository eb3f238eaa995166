// The window's speech: with --speak, what appears on the screen after each key
// is said through speech-dispatcher. The test runs a dispatcher of its own whose
// only output module, the generic one, writes what it is given into a file; and
// dispatchers of its own making that answer late, never, or die, which the
// window, its keys and its way out never wait for.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/elapsed_time.h"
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
        // A message whole, as the game sent it: the module cuts only after a `~`, which
        // no message holds.
        << "GenericDelimiters \"~\"\n"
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

TEST_F(WindowSpeech, SaysEachMoveAndWhatAppearedAfterEachKey) {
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
                      "Player One shades A to C. Player Two.",
                      "Player Two shades D to H. Player One.", title}))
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
  std::vector<std::string> said = SaidUntil(dispatcher.said(), 3);
  ASSERT_GE(said.size(), 3u) << dispatcher.log();
  // Only what Scroll Lock asked for, then what each key changed: C shaded, and the x
  // two screens.
  EXPECT_EQ(said.front(), practice);
  EXPECT_EQ(said.at(1), "C shaded.");
  EXPECT_EQ(said.at(2).substr(0, 8), "Glim-Tok");
}

// With the computer at seat two, a letter typed in its pause is refused aloud, and
// the computer's move is told as the person's is.
TEST_F(WindowSpeech, SaysWhyALetterInTheComputersPauseIsRefusedAndTheComputersMove) {
  OwnDispatcher dispatcher(folder.path() / "speechd");
  ASSERT_TRUE(dispatcher.running()) << dispatcher.log();
  VirtualDisplay display(1024, 768);
  Environment environment = display.environment();
  environment["SPEECHD_ADDRESS"] = dispatcher.address();
  environment["SDL_AUDIODRIVER"] = "dummy";
  ChildProcess game(
      {{GLIMTOK_PROGRAM, "--speak", "--mute", "--quit-at-end", "--opponent", "two:perfect"},
       environment});
  const std::string window = display.find_window({"--name", "Glim-Tok"});
  ASSERT_FALSE(window.empty());
  const auto keys = [&](std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"xdotool", "key", "--window", window});
    RunCommand({argv, display.environment()});
  };
  RunCommand({{"xdotool", "windowfocus", "--sync", window}, display.environment()});
  SaidUntil(dispatcher.said(), 1);
  keys({"1"});
  SaidUntil(dispatcher.said(), 2);
  keys({"--delay", "75", "c", "o"});
  std::this_thread::sleep_for(1500ms);
  keys({"x"});
  std::this_thread::sleep_for(300ms);
  keys({"x"});
  const auto exit = game.wait(20s);
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 0) << game.standard_error();
  const std::vector<std::string> said = LinesOf(ReadFile(dispatcher.said()));
  for (const char* sentence : {"Player One shades C. Player Two.",
                               "It is the computer's turn: the computer plays Player Two.",
                               "Player Two shades H. Player One."}) {
    EXPECT_NE(std::find(said.begin(), said.end(), sentence), said.end())
        << sentence << ": " << ::testing::PrintToString(said) << dispatcher.log();
  }
}

TEST_F(WindowSpeech, WithoutADispatcherSaysWhyInOneLineAndPlaysOnSilent) {
  VirtualDisplay display(1024, 768);
  const fs::path keys = folder.path() / "keys";
  std::ofstream(keys) << "{Wait 200}x";
  Environment environment = display.environment();
  // Nowhere to connect, and no dispatcher to start in its place: the client library
  // starts /usr/bin/speech-dispatcher, which with a voice installed would come up, so its
  // configuration refuses to be started so.
  environment["SPEECHD_ADDRESS"] = "unix_socket:" + (folder.path() / "none").string();
  environment["SDL_AUDIODRIVER"] = "dummy";
  environment["PATH"] = folder.path().string();
  fs::create_directories(folder.path() / "config" / "speech-dispatcher");
  std::ofstream(folder.path() / "config" / "speech-dispatcher" / "speechd.conf")
      << "DisableAutoSpawn\n";
  environment["XDG_CONFIG_HOME"] = (folder.path() / "config").string();
  const Finished run =
      RunCommand({{GLIMTOK_PROGRAM, "--speak", "--mute", "--quit-at-end", "--watch", keys.string()},
                  environment},
                 30s);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.standard_error, "glimtok: no speech: speech-dispatcher cannot be reached\n");
  EXPECT_TRUE(run.standard_output.starts_with("Thanks for playing GlimTok!!!\n"));
}

// How a dispatcher of the test's own making answers the commands of speech-dispatcher's
// protocol (SSIP): a line each, a text between SPEAK and a line of one dot.
enum class Answers : std::uint8_t {
  All,            // answers every command at once
  Never,          // takes the connection and reads, and never writes
  ButNotTexts,    // answers all but a text to say
  ButNotCancels,  // answers all but a cancel
  Late,           // answers each command after 2 s
  DiesAtASecond,  // answers the handshake and closes at the next command
};

// A dispatcher on a socket, run on a thread of the test's.
class MadeDispatcher {
 public:
  MadeDispatcher(const fs::path& socket, Answers answers) : socket_(socket), answers_(answers) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
    fs::remove(socket);
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 8) != 0) {
      throw std::runtime_error("cannot listen on " + socket.string());
    }
    thread_ = std::thread([this] { serve(); });
  }
  ~MadeDispatcher() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
    for (const int client : clients_) ::close(client);
    std::error_code ignored;
    fs::remove(socket_, ignored);
  }
  std::string address() const { return "unix_socket:" + socket_.string(); }
  int connections() const { return connections_; }
  // The texts given ("SPEAK text") and the cancels ("CANCEL"), in their order.
  std::vector<std::string> heard() const {
    const std::lock_guard lock(heard_mutex_);
    return heard_;
  }

 private:
  // Waits up to 50 ms for the descriptor to be readable.
  static bool readable(int fd) {
    pollfd polled{fd, POLLIN, 0};
    return ::poll(&polled, 1, 50) == 1;
  }
  void serve() {
    while (!stopping_) {
      if (!readable(listener_)) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      ++connections_;
      clients_.push_back(client);
      talk(client);
    }
  }
  // One client at a time, as the window is the only one.
  void talk(int client) {
    std::string pending;
    std::string text;
    bool in_text = false;
    int commands = 0;
    while (!stopping_) {
      if (!readable(client)) continue;
      char bytes[4096];
      const ssize_t got = ::read(client, bytes, sizeof(bytes));
      if (got <= 0) return;
      pending.append(bytes, static_cast<std::size_t>(got));
      for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 2);
        if (in_text) {
          if (line != ".") {
            text += (text.empty() ? "" : " ") + line;
            continue;
          }
          in_text = false;
          hear("SPEAK " + std::exchange(text, {}));
          if (answers_ == Answers::ButNotTexts) continue;
          answer(client, "225-1\r\n225 OK MESSAGE QUEUED\r\n");
          continue;
        }
        for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ++commands;
        if (answers_ == Answers::DiesAtASecond && commands == 2) {
          ::shutdown(client, SHUT_RDWR);
          return;
        }
        if (line.starts_with("SPEAK")) {
          in_text = true;
          answer(client, "230 OK RECEIVING DATA\r\n");
        } else if (line.starts_with("CANCEL")) {
          hear("CANCEL");
          if (answers_ != Answers::ButNotCancels) answer(client, "210 OK CANCELED\r\n");
        } else if (line.starts_with("SET SELF CLIENT_NAME")) {
          answer(client, "208 OK CLIENT NAME SET\r\n");
        } else {
          answer(client, "202 OK\r\n");
        }
      }
    }
  }
  void hear(std::string what) {
    const std::lock_guard lock(heard_mutex_);
    heard_.push_back(std::move(what));
  }
  void answer(int client, std::string_view text) {
    if (answers_ == Answers::Never) return;
    if (answers_ == Answers::Late) {
      for (int i = 0; i < 40 && !stopping_; ++i) std::this_thread::sleep_for(50ms);
    }
    (void)::send(client, text.data(), text.size(), MSG_NOSIGNAL);
  }

  fs::path socket_;
  Answers answers_;
  int listener_ = -1;
  std::vector<int> clients_;
  std::atomic<int> connections_{0};
  mutable std::mutex heard_mutex_;
  std::vector<std::string> heard_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

struct UnansweredCase {
  std::string name;
  Answers answers;
  std::string line;  // what standard error says
  friend void PrintTo(const UnansweredCase& c, std::ostream* out) { *out << c.name; }
};

// A window is up, takes keys and ends in its usual times whatever the dispatcher does.
class TimedSpeechNotAnswered : public ::testing::TestWithParam<UnansweredCase> {
 protected:
  fs::path socket() const {
    return fs::temp_directory_path() / ("glimtok-made-spd-" + std::to_string(::getpid()));
  }
  ScratchFolder folder{"glimtok-speech"};
  const bool made_ = fs::create_directories(folder.path());
};

// Up within this long of its start, as a window without speech is on a loaded machine.
constexpr auto kWindowWithin = 3s;
// The farewell, after x at the title, within this long.
constexpr auto kExitWithin = 3s;

// The display's environment, with speech at the dispatcher and no sound card.
Environment SpeakingTo(const VirtualDisplay& display, const MadeDispatcher& dispatcher) {
  Environment environment = display.environment();
  environment["SPEECHD_ADDRESS"] = dispatcher.address();
  environment["SDL_AUDIODRIVER"] = "dummy";
  return environment;
}

// The game, asked to leave at `pressed`, has said farewell and ended well within its time.
void ExpectFarewellSoonAfter(ChildProcess& game, std::chrono::steady_clock::time_point pressed) {
  const auto exit = game.wait(10s);
  ASSERT_TRUE(exit.has_value()) << "the keys did not end the game";
  EXPECT_EQ(exit->code, 0);
  if (elapsed_time_checked()) {
    EXPECT_LT(exit->when - pressed, kExitWithin);
  }
  EXPECT_TRUE(game.standard_output().starts_with("Thanks for playing GlimTok!!!\n"));
}

TEST_P(TimedSpeechNotAnswered, LeavesTheWindowAndItsKeysAsTheyAreAndSaysSoOnce) {
  const UnansweredCase& c = GetParam();
  MadeDispatcher dispatcher(socket(), c.answers);
  VirtualDisplay display(1024, 768);
  ChildProcess game(
      {{GLIMTOK_PROGRAM, "--speak", "--mute", "--quit-at-end"}, SpeakingTo(display, dispatcher)});
  const std::string window = display.find_window({"--name", "Glim-Tok"}, 10s);
  ASSERT_FALSE(window.empty()) << game.standard_error();
  const auto up = std::chrono::steady_clock::now();
  if (elapsed_time_checked()) {
    EXPECT_LT(up - game.execed(), kWindowWithin);
  }
  // A key of the person's, whose cancel the dispatcher must answer too; then past the
  // second that a command may take: speech has fallen silent by now.
  RunCommand({{"xdotool", "key", "--window", window, "1"}, display.environment()});
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(game.standard_error(), c.line);
  const auto pressed = std::chrono::steady_clock::now();
  RunCommand(
      {{"xdotool", "key", "--window", window, "--delay", "300", "x", "x"}, display.environment()});
  ExpectFarewellSoonAfter(game, pressed);
  EXPECT_EQ(game.standard_error(), c.line);
  EXPECT_GE(dispatcher.connections(), 1);
}

const std::string kNoAnswer = "glimtok: no speech: speech-dispatcher does not answer\n";
INSTANTIATE_TEST_SUITE_P(
    Dispatchers, TimedSpeechNotAnswered,
    ::testing::Values(UnansweredCase{"never", Answers::Never, kNoAnswer},
                      UnansweredCase{"not_texts", Answers::ButNotTexts, kNoAnswer},
                      UnansweredCase{"not_cancels", Answers::ButNotCancels, kNoAnswer},
                      UnansweredCase{"late", Answers::Late, kNoAnswer},
                      UnansweredCase{"dying", Answers::DiesAtASecond,
                                     "glimtok: no speech: speech-dispatcher stopped answering\n"}),
    [](const auto& info) { return info.param.name; });

// Each key of the person's cuts off what is still being said (a synthesizer takes
// seconds over the title, the keys come 400 ms apart): a cancel comes after each text
// and before the next; the computer's move is told after the person's, uncut.
class TimedSpeechCutOff : public TimedSpeechNotAnswered {
 protected:
  // Waits up to 10 s for the dispatcher to have been given `count` texts.
  static std::vector<std::string> HeardTexts(const MadeDispatcher& dispatcher, std::size_t count) {
    std::vector<std::string> heard;
    for (int i = 0; i < 500; ++i) {
      heard = dispatcher.heard();
      if (std::count_if(heard.begin(), heard.end(), [](const std::string& what) {
            return what.starts_with("SPEAK");
          }) >= static_cast<std::ptrdiff_t>(count)) {
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
    return heard;
  }
  // A key cancels even when it makes nothing appear, so cancels may come in a row; and
  // the first text may have a cancel before it, of nothing.
  static std::vector<std::string> WithoutRepeatedCancels(std::vector<std::string> heard) {
    heard.erase(std::unique(heard.begin(), heard.end(),
                            [](const std::string& a, const std::string& b) {
                              return a == "CANCEL" && b == "CANCEL";
                            }),
                heard.end());
    if (!heard.empty() && heard.front() == "CANCEL") heard.erase(heard.begin());
    return heard;
  }
  // The window's keys, typed by the display as a person's are.
  static void Press(const VirtualDisplay& display, const std::string& window,
                    std::vector<std::string> keys) {
    keys.insert(keys.begin(), {"xdotool", "key", "--window", window});
    RunCommand({keys, display.environment()});
  }
  const std::string title =
      "SPEAK Glim-Tok Version 2.0 A Game of Nim for Two <x> Exit to DOS <1> Two Player Mode "
      "<2> Kwedits `n` Tanks <3> Dumb Mode (Practice)";
  const std::string match =
      "SPEAK Two Player Mode A B C Player One D E F G H I J K L M N O Press <x> to Exit Two "
      "Player Mode";
};

TEST_F(TimedSpeechCutOff, ByEachKeyBeforeTheNextTextIsGiven) {
  MadeDispatcher dispatcher(socket(), Answers::All);
  VirtualDisplay display(1024, 768);
  ChildProcess game(
      {{GLIMTOK_PROGRAM, "--speak", "--mute", "--quit-at-end"}, SpeakingTo(display, dispatcher)});
  const std::string window = display.find_window({"--name", "Glim-Tok"}, 10s);
  ASSERT_FALSE(window.empty()) << game.standard_error();
  RunCommand({{"xdotool", "windowfocus", "--sync", window}, display.environment()});
  HeardTexts(dispatcher, 1);
  Press(display, window, {"--delay", "400", "1", "a", "d", "x", "x"});
  const auto exit = game.wait(20s);
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 0) << game.standard_error();
  EXPECT_EQ(game.standard_error(), "");
  std::vector<std::string> heard = WithoutRepeatedCancels(dispatcher.heard());
  if (heard.size() > 9) heard.resize(9);
  EXPECT_EQ(heard,
            (std::vector<std::string>{
                title, "CANCEL", match, "CANCEL", "SPEAK Player One shades A to C. Player Two.",
                "CANCEL", "SPEAK Player Two shades D to H. Player One.", "CANCEL", title}));
}

// The computer's key is no key of the person's: its move sentence follows the person's
// whole, with no cancel between them.
TEST_F(TimedSpeechCutOff, NeverByTheComputersKey) {
  MadeDispatcher dispatcher(socket(), Answers::All);
  VirtualDisplay display(1024, 768);
  ChildProcess game(
      {{GLIMTOK_PROGRAM, "--speak", "--mute", "--quit-at-end", "--opponent", "two:perfect"},
       SpeakingTo(display, dispatcher)});
  const std::string window = display.find_window({"--name", "Glim-Tok"}, 10s);
  ASSERT_FALSE(window.empty()) << game.standard_error();
  RunCommand({{"xdotool", "windowfocus", "--sync", window}, display.environment()});
  HeardTexts(dispatcher, 1);
  Press(display, window, {"1"});
  HeardTexts(dispatcher, 2);
  Press(display, window, {"c"});
  // The computer's pause is 0.6 to 1 s.
  HeardTexts(dispatcher, 4);
  Press(display, window, {"--delay", "300", "x", "x"});
  const auto exit = game.wait(20s);
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 0) << game.standard_error();
  std::vector<std::string> heard = WithoutRepeatedCancels(dispatcher.heard());
  if (heard.size() > 8) heard.resize(8);
  EXPECT_EQ(heard, (std::vector<std::string>{
                       title, "CANCEL", match, "CANCEL", "SPEAK Player One shades C. Player Two.",
                       "SPEAK Player Two shades H. Player One.", "CANCEL", title}));
}

// A dispatcher that never answers the handshake holds no stop signal back.
TEST_F(TimedSpeechNotAnswered, LetsEachStopSignalEndTheGameAtOnce) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(::strsignal(signal));
    MadeDispatcher dispatcher(socket(), Answers::Never);
    VirtualDisplay display(1024, 768);
    ChildProcess game(
        {{GLIMTOK_PROGRAM, "--speak", "--mute", "--quit-at-end"}, SpeakingTo(display, dispatcher)});
    // Sent while the connection waits for its handshake.
    for (int i = 0; i < 100 && dispatcher.connections() == 0; ++i) {
      std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(dispatcher.connections(), 1) << game.standard_error();
    const auto sent = std::chrono::steady_clock::now();
    game.send(signal);
    const auto exit = game.wait(10s);
    ASSERT_TRUE(exit.has_value()) << "the signal did not end the game";
    EXPECT_EQ(exit->code, 255);
    EXPECT_EQ(exit->signal, 0);
    if (elapsed_time_checked()) {
      // SIGTERM and SIGHUP at once; SIGINT at the title's key read, once the window is up.
      EXPECT_LT(exit->when - sent, signal == SIGINT ? kWindowWithin : 1s);
    }
    // Ctrl+C from outside is the program's Ctrl+Break, taken at its first key read.
    EXPECT_EQ(game.standard_error(), signal == SIGINT ? "^C\n" : "");
  }
}

// Scroll Lock brings speech on demand; a dispatcher that takes no text holds nothing up.
TEST_F(TimedSpeechNotAnswered, OnScrollLockLeavesTheKeysAsTheyAre) {
  MadeDispatcher dispatcher(socket(), Answers::ButNotTexts);
  VirtualDisplay display(1024, 768);
  ChildProcess game(
      {{GLIMTOK_PROGRAM, "--mute", "--quit-at-end"}, SpeakingTo(display, dispatcher)});
  const std::string window = display.find_window({"--name", "Glim-Tok"}, 10s);
  ASSERT_FALSE(window.empty()) << game.standard_error();
  std::this_thread::sleep_for(300ms);
  RunCommand({{"xdotool", "key", "--window", window, "Scroll_Lock"}, display.environment()});
  for (int i = 0; i < 300 && dispatcher.connections() == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(dispatcher.connections(), 1);
  // Into practice and out again while the text waits for its answer, then x again.
  const auto pressed = std::chrono::steady_clock::now();
  RunCommand({{"xdotool", "key", "--window", window, "--delay", "150", "3", "x", "x"},
              display.environment()});
  ExpectFarewellSoonAfter(game, pressed);
}

}  // namespace
}  // namespace glimtok::testing
