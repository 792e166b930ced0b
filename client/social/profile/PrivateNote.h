#pragma once

#include <QFuture>
#include <QObject>
#include <QtQmlIntegration>

#include <functional>
#include <optional>

namespace corvane {
struct Stores;
namespace api {
class UserApi;
}
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::social {

// The private note a user keeps on someone: the text shown and the text known to be stored.
// It loads when the person changes (an answer for someone else is dropped) and saves when
// the field loses focus or the view closes: the trimmed text, only when it differs from the
// stored one, one save at a time (a second waits for the first). A failed save brings the
// stored text back.
class PrivateNote : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Belongs to a profile view")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(QString counter READ counter NOTIFY textChanged)

public:
    static constexpr int kMaxLength = 512;

    PrivateNote(Stores &stores, api::UserApi &users, l10n::LocaleController &locale,
                QString failureKey, QString savingKey, QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QString stored() const { return m_stored; }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving.has_value(); }
    QString counter() const;

    // Another person (or none): empties the note and loads theirs.
    void follow(const QString &userId);
    Q_INVOKABLE void save() { saveNow(); }
    QFuture<void> saveNow();

signals:
    void textChanged();
    void stateChanged();

private:
    Stores &m_stores;
    api::UserApi &m_users;
    l10n::LocaleController &m_locale;
    QString m_failureKey;
    QString m_savingKey;
    QString m_userId;
    QString m_text;
    QString m_stored;
    bool m_loading = false;
    quint64 m_run = 0;
    std::optional<QFuture<void>> m_saving;
};

} // namespace corvane::social
