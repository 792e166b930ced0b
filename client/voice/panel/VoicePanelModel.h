#pragma once

#include "stores/Store.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace corvane {
class VoiceStore;
}

namespace corvane::voice {

class VoiceSession;

// The user panel's voice buttons: microphone, deafen and leave, shown while in a room. Which
// text each button carries is decided here, the view only binds.
class VoicePanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool inRoom READ inRoom NOTIFY changed)
    Q_PROPERTY(bool microphoneMuted READ microphoneMuted NOTIFY changed)
    Q_PROPERTY(bool deafened READ deafened NOTIFY changed)
    Q_PROPERTY(QString microphoneKey READ microphoneKey NOTIFY changed)
    Q_PROPERTY(QString deafenKey READ deafenKey NOTIFY changed)

public:
    VoicePanelModel(VoiceStore &store, VoiceSession &session, QObject *parent = nullptr);

    bool inRoom() const;
    bool microphoneMuted() const;
    bool deafened() const;
    QString microphoneKey() const;
    QString deafenKey() const;

    Q_INVOKABLE void toggleMicrophone();
    Q_INVOKABLE void toggleDeafen();
    Q_INVOKABLE void leave();

signals:
    void changed();

private:
    VoiceStore &m_store;
    VoiceSession &m_session;
    Subscription m_watch;
};

} // namespace corvane::voice
