#include "e2e/support/XDriver.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <thread>

namespace {

constexpr std::uint32_t kShiftL = 0xffe1;
constexpr std::uint32_t kControlL = 0xffe3;
constexpr std::uint32_t kAltL = 0xffe9;

template <typename Reply>
struct Freed {
    Reply* reply;
    ~Freed() { std::free(reply); }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    Freed<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr)};
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// How often a wait looks again at what it waits for.
constexpr auto kPoll = std::chrono::milliseconds(10);

bool before(std::chrono::steady_clock::time_point deadline) {
    return std::chrono::steady_clock::now() < deadline;
}

} // namespace

XDriver::XDriver(const std::string& display) {
    _connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(_connection)) {
        xcb_disconnect(_connection);
        _connection = nullptr;
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(_connection);
    _root = xcb_setup_roots_iterator(setup).data->root;
    // Programs answer a ping on the root window, to those who listen there.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(_connection, _root, XCB_CW_EVENT_MASK, &mask);
    _firstKeyCode = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Freed<xcb_get_keyboard_mapping_reply_t> mapping{xcb_get_keyboard_mapping_reply(
        _connection, xcb_get_keyboard_mapping(_connection, setup->min_keycode, count), nullptr)};
    if (mapping) {
        _keysymsPerCode = mapping->keysyms_per_keycode;
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.reply);
        _keymap.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(mapping.reply));
    }
}

XDriver::~XDriver() {
    if (_connection) {
        xcb_disconnect(_connection);
    }
}

QString XDriver::property(std::uint32_t window, const char* name, std::uint32_t type) {
    Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        _connection,
        xcb_get_property(_connection, 0, window, atom(_connection, name), type, 0, 4096), nullptr)};
    if (!reply || xcb_get_property_value_length(reply.reply) <= 0) {
        return {};
    }
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.reply));
    return QString::fromUtf8(bytes, xcb_get_property_value_length(reply.reply));
}

std::int32_t XDriver::cardinal(std::uint32_t window, const char* name) {
    Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        _connection,
        xcb_get_property(_connection, 0, window, atom(_connection, name), XCB_ATOM_CARDINAL, 0, 1),
        nullptr)};
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.reply) < 4) {
        return 0;
    }
    return *static_cast<const std::int32_t*>(xcb_get_property_value(reply.reply));
}

std::vector<TopLevel> XDriver::windows() {
    return topLevels(true);
}

std::vector<TopLevel> XDriver::allWindows() {
    return topLevels(false);
}

std::vector<TopLevel> XDriver::topLevels(bool mappedOnly) {
    std::vector<TopLevel> found;
    Freed<xcb_query_tree_reply_t> tree{
        xcb_query_tree_reply(_connection, xcb_query_tree(_connection, _root), nullptr)};
    if (!tree) {
        return found;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.reply);
    const int count = xcb_query_tree_children_length(tree.reply);
    const xcb_atom_t utf8 = atom(_connection, "UTF8_STRING");
    for (int i = 0; i < count; ++i) {
        Freed<xcb_get_window_attributes_reply_t> attributes{xcb_get_window_attributes_reply(
            _connection, xcb_get_window_attributes(_connection, children[i]), nullptr)};
        if (!attributes) {
            continue;
        }
        const bool mapped = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        if (mappedOnly && !mapped) {
            continue;
        }
        Freed<xcb_get_geometry_reply_t> geometry{xcb_get_geometry_reply(
            _connection, xcb_get_geometry(_connection, children[i]), nullptr)};
        if (!geometry) {
            continue;
        }
        TopLevel window;
        window.id = children[i];
        window.frame = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
        window.title = property(children[i], "_NET_WM_NAME", utf8);
        if (window.title.isEmpty()) {
            window.title = property(children[i], "WM_NAME", XCB_ATOM_STRING);
        }
        window.pid = cardinal(children[i], "_NET_WM_PID");
        window.mapped = mapped;
        found.push_back(window);
    }
    return found;
}

std::optional<TopLevel> XDriver::current(const TopLevel& window) {
    for (const TopLevel& now : windows()) {
        if (now.id == window.id) {
            return now;
        }
    }
    return std::nullopt;
}

std::optional<TopLevel> XDriver::waitForWindow(const std::function<bool(const TopLevel&)>& matches,
                                               std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        for (const TopLevel& window : windows()) {
            if (matches(window)) {
                return window;
            }
        }
        std::this_thread::sleep_for(kPoll);
    } while (before(end));
    return std::nullopt;
}

bool XDriver::waitUntilGone(const std::function<bool(const TopLevel&)>& matches,
                            std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        bool any = false;
        for (const TopLevel& window : windows()) {
            any = any || matches(window);
        }
        if (!any) {
            return true;
        }
        std::this_thread::sleep_for(kPoll);
    } while (before(end));
    return false;
}

bool XDriver::answersPings(std::uint32_t window) {
    Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        _connection,
        xcb_get_property(_connection, 0, window, atom(_connection, "WM_PROTOCOLS"), XCB_ATOM_ATOM,
                         0, 32),
        nullptr)};
    if (!reply || reply->format != 32) {
        return false;
    }
    const auto* protocols = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.reply));
    const int count = xcb_get_property_value_length(reply.reply) / 4;
    return std::find(protocols, protocols + count, atom(_connection, "_NET_WM_PING")) !=
           protocols + count;
}

void XDriver::ping(std::uint32_t window, std::uint32_t serial) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(_connection, "WM_PROTOCOLS");
    event.data.data32[0] = atom(_connection, "_NET_WM_PING");
    // The timestamp's place carries the round, which the answer keeps.
    event.data.data32[1] = serial;
    event.data.data32[2] = window;
    xcb_send_event(_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
}

bool XDriver::pingRound(std::chrono::steady_clock::time_point deadline) {
    const std::uint32_t serial = ++_pings;
    const xcb_atom_t protocols = atom(_connection, "WM_PROTOCOLS");
    const xcb_atom_t pingAtom = atom(_connection, "_NET_WM_PING");
    // By process: any of a program's windows answers for its GUI thread.
    std::map<std::int32_t, std::set<std::uint32_t>> waiting;
    auto askAgain = [&] {
        std::map<std::int32_t, std::set<std::uint32_t>> shown;
        for (const TopLevel& window : windows()) {
            if (window.pid > 0 && answersPings(window.id)) {
                shown[window.pid].insert(window.id);
            }
        }
        for (auto it = waiting.begin(); it != waiting.end();) {
            const auto now = shown.find(it->first);
            const bool stillShown =
                now != shown.end() && std::any_of(it->second.begin(), it->second.end(),
                                                  [&](auto id) { return now->second.count(id); });
            if (now == shown.end()) {
                it = waiting.erase(it); // the program has no window left to answer
            } else {
                if (!stillShown) {
                    // The windows it was asked through went meanwhile.
                    for (const std::uint32_t id : now->second) {
                        ping(id, serial);
                    }
                    it->second = now->second;
                }
                ++it;
            }
        }
        xcb_flush(_connection);
    };
    for (const TopLevel& window : windows()) {
        if (window.pid > 0 && answersPings(window.id) &&
            waiting[window.pid].insert(window.id).second) {
            ping(window.id, serial);
        }
    }
    xcb_flush(_connection);
    auto lookedAgain = std::chrono::steady_clock::now();
    while (!waiting.empty()) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(_connection)) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->type == protocols &&
                message->data.data32[0] == pingAtom && message->data.data32[1] == serial) {
                std::erase_if(waiting, [&](const auto& program) {
                    return program.second.count(message->data.data32[2]) > 0;
                });
            }
            std::free(event);
        }
        if (waiting.empty()) {
            break;
        }
        if (!before(deadline) || xcb_connection_has_error(_connection)) {
            return false;
        }
        if (std::chrono::steady_clock::now() - lookedAgain > std::chrono::milliseconds(100)) {
            askAgain();
            lookedAgain = std::chrono::steady_clock::now();
        }
        pollfd readable{xcb_get_file_descriptor(_connection), POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(kPoll.count()));
    }
    return true;
}

bool XDriver::waitUntilHandled(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The first answer comes as the program reads the events; what they set
    // off (a key's handling, work posted by it) is done by the second.
    return pingRound(deadline) && pingRound(deadline);
}

void XDriver::settle() {
    EXPECT_TRUE(waitUntilHandled())
        << "a program on the screen did not handle the input sent to it within 10 s";
}

std::optional<QRect> XDriver::geometry(std::uint32_t window) {
    Freed<xcb_get_geometry_reply_t> reply{
        xcb_get_geometry_reply(_connection, xcb_get_geometry(_connection, window), nullptr)};
    if (!reply) {
        return std::nullopt;
    }
    return QRect(reply->x, reply->y, reply->width, reply->height);
}

std::optional<std::uint32_t> XDriver::inputFocus() {
    Freed<xcb_get_input_focus_reply_t> reply{
        xcb_get_input_focus_reply(_connection, xcb_get_input_focus(_connection), nullptr)};
    if (!reply) {
        return std::nullopt;
    }
    return reply->focus;
}

QImage XDriver::grab(const QRect& area) {
    Freed<xcb_get_image_reply_t> reply{
        xcb_get_image_reply(_connection,
                            xcb_get_image(_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, _root, area.x(),
                                          area.y(), area.width(), area.height(), ~0u),
                            nullptr)};
    if (!reply || reply->depth != 24) {
        return {};
    }
    const int length = xcb_get_image_data_length(reply.reply);
    const std::size_t row = static_cast<std::size_t>(area.width()) * 4;
    if (length < static_cast<int>(row * area.height())) {
        return {};
    }
    QImage image(area.size(), QImage::Format_RGB32);
    const std::uint8_t* data = xcb_get_image_data(reply.reply);
    for (int y = 0; y < area.height(); ++y) {
        std::memcpy(image.scanLine(y), data + y * row, row);
    }
    return image;
}

void XDriver::focus(const TopLevel& window) {
    // A window takes the focus only once it is viewable.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (inputFocus() != window.id) {
        if (!before(end)) {
            ADD_FAILURE() << "window 0x" << std::hex << window.id << std::dec << " \""
                          << window.title.toStdString() << "\" never took the keyboard";
            return;
        }
        xcb_set_input_focus(_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window.id, XCB_CURRENT_TIME);
        if (inputFocus() != window.id) {
            std::this_thread::sleep_for(kPoll);
        }
    }
    settle();
}

bool XDriver::waitForStillPicture(const QRect& area, std::chrono::milliseconds quiet,
                                  std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    QImage last = grab(area);
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - since < quiet) {
        if (!before(end)) {
            return false;
        }
        std::this_thread::sleep_for(kPoll);
        QImage now = grab(area);
        if (now != last) {
            last = std::move(now);
            since = std::chrono::steady_clock::now();
        }
    }
    return true;
}

void XDriver::raise(const TopLevel& window) {
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(_connection, window.id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    settle();
}

void XDriver::close(const TopLevel& window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window.id;
    event.type = atom(_connection, "WM_PROTOCOLS");
    event.data.data32[0] = atom(_connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(_connection, 0, window.id, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    settle();
}

TopLevel XDriver::move(const TopLevel& window, QPoint topLeft) {
    // No window manager stands between: the window is configured directly.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(topLeft.x()),
                                    static_cast<std::uint32_t>(topLeft.y())};
    xcb_configure_window(_connection, window.id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::optional<QRect> now;
    while ((now = geometry(window.id)) && now->topLeft() != topLeft && before(end)) {
        std::this_thread::sleep_for(kPoll);
    }
    EXPECT_TRUE(now && now->topLeft() == topLeft)
        << "window \"" << window.title.toStdString() << "\" did not move";
    // The program has heard where its window now is.
    settle();
    TopLevel moved = window;
    moved.frame.moveTopLeft(topLeft);
    return moved;
}

XDriver::KeyCode XDriver::keyCodeOf(std::uint32_t keysym) const {
    for (std::size_t i = 0; i < _keymap.size(); ++i) {
        const auto column = static_cast<int>(i % _keysymsPerCode);
        if (_keymap[i] == keysym && column < 2) {
            return {static_cast<std::uint8_t>(_firstKeyCode + i / _keysymsPerCode), column == 1};
        }
    }
    return {};
}

void XDriver::fake(std::uint8_t type, std::uint8_t detail, QPoint at) {
    xcb_test_fake_input(_connection, type, detail, XCB_CURRENT_TIME,
                        type == XCB_MOTION_NOTIFY ? _root : XCB_NONE,
                        static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y()), 0);
    // A round trip, so the server has handled it before the next.
    std::free(xcb_get_input_focus_reply(_connection, xcb_get_input_focus(_connection), nullptr));
}

void XDriver::moveTo(QPoint at) {
    fake(XCB_MOTION_NOTIFY, 0, at);
}

void XDriver::press(int button) {
    fake(XCB_BUTTON_PRESS, static_cast<std::uint8_t>(button));
}

void XDriver::release(int button) {
    fake(XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button));
}

void XDriver::holdModifiers(unsigned modifiers, bool down) {
    for (const auto& [flag, keysym] :
         {std::pair{Shift, kShiftL}, std::pair{Control, kControlL}, std::pair{Alt, kAltL}}) {
        if (modifiers & flag) {
            fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keyCodeOf(keysym).code);
        }
    }
}

void XDriver::click(QPoint at, unsigned modifiers, int button) {
    // Two clicks at one place within the double-click time (Qt's 400 ms)
    // are a double click to the program: a second single click waits that
    // time out, as a user's would.
    constexpr auto kDoubleClickTime = std::chrono::milliseconds(500);
    if (button == _lastClickButton && (at - _lastClickAt).manhattanLength() <= 10) {
        std::this_thread::sleep_until(_lastClickTime + kDoubleClickTime);
    }
    moveTo(at);
    holdModifiers(modifiers, true);
    // The release follows once the press is taken in, as a hand's does: a
    // press that opens a pop-up has its release go to the pop-up.
    press(button);
    settle();
    release(button);
    holdModifiers(modifiers, false);
    _lastClickAt = at;
    _lastClickButton = button;
    _lastClickTime = std::chrono::steady_clock::now();
    settle();
}

void XDriver::doubleClick(QPoint at) {
    moveTo(at);
    for (int i = 0; i < 2; ++i) {
        press(1);
        settle();
        release(1);
        settle();
    }
    _lastClickAt = at;
    _lastClickButton = 1;
    _lastClickTime = std::chrono::steady_clock::now();
}

void XDriver::drag(QPoint from, QPoint to, unsigned modifiers) {
    // A hand's pace, which is part of the gesture rather than a wait for
    // the program: a tab bar animates its tabs by the clock as the pointer
    // goes, and a drop lands where the animation has put them. Each step is
    // taken in by the programs before the next.
    const auto handPace = [this](int milliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        settle();
    };
    moveTo(from);
    holdModifiers(modifiers, true);
    press(1);
    handPace(100);
    constexpr int kSteps = 30;
    for (int step = 1; step <= kSteps; ++step) {
        moveTo(from + (to - from) * step / kSteps);
        handPace(25);
    }
    handPace(300);
    moveTo(to + QPoint(1, 1));
    // The source has the target's answer to the last position (a round
    // each way between the two programs) before the drop.
    handPace(300);
    settle();
    release(1);
    holdModifiers(modifiers, false);
    settle();
}

void XDriver::keyDown(std::uint32_t keysym) {
    const KeyCode code = keyCodeOf(keysym);
    if (code.shifted) {
        fake(XCB_KEY_PRESS, keyCodeOf(kShiftL).code);
    }
    fake(XCB_KEY_PRESS, code.code);
}

void XDriver::keyUp(std::uint32_t keysym) {
    const KeyCode code = keyCodeOf(keysym);
    fake(XCB_KEY_RELEASE, code.code);
    if (code.shifted) {
        fake(XCB_KEY_RELEASE, keyCodeOf(kShiftL).code);
    }
}

void XDriver::key(std::uint32_t keysym, unsigned modifiers) {
    holdModifiers(modifiers, true);
    keyDown(keysym);
    // The release follows once the press is taken in, as a hand's does: a
    // key that opens a menu has its release, and the modifiers', go to the menu.
    settle();
    keyUp(keysym);
    holdModifiers(modifiers, false);
    settle();
}

void XDriver::sendKey(std::uint32_t keysym, unsigned modifiers) {
    holdModifiers(modifiers, true);
    keyDown(keysym);
    keyUp(keysym);
    holdModifiers(modifiers, false);
}

void XDriver::type(const std::string& text) {
    for (const char c : text) {
        key(static_cast<unsigned char>(c));
    }
}
