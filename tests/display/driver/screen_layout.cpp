/*
 * Arranges and inspects the desk of an X server over an xcb connection of its own: it lays panels,
 * divides the screen into monitors, asks whether a window manager responds, and finds windows by
 * title. connect() hands out an object only once the connection and its screen are there, and the
 * other methods work through that shared connection. Panels and the window manager question are
 * written as properties or events, then polled for the window manager's reaction until
 * faultBound(). The window queries go through viewableTitled() and take one look without waiting.
 * Monitors are set by RandR requests assembled byte by byte in Connection::randr().
 */
#include "tests/display/driver/screen_layout.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "tests/display/driver/poll_pause.h"

namespace display_test {
namespace {

// The RandR extension, its requests built by hand: the core X library is all the suite links.
xcb_extension_t randrExtension = {"RANDR", 0};
constexpr uint8_t kRandrQueryVersion = 0, kRandrGetScreenResources = 8, kRandrSetMonitor = 43;

// Owns a reply that xcb allocated with malloc and frees it at the end of the scope. A null reply
// is allowed, as free() ignores it, but it must be tested before -> is used.
template <typename T>
struct Freed {
    T* p;
    explicit Freed(T* q) : p(q) {}
    ~Freed() { std::free(p); }
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

}  // namespace

struct ScreenLayout::Connection {
    xcb_connection_t* x = nullptr;
    xcb_screen_t* screen = nullptr;
    std::vector<xcb_window_t> panels;

    // The server destroys a client's windows when its connection closes, so a panel stays on the
    // screen only as long as this object lives.
    ~Connection() {
        if (x)
            xcb_disconnect(x);
    }

    // Creates the atom when the server doesn't know it yet. Waits for the server's answer, which
    // also sends out the requests queued before it.
    xcb_atom_t atom(const char* name) {
        Freed<xcb_intern_atom_reply_t> r(
            xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name), nullptr));
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // A request of the RandR extension: `body` is the request after its four header bytes.
    // Answers the reply (nullptr for a request without one, or on an error: `failed` tells).
    void* randr(uint8_t minor, std::vector<uint8_t> body, bool hasReply, bool& failed) {
        // The first four bytes are the request header: xcb_send_request fills in the extension's
        // major opcode and the length, so only the body has to be laid out by the caller.
        std::vector<uint8_t> request(4 + body.size());
        std::memcpy(request.data() + 4, body.data(), body.size());
        request[1] = minor;
        // xcb_send_request uses the two entries in front of the vector it is given for itself. The
        // request therefore starts at parts[2], and parts + 2 is passed with a count of 2.
        iovec parts[4];
        parts[2].iov_base = request.data();
        parts[2].iov_len = request.size();
        static const uint8_t pad[4] = {};
        parts[3].iov_base = const_cast<uint8_t*>(pad);
        // Pads the request to a multiple of four bytes, the unit in which X counts lengths: 12
        // bytes need none, 14 would need 2.
        parts[3].iov_len = -request.size() & 3;
        xcb_protocol_request_t proto{2, &randrExtension, minor, uint8_t(hasReply ? 0 : 1)};
        // Checked, so that an error comes back to the wait below instead of landing in the event
        // queue.
        unsigned sequence = xcb_send_request(x, XCB_REQUEST_CHECKED, parts + 2, &proto);
        xcb_generic_error_t* error = nullptr;
        void* reply = nullptr;
        if (hasReply) {
            reply = xcb_wait_for_reply(x, sequence, &error);
        } else {
            // Without a reply to wait for, this makes a round trip to learn whether the server
            // refused the request.
            error = xcb_request_check(x, xcb_void_cookie_t{sequence});
        }
        // A broken connection gives neither reply nor error, so a missing reply counts as a
        // failure too. The caller owns the reply and releases it with free().
        failed = error != nullptr || (hasReply && !reply);
        std::free(error);
        return reply;
    }
};

ScreenLayout::ScreenLayout(std::unique_ptr<Connection> c) : c_(std::move(c)) {}
// Defaulted here, where Connection is a complete type, because the unique_ptr has to be able to
// delete it.
ScreenLayout::~ScreenLayout() = default;

std::unique_ptr<ScreenLayout> ScreenLayout::connect(const std::string& display) {
    auto c = std::make_unique<Connection>();
    int number = 0;
    c->x = xcb_connect(display.c_str(), &number);
    // xcb_connect reports failure through an error state of the connection, and such a connection
    // must still be disconnected: Connection's destructor does so on this return.
    if (!c->x || xcb_connection_has_error(c->x))
        return nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c->x));
    // Steps to the screen that the display name asks for: ":5" gives number 0 and takes the first,
    // ":5.1" the second. A number beyond the server's screens ends in nullptr.
    for (int i = 0; i < number && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return nullptr;
    c->screen = it.data;
    return std::unique_ptr<ScreenLayout>(new ScreenLayout(std::move(c)));
}

bool ScreenLayout::windowManagerAnswers() {
    xcb_connection_t* conn = c_->x;
    xcb_window_t root = c_->screen->root;
    // An unmapped window of no use but the question: the window manager answers it by setting the
    // window's _NET_FRAME_EXTENTS.
    xcb_window_t w = xcb_generate_id(conn);
    // Never mapped, so the question leaves nothing to see on the screen.
    xcb_create_window(conn, XCB_COPY_FROM_PARENT, w, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      c_->screen->root_visual, 0, nullptr);
    xcb_client_message_event_t question{};
    question.response_type = XCB_CLIENT_MESSAGE;
    question.format = 32;
    question.window = w;
    question.type = c_->atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_atom_t extents = c_->atom("_NET_FRAME_EXTENTS");
    auto deadline = std::chrono::steady_clock::now() + faultBound();
    PollPause pause;
    bool answered = false;
    for (;;) {
        // Asked again each time: a question that came while the window manager started may lie
        // unhandled until the next event reaches it.
        xcb_send_event(conn, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&question));
        // Waiting for this reply also pushes the event out. A full answer is four 32-bit values,
        // 16 bytes; until the window manager sets the property the reply has format 0.
        Freed<xcb_get_property_reply_t> r(xcb_get_property_reply(
            conn, xcb_get_property(conn, 0, w, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        answered = r && r->format == 32 && xcb_get_property_value_length(r.p) >= 16;
        if (answered || std::chrono::steady_clock::now() >= deadline)
            break;
        // There is no process to watch here, so -1 makes this a plain pause.
        pause.wait(-1, deadline);
    }
    xcb_destroy_window(conn, w);
    // No reply is awaited after the destroy request, so it has to be pushed out explicitly.
    xcb_flush(conn);
    return answered;
}

// The strut is measured from the bottom of the whole screen, and its end is inclusive. On a screen
// of 2560 x 1024, x = 1280, width = 1280 and height = 60 put the panel at (1280, 964), reserve
// 1280 to 2559, and wait for a work area that ends at 964 or above.
bool ScreenLayout::addBottomPanel(int x, int width, int height) {
    int screenHeight = c_->screen->height_in_pixels;
    // left, right, top, bottom, then the start and end of each: the bottom strip from x on.
    uint32_t strut[12] = {0, 0, 0, uint32_t(height), 0, 0, 0, 0, 0, 0, uint32_t(x), uint32_t(x + width - 1)};
    return addPanel({x, screenHeight - height, width, height}, strut,
                    [&](const ScreenRect& area) { return area.y + area.height <= screenHeight - height; });
}

bool ScreenLayout::addLeftPanel(int width) {
    int screenHeight = c_->screen->height_in_pixels;
    // Entries 4 and 5 are the start and end of the left strip, here the full height of the screen.
    uint32_t strut[12] = {uint32_t(width), 0, 0, 0, 0, uint32_t(screenHeight - 1), 0, 0, 0, 0, 0, 0};
    return addPanel({0, 0, width, screenHeight}, strut,
                    [&](const ScreenRect& area) { return area.x >= width; });
}

// Maps a dock window and waits until `leftOut` accepts the work area. That area is published by a
// window manager, so without one the wait runs to its bound and answers false; the window stays
// mapped even then.
bool ScreenLayout::addPanel(const ScreenRect& place, const uint32_t (&strut)[12],
                            const std::function<bool(const ScreenRect&)>& leftOut) {
    xcb_connection_t* conn = c_->x;
    xcb_screen_t* screen = c_->screen;
    xcb_window_t w = xcb_generate_id(conn);
    uint32_t values[] = {screen->black_pixel};
    xcb_create_window(conn, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(place.x), int16_t(place.y),
                      uint16_t(place.width), uint16_t(place.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, values);
    // Type, place and struts are set before the window is mapped, since the window manager reads
    // them when it takes the window on.
    xcb_atom_t type = c_->atom("_NET_WM_WINDOW_TYPE");
    xcb_atom_t dock = c_->atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, w, type, XCB_ATOM_ATOM, 32, 1, &dock);
    // The place is the panel's own (a user-given position and size): without it openbox places the
    // window as it places any new one, in the screen's middle on a small screen, over the programs.
    uint32_t hints[18] = {1 | 2 | 4 | 8, uint32_t(place.x), uint32_t(place.y), uint32_t(place.width),
                          uint32_t(place.height)};
    // The flags mark position and size as given by both user and program; the 13 fields after the
    // first five stay zero.
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        18, hints);
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, w, c_->atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL,
                        32, 12, strut);
    // The older property holds just the four widths, which are the first four entries of the same
    // array.
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, w, c_->atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                        strut);
    xcb_map_window(conn, w);
    xcb_flush(conn);
    c_->panels.push_back(w);
    auto deadline = std::chrono::steady_clock::now() + faultBound();
    PollPause pause;
    for (;;) {
        ScreenRect area = workArea();
        if (area.valid() && leftOut(area))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        pause.wait(-1, deadline);
    }
}

// The property holds x, y, width and height for each desktop; this reads the first desktop's. The
// answer is an invalid rectangle while the property is missing, which keeps addPanel() waiting.
ScreenRect ScreenLayout::workArea() {
    xcb_connection_t* conn = c_->x;
    Freed<xcb_get_property_reply_t> r(xcb_get_property_reply(
        conn, xcb_get_property(conn, 0, c_->screen->root, c_->atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    if (!r || r->format != 32 || xcb_get_property_value_length(r.p) < 16)
        return {};
    auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.p));
    return {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
}

namespace {

// Compares the title byte for byte, reading at most 1024 units of four bytes. A window without the
// property gives format 0 and doesn't match.
bool titled(ScreenLayout::Connection& c, xcb_window_t w, xcb_atom_t name, xcb_atom_t utf8,
            const std::string& title) {
    Freed<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c.x, xcb_get_property(c.x, 0, w, name, utf8, 0, 1024), nullptr));
    if (!r || r->format != 8)
        return false;
    std::string shown(static_cast<const char*>(xcb_get_property_value(r.p)),
                      std::size_t(xcb_get_property_value_length(r.p)));
    return shown == title;
}

}  // namespace

// Gathers the window tree level by level, down to three levels below the root, then answers the
// first match. Of two windows with the same title, the one nearer the root wins.
xcb_window_t ScreenLayout::viewableTitled(const std::string& title) {
    xcb_connection_t* conn = c_->x;
    xcb_atom_t name = c_->atom("_NET_WM_NAME"), utf8 = c_->atom("UTF8_STRING");
    // The windows of the programs, and those inside a window manager's frames.
    std::vector<xcb_window_t> look{c_->screen->root};
    for (std::size_t depth = 0, begin = 0; depth < 3; ++depth) {
        std::size_t end = look.size();
        // [begin, end) is the level gathered last, and its children are appended behind it. The
        // vector may reallocate while it grows, hence indices instead of iterators.
        for (std::size_t i = begin; i < end; ++i) {
            Freed<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(conn, xcb_query_tree(conn, look[i]), nullptr));
            // A window can vanish between being listed and being asked about; its query then fails
            // and it is skipped.
            if (!tree)
                continue;
            xcb_window_t* children = xcb_query_tree_children(tree.p);
            look.insert(look.end(), children, children + xcb_query_tree_children_length(tree.p));
        }
        begin = end;
    }
    // Starts at 1 to leave out the root itself.
    for (std::size_t i = 1; i < look.size(); ++i) {
        xcb_window_t w = look[i];
        Freed<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, w), nullptr));
        // Viewable means that the window and its ancestors are mapped, so a window inside a hidden
        // frame is passed over.
        if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && titled(*c_, w, name, utf8, title))
            return w;
    }
    return XCB_WINDOW_NONE;
}

ScreenRect ScreenLayout::windowTitled(const std::string& title) {
    xcb_connection_t* conn = c_->x;
    xcb_window_t w = viewableTitled(title);
    if (w == XCB_WINDOW_NONE)
        return {};
    Freed<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(conn, xcb_get_geometry(conn, w), nullptr));
    // The geometry gives a position relative to the parent, which may be a frame, so the window's
    // own corner is translated to root coordinates instead.
    Freed<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
        conn, xcb_translate_coordinates(conn, w, c_->screen->root, 0, 0), nullptr));
    if (g && t)
        return {t->dst_x, t->dst_y, g->width, g->height};
    return {};
}

// Widens the window's rectangle by its frame extents: (10, 30) with 400 x 300 and extents 1, 1,
// 20, 5 becomes (9, 10) with 402 x 325. Without extents the plain rectangle is the answer.
ScreenRect ScreenLayout::windowWithFrame(const std::string& title) {
    ScreenRect r = windowTitled(title);
    xcb_window_t w = viewableTitled(title);
    if (!r.valid() || w == XCB_WINDOW_NONE)
        return r;
    Freed<xcb_get_property_reply_t> e(xcb_get_property_reply(
        c_->x, xcb_get_property(c_->x, 0, w, c_->atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    if (!e || e->format != 32 || xcb_get_property_value_length(e.p) < 16)
        return r;
    // left, right, top, bottom
    auto* v = static_cast<const uint32_t*>(xcb_get_property_value(e.p));
    return {r.x - int(v[0]), r.y - int(v[2]), r.width + int(v[0] + v[1]), r.height + int(v[2] + v[3])};
}

std::vector<std::string> ScreenLayout::windowStates(const std::string& title) {
    xcb_connection_t* conn = c_->x;
    xcb_window_t w = viewableTitled(title);
    if (w == XCB_WINDOW_NONE)
        return {};
    Freed<xcb_get_property_reply_t> r(xcb_get_property_reply(
        conn, xcb_get_property(conn, 0, w, c_->atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!r || r->format != 32)
        return {};
    auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.p));
    std::vector<std::string> names;
    // The length is in bytes and an atom takes four. The names cost one round trip apiece.
    for (int i = 0; i < xcb_get_property_value_length(r.p) / 4; ++i) {
        Freed<xcb_get_atom_name_reply_t> n(
            xcb_get_atom_name_reply(conn, xcb_get_atom_name(conn, atoms[i]), nullptr));
        if (n)
            names.emplace_back(xcb_get_atom_name_name(n.p), std::size_t(xcb_get_atom_name_name_length(n.p)));
    }
    return names;
}

// Answers false at the first request that fails, and monitors set before it stay. The first
// rectangle becomes the primary monitor.
bool ScreenLayout::setMonitors(const std::vector<ScreenRect>& monitors) {
    bool failed = false;
    // Version 1.5, the first with monitors.
    std::vector<uint8_t> version(8, 0);
    version[0] = 1;
    version[4] = 5;
    std::free(c_->randr(kRandrQueryVersion, version, true, failed));
    if (failed)
        return false;
    // Both helpers write the low byte first, the order in which a little-endian client talks to
    // the server.
    auto put32 = [](std::vector<uint8_t>& b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [](std::vector<uint8_t>& b, uint32_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    xcb_window_t root = c_->screen->root;
    std::vector<uint8_t> window;
    put32(window, root);
    // The server's one output: given to the first monitor, so that the automatic monitor of the
    // whole screen is not a third.
    uint32_t output = 0;
    {
        auto* reply = static_cast<uint8_t*>(c_->randr(kRandrGetScreenResources, window, true, failed));
        if (failed)
            return false;
        // The counts of CRTCs and outputs lie at bytes 16 and 18 of the reply. The lists follow
        // its 32 fixed bytes, CRTCs first at four bytes each, so with one CRTC the first output is
        // at byte 36.
        uint16_t crtcs = uint16_t(reply[16] | reply[17] << 8);
        uint16_t outputs = uint16_t(reply[18] | reply[19] << 8);
        if (outputs > 0)
            std::memcpy(&output, reply + 32 + 4 * crtcs, 4);
        std::free(reply);
    }
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const ScreenRect& m = monitors[i];
        std::string name = "monitor-" + std::to_string(i + 1);
        bool withOutput = i == 0 && output != 0;
        // The request starts with the root window, as the one above did, so its bytes are reused.
        std::vector<uint8_t> body = window;
        put32(body, c_->atom(name.c_str()));
        body.push_back(i == 0 ? 1 : 0);  // primary
        body.push_back(0);               // automatic
        // The number of outputs must agree with the list at the end of the body, which holds one
        // entry or none.
        put16(body, withOutput ? 1 : 0);
        put16(body, uint32_t(m.x));
        put16(body, uint32_t(m.y));
        put16(body, uint32_t(m.width));
        put16(body, uint32_t(m.height));
        // Millimetres of a screen of 96 dots an inch.
        put32(body, uint32_t(m.width * 254 / 960));
        // 254 / 960 is 25.4 / 96 in whole numbers: 1280 pixels make 338 mm and 1024 make 270.
        put32(body, uint32_t(m.height * 254 / 960));
        if (withOutput)
            put32(body, output);
        c_->randr(kRandrSetMonitor, body, false, failed);
        if (failed)
            return false;
    }
    return true;
}

}  // namespace display_test
