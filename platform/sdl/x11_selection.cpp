#include "platform/sdl/x11_selection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>

#include <chrono>

namespace platform::sdl {

namespace {

// libX11's calls, taken from the copy SDL has loaded for its X11 driver: the shell links
// no X library of its own.
struct Xlib {
  decltype(&XOpenDisplay) open_display;
  decltype(&XCloseDisplay) close_display;
  decltype(&XInternAtom) intern_atom;
  decltype(&XDefaultRootWindow) default_root_window;
  decltype(&XCreateSimpleWindow) create_simple_window;
  decltype(&XDestroyWindow) destroy_window;
  decltype(&XGetSelectionOwner) get_selection_owner;
  decltype(&XConvertSelection) convert_selection;
  decltype(&XFlush) flush;
  decltype(&XPending) pending;
  decltype(&XConnectionNumber) connection_number;
  decltype(&XNextEvent) next_event;
  decltype(&XSetIOErrorExitHandler) set_exit_handler;
  decltype(&XGetWindowProperty) get_window_property;
  decltype(&XFree) free;
};

// One of libX11's calls by name; false when this libX11 lacks it.
template <typename F>
bool take(void* library, const char* name, F& f) {
  f = reinterpret_cast<F>(::dlsym(library, name));
  return f != nullptr;
}

std::optional<Xlib> load_xlib() {
  void* library = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return std::nullopt;  // SDL runs on another driver
  Xlib x;
  const bool all =
      take(library, "XOpenDisplay", x.open_display) && take(library, "XCloseDisplay", x.close_display) &&
      take(library, "XInternAtom", x.intern_atom) &&
      take(library, "XDefaultRootWindow", x.default_root_window) &&
      take(library, "XCreateSimpleWindow", x.create_simple_window) &&
      take(library, "XDestroyWindow", x.destroy_window) &&
      take(library, "XGetSelectionOwner", x.get_selection_owner) &&
      take(library, "XConvertSelection", x.convert_selection) && take(library, "XFlush", x.flush) &&
      take(library, "XPending", x.pending) &&
      take(library, "XConnectionNumber", x.connection_number) &&
      take(library, "XNextEvent", x.next_event) &&
      take(library, "XSetIOErrorExitHandler", x.set_exit_handler) &&
      take(library, "XGetWindowProperty", x.get_window_property) && take(library, "XFree", x.free);
  ::dlclose(library);  // SDL's own reference keeps it loaded
  if (!all) return std::nullopt;
  return x;
}

}  // namespace

std::optional<std::string> read_x11_selection(bool primary, unsigned long own_window) {
  static const std::optional<Xlib> loaded = load_xlib();
  if (!loaded) return std::nullopt;
  const Xlib& x = *loaded;
  Display* display = x.open_display(nullptr);
  if (!display) return std::nullopt;
  // Should the server go meanwhile, the window's own connection notices and ends the run;
  // this one only returns.
  x.set_exit_handler(display, [](Display*, void*) {}, nullptr);
  const Atom selection = primary ? XA_PRIMARY : x.intern_atom(display, "CLIPBOARD", False);
  const Atom utf8 = x.intern_atom(display, "UTF8_STRING", False);
  const Atom property = x.intern_atom(display, "zarvik-paste", False);
  std::optional<std::string> text;
  // No owner: nothing to paste. The window itself: SDL answers for it, and only SDL can.
  const Window owner = x.get_selection_owner(display, selection);
  if (owner != None && owner != own_window) {
    const Window requestor =
        x.create_simple_window(display, x.default_root_window(display), 0, 0, 1, 1, 0, 0, 0);
    x.convert_selection(display, selection, utf8, property, requestor, CurrentTime);
    x.flush(display);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    XEvent event;
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < give_up) {
      while (!answered && x.pending(display) > 0) {
        x.next_event(display, &event);
        answered = event.type == SelectionNotify && event.xselection.requestor == requestor;
      }
      pollfd p = {x.connection_number(display), POLLIN, 0};
      if (!answered) ::poll(&p, 1, 20);
    }
    if (answered && event.xselection.property != None) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (x.get_window_property(display, requestor, property, 0, 0x7FFFFFF, True, AnyPropertyType,
                                &type, &format, &items, &after, &data) == Success &&
          type == utf8 && format == 8 && data)
        text = std::string(reinterpret_cast<const char*>(data), items);
      if (data) x.free(data);
    }
    x.destroy_window(display, requestor);
  }
  x.close_display(display);
  return text;
}

}  // namespace platform::sdl
