/*
 * Checks how texts are chosen and filled: locale resolution, key lookup with fallback, singular
 * forms, placeholders, error messages, and the controller that QML binds to. Most tests are
 * tables: Qt Test runs a slot once per row of the `_data` slot of the same name, and the slot
 * fetches its columns by name. Some tests bring a small Dictionary of their own, so that the rule
 * under test does not depend on the shipped wording; the others read the built-in texts. The two
 * controller tests feed the system language in through a callback, so the machine's own language
 * plays no part. No state is shared between tests.
 */
#include "l10n/Dictionary.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "l10n/Template.h"
#include "l10n/Translate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using namespace Qt::StringLiterals;
using namespace corvane::l10n;

class TestLookup : public QObject
{
    Q_OBJECT

private slots:
    // The rule behind the rows: an "en" or "tr" preference wins outright, otherwise the system tag
    // decides, and what is not English ends up as Turkish.
    void resolvesLocale_data()
    {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en kept") << "en"
                                 << "tr-TR"
                                 << "en";
        QTest::newRow("tr kept") << "tr"
                                 << "en-US"
                                 << "tr";
        QTest::newRow("system british") << "system"
                                        << "en-GB"
                                        << "en";
        // The tag is trimmed and compared without regard to case: "  EN-US " still counts as
        // English.
        QTest::newRow("system capitals, spaces") << "system"
                                                 << "  EN-US "
                                                 << "en";
        // A language without texts of its own gets Turkish, not English.
        QTest::newRow("system german") << "system"
                                       << "de-DE"
                                       << "tr";
        QTest::newRow("system turkish") << "system"
                                        << "tr"
                                        << "tr";
        // An empty system tag takes the same path as an unsupported language.
        QTest::newRow("system none") << "system"
                                     << ""
                                     << "tr";
        // An unknown preference acts like "system". With "en-US" as the system the answer is "en";
        // a plain default to Turkish would fail this row.
        QTest::newRow("unknown preference") << "fr"
                                            << "en-US"
                                            << "en";
    }

    void resolvesLocale()
    {
        QFETCH(QString, preference);
        QFETCH(QString, system);
        QFETCH(QString, expected);
        QCOMPARE(resolveLocale(preference, system), expected);
    }

    // The lookup goes from the asked locale to Turkish and then to the key itself, so a missing
    // text stays visible as its key.
    void looksUpWithFallback_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en own") << "en"
                                << "both"
                                << "English";
        QTest::newRow("tr own") << "tr"
                                << "both"
                                << "Türkçe";
        QTest::newRow("only turkish, english asked") << "en"
                                                     << "onlyTr"
                                                     << "Yalnız Türkçe";
        // The fallback runs one way. English has "Only" for this key, yet a Turkish lookup must
        // return the key and not the English text.
        QTest::newRow("only english, turkish asked") << "tr"
                                                     << "onlyEn"
                                                     << "onlyEn";
        QTest::newRow("neither") << "en"
                                 << "missing.key"
                                 << "missing.key";
    }

    void looksUpWithFallback()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // The first table is English and the second Turkish. Swapping them would make the "en own"
        // row return "Türkçe".
        const Dictionary dictionary({{QStringLiteral("both"), QStringLiteral("English")},
                                     {QStringLiteral("onlyEn"), QStringLiteral("Only")}},
                                    {{QStringLiteral("both"), QStringLiteral("Türkçe")},
                                     {QStringLiteral("onlyTr"), QStringLiteral("Yalnız Türkçe")}});
        // The empty braces are the placeholder values; they have to be passed here to reach the
        // dictionary argument behind them.
        QCOMPARE(translate(locale, key, {}, dictionary), expected);
    }

    // When `count` equals one, the key "members" gives way to "members.one" if the locale has that
    // text. Every other count keeps the plain key.
    void picksTheSingularForOne_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QVariant>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en one") << "en" << QVariant(1) << "1 member";
        // A count that arrives as text is read as a number, so "1" picks the singular just as 1
        // does.
        QTest::newRow("en one as text") << "en" << QVariant(u"1"_s) << "1 member";
        QTest::newRow("en zero") << "en" << QVariant(0) << "0 members";
        // The whole value is compared, not its last digit: 21 stays plural.
        QTest::newRow("en many") << "en" << QVariant(21) << "21 members";
        // The count must not be cut to an integer before the comparison, or 1.5 would pick the
        // singular.
        QTest::newRow("en fraction") << "en" << QVariant(1.5) << "1.5 members";
        // Text that is not a number takes the plural and is inserted unchanged.
        QTest::newRow("en not a number") << "en" << QVariant(u"one"_s) << "one members";
        // Turkish has no singular text: never the English one through the fallback.
        QTest::newRow("tr one") << "tr" << QVariant(1) << "1 üye";
    }

    void picksTheSingularForOne()
    {
        QFETCH(QString, locale);
        QFETCH(QVariant, count);
        QFETCH(QString, expected);
        const Dictionary dictionary(
            {{u"members"_s, u"{count} members"_s}, {u"members.one"_s, u"{count} member"_s}},
            {{u"members"_s, u"{count} üye"_s}});
        QCOMPARE(translate(locale, u"members"_s, {{u"count"_s, count}}, dictionary), expected);
    }

    // A placeholder without a value is filled according to its name: `name` becomes empty,
    // number-like names such as `count`, `days` or `value` become 0, and `actor` becomes the word
    // passed by the test.
    void fillsTemplates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("expected");
        const QVariantMap none;
        QTest::newRow("text value") << u"{name} is typing..."_s
                                    << QVariantMap{{u"name"_s, u"Ada"_s}} << u"Ada is typing..."_s;
        // Only the placeholder disappears; the space after it stays, so the result starts with a
        // blank.
        QTest::newRow("missing text") << "{name} is typing..." << none << " is typing...";
        QTest::newRow("missing count") << "{count} unread" << none << "0 unread";
        QTest::newRow("missing activeCount") << "In voice {activeCount}" << none << "In voice 0";
        QTest::newRow("missing lifetime parts")
            << "{days}d {hours}h {minutes}m left" << none << "0d 0h 0m left";
        QTest::newRow("missing percentage") << "{value}% completed" << none << "0% completed";
        // The percent sign lies outside the braces and is copied as it is, before or after the
        // number.
        QTest::newRow("missing leading percentage")
            << "Input gain · %{value}" << none << "Input gain · %0";
        // A double with a whole value prints without decimals: 12.0 gives "12", while 2.5 in the
        // next row keeps its fraction.
        QTest::newRow("number value")
            << u"{count} results"_s << QVariantMap{{u"count"_s, 12.0}} << u"12 results"_s;
        QTest::newRow("fraction") << u"{value}"_s << QVariantMap{{u"value"_s, 2.5}} << u"2.5"_s;
        QTest::newRow("repeated") << u"{a}-{a}"_s << QVariantMap{{u"a"_s, u"x"_s}} << u"x-x"_s;
        // An opening brace with no matching close is ordinary text and must survive untouched.
        QTest::newRow("stray braces") << "{ not a {placeholder" << none << "{ not a {placeholder";
        QTest::newRow("actor missing")
            << "{actor} mentioned you" << none << "Someone mentioned you";
        // An empty actor counts as missing, so the sentence never starts with a blank where the
        // name belongs.
        QTest::newRow("actor empty")
            << u"{actor} mentioned you"_s << QVariantMap{{u"actor"_s, u""_s}}
            << u"Someone mentioned you"_s;
        // In `{max?A|B}`, A is used when `max` has a value and B when it has none. A may hold
        // placeholders itself: with `max` = 10, " / {max}" turns into " / 10", so the closing
        // brace of the inner placeholder must not end the condition.
        QTest::newRow("conditional present")
            << "Uses: {used}{max? / {max}| / unlimited}"
            << QVariantMap{{u"used"_s, 3}, {u"max"_s, 10}} << u"Uses: 3 / 10"_s;
        QTest::newRow("conditional absent") << u"Uses: {used}{max? / {max}| / unlimited}"_s
                                            << QVariantMap{{u"used"_s, 3}} << "Uses: 3 / unlimited";
        // A null QVariant under an existing key counts as absent. There is no `|` part here, so
        // the whole condition vanishes and only "A" remains.
        QTest::newRow("conditional null")
            << u"A{v? · v{v}}"_s << QVariantMap{{u"v"_s, QVariant()}} << u"A"_s;
    }

    void fillsTemplates()
    {
        QFETCH(QString, text);
        QFETCH(QVariantMap, values);
        QFETCH(QString, expected);
        // The third argument is the word for a missing or empty actor. It is passed in because
        // fillTemplate is given no locale.
        QCOMPARE(fillTemplate(text, values, QStringLiteral("Someone")), expected);
    }

    // These rows pin the shipped wording in both languages, so rewording one of these built-in
    // texts means changing its row too.
    void fillsBuiltInTemplates_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("expected");
        const QString updating = QStringLiteral("app.updater.installingTitle");
        const QString uses = QStringLiteral("serverSettings.invites.uses");
        QTest::newRow("updating with version")
            << u"en"_s << updating << QVariantMap{{u"version"_s, u"1.4.0"_s}}
            << "Updating Corvane · v1.4.0";
        // The separator and the "v" belong to the condition, so without a version no dangling " ·
        // v" is left behind.
        QTest::newRow("updating without version")
            << u"en"_s << updating << QVariantMap{} << u"Updating Corvane"_s;
        QTest::newRow("updating tr")
            << u"tr"_s << updating << QVariantMap{{u"version"_s, u"1.4.0"_s}}
            << "Corvane güncelleniyor · v1.4.0";
        QTest::newRow("uses limited")
            << u"en"_s << uses << QVariantMap{{u"used"_s, 2}, {u"max"_s, 5}} << u"Uses: 2 / 5"_s;
        QTest::newRow("uses unlimited")
            << u"en"_s << uses << QVariantMap{{u"used"_s, 2}} << u"Uses: 2 / unlimited"_s;
        // Both rules meet here: the missing `used` becomes 0, and the missing `max` selects the
        // "unlimited" branch.
        QTest::newRow("uses nothing")
            << u"en"_s << uses << QVariantMap{} << u"Uses: 0 / unlimited"_s;
        QTest::newRow("uses tr unlimited")
            << u"tr"_s << uses << QVariantMap{{u"used"_s, 2}} << u"Kullanım: 2 / sınırsız"_s;
        // With no actor given, translate supplies the word in the asked locale: "Someone" here,
        // "Biri" in the Turkish row.
        QTest::newRow("actor en") << u"en"_s << u"notifications.headline.tag"_s << QVariantMap{}
                                  << u"Someone mentioned you"_s;
        QTest::newRow("actor tr") << u"tr"_s << u"notifications.headline.tag"_s << QVariantMap{}
                                  << u"Biri senden bahsetti"_s;
        QTest::newRow("typing") << u"tr"_s << u"typing.two"_s
                                << QVariantMap{{u"first"_s, u"Ada"_s}, {u"second"_s, u"Can"_s}}
                                << "Ada ve Can yazıyor...";
    }

    void fillsBuiltInTemplates()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QVariantMap, values);
        QFETCH(QString, expected);
        // Without a dictionary argument, translate reads the built-in texts.
        QCOMPARE(translate(locale, key, values), expected);
    }

    // The rows fix the order of choice: a code with a known text first, the network text for
    // status 0, then the fallback key, and the general error text when that key is empty.
    void turnsFailuresIntoMessages_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<std::optional<ApiError>>("failure");
        QTest::addColumn<QString>("fallbackKey");
        QTest::addColumn<QString>("expected");
        const QString sendFailed = QStringLiteral("chat.sendFailed");
        // The text comes from the code. The error's own message, "gone", must not appear, and the
        // fallback key is ignored.
        QTest::newRow("known code beats fallback")
            << u"en"_s << std::optional(ApiError{410, u"invites.expired"_s, u"gone"_s, {}})
            << sendFailed << u"This invite has expired."_s;
        QTest::newRow("known code tr")
            << u"tr"_s << std::optional(ApiError{410, u"invites.expired"_s, u"gone"_s, {}})
            << sendFailed << "Bu davetin süresi doldu.";
        // A code without a text must not show up as a raw key; the caller's fallback replaces it.
        QTest::newRow("unknown code uses fallback")
            << u"en"_s << std::optional(ApiError{400, u"messages.brand_new_rule"_s, u"x"_s, {}})
            << sendFailed << "The message could not be sent";
        QTest::newRow("answer without code") << u"en"_s << std::optional(ApiError{500, {}, {}, {}})
                                             << sendFailed << "The message could not be sent";
        // Status 0 stands for a request that got no answer. It beats the given fallback, unlike
        // status 500 without a code in the row above.
        QTest::newRow("no answer is network")
            << u"en"_s << std::optional(ApiError{0, {}, {}, {}}) << sendFailed
            << "The server could not be reached. Check your connection and try again.";
        // An empty optional means there is no ApiError to inspect, so the choice starts at the
        // fallback key.
        QTest::newRow("not a REST failure")
            << "en" << std::optional<ApiError>() << sendFailed << "The message could not be sent";
        QTest::newRow("default fallback")
            << "en" << std::optional<ApiError>() << QString() << "An unexpected error occurred.";
        // The fallback key goes through the normal lookup, which returns a key it cannot find.
        QTest::newRow("unknown fallback key shows key")
            << "en" << std::optional<ApiError>() << "nothing.here"
            << "nothing.here";
    }

    void turnsFailuresIntoMessages()
    {
        QFETCH(QString, locale);
        QFETCH(std::optional<ApiError>, failure);
        QFETCH(QString, fallbackKey);
        QFETCH(QString, expected);
        QCOMPARE(errorMessage(locale, failure, fallbackKey), expected);
    }

    void fillsErrorTextWithMetadata()
    {
        // A service text may carry values from the error's metadata; numbers stay numbers.
        const Dictionary dictionary(
            {{QStringLiteral("errors.api.messages.attachment_limit_exceeded"),
              QStringLiteral("At most {max} files; {name} is too big.")}},
            {});
        // The code is looked up behind the prefix "errors.api.", which gives the dictionary key
        // above. The text does not use `nested`; it shows that an object among the metadata does
        // not disturb the filling. JSON numbers are doubles, so `max` must still print as "10".
        const ApiError error{
            400,
            QStringLiteral("messages.attachment_limit_exceeded"),
            {},
            QJsonObject{{u"max"_s, 10}, {u"name"_s, u"a.png"_s}, {u"nested"_s, QJsonObject{}}}};
        QCOMPARE(
            errorMessage(QStringLiteral("en"), error, QString(kUnexpectedErrorKey), {}, dictionary),
            QStringLiteral("At most 10 files; a.png is too big."));
        // The fallback is filled with the caller's own values.
        const Dictionary fallback({{QStringLiteral("x.failed"), QStringLiteral("{name} failed")}},
                                  {});
        // With no ApiError there is no metadata, so "Upload" can only come from the values passed
        // here.
        QCOMPARE(errorMessage(QStringLiteral("en"), std::nullopt, QStringLiteral("x.failed"),
                              {{QStringLiteral("name"), QStringLiteral("Upload")}}, fallback),
                 QStringLiteral("Upload failed"));
    }

    void controllerFollowsPreferenceAndSystem()
    {
        QString system = QStringLiteral("de-DE");
        // The callback captures `system` by reference, so assigning the variable later changes
        // what the controller reads next. The variable is declared first and outlives the
        // controller.
        LocaleController controller([&system] { return system; });
        QSignalSpy changed(&controller, &LocaleController::languageChanged);
        // No preference has been set yet, so the system decides: "de-DE" resolves to Turkish.
        QCOMPARE(controller.language(), QStringLiteral("tr"));
        QCOMPARE(controller.t(QStringLiteral("common.save")), QStringLiteral("Kaydet"));

        controller.setLocalePreference(QStringLiteral("en"));
        QCOMPARE(controller.language(), QStringLiteral("en"));
        QCOMPARE(controller.t(QStringLiteral("common.save")), QStringLiteral("Save"));
        QCOMPARE(changed.size(), 1);

        // The system language does not matter while a language is chosen...
        system = QStringLiteral("tr-TR");
        // sendEvent delivers at once, so the checks can follow directly without running the event
        // loop.
        QEvent appLocaleChange(QEvent::LocaleChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &appLocaleChange);
        QCOMPARE(controller.language(), QStringLiteral("en"));

        // ...and is followed as soon as the preference is "system" again.
        controller.setLocalePreference(QStringLiteral("system"));
        QCOMPARE(controller.language(), QStringLiteral("tr"));
        // Changing the variable alone notifies nobody; the LocaleChange event below makes the
        // controller read it again.
        system = QStringLiteral("EN-gb");
        QEvent localeChange(QEvent::LocaleChange);
        QCoreApplication::sendEvent(&controller, &localeChange);
        QCOMPARE(controller.language(), QStringLiteral("en"));
        // The three signals are tr to en, en to tr and tr to en. The event sent while English was
        // chosen added none.
        QCOMPARE(changed.size(), 3);

        // An unknown value is stored as "system". The language was already following the system,
        // so it stays "en" and no fourth signal comes.
        controller.setLocalePreference(QStringLiteral("bogus"));
        QCOMPARE(controller.localePreference(), QStringLiteral("system"));
        QCOMPARE(changed.size(), 3);
    }

    void qmlBindingsFollowLanguage()
    {
        // A binding that reads `language` is re-evaluated when the language changes.
        LocaleController controller([] { return QStringLiteral("en-US"); });
        QQmlEngine engine;
        // The context only borrows the controller. Locals are destroyed in reverse order, so the
        // engine and the binding go before it.
        engine.rootContext()->setContextProperty(QStringLiteral("L10n"), &controller);
        // The comma expression reads `language` to register the dependency and then yields the
        // result of `t`. A call to `t` alone would give the engine no property to watch.
        QQmlExpression binding(engine.rootContext(), nullptr,
                               QStringLiteral("L10n.language, L10n.t(\"common.cancel\")"));
        // Without this, valueChanged is not emitted. The first evaluate below is needed as well,
        // since it records which properties the expression reads.
        binding.setNotifyOnValueChanged(true);
        QSignalSpy reevaluate(&binding, &QQmlExpression::valueChanged);
        QCOMPARE(binding.evaluate().toString(), QStringLiteral("Cancel"));
        QVERIFY2(!binding.hasError(), qPrintable(binding.error().toString()));
        controller.setLocalePreference(QStringLiteral("tr"));
        // The signal only announces a change; the new text comes from evaluating again.
        QCOMPARE(reevaluate.size(), 1);
        QCOMPARE(binding.evaluate().toString(), QStringLiteral("İptal"));
    }
};

// This main creates a QCoreApplication, which the controller test needs as a target for its event,
// and it needs no display.
QTEST_GUILESS_MAIN(TestLookup)
#include "tst_lookup.moc"
