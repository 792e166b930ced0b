#pragma once

#include <QObject>
#include <QVariantList>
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

// The pinned messages of the open channel, loaded afresh each time the panel opens, when the
// channel changes and after a pin changed while it is open. Pressing an entry jumps to it.
class PinsPanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the channel view")
    Q_PROPERTY(bool open READ isOpen WRITE setOpen NOTIFY openChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // messageId, channelId, author, time, excerpt
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)

public:
    static constexpr qsizetype kExcerptLimit = 160;

    PinsPanelModel(Stores &stores, api::MessageApi &messages, l10n::LocaleController &locale,
                   std::function<QString()> channelId, QObject *parent = nullptr);

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    QVariantList entries() const { return m_entries; }

    // The channel changed, or a pin changed while open.
    void reload();
    Q_INVOKABLE void activate(const QString &messageId);

signals:
    void openChanged();
    void changed();

private:
    Stores &m_stores;
    api::MessageApi &m_messages;
    l10n::LocaleController &m_locale;
    std::function<QString()> m_channelId;
    bool m_open = false;
    bool m_loading = false;
    QString m_error;
    QVariantList m_entries;
    quint64 m_run = 0;
};

} // namespace corvane::messaging
