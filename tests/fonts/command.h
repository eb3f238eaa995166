#pragma once
// Runs a tool as the build or a person would, capturing what it says and its exit code.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace glimtok::fonts::testing {

struct Outcome {
  int exit_code = -1;
  std::string output;  // standard output and error together
};

inline Outcome run_command(const std::string& command) {
  Outcome outcome;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) outcome.output += buffer;
  const int status = pclose(pipe);
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

inline std::string quoted(const std::string& word) {
  return "'" + word + "'";
}

}  // namespace glimtok::fonts::testing
