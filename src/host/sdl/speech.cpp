/*
 * Speaks text through speech-dispatcher, whose client library is loaded at run time, so the
 * program starts without it installed. open() loads the library, looks up its functions and
 * connects, and gives either a Speech or the reason it failed. After that, say() cancels what this
 * connection was speaking before it sends the new text, so texts replace each other instead of
 * queuing.
 */
#include "host/sdl/speech.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace glimtok::sdl {
namespace {

// libspeechd's C interface, as far as it is used here (libspeechd.h, speechd_types.h).
struct SpdConnection;
constexpr int kSpdModeSingle = 0;
constexpr int kSpdPriorityText = 3;
struct SpdAddress;
// spd_open2 hands its reason for a failure back, to be freed; spd_open drops it unfreed.
using SpdOpen = SpdConnection* (*)(const char* client, const char* connection, const char* user,
                                   int mode, const SpdAddress* address, int autospawn,
                                   char** error);
using SpdSay = int (*)(SpdConnection* connection, int priority, const char* text);
using SpdCancel = int (*)(SpdConnection* connection);
using SpdClose = void (*)(SpdConnection* connection);

constexpr const char* kLibraryName = "libspeechd.so.2";

}  // namespace

// Owns the library's handle and the connection, so that an early return in open() releases
// whatever was acquired up to there.
struct Speech::Library {
  void* handle = nullptr;
  SpdSay say = nullptr;
  SpdCancel cancel = nullptr;
  SpdClose close = nullptr;
  SpdConnection* connection = nullptr;

  ~Library() {
    // The connection goes first, as close points into the library that dlclose may unmap. It is
    // set here whenever there is a connection, because open() connects only after checking the
    // functions for null.
    if (connection != nullptr) close(connection);
    if (handle != nullptr) dlclose(handle);
  }
};

std::variant<std::unique_ptr<Speech>, std::string> Speech::open() {
  auto library = std::make_unique<Library>();
  library->handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library->handle == nullptr) {
    return std::string(kLibraryName) + " cannot be loaded (Debian's libspeechd2 package)";
  }
  const auto open_connection = reinterpret_cast<SpdOpen>(dlsym(library->handle, "spd_open2"));
  library->say = reinterpret_cast<SpdSay>(dlsym(library->handle, "spd_say"));
  library->cancel = reinterpret_cast<SpdCancel>(dlsym(library->handle, "spd_cancel"));
  library->close = reinterpret_cast<SpdClose>(dlsym(library->handle, "spd_close"));
  if (open_connection == nullptr || library->say == nullptr || library->cancel == nullptr ||
      library->close == nullptr) {
    return std::string(kLibraryName) + " lacks the functions of speech-dispatcher's client";
  }
  // The address from SPEECHD_ADDRESS or the user's default; a dispatcher started if none runs.
  char* error = nullptr;
  library->connection =
      open_connection("glimtok", "main", nullptr, kSpdModeSingle, nullptr, 1, &error);
  // A null error is fine here: free ignores it.
  std::free(error);
  if (library->connection == nullptr) return std::string("speech-dispatcher cannot be reached");
  return std::unique_ptr<Speech>(new Speech(std::move(library)));
}

Speech::Speech(std::unique_ptr<Library> library) : library_(std::move(library)) {}

Speech::~Speech() = default;

void Speech::say(std::string_view text) {
  hush();
  // A string_view need not end in a zero byte, which the C function relies on; the copy supplies
  // it.
  const std::string line(text);
  library_->say(library_->connection, kSpdPriorityText, line.c_str());
}

void Speech::hush() {
  library_->cancel(library_->connection);
}

}  // namespace glimtok::sdl
