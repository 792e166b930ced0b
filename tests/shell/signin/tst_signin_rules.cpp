/*
 * Checks the field rules and the legal-document parser as plain functions, with no window and no
 * service behind them. A rule answers with a text key, and an empty string stands for an accepted
 * value, so the rows expect keys instead of display texts. The table-driven checks pair a _data
 * slot, which fills the rows, with the slot of the same name, which Qt Test runs once per row.
 * Parser checks turn JSON text into an array first and then expect either documents or a filled
 * problem text.
 */
#include "shell/signin/LegalDocument.h"
#include "shell/signin/SignInRules.h"
#include "tests/data/UsernameTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace corvane::shell;
using namespace corvane::shell::signin;
using namespace Qt::StringLiterals;

namespace {

const QString required = u"login.validation.required"_s;
const QString usernameLength = u"login.validation.usernameLength"_s;
const QString usernamePattern = u"login.validation.usernamePattern"_s;

// Text that is not valid JSON gives a null document and so an empty array. A typo in a test's JSON
// therefore reaches the parser as an empty list and not as a syntax error.
QJsonArray documentsFrom(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).array();
}

} // namespace

class SignInRulesTest : public QObject
{
    Q_OBJECT

private slots:
    // The same table runs against the service's registration (tst_service_auth).
    void username_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("problem");
        // The environment variable wins over the path compiled in, so a built test can be pointed
        // at another source tree. The default applies only while the variable is unset: one set to
        // nothing is passed on as an empty path.
        const auto cases = corvane::testdata::readUsernameTable(
            qEnvironmentVariable("CORVANE_SOURCE_DIR", QStringLiteral(CORVANE_SOURCE_DIR)));
        // With an empty table the loop below would add no row, and no username would be checked.
        QVERIFY(!cases.isEmpty());
        const QHash<QString, QString> problems{{u"ok"_s, QString()},
                                               {u"required"_s, required},
                                               {u"length"_s, usernameLength},
                                               {u"pattern"_s, usernamePattern}};
        for (const auto &row : cases) {
            // value() gives an empty string for an unknown verdict, which is also what "ok" maps
            // to. Without this check a misspelled verdict would quietly expect the name to be
            // accepted.
            QVERIFY2(problems.contains(row.verdict), qPrintable(row.row));
            QTest::newRow(qPrintable(row.row)) << row.username << problems.value(row.verdict);
        }
    }
    void username()
    {
        QFETCH(QString, username);
        QFETCH(QString, problem);
        QCOMPARE(usernameProblem(username), problem);
    }

    void typedUsernameIsLowerCased_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("capitals") << u"Alex_Plays"_s << u"alex_plays"_s;
        // Lower-casing must not follow Turkish rules: "I" stays a plain "i".
        QTest::newRow("capital I") << u"KIRA"_s << u"kira"_s;
        QTest::newRow("already lower") << u"alex"_s << u"alex"_s;
    }
    void typedUsernameIsLowerCased()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(normaliseUsername(typed), kept);
        // The kept form must also pass the username rule, so a name added to this table has to be
        // valid once lower-cased.
        QCOMPARE(usernameProblem(normaliseUsername(typed)), QString());
    }

    // One table serves four rules: the field column picks the function, the other two hold its
    // input and the expected key.
    void otherFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("problem");
        const QString passwordLength = u"login.validation.passwordLength"_s;
        const QString email = u"login.validation.email"_s;
        QTest::newRow("password empty") << u"password"_s << u""_s << required;
        // Seven characters fail and eight pass, which pins the minimum at 8. The empty password
        // above expects the "required" key, so emptiness is judged before length.
        QTest::newRow("password 7") << u"password"_s << u"1234567"_s << passwordLength;
        QTest::newRow("password 8") << u"password"_s << u"12345678"_s << QString();
        QTest::newRow("identifier empty") << u"identifier"_s << u""_s << required;
        QTest::newRow("identifier blank") << u"identifier"_s << u"   "_s << required;
        QTest::newRow("identifier name") << u"identifier"_s << u"ada"_s << QString();
        // The display name is optional, so empty is accepted here, unlike in the other fields. The
        // next two rows pin its upper limit: 64 passes, 65 does not.
        QTest::newRow("display name empty") << u"displayName"_s << u""_s << QString();
        QTest::newRow("display name 64") << u"displayName"_s << QString(64, u'x') << QString();
        QTest::newRow("display name 65")
            << u"displayName"_s << QString(65, u'x') << u"login.validation.displayNameLength"_s;
        QTest::newRow("email empty") << u"email"_s << u""_s << required;
        QTest::newRow("email plain") << u"email"_s << u"ada@example.com"_s << QString();
        QTest::newRow("email with plus")
            << u"email"_s << u"ada+chat@mail.example.org"_s << QString();
        // Blanks around an address are tolerated, while the last row shows that a blank inside it
        // is not.
        QTest::newRow("email surrounded by blanks")
            << u"email"_s << u" ada@example.com "_s << QString();
        QTest::newRow("email without at") << u"email"_s << u"ada.example.com"_s << email;
        QTest::newRow("email without local part") << u"email"_s << u"@example.com"_s << email;
        QTest::newRow("email with two ats") << u"email"_s << u"a@b@example.com"_s << email;
        QTest::newRow("email label starting with hyphen")
            << u"email"_s << u"ada@-example.com"_s << email;
        QTest::newRow("email blank inside") << u"email"_s << u"ada @example.com"_s << email;
    }
    void otherFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, problem);
        QString actual;
        // The last branch takes whatever name is left, so a misspelled field in a row would be
        // checked as an e-mail address.
        if (field == u"password")
            actual = passwordProblem(value);
        else if (field == u"identifier")
            actual = identifierProblem(value);
        else if (field == u"displayName")
            actual = displayNameProblem(value);
        else
            actual = emailProblem(value);
        QCOMPARE(actual, problem);
    }

    void legalDocumentsParseEveryField()
    {
        QString problem;
        const auto documents = parseLegalDocuments(documentsFrom(R"([{
            "slug": "terms", "version": "3", "title": "Terms", "summary": "Short",
            "updatedAt": "2026-02-01", "requiredForRegistration": true, "eyebrow": "Legal",
            "sections": [{"title": "One", "paragraphs": ["p1", "p2"], "bullets": ["b1"]},
                         {"title": "Two", "paragraphs": null}]
        }, {"slug": "cookies", "version": "1"}])"),
                                                   problem);
        QVERIFY2(documents, qPrintable(problem));
        QCOMPARE(documents->size(), 2);
        const LegalDocument &terms = documents->at(0);
        QCOMPARE(terms.version, u"3"_s);
        QCOMPARE(terms.updatedAt, u"2026-02-01"_s);
        QVERIFY(terms.requiredForRegistration);
        QCOMPARE(terms.eyebrow, u"Legal"_s);
        QCOMPARE(terms.sections.size(), 2);
        QCOMPARE(terms.sections.at(0).paragraphs, QStringList({u"p1"_s, u"p2"_s}));
        QCOMPARE(terms.sections.at(0).bullets, QStringList({u"b1"_s}));
        // A JSON null reads as an empty list. It is not treated as a wrong shape, unlike the
        // object given for "sections" in the refusals below.
        QVERIFY(terms.sections.at(1).paragraphs.isEmpty());
        // Absent optional fields: not required, nothing to read.
        QVERIFY(!documents->at(1).requiredForRegistration);
        QVERIFY(documents->at(1).sections.isEmpty());

        const QVariantMap reader = toVariantMap(terms);
        QCOMPARE(reader.value(u"sections"_s).toList().at(0).toMap().value(u"bullets"_s),
                 QVariant(QStringList({u"b1"_s})));
    }

    void legalDocumentsRefuseWrongShapes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no version") << QByteArray(R"([{"slug":"terms"}])");
        QTest::newRow("empty slug") << QByteArray(R"([{"slug":"","version":"1"}])");
        QTest::newRow("required flag as text")
            << QByteArray(R"([{"slug":"t","version":"1","requiredForRegistration":"yes"}])");
        QTest::newRow("title a number") << QByteArray(R"([{"slug":"t","version":"1","title":5}])");
        QTest::newRow("sections an object")
            << QByteArray(R"([{"slug":"t","version":"1","sections":{}}])");
        QTest::newRow("paragraph a number")
            << QByteArray(R"([{"slug":"t","version":"1","sections":[{"paragraphs":[1]}]}])");
        QTest::newRow("document a text") << QByteArray(R"(["terms"])");
        // The first document is fine and the second has a number for its version: one bad document
        // refuses the whole list.
        QTest::newRow("second document bad")
            << QByteArray(R"([{"slug":"a","version":"1"},{"slug":"b","version":2}])");
    }
    void legalDocumentsRefuseWrongShapes()
    {
        QFETCH(QByteArray, json);
        QString problem;
        // A refusal has two halves: no documents come back, and the problem text says why.
        QVERIFY(!parseLegalDocuments(documentsFrom(json), problem));
        QVERIFY(!problem.isEmpty());
    }
};

// No window is opened here, so a core application is enough and the test needs no display.
QTEST_GUILESS_MAIN(SignInRulesTest)
#include "tst_signin_rules.moc"
