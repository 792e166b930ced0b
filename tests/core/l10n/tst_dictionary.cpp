/*
 * Guards the built-in English and Turkish text tables against a key list read from disk.
 * initTestCase loads that list into m_keys, and the table checks then walk it to compare keys,
 * placeholders, untranslated copies and stray braces. They gather the offending keys first where
 * they can, so one failure names them all. The last test leaves the built-in tables aside and
 * feeds damaged JSON to the table parser.
 */
#include "l10n/Dictionary.h"
#include "l10n/Template.h"

#include <QFile>
#include <QSet>
#include <QTest>

using namespace corvane::l10n;

// Keys whose Turkish text is rightly the same as the English one: product and library names,
// loan words spelt alike, and sample input.
static const QSet<QString> kSameInBothLanguages = {
    QStringLiteral("common.botBadge"),
    QStringLiteral("app.page.loading.kicker"),
    QStringLiteral("login.placeholder.username"),
    QStringLiteral("login.placeholder.displayName"),
    QStringLiteral("settings.audio.noiseSuppressionTitle"),
    QStringLiteral("chat.emoji"),
    QStringLiteral("chat.reaction.emojiFallback"),
    QStringLiteral("chat.reactionPicker.unicodeTitle"),
    QStringLiteral("social.inbox.kicker"),
    QStringLiteral("serverSettings.roles.defaultChip"),
    QStringLiteral("userPanel.connection.hubWaiting"),
    QStringLiteral("userPanel.connection.hubLatency"),
    QStringLiteral("composer.gifButton"),
};

class TestDictionary : public QObject
{
    Q_OBJECT

private:
    // Filled once by initTestCase, which Qt Test runs before the other slots, and only read after
    // that.
    QStringList m_keys;

private slots:
    void initTestCase()
    {
        // The macro must expand to a string literal, because QStringLiteral accepts nothing else.
        QFile file(QStringLiteral(CORVANE_L10N_KEYS_FILE));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        for (const QByteArray &line : file.readAll().split('\n')) {
            // Blank lines are skipped, so a newline at the end of the file adds no empty key.
            if (!line.trimmed().isEmpty())
                m_keys.append(QString::fromUtf8(line.trimmed()));
        }
        // The count has to be changed along with the key file, which makes an accidental loss of
        // lines show up.
        QCOMPARE(m_keys.size(), 1422);
        // A set drops repeats, so the sizes differ as soon as one key is listed twice.
        QCOMPARE(QSet<QString>(m_keys.begin(), m_keys.end()).size(), m_keys.size());
    }

    void tablesHoldExactlyTheListedKeys_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("tr") << QStringLiteral("tr");
    }

    void tablesHoldExactlyTheListedKeys()
    {
        QFETCH(QString, locale);
        const Table &table = Dictionary::builtIn().table(locale);
        const QSet<QString> listed(m_keys.begin(), m_keys.end());
        QStringList missing;
        for (const QString &key : m_keys) {
            if (!table.contains(key))
                missing.append(key);
        }
        QStringList extra;
        // The reverse direction: a text whose key is not in the list fails too, so adding a text
        // means adding its key to the file.
        for (auto it = table.begin(); it != table.end(); ++it) {
            if (!listed.contains(it.key()))
                extra.append(it.key());
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing: ") + missing.join(u", ")));
        QVERIFY2(extra.isEmpty(), qPrintable(QStringLiteral("not listed: ") + extra.join(u", ")));
        // Text made of white space alone counts as empty.
        for (auto it = table.begin(); it != table.end(); ++it)
            QVERIFY2(!it.value().trimmed().isEmpty(), qPrintable(it.key()));
    }

    void turkishKeepsEveryPlaceholder()
    {
        const Dictionary &dictionary = Dictionary::builtIn();
        // Names are compared by presence in both directions. Order and repeats are left out, since
        // Turkish word order differs: "{a} {b}" matches "{b} {a}", but a misspelt name gives two
        // faults, one missing and one extra.
        QStringList faults;
        for (const QString &key : m_keys) {
            const QStringList english =
                placeholderNames(dictionary.table(QStringLiteral("en")).value(key));
            const QStringList turkish =
                placeholderNames(dictionary.table(QStringLiteral("tr")).value(key));
            for (const QString &name : english) {
                if (!turkish.contains(name))
                    faults.append(key + QStringLiteral(" {") + name + u'}');
            }
            for (const QString &name : turkish) {
                if (!english.contains(name))
                    faults.append(key + QStringLiteral(" extra {") + name + u'}');
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u", ")));
    }

    void turkishIsTranslated()
    {
        const Dictionary &dictionary = Dictionary::builtIn();
        QStringList copies;
        for (const QString &key : m_keys) {
            const QString english = dictionary.table(QStringLiteral("en")).value(key);
            const QString turkish = dictionary.table(QStringLiteral("tr")).value(key);
            // Equality is exact, so a text differing only in case or punctuation counts as
            // translated.
            if (english == turkish && !kSameInBothLanguages.contains(key))
                copies.append(key);
        }
        QVERIFY2(copies.isEmpty(),
                 qPrintable(QStringLiteral("untranslated: ") + copies.join(u", ")));
        // An allow-listed key that has since been translated should leave the list.
        for (const QString &key : kSameInBothLanguages) {
            // Catches an entry left behind after its key was renamed or removed.
            QVERIFY2(m_keys.contains(key), qPrintable(key));
            QVERIFY2(dictionary.table(QStringLiteral("en")).value(key) ==
                         dictionary.table(QStringLiteral("tr")).value(key),
                     qPrintable(key));
        }
    }

    void templatesAreWellFormed()
    {
        // A stray brace would show up on screen; only placeholders and conditional parts may use
        // them.
        const Dictionary &dictionary = Dictionary::builtIn();
        for (const QString &locale : {QStringLiteral("en"), QStringLiteral("tr")}) {
            for (const QString &key : m_keys) {
                // Only x is given a value, so a text with other placeholders passes only if
                // filling it leaves no braces for names without one.
                const QString filled =
                    fillTemplate(dictionary.table(locale).value(key), {{QStringLiteral("x"), 1}});
                QVERIFY2(!filled.contains(u'{') && !filled.contains(u'}'),
                         qPrintable(locale + u' ' + key));
            }
        }
    }

    void damagedTableIsRejected_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The rows are JSON cut off mid-string, valid JSON with the wrong root, and two objects
        // holding a value that is not a string.
        QTest::newRow("cut") << QByteArray("{\"a\": \"b");
        QTest::newRow("array") << QByteArray("[\"a\"]");
        // The first pair is good and the second is not, so a parser that kept what it had read so
        // far would leave "a" in the table.
        QTest::newRow("number value") << QByteArray("{\"a\": \"b\", \"c\": 1}");
        QTest::newRow("nested") << QByteArray("{\"a\": {\"b\": \"c\"}}");
    }

    void damagedTableIsRejected()
    {
        QFETCH(QByteArray, json);
        // Starts with an entry, so the empty check below shows that a failed parse clears the
        // caller's table instead of leaving old texts in it.
        Table table{{QStringLiteral("old"), QStringLiteral("value")}};
        QString error;
        QVERIFY(!Dictionary::parseTable(json, table, &error));
        QVERIFY(table.isEmpty());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDictionary)
#include "tst_dictionary.moc"
