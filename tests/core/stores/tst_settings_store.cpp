/*
 * Exercises the settings store through its public calls and, where persistence matters, through
 * the INI file underneath. The persistence tests write with one store or with raw QSettings, then
 * read back through a separate object, so a value that lived only in memory would be noticed. The
 * member volume and mute tests use a store without storage and look at its state alone. Another
 * test checks the permissions the file storage leaves on its folder and file.
 */
#include "stores/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace corvane;

namespace {

// A list of texts written as plain literals.
QStringList strings(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. A new test needs only a new slot.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests that call iniPath() and deleted with the test object, so files stay
    // between tests and rows. Tests must use different file names or remove leftovers first.
    QTemporaryDir m_dir;

    QString iniPath(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    // What the INI file holds under the settings key, read without the store.
    QJsonObject storedObject(const QString &path) const
    {
        // The whole state sits as JSON text under a single key. A missing key or broken JSON gives
        // an empty object here, so callers see a failed lookup and no error.
        QSettings raw(path, QSettings::IniFormat);
        return QJsonDocument::fromJson(raw.value(SettingsStore::storageKey()).toString().toUtf8())
            .object();
    }

private slots:
    void persistsAcrossStores()
    {
        const QString path = iniPath("persist.ini");
        {
            // The storage is declared before the store that points to it, so it is destroyed after
            // it. Both are gone when the block ends, and the checks below can draw only on the
            // file.
            SettingsFileStorage storage(path);
            SettingsStore store(&storage);
            store.setLocalePreference(QStringLiteral("tr"));
            store.setMicDeviceId(QStringLiteral("mic-2"));
            store.setNoiseSuppressionEnabled(false);
            store.setInputGain(150);
            store.setMemberLocallyMuted(QStringLiteral("s1"), QStringLiteral("u1"), true);
            store.setMemberVolume(QStringLiteral("s1"), QStringLiteral("u2"), 40);
            store.setVoiceActivationMode(QStringLiteral("push-to-talk"));
            // Moves the status away from "idle" first; otherwise the later checks that it was not
            // saved would pass without proving anything.
            store.setPushToTalkRegistrationState(QStringLiteral("failed"), QStringLiteral("taken"));
        }
        const QJsonObject stored = storedObject(path);
        // The fallback of -1 tells a missing version from a stored 0.
        QCOMPARE(stored.value(QStringLiteral("version")).toInt(-1), 0);
        const QJsonObject state = stored.value(QStringLiteral("state")).toObject();
        QCOMPARE(state.value(QStringLiteral("localePreference")).toString(), QStringLiteral("tr"));
        QVERIFY(!state.contains(QStringLiteral("pushToTalkRegistrationStatus")));
        QVERIFY(!state.contains(QStringLiteral("pushToTalkRegistrationError")));

        SettingsFileStorage storage(path);
        SettingsStore fresh(&storage);
        const SettingsState &s = fresh.state();
        QCOMPARE(s.localePreference, QStringLiteral("tr"));
        QCOMPARE(s.micDeviceId, QStringLiteral("mic-2"));
        // Never set above, so this and the output volume show that untouched settings come back as
        // their defaults.
        QCOMPARE(s.outputDeviceId, std::nullopt);
        QCOMPARE(s.noiseSuppressionEnabled, false);
        QCOMPARE(s.inputGain, 150.0);
        QCOMPARE(s.outputVolume, 100.0);
        QCOMPARE(s.localMutedUsersByServer.value(QStringLiteral("s1")), strings({"u1"}));
        QCOMPARE(fresh.memberVolume(QStringLiteral("s1"), QStringLiteral("u2")), 40);
        QCOMPARE(s.voiceActivationMode, QStringLiteral("push-to-talk"));
        QCOMPARE(s.pushToTalkShortcut, QStringLiteral("Alt+Shift+V"));
        // The registration outcome belongs to one run.
        QCOMPARE(s.pushToTalkRegistrationStatus, QStringLiteral("idle"));
        QCOMPARE(s.pushToTalkRegistrationError, std::nullopt);
    }

    void storedValues_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("gain");

        QTest::newRow("version 0")
            << R"({"state":{"localePreference":"en","inputGain":50},"version":0})"
            << "en" << 50.0;
        // A numeric version other than 0 discards the whole state: "en" and 50 give way to the
        // defaults "system" and 100.
        QTest::newRow("version 1 ignored")
            << R"({"state":{"localePreference":"en","inputGain":50},"version":1})"
            << "system" << 100.0;
        QTest::newRow("no version") << R"({"state":{"localePreference":"en"}})"
                                    << "en" << 100.0;
        // Only a number counts as a version mismatch. The text "1" does not, so the gain of 7 is
        // kept.
        QTest::newRow("version as text") << R"({"state":{"inputGain":7},"version":"1"})"
                                         << "system" << 7.0;
        // Values of the wrong JSON type are not converted: 3 does not become a locale named "3",
        // and both fields fall back to their defaults.
        QTest::newRow("wrong field type")
            << R"({"state":{"localePreference":3,"inputGain":"x"},"version":0})"
            << "system" << 100.0;
        QTest::newRow("not json") << "{{{"
                                  << "system" << 100.0;
    }

    void storedValues()
    {
        QFETCH(QString, stored);
        QFETCH(QString, locale);
        QFETCH(double, gain);
        const QString path = iniPath("stored.ini");
        // Every row uses the same file name, so the previous row's file has to go first.
        QFile::remove(path);
        {
            // QSettings writes pending changes when destroyed, so this block must close before the
            // storage opens the file.
            QSettings raw(path, QSettings::IniFormat);
            raw.setValue(SettingsStore::storageKey(), stored);
        }
        SettingsFileStorage storage(path);
        SettingsStore store(&storage);
        QCOMPARE(store.state().localePreference, locale);
        QCOMPARE(store.state().inputGain, gain);
        QCOMPARE(store.state().noiseSuppressionEnabled, true);

        // Reading alone leaves the stored text as it was.
        QSettings raw(path, QSettings::IniFormat);
        QCOMPARE(raw.value(SettingsStore::storageKey()).toString(), stored);
    }

    void unwritableStorageKeepsMemory()
    {
        // A path below a regular file can never be written.
        const QString blocker = iniPath("blocker");
        // Opening for writing creates the file, which then stands where the settings path needs a
        // folder.
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString path = blocker + QStringLiteral("/settings.ini");

        SettingsFileStorage storage(path);
        SettingsStore store(&storage);
        store.setLocalePreference(QStringLiteral("en"));
        QCOMPARE(store.state().localePreference, QStringLiteral("en"));

        // A null storage is allowed; the store then works from memory alone.
        SettingsStore memoryOnly(nullptr);
        memoryOnly.setInputGain(10);
        QCOMPARE(memoryOnly.state().inputGain, 10.0);
    }

    void storageIsTheOwnersAlone_data()
    {
        QTest::addColumn<bool>("existedWide");
        QTest::newRow("first run") << false;
        // Left by an earlier version as the system's defaults made them: 0755 and 0644.
        QTest::newRow("earlier run, readable by all") << true;
    }

    void storageIsTheOwnersAlone()
    {
        QFETCH(bool, existedWide);
        // Each row gets its own directory, so the folder really is absent in the first-run row.
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("corvane"));
        const QString path = folder + QStringLiteral("/storage.ini");
        const QFileDevice::Permissions wide = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (existedWide) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, wide | QFileDevice::ExeOwner |
                                                      QFileDevice::ExeGroup |
                                                      QFileDevice::ExeOther));
            // The temporary QSettings is destroyed at the end of this statement and writes the
            // file then, so the file exists when its permissions are widened.
            QSettings(path, QSettings::IniFormat)
                .setValue(QStringLiteral("user"), QStringLiteral("{}"));
            QVERIFY(QFile::setPermissions(path, wide));
        }

        SettingsFileStorage storage(path);
        QVERIFY(storage.setItem(QStringLiteral("presencePreference"), QStringLiteral("dnd")));

        // Qt reports the current user's rights next to the owner's. Masking them out leaves owner,
        // group and others to compare, here 0700 for the folder and 0600 for the file.
        const auto mode = [](const QString &entry) {
            return QFileInfo(entry).permissions() &
                   ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        };
        QCOMPARE(mode(folder),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(mode(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(storage.item(QStringLiteral("presencePreference")), QStringLiteral("dnd"));
        // Narrowing the permissions must not cost the entries already in the file.
        if (existedWide)
            QCOMPARE(storage.item(QStringLiteral("user")), QStringLiteral("{}"));
    }

    void memberVolume_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<int>("stored"); // -1: no entry
        QTest::newRow("within range") << 150.4 << 150;
        QTest::newRow("above the maximum") << 250.0 << 200;
        QTest::newRow("below zero") << -5.0 << 0;
        QTest::newRow("default removes") << 100.0 << -1;
        // Rounding comes before the comparison with the default: 99.6 becomes 100, and the entry
        // is removed.
        QTest::newRow("rounds to default") << 99.6 << -1;
        // Values that are not finite also remove the entry, so the earlier 30 does not survive and
        // infinity is not clamped to 200.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << -1;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << -1;
    }

    void memberVolume()
    {
        QFETCH(double, volume);
        QFETCH(int, stored);
        SettingsStore store;
        store.setMemberVolume(QStringLiteral("s1"), QStringLiteral("keep"), 50);
        // Gives the rows that expect removal an entry to remove.
        store.setMemberVolume(QStringLiteral("s1"), QStringLiteral("u"), 30);
        store.setMemberVolume(QStringLiteral("s1"), QStringLiteral("u"), volume);
        const QMap<QString, int> perUser =
            store.state().memberVolumesByServer.value(QStringLiteral("s1"));
        // Stored volumes start at 0, so -1 can only mean that no entry exists.
        QCOMPARE(perUser.value(QStringLiteral("u"), -1), stored);
        QCOMPARE(perUser.value(QStringLiteral("keep")), 50);

        // The last entry of a server takes the server with it.
        store.setMemberVolume(QStringLiteral("s2"), QStringLiteral("u"), 20);
        store.setMemberVolume(QStringLiteral("s2"), QStringLiteral("u"), 100);
        QVERIFY(!store.state().memberVolumesByServer.contains(QStringLiteral("s2")));
    }

    void locallyMuted()
    {
        SettingsStore store;
        int notified = 0;
        Subscription sub = store.subscribe([&](auto &, auto &) { ++notified; });
        store.setMemberLocallyMuted(QStringLiteral("s"), QStringLiteral("a"), true);
        // Muting the same member again adds no duplicate and sends no notification, which is why
        // five calls give a count of 4.
        store.setMemberLocallyMuted(QStringLiteral("s"), QStringLiteral("a"), true);
        store.setMemberLocallyMuted(QStringLiteral("s"), QStringLiteral("b"), true);
        QCOMPARE(store.state().localMutedUsersByServer.value(QStringLiteral("s")),
                 (strings({"a", "b"})));
        store.setMemberLocallyMuted(QStringLiteral("s"), QStringLiteral("a"), false);
        store.setMemberLocallyMuted(QStringLiteral("s"), QStringLiteral("b"), false);
        // Unmuting the last member also removes the server's key, since an empty list left behind
        // would fail this check.
        QVERIFY(store.state().localMutedUsersByServer.isEmpty());
        QCOMPARE(notified, 4);
    }
};

// Runs without a GUI application, so no display is needed. The moc output is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
