/*
 * Checks how a link is handed to the desktop browser, from the URL rules down to the started
 * process. The first tests go through Transfers with a recording opener, which notes the URLs and
 * the calling thread instead of starting anything. The last two use DesktopUrlOpener itself, with
 * a small script or a missing path in place of the browser.
 */
#include "host/transfers/Transfers.h"
#include "tests/host/transfers/TransferTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::host;
using namespace corvane::testing;
using namespace Qt::StringLiterals;

namespace {

// Bundles a Transfers object with the record its opener writes to. The record must be declared
// before transfers: members are initialised in declaration order, and the initialiser of transfers
// reads it.
struct Opener
{
    std::shared_ptr<RecordingUrlOpener::Record> record =
        std::make_shared<RecordingUrlOpener::Record>();
    Transfers transfers{
        TransferSettings{},
        std::make_unique<ScriptedSaveDialog>(std::make_shared<ScriptedSaveDialog::Script>()),
        std::make_unique<RecordingUrlOpener>(record)};

    CommandOutcome run(const QString &url)
    {
        QFuture<CommandOutcome> future = transfers.openExternalUrl({url});
        // Calling result() on an unfinished future would block, so a timeout is turned into an
        // ordinary failure that the test can compare and print.
        if (!waitFor(future))
            return CommandOutcome::failure(u"test: open did not finish"_s);
        return future.result();
    }
};

} // namespace

class TestOpenExternalUrl : public QObject
{
    Q_OBJECT

private slots:
    void opensTheNormalisedUrl_data();
    void opensTheNormalisedUrl();
    void refusesOtherThanWebLinks_data();
    void refusesOtherThanWebLinks();
    void browserThatDoesNotStart();
    void desktopOpenerPassesOneArgumentWithoutAShell();
    void desktopOpenerReportsAMissingProgram();
};

void TestOpenExternalUrl::opensTheNormalisedUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("opened");
    QTest::newRow("plain") << u"https://example.org/docs?page=2#top"_s
                           << u"https://example.org/docs?page=2#top"_s;
    // Only the scheme and host are case-insensitive, so they are folded while "/Path" keeps its
    // capital.
    QTest::newRow("case folded scheme and host")
        << u"HTTP://Example.ORG/Path"_s << u"http://example.org/Path"_s;
    QTest::newRow("space encoded")
        << u"https://example.org/a b"_s << u"https://example.org/a%20b"_s;
    // The host goes to its ASCII xn-- form and the path to percent-encoded UTF-8: "ş" is the two
    // bytes C5 9F.
    QTest::newRow("international host")
        << u"https://bücher.example/ş"_s << u"https://xn--bcher-kva.example/%C5%9F"_s;
}

void TestOpenExternalUrl::opensTheNormalisedUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, opened);
    Opener opener;
    const CommandOutcome outcome = opener.run(url);
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    QVERIFY(outcome.value.isNull());
    QCOMPARE(opener.record->urls, QStringList{opened});
    // Starting a browser can block; it must not happen on the GUI thread.
    QVERIFY(opener.record->thread != QThread::currentThread());
}

// Two messages are told apart: a URL with another scheme is told which schemes work, while text
// that gives no scheme, or http(s) without a host, counts as invalid.
void TestOpenExternalUrl::refusesOtherThanWebLinks_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("error");
    const QString invalid = u"Geçersiz bağlantı."_s;
    const QString scheme = u"Yalnızca http veya https bağlantıları açılabilir."_s;
    QTest::newRow("file") << u"file:///etc/passwd"_s << scheme;
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << scheme;
    QTest::newRow("custom scheme") << u"corvane://invite/abc"_s << scheme;
    QTest::newRow("mailto") << u"mailto:a@example.org"_s << scheme;
    QTest::newRow("words") << u"this is not a link"_s << invalid;
    QTest::newRow("empty") << QString() << invalid;
    QTest::newRow("no host") << u"https://"_s << invalid;
}

void TestOpenExternalUrl::refusesOtherThanWebLinks()
{
    QFETCH(QString, url);
    QFETCH(QString, error);
    Opener opener;
    QCOMPARE(opener.run(url).error, error);
    // The error alone is not enough; the opener must not have been called at all.
    QVERIFY(opener.record->urls.isEmpty());
}

void TestOpenExternalUrl::browserThatDoesNotStart()
{
    Opener opener;
    // The flag can be changed after construction because the opener shares this record.
    opener.record->succeed = false;
    QCOMPARE(opener.run(u"https://example.org"_s).error, u"Varsayılan tarayıcı başlatılamadı."_s);
}

void TestOpenExternalUrl::desktopOpenerPassesOneArgumentWithoutAShell()
{
    QTemporaryDir dir;
    const QString script = dir.filePath(u"fake-browser"_s);
    const QString output = dir.filePath(u"received"_s);
    {
        // The script must be closed before it is started, since Linux refuses to execute a file
        // that is still open for writing.
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script writes its argument count and first argument to a .tmp file, then renames it.
        // The rename is atomic, so the wait below cannot see the output half written.
        file.write("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + output.toUtf8() +
                   ".tmp\"\nmv \"" + output.toUtf8() + ".tmp\" \"" + output.toUtf8() + "\"\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QString marker = dir.filePath(u"pwned"_s);
    // The characters $, &, ; and the backquote all have a meaning to a shell, so any pass through
    // one would alter this text.
    const QString url = u"https://example.org/a?x=1&y=$(touch%20"_s + marker + u");z=`id`"_s;

    DesktopUrlOpener opener(script);
    QVERIFY(opener.open(url));
    // The program runs as a separate process and may still be writing when open() returns, so the
    // file is polled for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(output), 10000);
    QFile received(output);
    QVERIFY(received.open(QIODevice::ReadOnly));
    // The "1|" prefix is the argument count: the URL must arrive whole, as a single argument.
    QCOMPARE(QString::fromUtf8(received.readAll()), u"1|"_s + url);
    QVERIFY(!QFile::exists(marker));
}

void TestOpenExternalUrl::desktopOpenerReportsAMissingProgram()
{
    DesktopUrlOpener opener(u"/nonexistent/corvane-browser"_s);
    QVERIFY(!opener.open(u"https://example.org"_s));

    // The false returned above must also reach the user as a message when the same opener is used
    // through Transfers.
    Transfers transfers(
        TransferSettings{},
        std::make_unique<ScriptedSaveDialog>(std::make_shared<ScriptedSaveDialog::Script>()),
        std::make_unique<DesktopUrlOpener>(u"/nonexistent/corvane-browser"_s));
    QFuture<CommandOutcome> future = transfers.openExternalUrl({u"https://example.org"_s});
    QVERIFY(waitFor(future));
    QCOMPARE(future.result().error, u"Varsayılan tarayıcı başlatılamadı."_s);
}

QTEST_GUILESS_MAIN(TestOpenExternalUrl)
#include "tst_open_external_url.moc"
