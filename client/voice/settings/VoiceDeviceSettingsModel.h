#pragma once

#include "stores/Store.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQmlIntegration>

#include <functional>

namespace corvane {
class SettingsStore;
}

namespace corvane::voice {

class AudioEngine;
class PushToTalkBinding;

// The voice page's devices, microphone test and push-to-talk shortcut: the device lists with
// the chosen ones, the test's level (0 to 1) while it runs, the shortcut as shown, its capture
// and the hint under it. Texts are chosen here; the view binds.
class VoiceDeviceSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    // {id, label} each; the first entry is the system default (id "").
    Q_PROPERTY(QVariantList inputDevices READ inputDevices NOTIFY devicesChanged)
    Q_PROPERTY(QVariantList outputDevices READ outputDevices NOTIFY devicesChanged)
    Q_PROPERTY(QString inputDevice READ inputDevice NOTIFY changed)
    Q_PROPERTY(QString outputDevice READ outputDevice NOTIFY changed)
    Q_PROPERTY(bool micTestRunning READ micTestRunning NOTIFY changed)
    Q_PROPERTY(QString micTestKey READ micTestKey NOTIFY changed)
    Q_PROPERTY(double inputLevel READ inputLevel NOTIFY levelChanged)
    Q_PROPERTY(QString shortcutText READ shortcutText NOTIFY changed)
    Q_PROPERTY(bool capturing READ capturing NOTIFY changed)
    // The hint under the shortcut: the capture's error, the registration's state or error.
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString defaultHint READ defaultHint NOTIFY changed)

public:
    struct Collaborators
    {
        SettingsStore &settings;
        AudioEngine *audio = nullptr;
        PushToTalkBinding *pushToTalk = nullptr;
        std::function<QString(const QString &key, const QVariantMap &values)> translate;
        QString platformName;
    };

    explicit VoiceDeviceSettingsModel(Collaborators collaborators, QObject *parent = nullptr);
    ~VoiceDeviceSettingsModel() override;

    QVariantList inputDevices() const;
    QVariantList outputDevices() const;
    QString inputDevice() const;
    QString outputDevice() const;
    bool micTestRunning() const { return m_testing; }
    QString micTestKey() const;
    double inputLevel() const { return m_level; }
    QString shortcutText() const;
    bool capturing() const { return m_capturing; }
    QString hint() const;
    QString defaultHint() const;

    Q_INVOKABLE void setInputDevice(const QString &id);
    Q_INVOKABLE void setOutputDevice(const QString &id);
    Q_INVOKABLE void toggleMicTest();
    Q_INVOKABLE void startCapture();
    Q_INVOKABLE void stopCapture();
    // A key-down while capturing (Qt key, its text, Qt modifiers); true when it was taken.
    Q_INVOKABLE bool captureKey(int key, const QString &text, int modifiers);
    Q_INVOKABLE void resetShortcut();

signals:
    void changed();
    void devicesChanged();
    void levelChanged();

private:
    QString t(const QString &key, const QVariantMap &values = {}) const;

    Collaborators m_c;
    Subscription m_watch;
    bool m_testing = false;
    double m_level = 0;
    QTimer m_levelTimer;
    bool m_capturing = false;
    QString m_captureErrorKey;
};

} // namespace corvane::voice
