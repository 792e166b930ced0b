/*
 * Drives the sign-in view with key and mouse events, then checks both the items on screen and the
 * view model behind them. Before each slot a service is started, a client is built on its
 * endpoints and a window is opened on the client's model; afterwards they are taken down in
 * reverse. Items are found by objectName, so renaming one in the QML breaks the lookups here. Keys
 * go to the window and from there to the focused item, which makes the order of clicks, Tabs and
 * typing within a slot matter.
 */
#include "shell/app/InterfaceModules.h"
#include "tests/core/live/LiveService.h"
#include "tests/shell/signin/SignInClient.h"
#include "tests/shell/support/Settled.h"
#include "tests/shell/support/ViewLocale.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

using namespace corvane;
using namespace corvane::shell;
using namespace corvane::shell::testing;
using namespace Qt::StringLiterals;

// The real view on a real view model against the local service: typing, Tab, Enter, the
// agreements and the reader, with pictures of each state for a human to look at.
class SignInViewTest : public QObject
{
    Q_OBJECT

private:
    // Each member uses the one above it: the client talks to the service, and the view holds a
    // pointer into the client. Destruction runs from the last member to the first, so keep this
    // order.
    std::unique_ptr<test::LiveService> m_service;
    std::unique_ptr<SignInClient> m_client;
    std::unique_ptr<QQuickView> m_view;

    // Searches the visual tree: items a Repeater made have no QObject parent to find them by.
    static QQuickItem *find(QQuickItem *from, const QString &name)
    {
        if (from->objectName() == name)
            return from;
        // Depth first, so a name used more than once gives the first match in child order. To
        // reach a particular one, start the search from its parent item.
        for (QQuickItem *child : from->childItems()) {
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }
    // Null while no such item exists, for example an agreement's check box before the catalogue
    // has arrived. Waiting checks can therefore poll it.
    QQuickItem *item(const QString &name) const { return find(m_view->contentItem(), name); }
    // QtTest types whole texts into widgets only; a window gets one key at a time.
    void type(const QString &text)
    {
        // Characters outside Latin-1 would become "?" here, so keep the typed texts plain.
        for (const char c : text.toLatin1())
            QTest::keyClick(m_view.get(), c);
    }
    QQuickItem *focused() const { return m_view->activeFocusItem(); }
    void click(QQuickItem *target)
    {
        // A failed check leaves only this helper. The slot is marked as failed, but the calling
        // code runs on.
        QVERIFY(target);
        // Halfway across but only 9 below the top edge, whatever the height: an unscaled item 40
        // wide at (100, 200) is pressed at (120, 209).
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, 9));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }
    void shoot(const QString &name)
    {
        const QString path = QStringLiteral(CORVANE_SIGNIN_SHOTS) + u"/"_s + name + u".png"_s;
        // mkpath() also succeeds when the directory is already there, so repeated pictures are no
        // problem.
        QVERIFY(QDir().mkpath(QStringLiteral(CORVANE_SIGNIN_SHOTS)));
        QVERIFY2(corvane::test::saveSettled(*m_view, path), qPrintable(path));
        qInfo("screenshot: %s", qPrintable(path));
    }

private slots:
    void init()
    {
        // A binding error or an unknown property in the view is a failure, not noise.
        QTest::failOnWarning(QRegularExpression(u"qrc:/Corvane/Shell/"_s));
        m_service = std::make_unique<test::LiveService>();
        QVERIFY2(m_service->isRunning(), qPrintable(m_service->errorString()));
        m_client = std::make_unique<SignInClient>(m_service->endpoints());

        m_view = std::make_unique<QQuickView>();
        // The import path, the locale and the initial properties have to be in place before
        // setSource(), which loads the view and creates its items.
        m_view->engine()->addImportPath(u"qrc:/"_s);
        QVERIFY(test::useLocale(*m_view->engine(), m_client->locale()));
        // Only a pointer is handed over. The model remains a member of the client, so the view
        // must be gone before the client is.
        m_view->setInitialProperties({{u"model"_s, QVariant::fromValue(&m_client->model)}});
        // The root item follows the window size, which is how a resize reaches the layout in the
        // narrow-window slot.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1280, 800);
        m_view->setSource(QUrl(u"qrc:/Corvane/Shell/signin/SignInView.qml"_s));
        QVERIFY2(m_view->errors().isEmpty(), qPrintable(m_view->errors().value(0).toString()));
        QVERIFY(m_view->rootObject());
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // An exposed window need not be the active one, and the checks on the focused item rely on
        // an active window.
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    }
    void cleanup()
    {
        // The view goes first because it still points at the client's model, and the service last
        // because the client talks to it.
        m_view.reset();
        m_client.reset();
        m_service.reset();
    }

    void typingTabAndEnterSignIn()
    {
        // Nothing has been clicked yet: the view has to put the focus here by itself when it
        // opens.
        QCOMPARE(focused(), item(u"identifierInput"_s));
        QVERIFY(item(u"heroColumn"_s)->isVisible());
        type(u"ada"_s);
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QCOMPARE(focused(), item(u"passwordInput"_s));
        type(u"not the password"_s);
        QCOMPARE(m_client->model.identifier(), u"ada"_s);

        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(item(u"formError"_s)->isVisible(), 10000);
        QCOMPARE(item(u"formErrorText"_s)->property("text").toString(),
                 u"The username or password is incorrect."_s);
        QVERIFY(!m_client->signedIn());
        QCOMPARE(item(u"submitButton"_s)->property("text").toString(), u"Sign in"_s);
        shoot(u"signin-error"_s);

        // Selects the refused password so that the next text replaces it. Without this the right
        // password would be appended to the wrong one. It relies on the focus still being in the
        // password field.
        QTest::keyClick(m_view.get(), Qt::Key_A, Qt::ControlModifier);
        type(u"ada-demo-pass"_s);
        QSignalSpy signedIn(&m_client->model, &SignInViewModel::signedIn);
        // Key_Enter is the keypad key, while the first try used Key_Return; both have to submit.
        QTest::keyClick(m_view.get(), Qt::Key_Enter);
        QVERIFY(signedIn.wait(10000));
        QVERIFY(m_client->signedIn());
    }

    void anEmptyFormFocusesTheFirstProblem()
    {
        click(item(u"submitButton"_s));
        QCOMPARE(focused(), item(u"identifierInput"_s));
        // Searched inside the identifier's own field, since "error" is too general a name to look
        // up from the top of the window.
        QVERIFY(find(item(u"identifierField"_s), u"error"_s)->isVisible());
        shoot(u"signin-empty"_s);
    }

    void registeringThroughTheView()
    {
        // The sign-in card fits the window: no scroll bar.
        QQuickItem *scrollBar = item(u"formScrollBar"_s);
        QVERIFY(scrollBar);
        QVERIFY(!scrollBar->isVisible());
        click(item(u"switchAction"_s));
        QVERIFY(m_client->model.registering());
        QCOMPARE(focused(), item(u"usernameInput"_s));
        // The registration card does not: its scroll bar says there is more below.
        QTRY_VERIFY(scrollBar->isVisible());
        // A scroll bar can count as visible while its handle is faded out or has no height, so the
        // handle itself is checked too.
        auto *thumb = scrollBar->property("contentItem").value<QQuickItem *>();
        QVERIFY(thumb && thumb->isVisible() && thumb->opacity() > 0 && thumb->height() > 0);
        type(u"New.Comer"_s);
        QCOMPARE(item(u"usernameInput"_s)->property("text").toString(), u"new.comer"_s);
        QCOMPARE(m_client->model.username(), u"new.comer"_s);
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        type(u"New Comer"_s);
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        type(u"new@example.test"_s);
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QCOMPARE(focused(), item(u"passwordInput"_s));
        type(u"a good long one"_s);

        // The check boxes are made once the catalogue has arrived, so the item is null at first
        // and is polled for.
        QTRY_VERIFY_WITH_TIMEOUT(item(u"legalCheck_terms-of-service"_s), 10000);
        // Space on a focused check box ticks it, as a click does.
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QCOMPARE(focused(), item(u"legalCheck_terms-of-service"_s));
        QTest::keyClick(m_view.get(), Qt::Key_Space);
        QCOMPARE(m_client->model.acceptedVersions().size(), 1);
        shoot(u"register"_s);

        // One of the two agreements is ticked at this point, so the submit is answered with the
        // request to accept them.
        QTest::keyClick(m_view.get(), Qt::Key_Return, {}, 0);
        QTRY_COMPARE(item(u"formErrorText"_s)->property("text").toString(),
                     u"You must accept every current agreement to complete registration."_s);
        QVERIFY(item(u"formError"_s)->isVisible());
        click(item(u"legalCheck_privacy-policy"_s));
        QCOMPARE(m_client->model.acceptedVersions().size(), 2);
        // Every box ticked answers the request: it goes without another submit.
        QVERIFY(!item(u"formError"_s)->isVisible());

        click(item(u"openText_privacy-policy"_s));
        QCOMPARE(m_client->model.openDocumentSlug(), u"privacy-policy"_s);
        shoot(u"reader"_s);
        // A press outside the reader closes it.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(8, 8));
        QTRY_VERIFY(m_client->model.openDocumentSlug().isEmpty());

        // Tab reaches the submit button below the fold and scrolls it into view.
        item(u"legalCheck_privacy-policy"_s)->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QCOMPARE(focused(), item(u"openText_privacy-policy"_s));
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QQuickItem *submit = item(u"submitButton"_s);
        QCOMPARE(focused(), submit);
        // Maps the lower edge of the button to the window. In a window 800 high, a button 40 high
        // at y 750 ends at 790 and passes; at y 780 it would end at 820 and fail. It is polled
        // because scrolling may take a moment.
        QTRY_VERIFY(submit->mapToScene(QPointF(0, submit->height())).y() <= m_view->height());
        shoot(u"register-submit-focused"_s);

        QSignalSpy signedIn(&m_client->model, &SignInViewModel::signedIn);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QVERIFY(signedIn.wait(10000));
        QCOMPARE(m_client->auth().user->username, u"new.comer"_s);
    }

    void narrowWindowsHideTheHero()
    {
        // The other slots run at the 1280 by 800 set in init(), where the hero is shown. The
        // layout may follow the resize later, hence the waiting check.
        m_view->resize(960, 720);
        QTRY_VERIFY(!item(u"heroColumn"_s)->isVisible());
        click(item(u"switchAction"_s));
        QTRY_VERIFY_WITH_TIMEOUT(item(u"legalCheck_terms-of-service"_s), 10000);
        shoot(u"register-narrow"_s);
    }
};

QTEST_MAIN(SignInViewTest)
#include "tst_signin_view.moc"
