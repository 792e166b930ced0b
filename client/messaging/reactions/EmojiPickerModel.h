#pragma once

#include "records/ServerRecords.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQmlIntegration>

#include <functional>

namespace corvane::api {
class ServerApi;
}

namespace corvane::messaging {

// What the reaction picker offers: the built-in emoji, and the custom emoji of the channel's
// server, loaded the first time the picker opens and dropped when the server changes.
class EmojiPickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the channel view")
    Q_PROPERTY(QStringList builtIn READ builtIn CONSTANT)
    Q_PROPERTY(bool hasCustomSource READ hasCustomSource NOTIFY changed)
    Q_PROPERTY(bool customLoading READ customLoading NOTIFY changed)
    // id, name, imageUrl (empty unless it may be fetched), detail (the source server of an
    // external one), tooltip
    Q_PROPERTY(QVariantList custom READ custom NOTIFY changed)

public:
    using ImagePolicy = std::function<bool(const QUrl &)>;

    EmojiPickerModel(api::ServerApi &servers, ImagePolicy imagePolicy, QObject *parent = nullptr);

    QStringList builtIn() const;
    bool hasCustomSource() const { return !m_serverId.isEmpty(); }
    bool customLoading() const { return m_loading; }
    QVariantList custom() const;

    // The channel's server; none leaves only the built-in emoji.
    void setServer(const QString &serverId);
    // The picker opens: the custom list is loaded when there is none yet.
    Q_INVOKABLE void opened();

signals:
    void changed();

private:
    api::ServerApi &m_servers;
    ImagePolicy m_imagePolicy;
    QString m_serverId;
    QList<CustomEmoji> m_emoji;
    bool m_loading = false;
    quint64 m_run = 0;
};

} // namespace corvane::messaging
