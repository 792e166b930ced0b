#pragma once

#include "l10n/Formatting.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace corvane::l10n {

// The views' handle on the current language. `language` is the resolved locale ("en" or "tr");
// it follows the preference and, while the preference is "system", the platform's language.
//
// QML bindings that call t() must read `language` too so they re-evaluate on a change, e.g.
// `text: L10n.language, L10n.t("chat.send")`; `revision` serves the same purpose for bindings
// that prefer a number.
class LocaleController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(QString locale READ language NOTIFY languageChanged)
    Q_PROPERTY(QString formattingTag READ formattingTag NOTIFY languageChanged)
    Q_PROPERTY(int revision READ revision NOTIFY languageChanged)
    Q_PROPERTY(QString localePreference READ localePreference WRITE setLocalePreference NOTIFY
                   localePreferenceChanged)

public:
    using LanguageSource = std::function<QString()>;

    // `systemLanguageSource` reports the platform's language tag; it is asked again whenever
    // the application receives QEvent::LocaleChange.
    explicit LocaleController(QObject *parent = nullptr);
    LocaleController(LanguageSource systemLanguageSource, QObject *parent = nullptr);
    ~LocaleController() override;

    QString language() const { return m_language; }
    QString formattingTag() const;
    int revision() const { return m_revision; }
    QString localePreference() const { return m_preference; }
    // "system", "en" or "tr"; anything else is taken as "system".
    void setLocalePreference(const QString &preference);

    Q_INVOKABLE QString t(const QString &key, const QVariantMap &values = {}) const;
    Q_INVOKABLE QString formatDate(const QVariant &time) const;
    Q_INVOKABLE QString formatTime(const QVariant &time) const;
    Q_INVOKABLE QString formatDateTime(const QVariant &time) const;
    Q_INVOKABLE QString formatNumber(double number) const;
    Q_INVOKABLE QString formatPercent(double percent) const;
    Q_INVOKABLE QString formatRelativeTime(const QVariant &time) const;
    Q_INVOKABLE int compareText(const QString &a, const QString &b) const;
    Q_INVOKABLE QString toLower(const QString &text) const;

public slots:
    // Asks the platform for its language again (also done on QEvent::LocaleChange).
    void refreshSystemLanguage();

signals:
    void languageChanged();
    void localePreferenceChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    LanguageSource m_systemLanguage;
    QString m_preference = QStringLiteral("system");
    QString m_language;
    int m_revision = 0;
};

} // namespace corvane::l10n
