/*
 * Tests the view model without a view: the slots set its fields, call submit() or switchMode(),
 * and read back errors, texts and signals. Local services give real answers, a dead origin serves
 * the cases that need no answer or want a network failure, and a scripted server gives
 * hand-written replies. Each slot builds its own client, so no form state passes from one row to
 * the next. Registering has a fixed order: enter register mode, wait for the agreements, accept
 * them, fill in the fields, submit. Refusals made by the form itself can be read right after
 * submit(), while answers from the network are waited for.
 */
#include "tests/core/live/LiveService.h"
#include "tests/core/session/support/ScriptedHttpServer.h"
#include "tests/shell/signin/SignInClient.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using namespace corvane::shell;
using namespace corvane::shell::testing;
using namespace Qt::StringLiterals;

using Field = SignInViewModel::Field;

namespace {

// Whether the service knows an account of that name and password, asked straight over REST.
bool accountExists(SignInClient &client, const QString &username, const QString &password)
{
    // Goes to the API directly, so the form's fields and errors are left as they are.
    auto login = client.context().catalogue().authApi.login(username, password);
    // A timeout gives false just as a refused login does, so false alone does not prove that the
    // account is missing. The && keeps the result from being read before the call has finished.
    return QTest::qWaitFor([&] { return login.isFinished(); }, 10000) && login.result().ok();
}

// Reads the slugs through the model's role, as a view would. They come in row order, so first()
// and last() of the list stand for the first and last row.
QStringList slugsOf(const LegalDocumentModel &documents)
{
    QStringList slugs;
    for (int row = 0; row < documents.rowCount(); ++row)
        slugs.append(documents.index(row).data(LegalDocumentModel::SlugRole).toString());
    return slugs;
}

// Enters register mode and waits for the agreements of the service.
bool enterRegister(SignInClient &client)
{
    // switchMode() toggles, so this expects a client still in sign-in mode; called in register
    // mode it would leave it.
    client.model.switchMode();
    // The loading mark is already up when switchMode() returns, otherwise this wait could end
    // before the fetch had begun. False means a timeout or a load that ended with an error.
    return QTest::qWaitFor([&] { return !client.model.legalLoading(); }, 10000) &&
           client.model.legalError().isEmpty();
}

void fillRegistration(SignInViewModel &model, const QString &username)
{
    model.setUsername(username);
    model.setEmail(username + u"@example.test"_s);
    model.setPassword(u"correct horse battery"_s);
}

void acceptAll(SignInClient &client)
{
    // Does nothing while no agreements are loaded, so call it after enterRegister(). The slugs are
    // a copy, which the changes made by ticking cannot disturb.
    for (const QString &slug : slugsOf(*client.model.legalDocuments()))
        client.model.setAccepted(slug, true);
}

} // namespace

class SignInViewModelTest : public QObject
{
    Q_OBJECT

private slots:
    void fieldsAreCheckedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<bool>("registering");
        // The keys are property names of the view model. A field that a row leaves out stays
        // empty.
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<Field>("firstInvalid");
        QTest::addColumn<QString>("shown");
        const QString ok = u"good password"_s;
        // Both sign-in fields are empty and invalid here, and the identifier is expected as the
        // first one.
        QTest::newRow("sign-in: nothing typed")
            << false << QVariantMap{} << Field::Identifier << u"This field is required."_s;
        QTest::newRow("sign-in: short password")
            << false << QVariantMap{{u"identifier"_s, u"ada"_s}, {u"password"_s, u"short"_s}}
            << Field::Password << u"Use at least 8 characters."_s;
        QTest::newRow("register: two separators in a row")
            << true
            << QVariantMap{{u"username"_s, u"alex..plays"_s},
                           {u"email"_s, u"a@example.test"_s},
                           {u"password"_s, ok}}
            << Field::Username
            << u"Start and end with a letter or number, and never put two of . - _ in a row."_s;
        QTest::newRow("register: username too short")
            << true
            << QVariantMap{{u"username"_s, u"al"_s},
                           {u"email"_s, u"a@example.test"_s},
                           {u"password"_s, ok}}
            << Field::Username << u"Use 3 to 32 characters."_s;
        QTest::newRow("register: display name too long")
            << true
            << QVariantMap{{u"username"_s, u"alex"_s},
                           {u"displayName"_s, QString(65, u'x')},
                           {u"email"_s, u"a@example.test"_s},
                           {u"password"_s, ok}}
            << Field::DisplayName << u"Use at most 64 characters."_s;
        QTest::newRow("register: not an e-mail")
            << true
            << QVariantMap{{u"username"_s, u"alex"_s},
                           {u"email"_s, u"alex.example.test"_s},
                           {u"password"_s, ok}}
            << Field::Email << u"Enter a valid email address."_s;
    }
    void fieldsAreCheckedBeforeAnythingIsSent()
    {
        QFETCH(bool, registering);
        QFETCH(QVariantMap, fields);
        QFETCH(Field, firstInvalid);
        QFETCH(QString, shown);

        test::LiveService service;
        QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
        SignInClient client(service.endpoints());
        if (registering) {
            // The agreements are accepted up front, so the field named by the row is the only
            // thing left to refuse.
            QVERIFY(enterRegister(client));
            acceptAll(client);
        }
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            QVERIFY(client.model.setProperty(it.key().toLatin1().constData(), it.value()));

        // Errors stay hidden until the field is left or a submit is tried.
        QVERIFY(client.model.usernameError().isEmpty());
        // Checked with bad values already set, so it shows that setting a field alone does not
        // bring up its error.
        QVERIFY(client.model.identifierError().isEmpty());

        QSignalSpy invalid(&client.model, &SignInViewModel::invalidField);
        QSignalSpy busy(&client.model, &SignInViewModel::busyChanged);
        client.model.submit();
        // One signal per submit, even in the row where two fields are invalid. It names the field
        // that should get the focus.
        QCOMPARE(invalid.size(), 1);
        QCOMPARE(invalid.first().first().value<Field>(), firstInvalid);
        // Collects the error texts after the submit, so the row's Field value can pick the one to
        // compare.
        const QMap<Field, QString> errors{{Field::Username, client.model.usernameError()},
                                          {Field::DisplayName, client.model.displayNameError()},
                                          {Field::Email, client.model.emailError()},
                                          {Field::Identifier, client.model.identifierError()},
                                          {Field::Password, client.model.passwordError()}};
        QCOMPARE(errors.value(firstInvalid), shown);
        // An invalid field stops the submit before it turns busy at all. A refusal over the
        // agreements is different: there the busy mark goes up and down again.
        QCOMPARE(busy.size(), 0);
        QVERIFY(client.model.formError().isEmpty());

        // Leaving the mode drops the shown errors; the fields of the other mode never show any.
        client.model.switchMode();
        for (const QString &error : {client.model.usernameError(), client.model.emailError(),
                                     client.model.identifierError(), client.model.passwordError()})
            QVERIFY(error.isEmpty());
    }

    void aVisitedFieldShowsItsErrorWhileTyping()
    {
        // The checks here are made locally, so the client is given an origin that never answers.
        SignInClient client(deadOrigin());
        // Marking an untouched field as visited is enough to bring up its error. From then on each
        // change is judged at once: seven characters are too few, eight clear the error. The
        // identifier, not visited, stays quiet.
        client.model.markVisited(Field::Password);
        QCOMPARE(client.model.passwordError(), u"This field is required."_s);
        QVERIFY(client.model.identifierError().isEmpty());
        client.model.setPassword(u"1234567"_s);
        QCOMPARE(client.model.passwordError(), u"Use at least 8 characters."_s);
        client.model.setPassword(u"12345678"_s);
        QVERIFY(client.model.passwordError().isEmpty());
    }

    void typedUsernameIsKeptLowerCased()
    {
        SignInClient client(deadOrigin());
        QSignalSpy changed(&client.model, &SignInViewModel::usernameChanged);
        client.model.setUsername(u"Alex_PLAYS"_s);
        QCOMPARE(client.model.username(), u"alex_plays"_s);
        client.model.setUsername(u"ALEX_plays"_s); // the same name once lower-cased
        // Two calls but one signal: the second name equals the kept one after lower-casing, and an
        // unchanged value is not announced.
        QCOMPARE(changed.size(), 1);
    }

    void registrationIsRefusedUntilEveryAgreementIsAccepted_data()
    {
        // The situation column is a word the slot turns into steps; it is not a value of the view
        // model. A word it does not know would end up like "none", with the agreements loaded and
        // nothing ticked.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("shown");
        const QString retry = u"Please try again while the agreements are loading."_s;
        const QString accept =
            u"You must accept every current agreement to complete registration."_s;
        QTest::newRow("agreements still loading") << u"loading"_s << retry;
        QTest::newRow("none accepted") << u"none"_s << accept;
        QTest::newRow("one of two accepted") << u"one"_s << accept;
        QTest::newRow("ticked then unticked") << u"unticked"_s << accept;
    }
    void registrationIsRefusedUntilEveryAgreementIsAccepted()
    {
        QFETCH(QString, situation);
        QFETCH(QString, shown);

        test::LiveService service;
        QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
        SignInClient client(service.endpoints());
        if (situation == u"loading") {
            client.model.switchMode();
            // No event loop runs between the switch and the submit below, so the catalogue cannot
            // arrive in between and the loading state holds.
            QVERIFY(client.model.legalLoading());
        } else {
            QVERIFY(enterRegister(client));
            const QStringList slugs = slugsOf(*client.model.legalDocuments());
            QCOMPARE(slugs.size(), 2);
            if (situation == u"one")
                client.model.setAccepted(slugs.first(), true);
            if (situation == u"unticked") {
                acceptAll(client);
                // Ticks both and takes the last one back. One of two is left, so an acceptance
                // that was withdrawn must not count.
                client.model.setAccepted(slugs.last(), false);
            }
        }
        // The fields are valid, which leaves the agreements as the only ground for refusing.
        fillRegistration(client.model, u"refused"_s);

        QSignalSpy busy(&client.model, &SignInViewModel::busyChanged);
        client.model.submit();
        // Read without waiting: this refusal is decided inside submit() itself.
        QCOMPARE(client.model.formError(), shown);
        QVERIFY(!client.model.busy());
        QCOMPARE(busy.size(), 2); // set, then cleared
        QVERIFY(!client.signedIn());
        // Nothing reached the service: no such account, and no registration in its log by
        // the time the later sign-in attempt was answered.
        QVERIFY(!accountExists(client, u"refused"_s, u"correct horse battery"_s));
        QCOMPARE(service.requestsTo(u"/api/auth/register"_s), 0);
    }

    void registeringWithTheAgreementsSignsIn()
    {
        test::LiveService service;
        QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
        SignInClient client(service.endpoints());
        QVERIFY(enterRegister(client));
        // Pins the order of the rows as well as their number.
        QCOMPARE(slugsOf(*client.model.legalDocuments()),
                 QStringList({u"terms-of-service"_s, u"privacy-policy"_s}));
        // Given with capitals, and the display name below with blanks around it. The account is
        // expected to carry "new.comer_1" and "New Comer", so both are tidied on the way.
        fillRegistration(client.model, u"New.Comer_1"_s);
        client.model.setDisplayName(u"  New Comer  "_s);
        acceptAll(client);

        // The spy has to exist before the submit, or a signal sent early would be missed.
        QSignalSpy signedIn(&client.model, &SignInViewModel::signedIn);
        client.model.submit();
        // The busy mark and its text are up as soon as submit() returns, before any answer can
        // have been handled.
        QVERIFY(client.model.busy());
        QCOMPARE(client.model.submitText(), u"Continuing..."_s);
        QVERIFY(signedIn.wait(10000));

        QVERIFY(client.signedIn());
        QCOMPARE(client.auth().user->username, u"new.comer_1"_s);
        QCOMPARE(client.auth().user->displayName, u"New Comer"_s);
        // The session must also have reached the storage, not just the memory of the running
        // client.
        QVERIFY(
            client.context().session().storage().readStoredToken(StoredSession::accessTokenEntry));
        QVERIFY(client.context().isSignedIn());
        QVERIFY(!client.model.busy());
        QVERIFY(client.model.formError().isEmpty());
        // The password is dropped once it has done its work. The mode is not changed by signing
        // in, so the button goes back to its register text.
        QVERIFY(client.model.password().isEmpty());
        QCOMPARE(client.model.submitText(), u"Create account"_s);
    }

    void signingInWithTheRightPasswordSignsIn()
    {
        test::LiveService service;
        QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
        SignInClient client(service.endpoints());
        // Signs in with the e-mail address; the check at the end shows that it leads to the
        // account named "ada".
        client.model.setIdentifier(u"ada@demo.invalid"_s);
        client.model.setPassword(u"ada-demo-pass"_s);
        QSignalSpy signedIn(&client.model, &SignInViewModel::signedIn);
        client.model.submit();
        QVERIFY(signedIn.wait(10000));
        QCOMPARE(client.auth().user->username, u"ada"_s);
    }

    void aRefusalOfTheServiceShowsItsText_data()
    {
        QTest::addColumn<bool>("registering");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("shown");
        // A wrong password and an unknown account expect the same text, so the form does not tell
        // which of the two it was.
        QTest::newRow("wrong password")
            << false << u"ada"_s << QString() << u"The username or password is incorrect."_s;
        QTest::newRow("unknown account")
            << false << u"nobody"_s << QString() << u"The username or password is incorrect."_s;
        QTest::newRow("username taken")
            << true << u"ada"_s << u"other@example.test"_s << u"That username is already taken."_s;
        // The demo address typed with capitals still counts as taken, so the comparison must
        // ignore case.
        QTest::newRow("e-mail taken") << true << u"other"_s << u"ADA@demo.invalid"_s
                                      << u"That email address is already in use."_s;
    }
    void aRefusalOfTheServiceShowsItsText()
    {
        QFETCH(bool, registering);
        QFETCH(QString, username);
        QFETCH(QString, email);
        QFETCH(QString, shown);

        test::LiveService service;
        QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
        SignInClient client(service.endpoints());
        if (registering) {
            QVERIFY(enterRegister(client));
            // Without the accepted agreements the form would refuse by itself, and the service's
            // own answer would never be seen.
            acceptAll(client);
            client.model.setUsername(username);
            client.model.setEmail(email);
            client.model.setPassword(u"another good one"_s);
        } else {
            client.model.setIdentifier(username);
            client.model.setPassword(u"not the password"_s);
        }

        // The error text starts out empty, so the first change waited for below is the refusal
        // arriving.
        QSignalSpy error(&client.model, &SignInViewModel::formErrorChanged);
        client.model.submit();
        QVERIFY(error.wait(10000));
        QCOMPARE(client.model.formError(), shown);
        QVERIFY(!client.model.busy());
        QVERIFY(!client.signedIn());
        // The refusal is the caller's: no refresh, no forced sign-out.
        QCOMPARE(client.app.reloader.reloads, 0);

        // The next try starts clean.
        client.model.submit();
        // The old text is gone as soon as submit() returns, before the new answer arrives.
        QVERIFY(client.model.formError().isEmpty());
        // Clearing the text was a change too, but wait() returns only for a signal sent after it
        // was called. What it catches is therefore the second refusal.
        QVERIFY(error.wait(10000));
        QCOMPARE(client.model.formError(), shown);
    }

    // A banned account is told why on the form, which stays as it was: the refusal is no
    // reason to reload the interface under the user.
    void aBannedAccountIsToldWhy()
    {
        test::LiveService service;
        QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
        // The ban is set before the sign-in, and the password below is the one that works
        // elsewhere, so the ban is the only reason left to refuse.
        service.banPlatformWide(u"ada"_s);
        SignInClient client(service.endpoints());
        client.model.setIdentifier(u"ada"_s);
        client.model.setPassword(u"ada-demo-pass"_s);

        QSignalSpy error(&client.model, &SignInViewModel::formErrorChanged);
        client.model.submit();
        QVERIFY(error.wait(10000));
        QCOMPARE(client.model.formError(), u"This account is restricted across the platform."_s);
        QVERIFY(!client.signedIn());
        QCOMPARE(client.app.reloader.reloads, 0);
        QCOMPARE(client.model.identifier(), u"ada"_s);
    }

    // The next person at this computer finds the form as at launch, whatever the last one
    // typed or ticked in it.
    void signingOutEmptiesTheForm()
    {
        test::LiveService service;
        QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
        SignInClient client(service.endpoints());
        // This is the view model owned by the context, not client.model as in the other slots. The
        // helpers that act on client.model cannot be used for it, so entering register mode and
        // ticking the agreements are written out.
        SignInViewModel &form = *client.context().signInView();
        form.switchMode();
        QTRY_VERIFY_WITH_TIMEOUT(!form.legalLoading(), 10000);
        fillRegistration(form, u"zoe"_s);
        form.setDisplayName(u"Zoe Y"_s);
        for (const QString &slug : slugsOf(*form.legalDocuments()))
            form.setAccepted(slug, true);
        // Makes sure there is something to empty; otherwise the last check of this slot would pass
        // without proving anything.
        QVERIFY(!form.acceptedVersions().isEmpty());
        QSignalSpy signedIn(&form, &SignInViewModel::signedIn);
        form.submit();
        QVERIFY(signedIn.wait(10000));

        const QFuture<void> out = client.context().signOut();
        QTRY_VERIFY_WITH_TIMEOUT(out.isFinished(), 10000);
        QVERIFY(!client.signedIn());
        // The form was left in register mode, so coming back to sign-in is part of the reset.
        QCOMPARE(form.mode(), SignInViewModel::Mode::SignIn);
        // The error texts are in the list as well: empty fields must look untouched, not be
        // reported as missing.
        for (const QString &field :
             {form.username(), form.displayName(), form.email(), form.identifier(), form.password(),
              form.formError(), form.usernameError(), form.emailError()})
            QCOMPARE(field, QString());
        QVERIFY(form.acceptedVersions().isEmpty());
    }

    void anUnreachableServiceShowsTheNetworkText()
    {
        SignInClient client(deadOrigin());
        client.model.setIdentifier(u"ada"_s);
        client.model.setPassword(u"ada-demo-pass"_s);
        // The fields are valid, so the request does go out and fails on the way. The form must
        // leave the busy state by itself and show a text.
        client.model.submit();
        QTRY_VERIFY_WITH_TIMEOUT(!client.model.busy(), 10000);
        QCOMPARE(client.model.formError(),
                 u"The server could not be reached. Check your connection and try again."_s);
    }

    void switchingCarriesTheNameOver_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("expected");
        QTest::newRow("username to empty identifier") << u""_s << u""_s << u"alex"_s << u"alex"_s;
        QTest::newRow("e-mail before username")
            << u""_s << u"alex@example.test"_s << u"alex"_s << u"alex@example.test"_s;
        QTest::newRow("identifier kept")
            << u"ada"_s << u"alex@example.test"_s << u"alex"_s << u"ada"_s;
        QTest::newRow("nothing typed") << u""_s << u""_s << u""_s << u""_s;
    }
    void switchingCarriesTheNameOver()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, email);
        QFETCH(QString, username);
        QFETCH(QString, expected);

        SignInClient client(deadOrigin());
        // Set in sign-in mode, before the first switch. The register fields are filled between the
        // two switches, and the second one does the carrying over.
        client.model.setIdentifier(identifier);
        client.model.switchMode();
        QVERIFY(client.model.registering());
        client.model.setEmail(email);
        client.model.setUsername(username);
        client.model.switchMode();
        QVERIFY(!client.model.registering());
        QCOMPARE(client.model.identifier(), expected);
        // The register fields stay as typed for a way back.
        QCOMPARE(client.model.username(), username);
        QCOMPARE(client.model.email(), email);
    }

    void switchingDropsErrorsAgreementsAndTheReader()
    {
        test::LiveService service;
        QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
        SignInClient client(service.endpoints());
        QVERIFY(enterRegister(client));
        acceptAll(client);
        // Opens the reader so that the switch below has something to close. Its title, version and
        // sections are checked first, to show that it really held a document.
        client.model.openDocumentText(u"privacy-policy"_s);
        QCOMPARE(client.model.openDocument().value(u"title"_s), QVariant(u"Privacy Policy"_s));
        QCOMPARE(client.model.openDocumentVersionText(), u"Version: 2026-01-01"_s);
        QVERIFY(!client.model.openDocument().value(u"sections"_s).toList().isEmpty());
        fillRegistration(client.model, u"ada"_s); // taken by the demo data
        client.model.submit();
        // Waits for the refusal of the taken name, so that an error is showing when the mode
        // changes.
        QTRY_VERIFY_WITH_TIMEOUT(!client.model.formError().isEmpty(), 10000);

        // One switch has to clear three things: the error, the ticks and the open document.
        client.model.switchMode();
        QVERIFY(client.model.formError().isEmpty());
        QVERIFY(client.model.acceptedVersions().isEmpty());
        QVERIFY(client.model.openDocumentSlug().isEmpty());
        // Goes back to register mode and asks the rows too. The ticks are readable in two places,
        // the accepted versions and each row's role, and neither may keep an old one.
        client.model.switchMode();
        const LegalDocumentModel &documents = *client.model.legalDocuments();
        for (int row = 0; row < documents.rowCount(); ++row)
            QVERIFY(!documents.index(row).data(LegalDocumentModel::AcceptedRole).toBool());
    }

    void theCatalogLoadsOnceOnEnteringRegister()
    {
        test::LiveService service;
        QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
        SignInClient client(service.endpoints());
        // Watches the model for as long as it lives and reports inconsistent rows or signals as
        // test failures, so it has to be attached before the catalogue is loaded.
        QAbstractItemModelTester tester(client.model.legalDocuments(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy loading(&client.model, &SignInViewModel::legalLoadingChanged);
        // Creating the client fetches nothing; the first switch to register mode does.
        QVERIFY(!client.model.legalLoading());
        QVERIFY(client.model.loadedDocuments().isEmpty());

        QVERIFY(enterRegister(client));
        // One load makes two changes: the mark goes up, then down.
        QCOMPARE(loading.size(), 2);
        QCOMPARE(client.model.legalDocuments()->rowCount(), 2);
        const QModelIndex first = client.model.legalDocuments()->index(0);
        QCOMPARE(first.data(LegalDocumentModel::VersionTextRole),
                 QVariant(u"Version: 2026-01-01"_s));

        QSignalSpy rows(client.model.legalDocuments(), &QAbstractItemModel::dataChanged);
        client.model.setAccepted(first.data(LegalDocumentModel::SlugRole).toString(), true);
        // Ticking one agreement announces one change and does not reset the rows, so the index
        // taken above can still be read.
        QCOMPARE(rows.size(), 1);
        QVERIFY(first.data(LegalDocumentModel::AcceptedRole).toBool());
        // A slug that is not in the catalogue is ignored: the count stays at the one agreement
        // ticked before.
        client.model.setAccepted(u"no-such-document"_s, true);
        QCOMPARE(client.model.acceptedVersions().size(), 1);

        // A fetch would raise the loading mark in the switch itself.
        for (int i = 0; i < 4; ++i)
            client.model.switchMode();
        // The four switches start and end in register mode and enter it twice. One more fetch
        // would have taken the count beyond 2.
        QCOMPARE(loading.size(), 2);
        QCOMPARE(service.requestsTo(u"/api/legal/catalog"_s), 1);
        QCOMPARE(client.model.legalDocuments()->rowCount(), 2);
    }

    void aCatalogThatFailsIsShownAndFetchedAgainNextTime()
    {
        SignInClient client(deadOrigin());
        QSignalSpy loading(&client.model, &SignInViewModel::legalLoadingChanged);
        client.model.switchMode();
        QTRY_VERIFY_WITH_TIMEOUT(!client.model.legalLoading(), 10000);
        QCOMPARE(client.model.legalError(),
                 u"The server could not be reached. Check your connection and try again."_s);
        fillRegistration(client.model, u"alex"_s);
        client.model.submit();
        // A failed load leaves nothing to accept, so the submit is refused with the same text as
        // during loading.
        QCOMPARE(client.model.formError(), u"Please try again while the agreements are loading."_s);

        client.model.switchMode();
        // Leaving register mode drops the load error along with the others.
        QVERIFY(client.model.legalError().isEmpty());
        client.model.switchMode();
        // A failed catalogue is not kept as loaded, so entering register mode again starts a new
        // fetch at once.
        QVERIFY(client.model.legalLoading());
        // Two loads with two changes each, up and down, make 4.
        QTRY_COMPARE_WITH_TIMEOUT(loading.size(), 4, 10000);
    }

    // Answers the local service never gives: a catalogue nobody must accept, a malformed one,
    // and an error without a code.
    void catalogAnswersTheServiceCannotGive_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("legalError");
        QTest::addColumn<QString>("formError");
        const QString unavailable = u"Agreements could not be loaded."_s;
        const QString retry = u"Please try again while the agreements are loading."_s;
        // A valid catalogue, so no load error is expected. Its one document is not required and
        // gives no row, and with nothing to accept the registration is still refused instead of
        // going through without agreements.
        QTest::newRow("nothing required")
            << 200
            << QByteArray(
                   R"({"documents":[{"slug":"news","version":"1","requiredForRegistration":false}]})")
            << QString() << retry;
        // The number given for "sections" spoils the document. The user sees the general text, not
        // the parser's problem.
        QTest::newRow("malformed document")
            << 200 << QByteArray(R"({"documents":[{"slug":"terms","version":"1","sections":7}]})")
            << unavailable << retry;
        // The body has no error code to pick a text by, so the general text has to step in.
        QTest::newRow("error without a code") << 503 << QByteArray("{}") << unavailable << retry;
    }
    void catalogAnswersTheServiceCannotGive()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, legalError);
        QFETCH(QString, formError);

        test::ScriptedHttpServer server;
        QVERIFY(server.listen());
        // Answers each request alike, whatever its path. Status and body are captured by
        // reference, which works because they are declared before the server and so outlive it.
        server.setHandler([&](const test::RecordedRequest &) {
            return std::optional(test::ScriptedResponse::text(status, body));
        });
        SignInClient client(server.origin());
        client.model.switchMode();
        QTRY_VERIFY_WITH_TIMEOUT(!client.model.legalLoading(), 10000);
        QCOMPARE(client.model.legalError(), legalError);
        // Holds for the three rows: a document that need not be accepted is not offered either.
        QCOMPARE(client.model.legalDocuments()->rowCount(), 0);
        fillRegistration(client.model, u"alex"_s);
        client.model.submit();
        QCOMPARE(client.model.formError(), formError);
        // The refusal comes from the form, so no registration may have reached the server.
        QCOMPARE(server.requestsTo(u"/api/auth/register"_s).size(), 0);
    }

    void textsFollowTheLanguage()
    {
        SignInClient client(deadOrigin());
        QCOMPARE(client.model.versionText(), u"v0.1.0"_s);
        QCOMPARE(client.model.pillText(), u"Welcome back"_s);
        QCOMPARE(client.model.switchAction(), u"Register"_s);
        // Brings up an error before the language changes, so that a text already on show can be
        // seen to follow.
        client.model.markVisited(Field::Identifier);
        // Keeps a copy of the English text to compare with after the change.
        const QString english = client.model.identifierError();
        QSignalSpy texts(&client.model, &SignInViewModel::textsChanged);
        client.locale().setLocalePreference(u"tr"_s);
        // One signal covers the whole set of texts, so a change of language announces them once.
        QCOMPARE(texts.size(), 1);
        QCOMPARE(client.model.submitText(), client.locale().t(u"login.submit.login"_s));
        // The comparison above would also pass if both sides were still English; this check rules
        // that out.
        QVERIFY(client.model.submitText() != u"Sign in"_s);
        QVERIFY(!client.model.identifierError().isEmpty());
        QVERIFY(client.model.identifierError() != english);
        // The texts of the other mode must come in the new language too, not just those on show
        // during the change.
        client.model.switchMode();
        QCOMPARE(client.model.pillText(), client.locale().t(u"login.mode.register"_s));
    }
};

QTEST_MAIN(SignInViewModelTest)
#include "tst_signin_viewmodel.moc"
