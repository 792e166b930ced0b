#pragma once

#include "stores/Store.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QtQmlIntegration>

namespace corvane {
struct Stores;
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::servers {

// The menu on a voice participant of the channel tree: how loud they play here and whether
// they are muted for this user alone, both kept per server on this computer and taken by the
// voice room at once. It opens only for members of the server.
class ParticipantMenuModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the channel tree panel")

    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    // Not for the user themself.
    Q_PROPERTY(bool showsAudio READ showsAudio NOTIFY changed)
    Q_PROPERTY(int volume READ volume WRITE setVolume NOTIFY changed)
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY changed)
    Q_PROPERTY(bool locallyMuted READ locallyMuted NOTIFY changed)
    // Where the menu's top left corner goes, in window coordinates.
    Q_PROPERTY(qreal x READ x NOTIFY changed)
    Q_PROPERTY(qreal y READ y NOTIFY changed)

public:
    static constexpr qreal width = 232;
    static constexpr qreal height = 320;
    static constexpr qreal margin = 12;

    ParticipantMenuModel(Stores &stores, l10n::LocaleController &locale, QObject *parent);

    bool isOpen() const { return !m_userId.isEmpty(); }
    QString name() const;
    bool showsAudio() const;
    int volume() const;
    void setVolume(int volume);
    QString volumeText() const;
    bool locallyMuted() const;
    QPointF position() const { return m_position; }
    qreal x() const { return m_position.x(); }
    qreal y() const { return m_position.y(); }

    // Placed inside the window by the clamp rule; false when the user is no member here.
    Q_INVOKABLE bool open(const QString &userId, QPointF pointer, QSizeF window);
    Q_INVOKABLE void close();
    Q_INVOKABLE void toggleLocalMute();

    static QPointF placement(QPointF pointer, QSizeF window);

signals:
    void changed();

private:
    QString serverId() const;

    Stores &m_stores;
    l10n::LocaleController &m_locale;
    QString m_userId;
    QPointF m_position;
    Subscription m_settings;
};

} // namespace corvane::servers
