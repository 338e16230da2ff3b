/*
 * Shows GTK's native file and folder choosers without blocking. open() configures a dialog, shows
 * it and returns, and the caller's callback runs later, when the dialog's "response" signal
 * reaches on_response. The callback crosses from one to the other in a heap-allocated Pending. A
 * cancelled dialog isn't an error: it delivers an empty list.
 */
#include <gtk/gtk.h>

#include "desktop-parts.hpp"
#include "platform/base64.hpp"

namespace platform::linux_desktop {

namespace {

// Carries one dialog's callback through the signal's untyped data pointer. open() allocates it and
// on_response deletes it, so a dialog may respond only once.
struct Pending {
  std::function<void(shell::Result<std::vector<std::string>>)> done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  std::vector<std::string> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    // GTK hands over both the list and the strings in it, so each name is freed in the loop and
    // the list after it.
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* f = files; f; f = f->next) {
      chosen.push_back(to_valid_utf8(static_cast<char*>(f->data)));
      g_free(f->data);
    }
    g_slist_free(files);
  }
  // The callback is moved out and the dialog released before it runs, so a callback that opens
  // another dialog finds nothing left of this one.
  auto done = std::move(pending->done);
  delete pending;
  gtk_native_dialog_destroy(dialog);
  g_object_unref(dialog);
  done(std::move(chosen));
}

class GtkFileDialogs : public FileDialogs {
 public:
  explicit GtkFileDialogs(std::function<void*(const std::string&)> parent_for) : parent_for_(std::move(parent_for)) {}

  void open(const std::string& window, const OpenDialogOptions& options,
            std::function<void(shell::Result<std::vector<std::string>>)> done) override {
    GtkWindow* parent = parent_for_ ? static_cast<GtkWindow*>(parent_for_(window)) : nullptr;
    auto action = options.save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                  : options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                      : GTK_FILE_CHOOSER_ACTION_OPEN;
    const char* title = !options.title.empty() ? options.title.c_str()
                        : options.save         ? "Save"
                        : options.directory    ? "Choose a Folder"
                                               : "Open";
    const char* accept = options.save ? "_Save" : options.directory ? "_Choose" : "_Open";
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title, parent, action, accept, "_Cancel");
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    // GTK doesn't allow multiple selection in save mode, so `multiple` is ignored there.
    gtk_file_chooser_set_select_multiple(chooser, options.multiple && !options.save);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (options.save) {
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
      gtk_file_chooser_set_current_folder(chooser, g_get_home_dir());
      // When saving, default_path fills the name field as it stands; the starting folder is the
      // home folder either way.
      if (options.default_path) gtk_file_chooser_set_current_name(chooser, options.default_path->c_str());
    } else if (options.default_path) {
      if (g_file_test(options.default_path->c_str(), G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, options.default_path->c_str());
      } else {
        gtk_file_chooser_set_filename(chooser, options.default_path->c_str());
      }
    } else if (options.directory) {
      // GTK would open on "Recent", which holds no folders to choose.
      gtk_file_chooser_set_current_folder(chooser, g_get_home_dir());
    }
    for (const auto& f : options.filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, f.name.c_str());
      // Extensions come without a dot: "png" becomes the pattern "*.png".
      for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
      gtk_file_chooser_add_filter(chooser, filter);
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), parent != nullptr);
    // Connected before the dialog is shown, so no response can be missed.
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), new Pending{std::move(done)});
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  }

 private:
  std::function<void*(const std::string&)> parent_for_;
};

}  // namespace

std::shared_ptr<FileDialogs> make_file_dialogs(std::function<void*(const std::string&)> parent_for) {
  return std::make_shared<GtkFileDialogs>(std::move(parent_for));
}

}  // namespace platform::linux_desktop
