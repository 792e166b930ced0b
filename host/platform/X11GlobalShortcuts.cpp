/*
 * Grabs keys on the X root window and turns their events into handler calls. create sets up the
 * keyboard and installs the object as a native event filter; registerShortcut translates the text
 * to a keycode and records a Grab in m_grabs; nativeEventFilter matches incoming key events
 * against those records. The down flag in each Grab filters out repeated presses. The connection
 * belongs to Qt and is only borrowed.
 */
#include "host/platform/X11GlobalShortcuts.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <array>
#include <xcb/xcb.h>

namespace corvane::host {

Q_LOGGING_CATEGORY(lcShortcuts, "corvane.shortcuts")

namespace {

// Caps Lock and Num Lock (Mod2 on nearly every layout) change nothing about a shortcut.
constexpr std::array<std::uint16_t, 4> lockCombinations{0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                        XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// The modifiers a shortcut text can ask for; the rest of the event state is masked away.
// Control+Shift with Num Lock on arrives as 4+1+16 = 21, and 21 & 13 leaves 5, which equals the
// grab's modifiers.
constexpr std::uint16_t relevantModifiers =
    XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT;

} // namespace

std::unique_ptr<X11GlobalShortcuts> X11GlobalShortcuts::create()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    xcb_connection_t *connection = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return nullptr;
    if (Display *display = x11->display()) {
        Bool supported = False;
        // By default X reports a held key as alternating releases and presses. With detectable
        // repeat only the presses recur, and the down flag can drop them.
        XkbSetDetectableAutoRepeat(display, True, &supported);
    }
    // The constructor is private, so std::make_unique cannot reach it.
    auto shortcuts =
        std::unique_ptr<X11GlobalShortcuts>(new X11GlobalShortcuts(connection, screen->root));
    qGuiApp->installNativeEventFilter(shortcuts.get());
    return shortcuts;
}

X11GlobalShortcuts::X11GlobalShortcuts(xcb_connection_t *connection, std::uint32_t root)
    : m_connection(connection)
    , m_root(root)
{}

X11GlobalShortcuts::~X11GlobalShortcuts()
{
    if (qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
    for (const Grab &grab : std::as_const(m_grabs))
        ungrab(grab);
    xcb_flush(m_connection);
}

// Gives the first keycode that carries the keysym in any column of the keyboard map, or 0 when
// there is none or the server does not answer. Zero is free for this because X keycodes start at
// 8.
std::uint8_t X11GlobalShortcuts::keycodeOf(std::uint32_t keysym) const
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    // Both ends are included: keycodes 8 to 255 make 248 rows.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr);
    if (!reply)
        return 0;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(reply);
    const int perKeycode = reply->keysyms_per_keycode;
    std::uint8_t found = 0;
    for (int i = 0; i < count && !found; ++i) {
        for (int j = 0; j < perKeycode; ++j) {
            if (keysyms[i * perKeycode + j] == keysym) {
                // Row i belongs to keycode min_keycode + i, so with a minimum of 8, row 30 is
                // keycode 38.
                found = static_cast<std::uint8_t>(setup->min_keycode + i);
                break;
            }
        }
    }
    // The keysyms point into this reply, so it is freed only after the search.
    free(reply);
    return found;
}

bool X11GlobalShortcuts::registerShortcut(const QString &shortcut)
{
    // Registering the same text again succeeds without a second grab and keeps its down state.
    if (m_grabs.contains(shortcut))
        return true;
    const auto key = x11ShortcutOf(shortcut);
    const std::uint8_t keycode = key ? keycodeOf(key->keysym) : 0;
    if (!keycode) {
        qCInfo(lcShortcuts) << "no key for" << shortcut;
        return false;
    }
    Grab grab{shortcut, keycode, key->modifiers, false};
    bool refused = false;
    for (std::uint16_t locks : lockCombinations) {
        // The checked form lets the refusal be read back for each request. With owner events set
        // to 0, the key events are reported against the root window, which nativeEventFilter
        // relies on.
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(m_connection, 0, m_root, grab.modifiers | locks, keycode,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            refused = true;
            free(error);
        }
    }
    if (refused) {
        // Held by another program: take back whatever part was granted.
        ungrab(grab);
        // The ungrab requests are unchecked and sit in xcb's output buffer until flushed.
        xcb_flush(m_connection);
        return false;
    }
    m_grabs.insert(shortcut, grab);
    xcb_flush(m_connection);
    return true;
}

void X11GlobalShortcuts::unregisterShortcut(const QString &shortcut)
{
    const auto it = m_grabs.find(shortcut);
    if (it == m_grabs.end())
        return;
    ungrab(*it);
    m_grabs.erase(it);
    xcb_flush(m_connection);
}

void X11GlobalShortcuts::ungrab(const Grab &grab)
{
    for (std::uint16_t locks : lockCombinations)
        xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.modifiers | locks);
}

bool X11GlobalShortcuts::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit only marks events sent by another client, so it is dropped before comparing
    // types.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Presses and releases share one layout in xcb, so this cast serves both.
    const auto *key = static_cast<const xcb_key_press_event_t *>(message);
    // Events for other windows are ordinary typing in the application and pass through to Qt.
    if (key->event != m_root)
        return false;
    const bool pressed = type == XCB_KEY_PRESS;
    for (Grab &grab : m_grabs) {
        if (grab.keycode != key->detail)
            continue;
        // A release reports the modifiers as they were; a press must match them exactly.
        if (pressed && (key->state & relevantModifiers) != grab.modifiers)
            continue;
        if (grab.down == pressed)
            return true; // auto-repeat
        grab.down = pressed;
        if (m_handler)
            m_handler(grab.shortcut, pressed);
        // Returning true keeps Qt from handling the grabbed key as well.
        return true;
    }
    return false;
}

} // namespace corvane::host
