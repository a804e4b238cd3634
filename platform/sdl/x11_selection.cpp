#include "platform/sdl/x11_selection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>

#include <chrono>
#include <optional>

namespace platform::sdl {

namespace {

// libX11's calls, taken from the copy SDL has loaded for its X11 driver: the shell links
// no X library of its own.
struct Xlib {
  decltype(&XOpenDisplay) open_display;
  decltype(&XInternAtom) intern_atom;
  decltype(&XDefaultRootWindow) default_root_window;
  decltype(&XCreateSimpleWindow) create_simple_window;
  decltype(&XSelectInput) select_input;
  decltype(&XGetSelectionOwner) get_selection_owner;
  decltype(&XConvertSelection) convert_selection;
  decltype(&XFlush) flush;
  decltype(&XPending) pending;
  decltype(&XConnectionNumber) connection_number;
  decltype(&XNextEvent) next_event;
  decltype(&XSetIOErrorExitHandler) set_exit_handler;
  decltype(&XGetWindowProperty) get_window_property;
  decltype(&XDeleteProperty) delete_property;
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
      take(library, "XOpenDisplay", x.open_display) && take(library, "XInternAtom", x.intern_atom) &&
      take(library, "XDefaultRootWindow", x.default_root_window) &&
      take(library, "XCreateSimpleWindow", x.create_simple_window) &&
      take(library, "XSelectInput", x.select_input) &&
      take(library, "XGetSelectionOwner", x.get_selection_owner) &&
      take(library, "XConvertSelection", x.convert_selection) && take(library, "XFlush", x.flush) &&
      take(library, "XPending", x.pending) &&
      take(library, "XConnectionNumber", x.connection_number) &&
      take(library, "XNextEvent", x.next_event) &&
      take(library, "XSetIOErrorExitHandler", x.set_exit_handler) &&
      take(library, "XGetWindowProperty", x.get_window_property) &&
      take(library, "XDeleteProperty", x.delete_property) && take(library, "XFree", x.free);
  ::dlclose(library);  // SDL's own reference keeps it loaded
  if (!all) return std::nullopt;
  return x;
}

constexpr auto patience = std::chrono::seconds(1);  // for an answer, or its next piece
constexpr int properties = 4;  // the answers' properties, in turn (see stale())

// The connection and the window that answers come to, for the whole run.
struct Reader {
  const Xlib& x;
  Display* display = nullptr;
  Window window = None;
  Atom clipboard = None, utf8 = None, incr = None;
  Atom property[properties] = {};
  int next = 0;
  Atom current = None;  // the property of the request being answered
  bool lost = false;  // the server went away: this connection is of no use any more

  explicit Reader(const Xlib& xlib) : x(xlib) {
    display = x.open_display(nullptr);
    if (!display) return;
    // Should the server go, the window's own connection notices and ends the run; this one
    // is only no longer used.
    x.set_exit_handler(display, [](Display*, void* flag) { *static_cast<bool*>(flag) = true; }, &lost);
    clipboard = x.intern_atom(display, "CLIPBOARD", False);
    utf8 = x.intern_atom(display, "UTF8_STRING", False);
    incr = x.intern_atom(display, "INCR", False);
    const char* names[properties] = {"ZARVIK_PASTE_0", "ZARVIK_PASTE_1", "ZARVIK_PASTE_2",
                                     "ZARVIK_PASTE_3"};
    for (int i = 0; i < properties; ++i) property[i] = x.intern_atom(display, names[i], False);
    window = x.create_simple_window(display, x.default_root_window(display), 0, 0, 1, 1, 0, 0, 0);
    x.select_input(display, window, PropertyChangeMask);  // the pieces of an INCR answer
  }
  bool usable() const { return display && window != None && !lost; }

  // An event of an earlier request, answered too late or still coming in pieces: its
  // property is deleted, so that an owner sending pieces goes on to its end (and neither
  // waits for ever nor fails).
  void stale(const XEvent& e) {
    if (e.type == SelectionNotify && e.xselection.property != None &&
        e.xselection.property != current)
      x.delete_property(display, window, e.xselection.property);
    if (e.type == PropertyNotify && e.xproperty.state == PropertyNewValue &&
        e.xproperty.atom != current)
      for (const Atom p : property)
        if (e.xproperty.atom == p) x.delete_property(display, window, p);
  }

  // Waits for the event that `wanted` takes, while `meanwhile` runs; false after `patience`.
  template <typename Wanted>
  bool wait(XEvent& event, const Wanted& wanted, const std::function<void()>& meanwhile) {
    const auto give_up = std::chrono::steady_clock::now() + patience;
    for (;;) {
      while (!lost && x.pending(display) > 0) {
        x.next_event(display, &event);
        if (wanted(event)) return true;
        stale(event);
      }
      if (lost || std::chrono::steady_clock::now() >= give_up) return false;
      if (meanwhile) meanwhile();
      x.flush(display);
      pollfd p = {x.connection_number(display), POLLIN, 0};
      ::poll(&p, 1, 10);
    }
  }

  // The property's value, deleted as it is taken (for INCR, that asks for the next piece);
  // its bytes join `out` when it is UTF-8 and `out` is given. False when it is neither
  // UTF-8 nor INCR.
  bool take(Atom name, Atom& type, unsigned long& items, std::string* out) {
    int format = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    items = 0;
    const bool ok = x.get_window_property(display, window, name, 0, 0x7FFFFFF, True,
                                          AnyPropertyType, &type, &format, &items, &after,
                                          &data) == Success;
    const bool text = ok && type == utf8 && format == 8;
    if (text && out && data) out->append(reinterpret_cast<const char*>(data), items);
    if (data) x.free(data);
    return text || (ok && type == incr);
  }
};

}  // namespace

SelectionText read_x11_selection(bool primary, const std::function<void()>& meanwhile) {
  SelectionText result;
  static const std::optional<Xlib> loaded = load_xlib();
  if (!loaded) return result;
  static Reader reader(*loaded);  // never closed: see the header
  Reader& r = reader;
  if (!r.usable()) return result;
  const Xlib& x = *loaded;
  XEvent event;
  // What earlier requests left behind is cleared away first.
  r.current = None;
  while (!r.lost && x.pending(r.display) > 0) {
    x.next_event(r.display, &event);
    r.stale(event);
  }
  const Atom selection = primary ? XA_PRIMARY : r.clipboard;
  if (x.get_selection_owner(r.display, selection) == None) return result;
  const Atom property = r.property[r.next];
  r.next = (r.next + 1) % properties;
  r.current = property;
  x.delete_property(r.display, r.window, property);
  x.convert_selection(r.display, selection, r.utf8, property, r.window, CurrentTime);
  x.flush(r.display);
  const bool answered = r.wait(event, [&](const XEvent& e) {
    return e.type == SelectionNotify && e.xselection.requestor == r.window &&
           e.xselection.selection == selection &&
           (e.xselection.property == property || e.xselection.property == None);
  }, meanwhile);
  if (!answered || event.xselection.property == None) return result;

  Atom type = None;
  unsigned long items = 0;
  std::string text;
  if (!r.take(property, type, items, &text)) return result;
  if (type == r.incr) {
    // In pieces: each one comes as a new value of the property, taken (deleted) to ask for
    // the next, until one of no bytes. A paste too large is still taken to its end, so that
    // the owner finishes, but nothing more of it is kept.
    bool too_large = false, broken = false;
    for (;;) {
      const bool piece = r.wait(event, [&](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.window == r.window &&
               e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
      }, meanwhile);
      if (!piece) return result;  // the owner stopped: what came is not the whole
      if (!r.take(property, type, items, too_large ? nullptr : &text) || type != r.utf8)
        broken = true;
      if (items == 0) break;
      if (text.size() > largest_paste) {
        too_large = true;
        std::string().swap(text);
      }
    }
    if (too_large) result.outcome = SelectionText::Outcome::too_large;
    else if (!broken) result.outcome = SelectionText::Outcome::read;
  } else if (text.size() > largest_paste) {
    result.outcome = SelectionText::Outcome::too_large;
  } else {
    result.outcome = SelectionText::Outcome::read;
  }
  if (result.outcome == SelectionText::Outcome::read) result.text = std::move(text);
  return result;
}

}  // namespace platform::sdl
