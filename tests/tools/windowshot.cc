// window-shot TITLE FILE: waits (up to 20 s) for a top-level window of the X
// display whose title is TITLE, raises it above the other windows, and writes
// a picture of it to FILE as PNG. For scripts that run the tool on a virtual
// display without a window manager, where top-level windows are children of
// the root window and may overlap.
#include <xcb/xcb.h>

#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T *r) {
  return Reply<T>(r, &std::free);
}

xcb_atom_t atom(xcb_connection_t *c, const char *name) {
  auto r = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string titleOf(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  auto r = reply(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr));
  if (!r || r->type != type) return {};
  return std::string(static_cast<const char *>(xcb_get_property_value(r.get())),
                     static_cast<size_t>(xcb_get_property_value_length(r.get())));
}

xcb_window_t findWindow(xcb_connection_t *c, xcb_window_t root, const std::string &title) {
  const xcb_atom_t netWmName = atom(c, "_NET_WM_NAME");
  const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
  auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
  if (!tree) return XCB_WINDOW_NONE;
  const xcb_window_t *children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    auto attributes =
        reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    if (titleOf(c, children[i], netWmName, utf8) == title) return children[i];
  }
  return XCB_WINDOW_NONE;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window-shot TITLE FILE\n");
    return 2;
  }
  const std::string title = argv[1];
  int screenNumber = 0;
  xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "window-shot: cannot connect to the X display\n");
    return 1;
  }
  const xcb_setup_t *setup = xcb_get_setup(c);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  const xcb_window_t root = screens.data->root;

  xcb_window_t window = XCB_WINDOW_NONE;
  for (int tries = 0; tries < 200 && window == XCB_WINDOW_NONE; ++tries) {
    window = findWindow(c, root, title);
    if (window == XCB_WINDOW_NONE) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (window == XCB_WINDOW_NONE) {
    std::fprintf(stderr, "window-shot: no window titled \"%s\"\n", title.c_str());
    return 1;
  }

  // Windows the tool opens shortly after this one may cover it: let them
  // open, raise this one, and give the tool time to repaint what was covered.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  xcb_flush(c);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));

  auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  if (!geometry) return 1;
  auto image = reply(xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u), nullptr));
  const size_t expected = size_t{geometry->width} * geometry->height * 4;
  if (!image || image->depth < 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
      static_cast<size_t>(xcb_get_image_data_length(image.get())) < expected) {
    std::fprintf(stderr, "window-shot: the display's pixel format is not 32-bit little-endian\n");
    return 1;
  }
  QImage picture(xcb_get_image_data(image.get()), geometry->width, geometry->height, geometry->width * 4,
                 QImage::Format_RGB32);
  if (!picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "window-shot: cannot write %s\n", argv[2]);
    return 1;
  }
  xcb_disconnect(c);
  std::printf("window-shot: %dx%d picture of \"%s\" in %s\n", geometry->width, geometry->height, title.c_str(),
              argv[2]);
  return 0;
}
