#include "platform/desktop_modules.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/path.h"
#include "platform/termination_signals.h"

// The library folder of the installed tree, relative to the folder of the executables.
#ifndef VANTOR_MODULES_FROM_BIN
#define VANTOR_MODULES_FROM_BIN "../lib/vantor"
#endif

namespace vantor {

// What each module exports, by these names (module_sdl.cpp, module_gtk.cpp).
using TWindowModuleEntry = TWindowSystem* (*)(TClock* clock, const TTerminationSignals* signals);
using TDialogsModuleEntry = TDialogs* (*)(const TTerminationSignals* signals);

namespace {

// The entry point `symbol` of module `name`; null with `error` set when the module or the
// entry cannot be found. A module stays loaded for the rest of the process, as what it made
// may live until the end.
void* ModuleEntry(const std::string& name, const char* symbol, std::string& error) {
  const std::string path = FindModule(ProgramFolder(), name);
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = ::dlerror();
    error = why ? why : "cannot load " + path;
    return nullptr;
  }
  void* entry = ::dlsym(module, symbol);
  if (!entry) error = path + " has no " + symbol;
  return entry;
}

// What stands for the window system when its module cannot be loaded.
class TNoWindowSystem final : public TWindowSystem {
 public:
  explicit TNoWindowSystem(std::string why) : why_(std::move(why)) {}
  std::unique_ptr<TWindow> OpenWindow(const std::string&, int, int, int) override {
    return nullptr;
  }
  std::string Unavailable() override { return why_; }
  std::string OpenError() const override { return why_; }

 private:
  std::string why_;
};

class TLazyDialogs final : public TDialogs {
 public:
  explicit TLazyDialogs(const TTerminationSignals* signals) : signals_(signals) {}

  void Notify(const std::string& caption, const std::string& text) override {
    if (TDialogs* real = Real()) return real->Notify(caption, text);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  }
  bool Confirm(const std::string& caption, const std::string& text) override {
    if (TDialogs* real = Real()) return real->Confirm(caption, text);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    return false;
  }
  std::string RequestFile(const std::string& title, const std::string& filter,
                          const std::string& initialPath) override {
    if (TDialogs* real = Real()) return real->RequestFile(title, filter, initialPath);
    return {};
  }

 private:
  // The module's dialogs, loaded on the first call; null, said once, when they cannot be.
  TDialogs* Real() {
    if (!tried_) {
      tried_ = true;
      std::string error;
      const auto entry = reinterpret_cast<TDialogsModuleEntry>(
          ModuleEntry(kDialogsModule, "vantor_gtk_dialogs", error));
      real_.reset(entry ? entry(signals_) : nullptr);
      if (!real_) {
        std::fprintf(stderr, "vantor-viewer: no dialogs can be shown: %s\n",
                     EscapedName(error).c_str());
      }
    }
    return real_.get();
  }

  const TTerminationSignals* signals_;
  bool tried_ = false;
  std::unique_ptr<TDialogs> real_;
};

}  // namespace

std::string FindModule(const std::string& programFolder, const std::string& name) {
  std::string beside = JoinPath(programFolder, name);
  if (programFolder.empty() || FileType(beside) == TFileType::File) return beside;
  const std::string installed =
      (std::filesystem::path(programFolder) / VANTOR_MODULES_FROM_BIN / name)
          .lexically_normal()
          .string();
  return FileType(installed) == TFileType::File ? installed : beside;
}

std::unique_ptr<TWindowSystem> LoadSdlWindowSystem(TClock& clock,
                                                   const TTerminationSignals* signals) {
  std::string error;
  const auto entry = reinterpret_cast<TWindowModuleEntry>(
      ModuleEntry(kWindowModule, "vantor_sdl_window_system", error));
  std::unique_ptr<TWindowSystem> windows(entry ? entry(&clock, signals) : nullptr);
  if (windows) return windows;
  return std::make_unique<TNoWindowSystem>("the window module cannot be loaded (" +
                                           EscapedName(error) + ")");
}

std::unique_ptr<TDialogs> CreateLazyGtkDialogs(const TTerminationSignals* signals) {
  return std::make_unique<TLazyDialogs>(signals);
}

}  // namespace vantor
