#include "platform/qt/monitor_free_parts.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QtGui/qguiapplication_platform.h>

namespace host::qt {
namespace {

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

xcb_atom_t atom(xcb_connection_t* x, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> r(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 1, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A property of 32-bit items, at most `most` of them; empty when it is not there.
std::vector<uint32_t> items(xcb_connection_t* x, xcb_window_t w, xcb_atom_t name, xcb_atom_t type,
                            uint32_t most) {
    if (name == XCB_ATOM_NONE)
        return {};
    PropertyReply r(xcb_get_property_reply(x, xcb_get_property(x, 0, w, name, type, 0, most), nullptr));
    if (!r || r->format != 32)
        return {};
    auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    return std::vector<uint32_t>(v, v + xcb_get_property_value_length(r.get()) / 4);
}

// A strip a panel reserves along one edge of the screen.
struct Strip {
    enum Edge { left, right, top, bottom } edge;
    QRect rect;
};

// The strips of one window: the strut with the stretch along its edge where the window tells it,
// else the older strut, which reserves the whole length of its edge.
void addStrips(std::vector<Strip>& strips, std::vector<uint32_t> s, QSize root) {
    if (s.size() < 4)
        return;
    if (s.size() < 12)
        s = {s[0], s[1],
             s[2], s[3],
             0,    uint32_t(root.height() - 1),
             0,    uint32_t(root.height() - 1),
             0,    uint32_t(root.width() - 1),
             0,    uint32_t(root.width() - 1)};
    auto length = [](uint32_t from, uint32_t to) { return to >= from ? int(to - from) + 1 : 0; };
    int l = int(s[0]), r = int(s[1]), t = int(s[2]), b = int(s[3]);
    if (l > 0)
        strips.push_back({Strip::left, QRect(0, int(s[4]), l, length(s[4], s[5]))});
    if (r > 0)
        strips.push_back({Strip::right, QRect(root.width() - r, int(s[6]), r, length(s[6], s[7]))});
    if (t > 0)
        strips.push_back({Strip::top, QRect(int(s[8]), 0, length(s[8], s[9]), t)});
    if (b > 0)
        strips.push_back({Strip::bottom, QRect(int(s[10]), root.height() - b, length(s[10], s[11]), b)});
}

}  // namespace

std::optional<std::vector<QRect>> monitorFreeParts(const std::vector<QRect>& monitors) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* x = x11 ? x11->connection() : nullptr;
    if (!x || xcb_connection_has_error(x))
        return std::nullopt;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    if (!screen)
        return std::nullopt;
    QSize root(screen->width_in_pixels, screen->height_in_pixels);
    // The window manager's list of the windows it manages holds the panels; without one there is
    // no one who keeps windows off their strips either.
    std::vector<uint32_t> clients =
        items(x, screen->root, atom(x, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 1u << 16);
    if (clients.empty())
        return std::nullopt;
    xcb_atom_t partial = atom(x, "_NET_WM_STRUT_PARTIAL"), whole = atom(x, "_NET_WM_STRUT");
    std::vector<Strip> strips;
    for (uint32_t w : clients) {
        std::vector<uint32_t> s = items(x, w, partial, XCB_ATOM_CARDINAL, 12);
        addStrips(strips, s.size() >= 12 ? s : items(x, w, whole, XCB_ATOM_CARDINAL, 4), root);
    }
    // The window manager's one work area for the whole screen is no monitor's: a panel on one
    // monitor cuts the same strip off the other. Each monitor loses only the strips that lie on it.
    std::vector<QRect> free;
    for (const QRect& m : monitors) {
        QRect f = m;
        for (const Strip& s : strips) {
            if (!s.rect.intersects(m))
                continue;
            switch (s.edge) {
                case Strip::left:
                    f.setLeft(std::max(f.left(), s.rect.right() + 1));
                    break;
                case Strip::right:
                    f.setRight(std::min(f.right(), s.rect.left() - 1));
                    break;
                case Strip::top:
                    f.setTop(std::max(f.top(), s.rect.bottom() + 1));
                    break;
                case Strip::bottom:
                    f.setBottom(std::min(f.bottom(), s.rect.top() - 1));
                    break;
            }
        }
        free.push_back(f.isValid() ? f : m);
    }
    return free;
}

bool windowManagerRuns() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* x = x11 ? x11->connection() : nullptr;
    if (!x || xcb_connection_has_error(x))
        return false;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    return screen && !items(x, screen->root, atom(x, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 1).empty();
}

}  // namespace host::qt
