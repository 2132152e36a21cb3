// Running Tiled's command-line tools (tiled --export-map, tmxrasterizer) from tests: without a
// display, on Qt's offscreen platform, with a home and runtime folder of their own so that
// nothing of the person's settings is read or written.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/stream.h"

namespace vantor::fixtures {

// The program's path in the usual folders of the PATH, or "" when it is not installed.
inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = std::string(path && *path ? path : "") + ":/usr/bin:/bin";
  size_t at = 0;
  while (at <= folders.size()) {
    const size_t end = std::min(folders.find(':', at), folders.size());
    const std::string candidate = folders.substr(at, end - at) + "/" + name;
    if (end > at && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return {};
}

class TTiledRunner {
 public:
  // `scratch` holds the tools' home, settings and runtime folders and their error output.
  explicit TTiledRunner(const std::string& scratch) : scratch_(scratch) {
    std::error_code ignored;
    for (const char* sub : {"home", "config", "run"}) {
      std::filesystem::create_directories(scratch_ + "/" + sub, ignored);
    }
    ::chmod((scratch_ + "/run").c_str(), 0700);
  }

  struct TChild {
    pid_t pid = -1;
    std::string errors;  // the file its standard error goes to
  };

  // The whole environment the tools run in: Qt's offscreen platform, and the home, settings
  // and runtime folders in `scratch`.
  std::vector<std::string> Environment() const {
    return {
        "PATH=/usr/bin:/bin",
        "HOME=" + scratch_ + "/home",
        "XDG_CONFIG_HOME=" + scratch_ + "/config",
        "XDG_RUNTIME_DIR=" + scratch_ + "/run",
        "QT_QPA_PLATFORM=offscreen",
    };
  }

  // Starts `args` (args[0] a program name looked up in the PATH). pid -1 when it could not.
  TChild Start(const std::vector<std::string>& args) {
    TChild child;
    const std::string program = FindProgram(args.at(0));
    if (program.empty()) return child;
    child.errors = scratch_ + "/stderr-" + std::to_string(++count_) + ".txt";
    const std::vector<std::string> env = Environment();
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, child.errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) !=
        0) {
      child.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return child;
  }

  // Waits for the child; its exit status, or -1 when it did not exit normally.
  static int Wait(const TChild& child) {
    if (child.pid < 0) return -1;
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0) {
      if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static std::string Errors(const TChild& child) {
    std::vector<uint8_t> bytes;
    if (child.errors.empty() || !ReadWholeFile(child.errors, bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
  }

 private:
  std::string scratch_;
  int count_ = 0;
};

}  // namespace vantor::fixtures
