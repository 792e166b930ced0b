// Who hears a channel: the whole service with its real hub, two members connected over
// loopback WebSockets, and the permission rules deciding who may see which channel.

#include "service/api/ServerRoutes.h"
#include "tests/service/ServiceFixture.h"
#include "tests/service/hub/HubTestSupport.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>

using namespace corvane::service;
using namespace corvane::service::hub;
using namespace corvane::service::hub::test;
using namespace corvane::service::testing;
using namespace Qt::StringLiterals;

namespace {

// A member's connection to the service's hub, negotiated over HTTP as a client does.
std::unique_ptr<RawHubClient> connectToHub(quint16 port, const QString &accessToken)
{
    QNetworkAccessManager network;
    QNetworkRequest request(
        QUrl(u"http://127.0.0.1:%1/hubs/chat/negotiate?negotiateVersion=1"_s.arg(port)));
    request.setRawHeader("Authorization", "Bearer " + accessToken.toLatin1());
    std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArray()));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000))
        return nullptr;
    const QString connectionToken =
        QJsonDocument::fromJson(reply->readAll()).object().value(u"connectionToken"_s).toString();
    if (connectionToken.isEmpty())
        return nullptr;
    QUrl url(u"ws://127.0.0.1:%1/hubs/chat"_s.arg(port));
    QUrlQuery query;
    query.addQueryItem(u"id"_s, connectionToken);
    query.addQueryItem(u"access_token"_s, accessToken);
    url.setQuery(query);
    auto client = std::make_unique<RawHubClient>();
    if (!client->open(url))
        return nullptr;
    client->sendHandshake();
    const auto answer = client->next();
    if (!answer || !answer->isEmpty())
        return nullptr;
    return client;
}

// The error of a hub method's completion, or "ok"; empty when no completion came.
QString invokeAndWait(RawHubClient &client, const QString &method, const QString &id)
{
    static int counter = 0;
    const QString invocationId = QString::number(++counter);
    client.invoke(method, QJsonArray{id}, invocationId);
    const auto completion = client.completion(invocationId);
    if (!completion)
        return {};
    return completion->value(u"error"_s).toString(u"ok"_s);
}

// Every event the client receives up to and including the first that `last` picks.
QList<QJsonObject> eventsUntil(RawHubClient &client,
                               const std::function<bool(const QJsonObject &)> &last)
{
    QList<QJsonObject> events;
    while (const auto record = client.next()) {
        if (record->value(u"type"_s).toInt() != int(MessageType::Invocation))
            continue;
        events.append(*record);
        if (last(*record))
            return events;
    }
    return events; // the last one never came: the caller's check on it fails
}

QJsonObject payloadOf(const QJsonObject &event)
{
    return event.value(u"arguments"_s).toArray().first().toObject();
}

bool isNewMessageWith(const QJsonObject &event, const QString &content)
{
    return event.value(u"target"_s).toString() == u"NewMessage"_s &&
           payloadOf(event).value(u"content"_s).toString() == content;
}

QString textOf(const QList<QJsonObject> &events)
{
    QStringList lines;
    for (const QJsonObject &event : events)
        lines.append(QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
    return lines.join(u'\n');
}

} // namespace

class HubChannelAudienceTest : public QObject
{
    Q_OBJECT

private slots:
    void channelEventsReachEveryViewerAndNoOneElse();
};

void HubChannelAudienceTest::channelEventsReachEveryViewerAndNoOneElse()
{
    ServiceFixture fixture;
    QVERIFY(fixture.started);
    fixture.service->setRealtimeEvents(&fixture.service->hub());
    const QJsonObject ownerSession = fixture.registerUser(u"owner"_s);
    const QJsonObject annSession = fixture.registerUser(u"ann"_s);
    const QJsonObject benSession = fixture.registerUser(u"ben"_s);
    const QString owner = tokenOf(ownerSession);
    const QString serverId =
        fixture.call("POST", u"/servers"_s, QJsonObject{{u"name"_s, u"Guild"_s}}, owner)
            .object()
            .value(u"id"_s)
            .toString();
    QVERIFY(!serverId.isEmpty());
    addMember(fixture.service->context(), serverId, idOf(annSession));
    addMember(fixture.service->context(), serverId, idOf(benSession));
    auto createChannel = [&](const QString &name) {
        return fixture
            .call("POST", u"/servers/%1/channels"_s.arg(serverId),
                  QJsonObject{{u"name"_s, name}, {u"type"_s, u"text"_s}}, owner)
            .object()
            .value(u"id"_s)
            .toString();
    };
    const QString onScreen = createChannel(u"lobby"_s);
    const QString news = createChannel(u"news"_s);
    const QString secret = createChannel(u"secret"_s);
    QVERIFY(!onScreen.isEmpty() && !news.isEmpty() && !secret.isEmpty());
    // Hidden from ben alone, by a member overwrite on the channel.
    const QJsonObject hideFromBen{
        {u"overrides"_s,
         QJsonArray{QJsonObject{{u"targetType"_s, u"Member"_s},
                                {u"targetUserId"_s, idOf(benSession)},
                                {u"allowPermissions"_s, QJsonArray{}},
                                {u"denyPermissions"_s, QJsonArray{u"ViewChannel"_s}}}}}};
    QCOMPARE(fixture
                 .call("PUT", u"/servers/%1/channels/%2/permissions"_s.arg(serverId, secret),
                       hideFromBen, owner)
                 .status,
             204);

    // Both look at another channel of the server, as the client's reconciliation leaves them.
    const quint16 port = fixture.service->port();
    auto ann = connectToHub(port, tokenOf(annSession));
    auto ben = connectToHub(port, tokenOf(benSession));
    QVERIFY(ann && ben);
    for (RawHubClient *client : {ann.get(), ben.get()}) {
        QCOMPARE(invokeAndWait(*client, u"JoinServer"_s, serverId), u"ok"_s);
        QCOMPARE(invokeAndWait(*client, u"JoinChannel"_s, onScreen), u"ok"_s);
    }
    // The hub asks the same permission rules: ben cannot listen in on the hidden channel.
    QCOMPARE(invokeAndWait(*ben, u"JoinChannel"_s, secret), u"This channel cannot be joined."_s);
    QCOMPARE(invokeAndWait(*ben, u"StartTyping"_s, secret), u"This channel cannot be joined."_s);
    QCOMPARE(invokeAndWait(*ann, u"JoinChannel"_s, secret), u"ok"_s);
    QCOMPARE(invokeAndWait(*ann, u"LeaveChannel"_s, secret), u"ok"_s);
    (void)ann->pending();
    (void)ben->pending();

    // A channel nobody has on screen still reaches every member who may read it.
    auto post = [&](const QString &channelId, const QString &content) {
        const Reply reply = fixture.call("POST", u"/channels/%1/messages"_s.arg(channelId),
                                         QJsonObject{{u"content"_s, content}}, owner);
        return reply.status == 201 ? reply.object().value(u"id"_s).toString() : QString();
    };
    QVERIFY(!post(news, u"headline"_s).isEmpty());
    for (RawHubClient *client : {ann.get(), ben.get()}) {
        const auto events = eventsUntil(
            *client, [](const QJsonObject &e) { return isNewMessageWith(e, u"headline"_s); });
        QVERIFY2(!events.isEmpty() && isNewMessageWith(events.last(), u"headline"_s),
                 qPrintable(textOf(events)));
        QCOMPARE(payloadOf(events.last()).value(u"channelId"_s).toString(), news);
    }

    // Everything that happens in the hidden channel: ann hears each step, ben none of them.
    const QString hidden = post(secret, u"classified"_s);
    QVERIFY(!hidden.isEmpty());
    const QString messagePath = u"/channels/%1/messages/%2"_s.arg(secret, hidden);
    QCOMPARE(fixture.call("PATCH", messagePath, QJsonObject{{u"content"_s, u"redacted"_s}}, owner)
                 .status,
             200);
    QCOMPARE(fixture
                 .call("PUT", messagePath + u"/reactions/me"_s,
                       QJsonObject{{u"unicodeEmoji"_s, u"\U0001F440"_s}}, owner)
                 .status,
             200);
    QCOMPARE(fixture.call("DELETE", messagePath, QByteArray(), owner).status, 204);
    // A later event ben must get: once it is here, anything before it has been delivered.
    QVERIFY(!post(news, u"all clear"_s).isEmpty());

    const auto annEvents =
        eventsUntil(*ann, [](const QJsonObject &e) { return isNewMessageWith(e, u"all clear"_s); });
    QStringList annTargets;
    for (const QJsonObject &event : annEvents) {
        if (payloadOf(event).value(u"channelId"_s).toString() == secret)
            annTargets.append(event.value(u"target"_s).toString());
    }
    QCOMPARE(annTargets, (QStringList{u"NewMessage"_s, u"MessageUpdated"_s,
                                      u"MessageReactionUpdated"_s, u"MessageDeleted"_s}));

    const auto benEvents =
        eventsUntil(*ben, [](const QJsonObject &e) { return isNewMessageWith(e, u"all clear"_s); });
    QVERIFY2(!benEvents.isEmpty() && isNewMessageWith(benEvents.last(), u"all clear"_s),
             qPrintable(textOf(benEvents)));
    const QString benText = textOf(benEvents);
    QVERIFY2(!benText.contains(secret) && !benText.contains(hidden), qPrintable(benText));
}

QTEST_GUILESS_MAIN(HubChannelAudienceTest)
#include "tst_HubChannelAudience.moc"
