// Another X client that takes the CLIPBOARD selection and offers a file's
// bytes under a type of the caller's choosing, then hands them over in the
// incremental way (INCR) a few bytes at a time, each piece well within a
// second of the last being taken: an owner that always answers but never
// finishes in reasonable time. It answers TARGETS at once, prints "owning"
// once the selection is its own and "sending" when a transfer starts, and
// runs until another client takes the selection (or after two minutes).
//
//     e2e_slow_clipboard_owner TYPE FILE

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kPieceBytes = 8;
constexpr auto kPieceInterval = std::chrono::milliseconds(400);

xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void notify(xcb_connection_t* connection, const xcb_selection_request_event_t& request,
            xcb_atom_t property) {
    xcb_selection_notify_event_t event{};
    event.response_type = XCB_SELECTION_NOTIFY;
    event.time = request.time;
    event.requestor = request.requestor;
    event.selection = request.selection;
    event.target = request.target;
    event.property = property;
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
}

// One requestor's transfer: where its next piece goes and when.
struct Transfer {
    xcb_atom_t property = XCB_ATOM_NONE;
    std::size_t sent = 0;
    bool taken = false; // the last piece was read and deleted
    bool finished = false;
    Clock::time_point due;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: e2e_slow_clipboard_owner TYPE FILE\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::string contents{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = intern(connection, "CLIPBOARD");
    const xcb_atom_t targets = intern(connection, "TARGETS");
    const xcb_atom_t incremental = intern(connection, "INCR");
    const xcb_atom_t type = intern(connection, argv[1]);
    xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    if (owner == nullptr || owner->owner != window) {
        std::fprintf(stderr, "the selection stayed another client's\n");
        return 2;
    }
    std::free(owner);
    std::printf("owning\n");
    std::fflush(stdout);

    std::map<xcb_window_t, Transfer> transfers;
    const auto end = Clock::now() + std::chrono::minutes(2);
    bool owning = true;
    while (owning && Clock::now() < end && !xcb_connection_has_error(connection)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            switch (event->response_type & 0x7f) {
            case XCB_SELECTION_REQUEST: {
                const auto& request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
                if (request.target == targets) {
                    const xcb_atom_t offered[] = {targets, type};
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor,
                                        request.property, XCB_ATOM_ATOM, 32, 2, offered);
                    notify(connection, request, request.property);
                } else if (request.target == type) {
                    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(connection, request.requestor, XCB_CW_EVENT_MASK,
                                                 &events);
                    const auto size = static_cast<std::uint32_t>(contents.size());
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor,
                                        request.property, incremental, 32, 1, &size);
                    notify(connection, request, request.property);
                    transfers[request.requestor] = {request.property, 0, false, false, {}};
                    std::printf("sending\n");
                    std::fflush(stdout);
                } else {
                    notify(connection, request, XCB_ATOM_NONE);
                }
                break;
            }
            case XCB_PROPERTY_NOTIFY: {
                const auto& change = *reinterpret_cast<xcb_property_notify_event_t*>(event);
                const auto found = transfers.find(change.window);
                if (found != transfers.end() && change.atom == found->second.property &&
                    change.state == XCB_PROPERTY_DELETE) {
                    found->second.taken = true;
                    found->second.due = Clock::now() + kPieceInterval;
                }
                break;
            }
            case XCB_SELECTION_CLEAR:
                owning = false;
                break;
            default:
                break;
            }
            std::free(event);
        }
        // Each piece once the last was taken and its interval has passed;
        // an empty piece ends the transfer.
        int wait = 200;
        for (auto& [requestor, transfer] : transfers) {
            if (!transfer.taken || transfer.finished) {
                continue;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(transfer.due - Clock::now());
            if (left.count() > 0) {
                wait = std::min(wait, static_cast<int>(left.count()) + 1);
                continue;
            }
            const std::size_t piece = std::min(kPieceBytes, contents.size() - transfer.sent);
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, transfer.property,
                                type, 8, static_cast<std::uint32_t>(piece),
                                contents.data() + transfer.sent);
            transfer.sent += piece;
            transfer.taken = false;
            transfer.finished = piece == 0;
        }
        xcb_flush(connection);
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&descriptor, 1, wait);
    }
    xcb_disconnect(connection);
    return 0;
}
