#pragma once

#include <QObject>
#include <QSet>
#include <QtQmlIntegration>

namespace corvane {
struct Stores;
namespace api {
class MessageApi;
}
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::messaging {

class AttachmentTransfers;

// Saves a message's attachment where the user picks: a fresh address from the service, then
// the host's streamed download, which leaves nothing behind when it fails. A cancelled dialog
// ends quietly; the rest ends in a toast.
class AttachmentSaver : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QStringList saving READ saving NOTIFY savingChanged)

public:
    AttachmentSaver(Stores &stores, api::MessageApi &messages, l10n::LocaleController &locale,
                    AttachmentTransfers *transfers, QObject *parent = nullptr);

    // The attachments being saved, by id.
    QStringList saving() const { return m_saving.values(); }

    Q_INVOKABLE void save(const QString &channelId, const QString &messageId,
                          const QString &attachmentId, const QString &fileName);

signals:
    void savingChanged();
    // One save ended: its path, or empty when it was cancelled or failed.
    void finished(const QString &attachmentId, const QString &path);

private:
    void end(const QString &attachmentId, const QString &path);

    Stores &m_stores;
    api::MessageApi &m_messages;
    l10n::LocaleController &m_locale;
    AttachmentTransfers *m_transfers;
    QSet<QString> m_saving;
};

} // namespace corvane::messaging
