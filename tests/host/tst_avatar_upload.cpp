/*
 * Uploads an avatar through the real host bridge and transfer code to a locally run service, then
 * downloads it, tries a file that is no image, and finally removes the avatar. The stages build on
 * each other: the refused file must leave the uploaded URL in place, and the removal needs an
 * avatar to remove. Outcomes are read from the profile model, the signed-in user's state and the
 * toasts.
 */
#include "host/app/BridgeHostChannel.h"
#include "host/bridge/HostBridge.h"
#include "host/bridge/PermissionList.h"
#include "host/bridge/TransferCommands.h"
#include "host/transfers/Transfers.h"
#include "shell/settings/ProfileSettingsModel.h"
#include "tests/core/live/LiveService.h"
#include "tests/shell/support/LiveApp.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

// A new avatar goes from a file on disk through the host's presigned upload (the real command
// bridge and transfer code of the program) into the service's object storage.
class TestAvatarUpload : public QObject
{
    Q_OBJECT

private slots:
    void uploadsThroughTheHostAndRemoves()
    {
        LiveService service;
        QVERIFY(service.isRunning());
        host::HostBridge bridge(host::PermissionList::mainWindow());
        host::Transfers transfers;
        host::registerTransferCommands(bridge, transfers);
        host::BridgeHostChannel channel(bridge);
        LiveApp app(service.endpoints(), false);
        // The channel is handed over before build. It is also declared before app, so app, which
        // keeps a pointer to it, is destroyed first.
        app.realHost = &channel;
        app.build();
        QVERIFY(app.signIn(QStringLiteral("ada")));
        shell::ProfileSettingsModel &profile = *app.context->profileSettings();
        const Stores &stores = app.context->stores();
        QVERIFY(profile.avatarUrl().isEmpty());
        // This bridge has only the transfer commands: the deep-link set-up has said so.
        const QStringList knownErrors = toastsOf(stores, QStringLiteral("error"));

        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("me.png"));
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(picture, "PNG"));
        // The encoded file is read back because the later comparison is between stored bytes, not
        // pixels.
        QFile written(picture);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();

        profile.uploadAvatar(QUrl::fromLocalFile(picture));
        // The busy flag is already set when the call returns, so the wait below cannot pass before
        // the upload has begun.
        QVERIFY(profile.avatarBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!profile.avatarBusy(), 20000);
        QCOMPARE(toastsOf(stores, QStringLiteral("error")), knownErrors);
        QCOMPARE(toastsOf(stores, QStringLiteral("success")),
                 QStringList{QStringLiteral("Avatar updated")});
        const QString avatar = profile.avatarUrl();
        QVERIFY(!avatar.isEmpty());
        // The settings model and the signed-in user's state must agree on the new URL.
        QCOMPARE(stores.auth.state().user->avatarUrl, std::optional(avatar));

        // The service serves exactly the bytes of the file.
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(avatar)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // isFinished is asked first: if the signal had already been emitted, the spy would wait
        // the full ten seconds for another one.
        QVERIFY(reply->isFinished() || finished.wait(10000));
        QCOMPARE(reply->readAll(), bytes);
        reply->deleteLater();

        // A file that only calls itself a picture is refused before anything is sent.
        const QString fake = dir.filePath(QStringLiteral("fake.png"));
        QFile text(fake);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("just some words");
        text.close();
        // The expected warning has to be announced before the call that logs it; Qt Test also
        // fails the test if it never appears.
        QTest::ignoreMessage(QtWarningMsg, "avatar not uploaded: not a PNG, JPEG or WebP image");
        profile.uploadAvatar(QUrl::fromLocalFile(fake));
        // No wait here: the refusal happens within the call, so the model is not busy afterwards.
        QVERIFY(!profile.avatarBusy());
        QCOMPARE(toastsOf(stores, QStringLiteral("error")),
                 knownErrors + QStringList{QStringLiteral("Avatar could not be uploaded")});
        QCOMPARE(profile.avatarUrl(), avatar);

        profile.removeAvatar();
        QTRY_VERIFY_WITH_TIMEOUT(!profile.avatarBusy(), 20000);
        QVERIFY(profile.avatarUrl().isEmpty());
        QVERIFY(
            toastsOf(stores, QStringLiteral("success")).contains(QStringLiteral("Avatar removed")));
    }
};

QTEST_MAIN(TestAvatarUpload)
#include "tst_avatar_upload.moc"
