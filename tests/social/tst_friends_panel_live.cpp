// The friends panel's model against the local service: two people find each other, one asks,
// the other accepts, and each side's lists follow through the hub; blocks refuse what they
// should; the search waits for the query to stand still and asks only for the latest one.

#include "l10n/LocaleController.h"
#include "social/SocialNavigation.h"
#include "social/friends/FriendsPanelModel.h"
#include "tests/core/live/LiveClient.h"
#include "tests/core/live/LiveService.h"

#include <QTest>
#include <QUrlQuery>

using namespace corvane;
using namespace corvane::social;
using namespace Qt::StringLiterals;
using namespace corvane::test;

namespace {

class RecordingNavigation final : public SocialNavigation
{
public:
    void openDirectMessage(const DirectContact &person) override { opened.append(person); }
    QList<DirectContact> opened;
};

// One signed-in person with the hub running and the friends panel on their stores.
struct Person
{
    // Signs in, starts the hub, then builds the panel on the client's stores and loads its first
    // overview. The constructor cannot fail a test itself, so a failed sign-in or hub start is
    // left in signedIn, which each test checks before it goes on.
    Person(LiveService &service, const QString &username)
        : client(service, hubOptions())
    {
        // Toasts are compared with their English text, so the language is fixed rather than taken
        // from the machine.
        locale.setLocalePreference(QStringLiteral("en"));
        // The && keeps the hub from being started for a client that failed to sign in.
        signedIn = client.signIn(username) && finishes(client.realtime->startSignalR());
        panel =
            std::make_unique<FriendsPanelModel>(*client.stores, *client.api, locale, &navigation);
        finishes(panel->refreshOverview());
    }

    // Static because it is called from the initializer list, before any member of the Person
    // exists.
    static LiveClient::Options hubOptions()
    {
        LiveClient::Options options;
        options.realtime = true;
        return options;
    }

    // Texts of the toasts now in the store that have the given type, in the store's order; empty
    // when there are none.
    QStringList toasts(const QString &type) const
    {
        QStringList texts;
        for (const Toast &toast : client.stores->toast.state().toasts) {
            if (toast.type == type)
                texts.append(toast.message);
        }
        return texts;
    }

    LiveClient client;
    l10n::LocaleController locale;
    RecordingNavigation navigation;
    // The panel works on the client's stores and api, the locale and the navigation. Declared
    // after them, it is destroyed before them.
    std::unique_ptr<FriendsPanelModel> panel;
    bool signedIn = false;
};

QString roleOf(PersonListModel *list, int row, int role)
{
    return list->data(list->index(row), role).toString();
}

// The row's actions come as a list of maps, as QML reads them; their names are enough to tell
// which buttons the row offers, and in which order.
QStringList actionsOf(PersonListModel *list, int row)
{
    QStringList names;
    const QVariantList actions =
        list->data(list->index(row), PersonListModel::ActionsRole).toList();
    for (const QVariant &action : actions)
        names.append(action.toMap().value(QStringLiteral("name")).toString());
    return names;
}

// The q of each search the service received, in the service's order. The path selects the
// requests; the query is parsed from the full target, so the text comes back decoded and can be
// compared with what was typed.
QStringList searchQueries(const LiveService &service)
{
    QStringList queries;
    for (const LiveService::Request &request : service.requests()) {
        if (request.path == QLatin1String("/api/friends/search"))
            queries.append(QUrlQuery(QUrl(QString::fromUtf8(request.target)).query())
                               .queryItemValue(QStringLiteral("q")));
    }
    return queries;
}

} // namespace

class TestFriendsPanelLive : public QObject
{
    Q_OBJECT

private slots:
    // bora and cem are strangers in the demo data.
    void aRequestAcceptedReachesTheSenderThroughTheHub()
    {
        LiveService service;
        Person bora(service, QStringLiteral("bora"));
        Person cem(service, QStringLiteral("cem"));
        QVERIFY(bora.signedIn && cem.signedIn);
        // The demo data may already give bora friends, so the test later compares with this count
        // plus one.
        const int boraFriendsBefore = bora.panel->friends()->count();

        bora.panel->setQuery(QStringLiteral("cem"));
        QTRY_COMPARE(bora.panel->searchResults()->count(), 1);
        PersonListModel *results = bora.panel->searchResults();
        QCOMPARE(roleOf(results, 0, PersonListModel::UserIdRole), cem.client.userId());
        QCOMPARE(actionsOf(results, 0), QStringList{QStringLiteral("send")});

        QVERIFY(await(bora.panel->perform(QStringLiteral("send"), cem.client.userId())).ok());
        QCOMPARE(bora.toasts(QStringLiteral("success")),
                 QStringList{QStringLiteral("Friend request sent")});
        // The overview and the search were asked again: the request shows on both.
        QCOMPARE(bora.panel->outgoing()->count(), 1);
        // The same model object is read as before the send: the row changed from send to withdraw
        // without a new query.
        QCOMPARE(actionsOf(results, 0), QStringList{QStringLiteral("withdraw")});

        // cem did nothing: the hub brought the request.
        QTRY_COMPARE(cem.panel->incoming()->count(), 1);
        PersonListModel *incoming = cem.panel->incoming();
        QCOMPARE(roleOf(incoming, 0, PersonListModel::UserIdRole), bora.client.userId());
        QCOMPARE(actionsOf(incoming, 0),
                 (QStringList{QStringLiteral("accept"), QStringLiteral("reject")}));

        // Counted before the accept, so that a higher number later shows that bora's panel loaded
        // its overview again because of it.
        const qsizetype boraOverviewLoads = bora.client.requestsTo(QStringLiteral("/friends"));
        // A request is answered by its friendship, so the row's id goes along as the third
        // argument. It is read before the accept empties the incoming list.
        QVERIFY(await(cem.panel->perform(QStringLiteral("accept"), bora.client.userId(),
                                         roleOf(incoming, 0, PersonListModel::FriendshipIdRole)))
                    .ok());
        QCOMPARE(cem.panel->incoming()->count(), 0);
        QCOMPARE(cem.toasts(QStringLiteral("success")),
                 QStringList{QStringLiteral("Friend request accepted")});
        // Accepting opens the direct message with the new friend.
        QCOMPARE(cem.navigation.opened.size(), 1);
        QCOMPARE(cem.navigation.opened.first().userId, bora.client.userId());

        // bora's panel changes through the hub alone.
        QTRY_COMPARE(bora.panel->friends()->count(), boraFriendsBefore + 1);
        QCOMPARE(bora.panel->outgoing()->count(), 0);
        QVERIFY(bora.client.requestsTo(QStringLiteral("/friends")) > boraOverviewLoads);
        // This is still the toast from sending; the acceptance adds no second success toast on
        // bora's side.
        QVERIFY(bora.toasts(QStringLiteral("success")).size() == 1);
    }

    void aBlockRefusesTheRequestAndShowsOnBothSides()
    {
        LiveService service;
        Person bora(service, QStringLiteral("bora"));
        Person cem(service, QStringLiteral("cem"));
        QVERIFY(bora.signedIn && cem.signedIn);

        cem.panel->setQuery(QStringLiteral("bora"));
        QTRY_COMPARE(cem.panel->searchResults()->count(), 1);
        QVERIFY(await(cem.panel->perform(QStringLiteral("block"), bora.client.userId())).ok());
        QCOMPARE(cem.panel->blocked()->count(), 1);
        // The query typed before the block still stands, so the found row itself has to turn into
        // a blocked one.
        QCOMPARE(cem.panel->searchResults()->data(cem.panel->searchResults()->index(0),
                                                  PersonListModel::ChipKeyRole),
                 QStringLiteral("social.state.blocked"));
        QVERIFY(cem.toasts(QStringLiteral("success")).first().endsWith(QStringLiteral(" blocked")));
        // The block has to reach bora's store through the hub, as bora has asked for nothing
        // since.
        QTRY_COMPARE(bora.client.stores->friends.state().blockedByUsers.size(), 1);

        // The action takes a user id, not a row, so it can be tried here although bora has not
        // searched for cem. The service refuses it with 403, and the refusal becomes one error
        // toast and no outgoing request.
        const api::ApiStatus refused =
            await(bora.panel->perform(QStringLiteral("send"), cem.client.userId()));
        QVERIFY(!refused.ok());
        QCOMPARE(refused.error().status, 403);
        QCOMPARE(bora.toasts(QStringLiteral("error")).size(), 1);
        QCOMPARE(bora.panel->outgoing()->count(), 0);
        // The button is free again for another try.
        bora.panel->setQuery(QStringLiteral("cem"));
        QTRY_COMPARE(bora.panel->searchResults()->count(), 1);
        // The blocked person still finds cem, but the row offers no action while the block stands.
        QCOMPARE(actionsOf(bora.panel->searchResults(), 0), QStringList{});

        QVERIFY(await(cem.panel->perform(QStringLiteral("unblock"), bora.client.userId())).ok());
        QCOMPARE(cem.panel->blocked()->count(), 0);
        // With the block gone the row offers a new request, again without the query being typed
        // anew.
        QCOMPARE(actionsOf(cem.panel->searchResults(), 0), QStringList{QStringLiteral("send")});
    }

    void theSearchAsksOnlyForTheQueryThatStoodStill()
    {
        LiveService service;
        Person bora(service, QStringLiteral("bora"));
        QVERIFY(bora.signedIn);

        // Three characters typed, but one after trimming, which is below the minimum, so the hint
        // shows instead of a search.
        bora.panel->setQuery(QStringLiteral(" c "));
        QCOMPARE(bora.panel->searchStatusKey(), QStringLiteral("social.search.minChars"));
        // The status reads as loading from the moment the query is long enough, while the request
        // is still held back.
        bora.panel->setQuery(QStringLiteral("ce"));
        QCOMPARE(bora.panel->searchStatusKey(), QStringLiteral("social.search.loading"));
        bora.panel->setQuery(QStringLiteral("cem "));
        QTRY_COMPARE(bora.panel->searchResults()->count(), 1);
        // An empty key means there is nothing to say: the results speak for themselves.
        QCOMPARE(bora.panel->searchStatusKey(), QString());
        // One character asked nothing; a change within the wait restarted it.
        QCOMPARE(searchQueries(service), QStringList{QStringLiteral("cem")});

        bora.panel->setQuery(QStringLiteral("nobody-here"));
        QTRY_COMPARE(bora.panel->searchStatusKey(), QStringLiteral("social.search.noResults"));
        bora.panel->setQuery(QStringLiteral("c"));
        QCOMPARE(bora.panel->searchResults()->count(), 0);
        // The two are "cem" and "nobody-here"; going back to one character has added none.
        QCOMPARE(searchQueries(service).size(), 2);
    }
};

// The models need an event loop for the network and the timers but no window, so a core
// application is enough.
QTEST_GUILESS_MAIN(TestFriendsPanelLive)
#include "tst_friends_panel_live.moc"
