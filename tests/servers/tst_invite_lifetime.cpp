// How long an invite has left, as the invites tab says it.

#include "servers/invites/InviteLifetime.h"

#include <QTest>

using namespace corvane;
using namespace corvane::servers;
using namespace Qt::StringLiterals;

// Each row gives a time left in milliseconds, which the test turns into an expiry text counted
// from a fixed now. It then compares the translation key and the numbers to fill in.
class TestInviteLifetime : public QObject
{
    Q_OBJECT

private slots:
    void lifetime_data()
    {
        QTest::addColumn<qint64>("remainingMs"); // -1: no expiry at all
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("values");
        const QString prefix = u"serverSettings.invites."_s;
        QTest::newRow("permanent")
            << qint64(-1) << prefix + u"lifetimeUnlimited"_s << QVariantMap{};
        QTest::newRow("expired a second ago")
            << qint64(-1000) << prefix + u"lifetimeExpired"_s << QVariantMap{};
        QTest::newRow("expiring now")
            << qint64(0) << prefix + u"lifetimeExpired"_s << QVariantMap{};
        // Minutes round up: 90 seconds are two minutes.
        QTest::newRow("90 seconds")
            << qint64(90000) << prefix + u"lifetimeMinutes"_s << QVariantMap{{u"minutes"_s, 2}};
        QTest::newRow("exactly one day") << qint64(86400000) << prefix + u"lifetimeDaysHours"_s
                                         << QVariantMap{{u"days"_s, 1}, {u"hours"_s, 0}};
        // One millisecond more than a day still gives 0 hours, so hours are not rounded up as
        // minutes are.
        QTest::newRow("a day and a bit") << qint64(86400000 + 1) << prefix + u"lifetimeDaysHours"_s
                                         << QVariantMap{{u"days"_s, 1}, {u"hours"_s, 0}};
        // 3 * 60 + 5 is 185 minutes, split into 3 hours and 5 minutes.
        QTest::newRow("hours and minutes")
            << qint64((3 * 60 + 5) * 60000) << prefix + u"lifetimeHoursMinutes"_s
            << QVariantMap{{u"hours"_s, 3}, {u"minutes"_s, 5}};
    }

    void lifetime()
    {
        QFETCH(qint64, remainingMs);
        QFETCH(QString, key);
        QFETCH(QVariantMap, values);
        // A fixed time in UTC keeps the result free of the clock and the time zone.
        const QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(10, 0), Qt::UTC);
        // -1 means no expiry only together with the unlimited key; with another key it would be a
        // real expiry one millisecond ago.
        const std::optional<QString> expiresAt =
            remainingMs == -1 && key.endsWith(u"Unlimited"_s)
                ? std::nullopt
                : std::optional(now.addMSecs(remainingMs).toString(Qt::ISODateWithMs));
        const InviteLifetime lifetime = inviteLifetime(expiresAt, now);
        QCOMPARE(lifetime.key, key);
        QCOMPARE(lifetime.values, values);
    }
};

// Nothing here needs a screen, so a core application is enough.
QTEST_GUILESS_MAIN(TestInviteLifetime)
#include "tst_invite_lifetime.moc"
