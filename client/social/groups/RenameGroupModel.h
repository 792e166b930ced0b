#pragma once

#include <QFuture>
#include <QObject>
#include <QtQmlIntegration>

namespace corvane {
struct Stores;
namespace api {
struct Catalogue;
}
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::social {

class ConversationViewModel;

// Renaming the open group: the name starts as it is; a blank name cannot be sent. The dialog
// stays open after a failure for another try, and cannot be closed while saving.
class RenameGroupModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY nameChanged)

public:
    static constexpr int kMaxLength = 64;

    RenameGroupModel(Stores &stores, api::Catalogue &catalogue, l10n::LocaleController &locale,
                     ConversationViewModel &view, QObject *parent = nullptr);

    bool isOpen() const { return !m_conversationId.isEmpty(); }
    QString name() const { return m_name; }
    void setName(const QString &name);
    bool saving() const { return m_saving; }
    bool canSubmit() const { return !m_saving && !m_name.trimmed().isEmpty(); }

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    Q_INVOKABLE void submit() { save(); }
    // Finishes with whether the name was stored (the dialog then closed).
    QFuture<bool> save();

signals:
    void openChanged();
    void nameChanged();
    void savingChanged();

private:
    void setSaving(bool saving);

    Stores &m_stores;
    api::Catalogue &m_catalogue;
    l10n::LocaleController &m_locale;
    ConversationViewModel &m_view;
    QString m_conversationId;
    QString m_name;
    bool m_saving = false;
};

} // namespace corvane::social
