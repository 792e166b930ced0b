#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace corvane::host {

// The language the interface shows ("en" or "tr"), as it last told the host over the bridge
// (set_interface_language). Until it does, the platform's language decides, as it does for an
// interface with no stored choice. The tray, the bridge's refusals and the desktop
// notifications say their words in it.
class HostLanguage : public QObject
{
    Q_OBJECT

public:
    explicit HostLanguage(QObject *parent = nullptr);

    // The language before the interface says one: the platform's.
    static QString initialLanguage();

    QString language() const { return m_language; }
    // Takes "en" or "tr"; anything else is refused (false) and changes nothing.
    bool setLanguage(const QString &language);

    // The dictionary text of `key` in the current language, filled with `values`.
    QString text(const QString &key, const QVariantMap &values = {}) const;

signals:
    void languageChanged();

private:
    QString m_language;
};

} // namespace corvane::host
