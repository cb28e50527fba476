// The window's native open-file dialogs: the attachments panel's file picker and the choice of a backup to
// restore.
#include <gtk/gtk.h>

#include <future>
#include <initializer_list>
#include <memory>
#include <string>

#include "app/desktop/desktop.h"
#include "app/file_picker.h"

namespace plixa::desktop {
namespace {

// "*.pdf" in any letter case, as a glob: "*.[pP][dD][fF]".
std::string any_case_pattern(const char* ext) {
  std::string out = "*.";
  for (const char* c = ext; *c; ++c) {
    char lower = *c, upper = static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
    out += lower == upper ? std::string(1, lower) : std::string{'[', lower, upper, ']'};
  }
  return out;
}

void add_filter(GtkFileChooser* chooser, const char* name, std::initializer_list<const char*> extensions) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, name);
  if (extensions.size() == 0) gtk_file_filter_add_pattern(filter, "*");
  for (const char* ext : extensions) gtk_file_filter_add_pattern(filter, any_case_pattern(ext).c_str());
  gtk_file_chooser_add_filter(chooser, filter);
}

// The chosen paths in the dialog's order; empty when cancelled or when no dialog can be shown here.
std::vector<std::string> pick_files() {
  std::vector<std::string> out;
  // The dialog needs the window's display and its main loop running on this thread.
  if (gdk_display_get_default() == nullptr || !g_main_context_is_owner(g_main_context_default())) return out;
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new("Attach Files", nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
  if (!dialog) return out;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, TRUE);
  add_filter(chooser, "All Files", {});
  add_filter(chooser, "Drawings", {"pdf", "dwg", "dxf", "png", "jpg", "jpeg"});
  add_filter(chooser, "Documents", {"pdf", "doc", "docx", "xls", "xlsx", "csv", "txt"});
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* it = names; it; it = it->next) {
      // Paths as text: bytes with no Unicode form become U+FFFD.
      gchar* text = g_filename_display_name(static_cast<const gchar*>(it->data));
      out.push_back(std::string(text));
      g_free(text);
    }
    g_slist_free_full(names, g_free);
  }
  g_object_unref(dialog);
  return out;
}

// The dialog for one backup file, on the window's thread (with its own nested loop, so the window stays live).
std::optional<std::string> choose_backup_on_main(const std::filesystem::path& folder) {
  if (gdk_display_get_default() == nullptr) return std::nullopt;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new("Choose a Quorvalinde backup to restore", nullptr,
                                                             GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
  if (!dialog) return std::nullopt;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  add_filter(chooser, "Quorvalinde backup", {"db"});
  std::optional<std::string> out;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
      gchar* text = g_filename_display_name(name);
      out = std::string(text);
      g_free(text);
      g_free(name);
    }
  }
  g_object_unref(dialog);
  return out;
}

struct BackupChoice {
  std::filesystem::path folder;
  std::promise<std::optional<std::string>> answer;
};

gboolean run_backup_choice(gpointer data) {
  std::unique_ptr<BackupChoice> choice(static_cast<BackupChoice*>(data));
  choice->answer.set_value(choose_backup_on_main(choice->folder));
  return G_SOURCE_REMOVE;
}

// Called on a worker: the dialog runs on the window's thread, and the worker waits for its answer.
std::optional<std::string> choose_backup(const std::filesystem::path& folder) {
  auto* choice = new BackupChoice{folder, {}};
  std::future<std::optional<std::string>> answer = choice->answer.get_future();
  g_idle_add(run_backup_choice, choice);
  return answer.get();
}

}  // namespace

void install_file_picker() {
  set_file_picker(pick_files);
  set_backup_chooser(choose_backup);
}

}  // namespace plixa::desktop
