#pragma once

#include "stores/Store.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace corvane {
class SettingsStore;
}

namespace corvane::shell {

// The preferences of the voice and language tab, read from and written straight to the
// settings store (which keeps them across runs); they apply at once, with no save button.
class VoiceSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")

    // "system", "tr" or "en".
    Q_PROPERTY(
        QString localePreference READ localePreference WRITE setLocalePreference NOTIFY changed)
    // "open-mic" or "push-to-talk".
    Q_PROPERTY(QString voiceActivationMode READ voiceActivationMode WRITE setVoiceActivationMode
                   NOTIFY changed)
    // 0 to 200 per cent.
    Q_PROPERTY(double inputGain READ inputGain WRITE setInputGain NOTIFY changed)
    // 0 to 100 per cent.
    Q_PROPERTY(double outputVolume READ outputVolume WRITE setOutputVolume NOTIFY changed)
    Q_PROPERTY(bool noiseSuppressionEnabled READ noiseSuppressionEnabled WRITE
                   setNoiseSuppressionEnabled NOTIFY changed)
    // The suppressor's name as the settings show it: what this build runs, never another.
    Q_PROPERTY(QString noiseSuppressionTitleKey READ noiseSuppressionTitleKey CONSTANT)

public:
    explicit VoiceSettingsModel(SettingsStore &settings, QObject *parent = nullptr);

    QString localePreference() const;
    void setLocalePreference(const QString &value);
    QString voiceActivationMode() const;
    void setVoiceActivationMode(const QString &value);
    double inputGain() const;
    void setInputGain(double value);
    double outputVolume() const;
    void setOutputVolume(double value);
    bool noiseSuppressionEnabled() const;
    void setNoiseSuppressionEnabled(bool value);
    QString noiseSuppressionTitleKey() const;

signals:
    void changed();

private:
    SettingsStore &m_settings;
    Subscription m_watch;
};

} // namespace corvane::shell
