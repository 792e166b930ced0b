#pragma once

#include <QObject>
#include <QSet>
#include <QUrl>
#include <QVariantMap>
#include <QtQmlIntegration>

#include <functional>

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
// ends quietly; the rest ends in a toast. Also holds the fresh addresses pictures are shown
// from once the service gave them (a picture keeps its own address until then, and when the
// request fails).
class AttachmentSaver : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QStringList saving READ saving NOTIFY savingChanged)
    // Attachment id to its fresh address, for those that may be fetched.
    Q_PROPERTY(QVariantMap addresses READ addresses NOTIFY addressesChanged)

public:
    using ImagePolicy = std::function<bool(const QUrl &)>;

    AttachmentSaver(Stores &stores, api::MessageApi &messages, l10n::LocaleController &locale,
                    AttachmentTransfers *transfers, ImagePolicy imagePolicy = {},
                    QObject *parent = nullptr);

    // The attachments being saved, by id.
    QStringList saving() const { return m_saving.values(); }
    QVariantMap addresses() const { return m_addresses; }

    Q_INVOKABLE void save(const QString &channelId, const QString &messageId,
                          const QString &attachmentId, const QString &fileName);
    // Asks once per attachment; the answer lands in `addresses`.
    Q_INVOKABLE void refreshAddress(const QString &channelId, const QString &messageId,
                                    const QString &attachmentId);

signals:
    void savingChanged();
    void addressesChanged();
    // One save ended: its path, or empty when it was cancelled or failed.
    void finished(const QString &attachmentId, const QString &path);

private:
    void end(const QString &attachmentId, const QString &path);

    Stores &m_stores;
    api::MessageApi &m_messages;
    l10n::LocaleController &m_locale;
    AttachmentTransfers *m_transfers;
    ImagePolicy m_imagePolicy;
    QSet<QString> m_saving;
    QSet<QString> m_asked;
    QVariantMap m_addresses;
};

} // namespace corvane::messaging
