// The invites tab's model on an interface instance against the service in-process (demo
// community): the owner creates a permanent invite, copies its link, sees it in the history
// and deletes it; a plain member may only create day-long invites and sees no history.

#include "servers/invites/ServerInvitesModel.h"
#include "tests/shell/support/LiveMain.h"

#include <QTest>

using namespace corvane;
using namespace corvane::test;
using namespace Qt::StringLiterals;

namespace {

// The value a future ends with, once it has.
template<typename T>
T await(const QFuture<T> &future)
{
    // QFuture::result() blocks this thread without running its event loop, so the wait has to come
    // first: a future that needs the loop to finish would hang here.
    finishes(future);
    return future.result();
}

// The model's copy callback writes into a list here, so a test can read what was copied. The
// callback holds this object's address, so a Tab must stay where it was built. The model keeps
// pointers into the context, which is why the tests declare the LiveMain before the Tab.
struct Tab
{
    explicit Tab(shell::AppContext &context)
        : model(servers::ServerInvitesModel::Options{
              &context.stores(), &context.catalogue(), &context.locale(),
              ServiceEndpoints{QUrl(u"http://127.0.0.1"_s), QUrl(u"https://corvane.example"_s)},
              [this](const QString &text) {
                  copied.append(text);
              }})
    {}

    // Declared before the model so that it is built first and destroyed last; the callback then
    // has a live list for as long as the model exists.
    QStringList copied;
    servers::ServerInvitesModel model;
};

// Keeps the order of the rows, so comparing two results also checks where an invite stands in the
// history.
QStringList historyCodes(const servers::ServerInvitesModel &model)
{
    QStringList codes;
    for (const QVariant &row : model.history())
        codes.append(row.toMap().value(u"code"_s).toString());
    return codes;
}

// Counts only requests for a whole list: a GET on "/invites/" plus a code ends differently and is
// left out, as is a POST to the list's own path.
qsizetype listings(const LiveService &service)
{
    qsizetype count = 0;
    for (const LiveService::Request &request : service.requests()) {
        if (request.method == "GET" && request.path.endsWith(u"/invites"_s))
            ++count;
    }
    return count;
}

} // namespace

class TestServerInvites : public QObject
{
    Q_OBJECT

private slots:
    void theOwnerCreatesCopiesAndDeletes()
    {
        LiveMain f;
        QVERIFY(f.startAs(u"ada"_s));
        Tab tab(f.context);
        servers::ServerInvitesModel &model = tab.model;
        const QString studio = f.service.serverId(u"Corvane Studio"_s);
        model.show(studio);
        QVERIFY(model.canCreate() && model.canManage());
        QCOMPARE(model.access(), u"Create + manage"_s);
        QTRY_VERIFY(!model.loading());
        // Taken after loading ends, since a half-loaded list would make the later comparisons with
        // it fail. It need not be empty.
        const QStringList before = historyCodes(model);

        model.setPermanent(true);
        QCOMPARE(model.createLabel(), u"Create permanent invite"_s);
        QVERIFY(await(model.createInvite()));
        QCOMPARE(toastsOf(f.stores, u"success"_s), QStringList{u"Permanent invite link created"_s});
        const QVariantMap latest = model.latest();
        const QString code = latest.value(u"code"_s).toString();
        QCOMPARE(latest.value(u"link"_s).toString(),
                 u"https://corvane.example/en/invite/"_s + code);
        // Retried because the new row may show up after the create call has finished. It must come
        // first, with the older rows unchanged behind it; the next line relies on that to pick the
        // row.
        QTRY_COMPARE(historyCodes(model), QStringList{code} + before);
        const QVariantMap row = model.history().first().toMap();
        QCOMPARE(row.value(u"status"_s).toString(), u"Status: Permanent"_s);
        QCOMPARE(row.value(u"uses"_s).toString(), u"Uses: 0 / unlimited"_s);
        QCOMPARE(row.value(u"createdBy"_s).toString(), u"Created by: Ada Quill"_s);

        // Only the pressed button says so.
        model.copy(latest.value(u"id"_s).toString(), u"link"_s);
        QCOMPARE(tab.copied, QStringList{latest.value(u"link"_s).toString()});
        QVERIFY(model.latest().value(u"copiedLink"_s).toBool());
        QVERIFY(!model.latest().value(u"copiedCode"_s).toBool());
        // The history row for the same invite is marked as well, not just the latest one.
        QVERIFY(model.history().first().toMap().value(u"copiedLink"_s).toBool());
        // The mark has to go away by itself, with no further call to the model.
        QTRY_VERIFY_WITH_TIMEOUT(!model.latest().value(u"copiedLink"_s).toBool(), 5000);

        QVERIFY(await(model.deleteInvite(latest.value(u"id"_s).toString())));
        // Compared without a retry: the row must be gone by the time the deletion's future ends.
        QCOMPARE(historyCodes(model), before);
        QCOMPARE(toastsOf(f.stores, u"info"_s), QStringList{u"Invite link deleted"_s});
        QVERIFY(model.latest().value(u"code"_s).toString() != code);
        // Asks the service directly, so the check does not rest on the model's own lists.
        QCOMPARE(f.callAs(u"ada"_s, "GET", u"/invites/%1"_s.arg(code)).status, 404);
    }

    void aPlainMemberCreatesOnlyDayLongInvites()
    {
        LiveMain f;
        QVERIFY(f.startAs(u"bora"_s));
        Tab tab(f.context);
        servers::ServerInvitesModel &model = tab.model;
        model.show(f.service.serverId(u"Corvane Studio"_s));
        QVERIFY(model.canCreate());
        QVERIFY(!model.canManage());
        QCOMPARE(model.access(), u"Create only"_s);
        model.setPermanent(true);
        // The setter leaves the value off for a member who cannot manage invites, and the toast
        // below confirms that a day-long invite was made.
        QVERIFY(!model.permanent());
        QVERIFY(await(model.createInvite()));
        QCOMPARE(toastsOf(f.stores, u"success"_s), QStringList{u"24-hour invite link created"_s});
        QVERIFY(!model.latest().value(u"code"_s).toString().isEmpty());
        // No history is asked for.
        QCOMPARE(listings(f.service), 0);
        QVERIFY(model.history().isEmpty());
    }
};

QTEST_MAIN(TestServerInvites)
#include "tst_server_invites.moc"
