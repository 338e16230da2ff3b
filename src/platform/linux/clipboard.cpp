/*
 * Puts a picture on the GTK clipboard in two steps: a worker turns the PNG or raw RGBA bytes into
 * a GdkPixbuf, then a task posted to the app sets it. decode() hands over one reference to the
 * pixbuf, which travels with the posted task and is released there.
 */
#include <gtk/gtk.h>

#include "desktop-parts.hpp"
#include "shell/app.hpp"
#include "shell/runtime.hpp"

namespace platform::linux_desktop {

namespace {

shell::Result<GdkPixbuf*> decode(const ClipboardImage& image) {
  if (!image.png) {
    GBytes* bytes = g_bytes_new(image.bytes.data(), image.bytes.size());
    // Rows follow each other without padding, so a picture 10 pixels wide has a stride of 40
    // bytes. The pixbuf keeps its own reference to the bytes.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                                  static_cast<int>(image.height), static_cast<int>(image.width * 4));
    g_bytes_unref(bytes);
    if (!pixbuf) return shell::fail("the image couldn't be made");
    return pixbuf;
  }
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  GError* error = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(image.bytes.data()), image.bytes.size(),
                                    &error) &&
            gdk_pixbuf_loader_close(loader, &error);
  GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  // The loader owns its pixbuf; without this reference it would go away with the loader below.
  if (pixbuf) g_object_ref(pixbuf);
  if (!ok) gdk_pixbuf_loader_close(loader, nullptr);
  std::string message = error ? error->message : "the image is not a PNG";
  g_clear_error(&error);
  g_object_unref(loader);
  if (!pixbuf) return shell::fail("the image couldn't be read: " + message);
  return pixbuf;
}

class GtkImageClipboard : public Clipboard {
 public:
  explicit GtkImageClipboard(shell::App& app) : app_(app) {}

  void write_image(ClipboardImage image, std::function<void(shell::Result<void>)> done) override {
    // The worker captures the app and not `this`, so the app must outlive the work while the
    // clipboard object needn't.
    auto& app = app_;
    // Decoding a large picture is slow: on a worker; the clipboard itself on the main thread.
    app.runtime().spawn([&app, image = std::move(image), done = std::move(done)]() mutable {
      auto pixbuf = decode(image);
      // On failure `done` runs on the worker, otherwise on the main thread.
      if (!pixbuf) return done(shell::fail(pixbuf.error()));
      GdkPixbuf* p = pixbuf.value();
      app.post([p, done = std::move(done)] {
        GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        gtk_clipboard_set_image(clipboard, p);
        // A clipboard manager takes the picture over when the program quits, so it stays pasteable.
        gtk_clipboard_set_can_store(clipboard, nullptr, 0);
        g_object_unref(p);
        done({});
      });
    });
  }

 private:
  shell::App& app_;
};

}  // namespace

std::shared_ptr<Clipboard> make_clipboard(shell::App& app) { return std::make_shared<GtkImageClipboard>(app); }

}  // namespace platform::linux_desktop
