/*
 * Lays out data, cache and config folders in a temporary home, opens them to group and others,
 * calls keepAppFoldersPrivate once and compares the mode bits afterwards. The XDG variables and
 * the application name have to be in place before that call, because Qt derives its standard paths
 * from them. The checks run both ways: what belongs to the program must narrow to the owner, while
 * a link's target and the parent data folder must keep their access.
 */
#include "host/app/AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::host;

namespace {

// On Unix this is mode 0700: a folder needs the execute bit to be entered, so it stays for the
// owner, whereas ownerFile is 0600.
const QFileDevice::Permissions ownerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
const QFileDevice::Permissions ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions wideFolder = ownerFolder | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther;
const QFileDevice::Permissions wideFile =
    ownerFile | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// The mode bits alone (Qt adds the "user" bits of whoever asks).
QFileDevice::Permissions modeOf(const QString &path)
{
    return QFileInfo(path).permissions() &
           ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

bool writeFile(const QString &path, QFileDevice::Permissions mode)
{
    QFile file(path);
    // The mode is set explicitly because a newly created file's mode depends on the umask of
    // whoever runs the test. The chain stops at the first step that fails, and the QFile
    // destructor closes the file.
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1 && file.setPermissions(mode);
}

} // namespace

// The program's folders in a home of the test's own, left by an earlier run with the system's
// default modes.
class TestAppFolders : public QObject
{
    Q_OBJECT

private slots:
    void earlierFilesBecomeTheOwnersAlone()
    {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        const QString storage = home.filePath(QStringLiteral("data/corvane"));
        const QString cache = home.filePath(QStringLiteral("cache/corvane/qmlcache"));
        const QString config = home.filePath(QStringLiteral("config/corvane"));
        const QString outside = home.filePath(QStringLiteral("shared.txt"));
        for (const QString &folder : {storage, cache, config}) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, wideFolder));
        }
        // mkpath created this folder on the way to qmlcache, but the loop widened only the
        // innermost one.
        QVERIFY(QFile::setPermissions(home.filePath(QStringLiteral("cache/corvane")), wideFolder));
        QVERIFY(writeFile(storage + QStringLiteral("/storage.ini"), wideFile));
        QVERIFY(writeFile(cache + QStringLiteral("/view.qmlc"), wideFile));
        QVERIFY(writeFile(config + QStringLiteral("/corvane.conf"), wideFile));
        // A link to something that is not the program's is left as it points.
        QVERIFY(writeFile(outside, wideFile));
        // Changing permissions through a symbolic link changes its target, so a careless walk over
        // storage would show up as a narrowed shared.txt.
        QVERIFY(QFile::link(outside, storage + QStringLiteral("/link")));

        keepAppFoldersPrivate();

        for (const QString &folder :
             {storage, home.filePath(QStringLiteral("cache/corvane")), cache, config})
            QCOMPARE(modeOf(folder), ownerFolder);
        for (const QString &file :
             {storage + QStringLiteral("/storage.ini"), cache + QStringLiteral("/view.qmlc"),
              config + QStringLiteral("/corvane.conf")})
            QCOMPARE(modeOf(file), ownerFile);
        QCOMPARE(modeOf(outside), wideFile);
        // The folders of other programs beside them stay as they were.
        QCOMPARE(modeOf(home.filePath(QStringLiteral("data"))) & QFileDevice::ReadOther,
                 QFileDevice::ReadOther);
    }
};

// A main of its own sets the application name before the test runs; the expected folders end in
// "corvane" because of it.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane"));
    TestAppFolders test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_folders.moc"
