/*
 * Checks the text side of shortcuts with tables of rows: a key press turned into a stored
 * shortcut, a Qt key turned into a key name, and a stored shortcut turned into what the user sees.
 * Each _data method fills the rows for the test of the same name, which Qt Test then runs once per
 * row. The column names and types declared there must match the QFETCH lines, or the fetch fails
 * at run time. No state passes from one row to the next.
 */
#include "voice/shortcut/ShortcutText.h"

#include <QTest>

using namespace corvane::voice;

class TestShortcutText : public QObject
{
    Q_OBJECT

private slots:
    // Modifiers are read as "c" Control, "a" Alt, "s" Shift, "m" Meta.
    void capturesAKeyPress_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("modifiers");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("finished");
        // The lower-case key comes out as a capital, and the Control flag is written as
        // CommandOrControl, so one stored text serves the platforms alike.
        QTest::newRow("Control+Shift+K") << "k"
                                         << "cs"
                                         << "CommandOrControl+Shift+K"
                                         << "" << true;
        // Meta gives the same prefix as Control does in the row above, which lets a shortcut
        // recorded on one platform be used on another.
        QTest::newRow("Command+Shift+K on a Mac is the same text") << "K"
                                                                   << "ms"
                                                                   << "CommandOrControl+Shift+K"
                                                                   << "" << true;
        // The flags are given as Shift, Alt, Meta, yet the text has a fixed order:
        // CommandOrControl, Alt, Shift, then the key. Equal combinations therefore compare equal
        // as strings.
        QTest::newRow("modifiers in their order") << "v"
                                                  << "sam"
                                                  << "CommandOrControl+Alt+Shift+V"
                                                  << "" << true;
        QTest::newRow("a digit alone") << "7"
                                       << ""
                                       << "7"
                                       << "" << true;
        QTest::newRow("function key") << "f12"
                                      << "a"
                                      << "Alt+F12"
                                      << "" << true;
        QTest::newRow("space") << " "
                               << "c"
                               << "CommandOrControl+Space"
                               << "" << true;
        // The key name loses its Arrow prefix in the stored text, so ArrowUp becomes Up.
        QTest::newRow("arrow") << "ArrowUp"
                               << "s"
                               << "Shift+Up"
                               << "" << true;
        QTest::newRow("named key") << "PageDown"
                                   << ""
                                   << "PageDown"
                                   << "" << true;
        // Escape cancels when pressed without modifiers; with them it is recorded like other keys.
        // This row and the next keep the two cases apart.
        QTest::newRow("Escape with modifiers is a key") << "Escape"
                                                        << "cs"
                                                        << "CommandOrControl+Shift+Escape"
                                                        << "" << true;
        // Cancelling ends the capture with an error and no shortcut, so finished alone does not
        // mean that a shortcut was recorded.
        QTest::newRow("Escape alone cancels") << "Escape"
                                              << ""
                                              << ""
                                              << "pushToTalk.captureCancelled" << true;
        // A modifier pressed on its own is usually the start of a combination. The error serves as
        // a hint while finished stays false, so the next key can complete it.
        QTest::newRow("Shift alone goes on capturing") << "Shift"
                                                       << "s"
                                                       << ""
                                                       << "pushToTalk.primaryKeyRequired" << false;
        QTest::newRow("Meta alone goes on capturing") << "Meta"
                                                      << "m"
                                                      << ""
                                                      << "pushToTalk.primaryKeyRequired" << false;
        QTest::newRow("punctuation") << ","
                                     << "c"
                                     << ""
                                     << "pushToTalk.unsupportedKey" << false;
        // Starting with F and a digit is not enough for a function key: F12 is accepted above,
        // F123 is refused.
        QTest::newRow("F with three digits") << "F123"
                                             << ""
                                             << ""
                                             << "pushToTalk.unsupportedKey" << false;
        QTest::newRow("media key") << "AudioVolumeUp"
                                   << ""
                                   << ""
                                   << "pushToTalk.unsupportedKey" << false;
    }
    void capturesAKeyPress()
    {
        QFETCH(QString, key);
        QFETCH(QString, modifiers);
        QFETCH(QString, shortcut);
        QFETCH(QString, error);
        QFETCH(bool, finished);
        // The flags go in by position, as control, alt, shift and meta. Looking for each letter
        // makes their order in the row irrelevant.
        const CaptureResult result =
            captureShortcut({key, modifiers.contains(u'c'), modifiers.contains(u'a'),
                             modifiers.contains(u's'), modifiers.contains(u'm')});
        // A missing value is folded into an empty string, which Qt compares equal to the "" of the
        // rows. A row therefore cannot tell an absent shortcut from an empty one.
        QCOMPARE(result.shortcut.value_or(QString()), shortcut);
        QCOMPARE(result.errorKey.value_or(QString()), error);
        QCOMPARE(result.finished, finished);
    }

    void namesQtKeys_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        // With Control held, the text of K is control character 11 and no letter, so the name has
        // to come from the key code.
        QTest::newRow("letter under Control") << int(Qt::Key_K) << "\x0b"
                                              << "k";
        // Shift turns the text of this key into "!", but the shortcut needs the digit, so the text
        // cannot be relied on here either.
        QTest::newRow("digit under Shift") << int(Qt::Key_1) << "!"
                                           << "1";
        QTest::newRow("F5") << int(Qt::Key_F5) << ""
                            << "F5";
        QTest::newRow("return") << int(Qt::Key_Return) << "\r"
                                << "Enter";
        QTest::newRow("Control") << int(Qt::Key_Control) << ""
                                 << "Control";
        QTest::newRow("comma") << int(Qt::Key_Comma) << ","
                               << ",";
        // A key without a usable name still gets a fixed one, which the capture can then refuse as
        // unsupported.
        QTest::newRow("volume key") << int(Qt::Key_VolumeUp) << ""
                                    << "Unidentified";
    }
    void namesQtKeys()
    {
        QFETCH(int, qtKey);
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(keyNameOf(qtKey, text), name);
    }

    void formatsForThePlatform_data()
    {
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("shown");
        QTest::newRow("default elsewhere") << "Alt+Shift+V"
                                           << "linux"
                                           << "Alt + Shift + V";
        // The stored text is the same as in the row before; the platform changes just the word
        // shown for Alt.
        QTest::newRow("default on a Mac") << "Alt+Shift+V"
                                          << "MacIntel"
                                          << "Option + Shift + V";
        QTest::newRow("control elsewhere") << "CommandOrControl+K"
                                           << "windows"
                                           << "Ctrl + K";
        QTest::newRow("command on a Mac") << "CommandOrControl+K"
                                          << "macos"
                                          << "Cmd + K";
        QTest::newRow("unassigned") << ""
                                    << "linux"
                                    << "";
    }
    void formatsForThePlatform()
    {
        QFETCH(QString, shortcut);
        QFETCH(QString, platform);
        QFETCH(QString, shown);
        // The two functions are tested together: the platform name picks the Mac wording, and a
        // shortcut with nothing to show is compared as empty text.
        QCOMPARE(formatShortcut(shortcut, isMacPlatform(platform)).value_or(QString()), shown);
    }
};

QTEST_GUILESS_MAIN(TestShortcutText)
#include "tst_shortcut_text.moc"
