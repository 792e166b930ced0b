/*
 * Passes user preferences between the interface and the settings store, holding no copy of its
 * own. Getters read the store's current state, and setters check or clamp a value before handing
 * it on. No setter emits anything: the change signal comes from the store subscription, whoever
 * made the change.
 */
#include "shell/settings/VoiceSettingsModel.h"

#include "stores/SettingsStore.h"
#include "voice/audio/Suppressor.h"

#include <algorithm>

namespace corvane::shell {

VoiceSettingsModel::VoiceSettingsModel(SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    // The subscription does not look at which setting changed, so one change makes bindings on all
    // the notifying properties read again.
    m_watch = m_settings.subscribe(
        [this](const SettingsState &, const SettingsState &) { emit changed(); });
}

QString VoiceSettingsModel::localePreference() const
{
    return m_settings.state().localePreference;
}

void VoiceSettingsModel::setLocalePreference(const QString &value)
{
    // An unknown value is dropped here without a signal, and the stored preference stays as it
    // was.
    if (value == QLatin1String("system") || value == QLatin1String("tr") ||
        value == QLatin1String("en"))
        m_settings.setLocalePreference(value);
}

QString VoiceSettingsModel::voiceActivationMode() const
{
    return m_settings.state().voiceActivationMode;
}

void VoiceSettingsModel::setVoiceActivationMode(const QString &value)
{
    if (value == QLatin1String("open-mic") || value == QLatin1String("push-to-talk"))
        m_settings.setVoiceActivationMode(value);
}

double VoiceSettingsModel::inputGain() const
{
    return m_settings.state().inputGain;
}

void VoiceSettingsModel::setInputGain(double value)
{
    // Out-of-range input is pulled to the nearest end, not refused: 250 is stored as 200 and -5 as
    // 0.
    m_settings.setInputGain(std::clamp(value, 0.0, 200.0));
}

double VoiceSettingsModel::outputVolume() const
{
    return m_settings.state().outputVolume;
}

void VoiceSettingsModel::setOutputVolume(double value)
{
    m_settings.setOutputVolume(std::clamp(value, 0.0, 100.0));
}

QString VoiceSettingsModel::noiseSuppressionTitleKey() const
{
    // The title follows the suppressor kind reported at run time. The property is declared
    // CONSTANT, so the answer must not vary while the program runs.
    return voice::availableSuppressor() == voice::Suppressor::Kind::RNNoise
               ? QStringLiteral("settings.audio.noiseSuppressionTitle")
               : QStringLiteral("voice.settings.noiseSuppression");
}

bool VoiceSettingsModel::noiseSuppressionEnabled() const
{
    return m_settings.state().noiseSuppressionEnabled;
}

void VoiceSettingsModel::setNoiseSuppressionEnabled(bool value)
{
    m_settings.setNoiseSuppressionEnabled(value);
}

} // namespace corvane::shell
