// Native dialogs over GTK 3: the file chooser and modal message boxes. GTK is started on the
// first dialog; without a display the dialogs fall back to standard error and answer Cancel.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "platform/desktop.h"
#include "platform/file_filter.h"
#include "platform/path.h"
#include "platform/termination_signals.h"

namespace vantor {

namespace {

// GTK wants UTF-8; other texts (names from old archives) are read as Latin-1.
std::string Utf8(const std::string& text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  gchar* converted = g_convert(text.data(), static_cast<gssize>(text.size()), "UTF-8", "ISO-8859-1",
                               nullptr, nullptr, nullptr);
  if (!converted) return {};
  std::string out(converted);
  g_free(converted);
  return out;
}

// Runs `work` and puts the current folder back if anything inside moved it: the program's
// relative paths resolve against its own folder.
template <typename Work>
auto KeepingCurrentFolder(Work work) {
  const std::string folder = CurrentDir();
  auto result = work();
  if (!folder.empty() && CurrentDir() != folder) ChangeDir(folder);
  return result;
}

bool HaveSessionBus() {
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
  const gchar* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (!runtime) return false;
  gchar* bus = g_build_filename(runtime, "bus", nullptr);
  const bool exists = g_file_test(bus, G_FILE_TEST_EXISTS) != FALSE;
  g_free(bus);
  return exists;
}

class TGtkDialogs final : public TDialogs {
 public:
  explicit TGtkDialogs(const TTerminationSignals* signals) : signals_(signals) {}
  ~TGtkDialogs() override {
    if (signalWatch_ != 0) g_source_remove(signalWatch_);
  }
  TGtkDialogs(const TGtkDialogs&) = delete;
  TGtkDialogs& operator=(const TGtkDialogs&) = delete;

  void Notify(const std::string& caption, const std::string& text) override {
    if (Ending()) return;
    if (!Started()) {
      std::fprintf(stderr, "%s\n", text.c_str());
      std::fflush(stderr);
      return;
    }
    // Escape and the close box count as OK.
    RunMessageBox(GTK_MESSAGE_INFO, GTK_BUTTONS_OK, caption, text);
  }

  bool Confirm(const std::string& caption, const std::string& text) override {
    if (Ending()) return false;
    if (!Started()) {
      std::fprintf(stderr, "%s\n", text.c_str());
      std::fflush(stderr);
      return false;
    }
    // Escape and the close box count as Cancel.
    return RunMessageBox(GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, caption, text) ==
           GTK_RESPONSE_OK;
  }

  std::string RequestFile(const std::string& title, const std::string& filter,
                          const std::string& initialPath) override {
    if (Ending() || !Started()) return {};
    return KeepingCurrentFolder([&] { return RunFileChooser(title, filter, initialPath); });
  }

 private:
  bool Started() {
    if (!tried_) {
      tried_ = true;
      // The program's number formats must not follow the user's locale.
      gtk_disable_setlocale();
      // Without a session bus the file chooser cannot store its settings and says so on
      // standard error at every change; keep them in memory instead.
      if (!HaveSessionBus()) g_setenv("GSETTINGS_BACKEND", "memory", FALSE);
      started_ = gtk_init_check(nullptr, nullptr) != FALSE;
      if (started_ && signals_ && signals_->WakeDescriptor() >= 0) {
        signalWatch_ = g_unix_fd_add(signals_->WakeDescriptor(), G_IO_IN, &CancelOnSignal, this);
      }
    }
    return started_;
  }

  // A signal to end was caught: nothing more is asked.
  bool Ending() const { return signals_ && signals_->Received() != 0; }

  // Runs in GTK's loop once a signal has been caught, while a dialog runs or when the next
  // one does: that dialog ends as cancelled. Once is enough, as every later one sees
  // Ending() before it opens; the descriptor stays readable, so the watch goes.
  static gboolean CancelOnSignal(gint /*fd*/, GIOCondition /*condition*/, gpointer self) {
    auto* dialogs = static_cast<TGtkDialogs*>(self);
    dialogs->signalWatch_ = 0;
    if (dialogs->running_) gtk_dialog_response(dialogs->running_, GTK_RESPONSE_CANCEL);
    return G_SOURCE_REMOVE;
  }

  // gtk_dialog_run, unless a signal was caught before the dialog could run: its response
  // then, or GTK_RESPONSE_CANCEL. The check comes after the dialog is known to the watch,
  // and GTK's loop does not run in between, so a signal is never missed.
  int RunDialog(GtkDialog* dialog) {
    running_ = dialog;
    const int response = Ending() ? GTK_RESPONSE_CANCEL : gtk_dialog_run(dialog);
    running_ = nullptr;
    return response;
  }

  // Lets GTK handle what is pending, so that a closed dialog leaves the screen.
  static void Drain() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }

  int RunMessageBox(GtkMessageType type, GtkButtonsType buttons, const std::string& caption,
                    const std::string& text) {
    GtkWidget* box =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, buttons, "%s", Utf8(text).c_str());
    gtk_window_set_title(GTK_WINDOW(box), Utf8(caption).c_str());
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    if (buttons == GTK_BUTTONS_OK_CANCEL) {
      gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    }
    const int response = KeepingCurrentFolder([this, box] { return RunDialog(GTK_DIALOG(box)); });
    gtk_widget_destroy(box);
    Drain();
    return response;
  }

  std::string RunFileChooser(const std::string& title, const std::string& filter,
                             const std::string& initialPath) {
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        Utf8(title).c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL,
        "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser, FALSE);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);

    bool first = true;
    for (const TFileFilterGroup& group : ParseFileFilter(filter)) {
      GtkFileFilter* f = gtk_file_filter_new();
      gtk_file_filter_set_name(f, Utf8(group.label).c_str());
      if (group.extensions.empty()) gtk_file_filter_add_pattern(f, "*");
      for (const std::string& ext : group.extensions) {
        gtk_file_filter_add_pattern(f, ExtensionPattern(ext).c_str());
      }
      gtk_file_chooser_add_filter(chooser, f);  // the chooser takes the reference
      if (first) gtk_file_chooser_set_filter(chooser, f);
      first = false;
    }

    if (!initialPath.empty()) {
      const std::string absolute =
          initialPath.front() == '/' ? initialPath : CurrentDir() + "/" + initialPath;
      switch (FileType(absolute)) {
        case TFileType::Folder:
          gtk_file_chooser_set_current_folder(chooser, absolute.c_str());
          break;
        case TFileType::File:
          gtk_file_chooser_set_filename(chooser, absolute.c_str());
          break;
        case TFileType::None:
          if (FileType(ExtractDir(absolute)) == TFileType::Folder) {
            gtk_file_chooser_set_current_folder(chooser, ExtractDir(absolute).c_str());
          }
          break;
      }
    }

    std::string chosen;
    if (RunDialog(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
      if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
        chosen = name;
        g_free(name);
      }
    }
    gtk_widget_destroy(dialog);
    Drain();
    // Only an existing file is an answer.
    return FileType(chosen) == TFileType::File ? chosen : std::string();
  }

  const TTerminationSignals* signals_;
  guint signalWatch_ = 0;
  GtkDialog* running_ = nullptr;
  bool tried_ = false;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<TDialogs> CreateGtkDialogs(const TTerminationSignals* signals) {
  return std::make_unique<TGtkDialogs>(signals);
}

}  // namespace vantor
