/*
 * Checks how shortcut names become X keysyms and modifier masks, and how the resulting grabs
 * behave on a running X server. The translation cases are plain function calls and need no
 * display, while the grab cases skip unless Qt runs on its xcb platform. There, xdotool plays the
 * keyboard and a second xcb connection plays a competing program. Key reports come back through a
 * handler while the event loop runs, so they are awaited with QTRY macros.
 */
#include "host/platform/X11GlobalShortcuts.h"
#include "host/platform/X11Shortcut.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>

using namespace corvane::host;

namespace {

// Presses or releases keys on the X server as a person at the keyboard would.
bool xdotool(const QStringList &arguments)
{
    // Blocks until xdotool has exited; a missing program or a crash gives a negative code and so
    // counts as failure too.
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

} // namespace

class TestX11Shortcuts : public QObject
{
    Q_OBJECT

private slots:
    void namesShortcutsForTheXServer_data()
    {
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<uint>("keysym");
        QTest::addColumn<uint>("modifiers");
        // Shift appears in the mask alone: the keysym stays that of the lowercase letter, 0x76 for
        // v. The digit row follows the same rule, with 0x37 for 7 whatever Shift would type.
        QTest::newRow("default") << "Alt+Shift+V" << 0x76u
                                 << uint(XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT);
        QTest::newRow("control") << "CommandOrControl+K" << 0x6bu << uint(XCB_MOD_MASK_CONTROL);
        QTest::newRow("function key") << "F9" << 0xffc6u << 0u;
        QTest::newRow("digit") << "Shift+7" << 0x37u << uint(XCB_MOD_MASK_SHIFT);
        QTest::newRow("named") << "PageDown" << 0xff56u << 0u;
        QTest::newRow("space") << "Space" << 0x20u << 0u;
    }
    void namesShortcutsForTheXServer()
    {
        QFETCH(QString, shortcut);
        QFETCH(uint, keysym);
        QFETCH(uint, modifiers);
        const auto key = x11ShortcutOf(shortcut);
        QVERIFY(key);
        QCOMPARE(key->keysym, keysym);
        QCOMPARE(key->modifiers, modifiers);
    }

    // Four different reasons for an empty answer: an unsupported modifier, a modifier with no key
    // after it, a function key number out of range, and a punctuation key.
    void refusesWhatItCannotName()
    {
        QVERIFY(!x11ShortcutOf(QStringLiteral("Meta+K")));
        QVERIFY(!x11ShortcutOf(QStringLiteral("Alt+")));
        QVERIFY(!x11ShortcutOf(QStringLiteral("F99")));
        QVERIFY(!x11ShortcutOf(QStringLiteral(",")));
    }

    void aRealKeyGrabReportsPressAndRelease()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs an X server (run under Xvfb)");
        auto shortcuts = X11GlobalShortcuts::create();
        QVERIFY(shortcuts);
        QList<std::pair<QString, bool>> reports;
        // The handler writes into the local list, so the counts below are running totals for the
        // whole case.
        shortcuts->setHandler([&](const QString &shortcut, bool pressed) {
            reports.append({shortcut, pressed});
        });
        QVERIFY(shortcuts->registerShortcut(QStringLiteral("Alt+Shift+V")));

        // Pressing and releasing are sent separately so that the press report is seen while the
        // key is still held. The name reported is the one registered, not the spelling xdotool
        // uses.
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("alt+shift+v")}));
        QTRY_COMPARE(reports.size(), 1);
        QCOMPARE(reports.first(), std::make_pair(QStringLiteral("Alt+Shift+V"), true));
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("alt+shift+v")}));
        QTRY_COMPARE(reports.size(), 2);
        QCOMPARE(reports.last().second, false);

        // The same key without its modifiers is not the shortcut.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("v")}));
        shortcuts->unregisterShortcut(QStringLiteral("Alt+Shift+V"));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("alt+shift+v")}));
        // Nothing more arrives: a key registered afterwards still reports, proving the queue ran.
        QVERIFY(shortcuts->registerShortcut(QStringLiteral("F9")));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("F9")}));
        // Two reports from the first shortcut plus press and release of F9 make 4. A stray report
        // from the keys in between would sit at index 2, which is why that entry must be F9.
        QTRY_COMPARE(reports.size(), 4);
        QCOMPARE(reports.at(2).first, QStringLiteral("F9"));
    }

    void aShortcutAnotherProgramHoldsIsRefused()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs an X server (run under Xvfb)");
        // Another program: its own connection grabbing F8 first.
        xcb_connection_t *other = xcb_connect(nullptr, nullptr);
        // xcb_connect returns an object even when it fails, so the error has to be asked for.
        QVERIFY(!xcb_connection_has_error(other));
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
        auto shortcuts = X11GlobalShortcuts::create();
        QVERIFY(shortcuts);
        const xcb_setup_t *setup = xcb_get_setup(other);
        xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
            other,
            xcb_get_keyboard_mapping(other, setup->min_keycode,
                                     setup->max_keycode - setup->min_keycode + 1),
            nullptr);
        QVERIFY(mapping);
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
        xcb_keycode_t f8 = 0;
        // The table has one row of keysyms_per_keycode entries for each keycode, starting at
        // min_keycode, and the first entry of a row is the unmodified key. With a minimum of 8, a
        // match in row 66 means keycode 74. Zero stands for not found, and the loop ends at the
        // first match.
        for (int i = 0; i <= setup->max_keycode - setup->min_keycode && !f8; ++i) {
            if (keysyms[i * mapping->keysyms_per_keycode] == 0xffc5)
                f8 = static_cast<xcb_keycode_t>(setup->min_keycode + i);
        }
        // The reply belongs to the caller, and keysyms points into it, so neither may be used
        // after this.
        free(mapping);
        QVERIFY(f8);
        // The checked request waits for the server's verdict, and null means no error. The grab is
        // thus in place before the shortcut below competes for it.
        QVERIFY(!xcb_request_check(other,
                                   xcb_grab_key_checked(other, 0, screen->root, 0, f8,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        QVERIFY(!shortcuts->registerShortcut(QStringLiteral("F8")));
        xcb_disconnect(other);
        // Free once the server has seen the other program go.
        QTRY_VERIFY(shortcuts->registerShortcut(QStringLiteral("F8")));
    }
};

// The grab cases ask for the platform name, which needs a QGuiApplication; a guiless main would
// not provide one.
QTEST_MAIN(TestX11Shortcuts)
#include "tst_x11_shortcuts.moc"
