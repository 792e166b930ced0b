/*
 * Checks how presence values are normalised and styled, how the connection state limits what is
 * shown, and what the controller does when an update is refused or nobody is signed in. The first
 * two are table-driven checks of free functions. The other tests build a Fixture of in-memory
 * stores and a scripted server, call the controller, wait for its asynchronous work and then read
 * the stores and the logged requests. Answers have to be queued before the call that sends the
 * request.
 */
#include "l10n/Translate.h"
#include "presence/Presence.h"
#include "presence/PresenceController.h"
#include "stores/Stores.h"
#include "tests/core/api/CatalogueFixture.h"
#include "tests/core/realtime/events/EventDoubles.h"

#include <QTest>

using namespace corvane;
using namespace corvane::presence;
using corvane::test::ScriptedApiServer;

namespace {

// The controller on fresh stores; its PATCH /users/me goes through the catalogue to a
// scripted server, which answers each request with the next enqueued status.
struct Fixture
{
    // Declared first so that it is destroyed last: the stores and the controller are both given
    // its address.
    test::MemoryStorage storage;
    std::unique_ptr<Stores> stores;
    test::CatalogueFixture rest;
    std::unique_ptr<PresenceController> controller;

    explicit Fixture(std::optional<QString> storedPreference = std::nullopt, bool signedIn = true)
    {
        // Goes in before the stores are built on this storage, so the value is there from their
        // construction on.
        if (storedPreference)
            storage.items.insert(PresenceStore::storageKey(), *storedPreference);
        stores = std::make_unique<Stores>(nullptr, &storage);
        if (signedIn) {
            User user;
            user.id = QStringLiteral("me");
            user.username = QStringLiteral("me");
            stores->auth.setAuth(user, QStringLiteral("a"), QStringLiteral("r"));
            // One server with the user as its member gives ownMemberStatus an entry to read.
            Server server;
            server.id = QStringLiteral("s1");
            server.name = QStringLiteral("s1");
            stores->server.setServers({server});
            stores->server.setMembers(QStringLiteral("s1"),
                                      {*ServerMember::fromJson(QJsonObject{
                                          {QStringLiteral("userId"), QStringLiteral("me")}})});
        }

        PresenceController::Options options;
        options.stores = stores.get();
        options.localStorage = &storage;
        options.userApi = &rest.api.userApi;
        // Asks the auth store at each call instead of fixing the answer here. It captures this, so
        // the fixture has to stay at its address.
        options.ownUserId = [this]() -> std::optional<QString> {
            return signedInUser() ? std::optional(QStringLiteral("me")) : std::nullopt;
        };
        // Fixed to English, so a test can compare a toast with literal text.
        options.translate = [](const QString &key, const QVariantMap &params) {
            return l10n::translate(QStringLiteral("en"), key, params);
        };
        controller = std::make_unique<PresenceController>(options);
    }

    // The service's answer to the next PATCH: the updated user, or a refusal.
    void answerNext(int status) { rest.server.enqueueJson(status, R"({"id":"me"})"); }

    bool signedInUser() const { return stores->auth.state().user.has_value(); }

    // Needs a signed-in fixture: the member is dereferenced unchecked, and without a user the
    // constructor adds no s1 entry.
    QString ownMemberStatus() const
    {
        return stores->server.state()
            .members.value(QStringLiteral("s1"))
            .find(QStringLiteral("me"))
            ->status;
    }

    // Waits up to ten seconds for that many PATCH requests, then returns the status field of those
    // logged so far, in log order. A time-out is not reported here: the list comes back shorter
    // and the caller's comparison has to catch it. Requests beyond atLeast are returned too, so
    // comparing the size also catches a surplus already logged.
    QStringList sentStatuses(int atLeast)
    {
        const auto patches = [this] {
            QList<ScriptedApiServer::Request> found;
            for (const ScriptedApiServer::Request &request : rest.server.requests()) {
                if (request.method == "PATCH" && request.path().endsWith("/users/me"))
                    found.append(request);
            }
            return found;
        };
        (void)QTest::qWaitFor([&] { return patches().size() >= atLeast; }, 10000);
        QStringList statuses;
        for (const ScriptedApiServer::Request &request : patches())
            statuses.append(QJsonDocument::fromJson(request.body)
                                .object()
                                .value(QStringLiteral("status"))
                                .toString());
        return statuses;
    }
};

} // namespace

// With Q_OBJECT in a source file, the moc output has to be included at the end of that file.
class TestPresence : public QObject
{
    Q_OBJECT

private slots:
    void styleAndNormalisation_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("colour");
        QTest::newRow("online") << "online"
                                << "online"
                                << "presence.online"
                                << "#7bd3ff";
        QTest::newRow("idle") << "idle"
                              << "idle"
                              << "presence.idle"
                              << "#f6c760";
        QTest::newRow("dnd") << "dnd"
                             << "dnd"
                             << "presence.dnd"
                             << "#ff8f8f";
        QTest::newRow("offline") << "offline"
                                 << "offline"
                                 << "presence.offline"
                                 << "#8e97ab";
        // This row and the ones after it hold values outside the four known ones; they fall back
        // to offline in name, label and colour alike.
        QTest::newRow("unknown") << "busy"
                                 << "offline"
                                 << "presence.offline"
                                 << "#8e97ab";
        // Matching is case-sensitive, so a capital letter is enough to make a value unknown.
        QTest::newRow("case differs") << "Online"
                                      << "offline"
                                      << "presence.offline"
                                      << "#8e97ab";
        QTest::newRow("empty") << ""
                               << "offline"
                               << "presence.offline"
                               << "#8e97ab";
    }
    void styleAndNormalisation()
    {
        QFETCH(QString, value);
        QFETCH(QString, normalized);
        QFETCH(QString, label);
        QFETCH(QString, colour);
        QCOMPARE(normalizePresence(value), normalized);
        // Styled from the raw value, not the normalised one, so presenceStyle has to apply the
        // fallback itself.
        QCOMPARE(presenceStyle(value), (PresenceStyle{label, colour}));
    }

    void presenceForConnection_data()
    {
        QTest::addColumn<QString>("hubStatus");
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QString>("shown");
        // Without a connection the preference loses: dnd is shown as offline.
        QTest::newRow("disconnected") << "disconnected"
                                      << "dnd"
                                      << "offline";
        QTest::newRow("error") << "error"
                               << "online"
                               << "offline";
        // An attempt in progress already shows the preference, unlike the two states above.
        QTest::newRow("connecting") << "connecting"
                                    << "idle"
                                    << "idle";
        QTest::newRow("connected") << "connected"
                                   << "dnd"
                                   << "dnd";
        QTest::newRow("connected, chose offline") << "connected"
                                                  << "offline"
                                                  << "offline";
    }
    void presenceForConnection()
    {
        QFETCH(QString, hubStatus);
        QFETCH(QString, preference);
        QFETCH(QString, shown);
        // Qualified because the slot of the same name hides the free function inside this class.
        QCOMPARE(presence::presenceForConnection(hubStatus, preference), shown);
    }

    void refusedUpdateKeepsTheChoiceAndSaysSo()
    {
        Fixture f;
        f.stores->realtime.setStatus(QStringLiteral("connected"));
        // One refusal is for setPresence, the other for publishPresence further down; both are
        // queued now and used in order.
        f.answerNext(500);
        f.answerNext(500);
        f.controller->setPresence(QStringLiteral("idle"));
        // The refusal arrives through the event loop, so the toast is awaited before the state it
        // leaves behind is read.
        QTRY_COMPARE(f.stores->toast.state().toasts.size(), 1);
        QCOMPARE(f.stores->toast.state().toasts.first().message,
                 QStringLiteral("Status could not be updated."));
        QCOMPARE(f.stores->toast.state().toasts.first().type, QStringLiteral("error"));
        // Neither the stored preference nor the member list is rolled back after the 500.
        QCOMPARE(f.stores->presence.state().preference, QStringLiteral("idle"));
        QCOMPARE(f.ownMemberStatus(), QStringLiteral("idle"));

        // On connection a failure is silent.
        const QFuture<void> published = f.controller->publishPresence();
        // Two in total: the request from setPresence and the one just published.
        QCOMPARE(f.sentStatuses(2).size(), 2);
        // Has to finish before the toasts are counted again, or a late second toast would go
        // unnoticed. The one counted is still the toast from setPresence.
        QTRY_VERIFY(published.isFinished());
        QCOMPARE(f.stores->toast.state().toasts.size(), 1);
    }

    void withoutUserOnlyThePreferenceChanges()
    {
        // No answer is queued, since no request is expected.
        Fixture f(std::nullopt, false);
        const QFuture<void> chosen = f.controller->setPresence(QStringLiteral("idle"));
        f.controller->setPresence(QStringLiteral("away")); // not a presence: ignored
        QCOMPARE(f.stores->presence.state().preference, QStringLiteral("idle"));
        // The choice finishes once the service answered: a sent request is logged by then.
        QTRY_VERIFY(chosen.isFinished());
        QVERIFY(f.rest.server.requests().isEmpty());
    }
};

// Runs on a QCoreApplication without a GUI, which still provides the event loop the waits depend
// on.
QTEST_GUILESS_MAIN(TestPresence)
#include "tst_presence.moc"
