#pragma once

#include "stores/KeyValueStorage.h"
#include "stores/Store.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

struct SettingsState
{
    QString localePreference = QStringLiteral("system");
    std::optional<QString> micDeviceId;
    std::optional<QString> outputDeviceId;
    bool noiseSuppressionEnabled = true;
    double inputGain = 100;
    double outputVolume = 100;
    QMap<QString, QStringList> localMutedUsersByServer;
    QMap<QString, QMap<QString, int>> memberVolumesByServer;
    QString voiceActivationMode = QStringLiteral("open-mic");
    QString pushToTalkShortcut = QStringLiteral("Alt+Shift+V");
    // Not persisted: the outcome of registering the shortcut in this run.
    QString pushToTalkRegistrationStatus = QStringLiteral("idle");
    std::optional<QString> pushToTalkRegistrationError;

    friend bool operator==(const SettingsState &, const SettingsState &) = default;
};

// The user's preferences, kept in local storage under "corvane-settings" as
// {"state": {...persisted fields...}, "version": 0} and read back at creation.
class SettingsStore : public Store<SettingsState>
{
public:
    static constexpr int storageVersion = 0;
    static QString storageKey() { return QStringLiteral("corvane-settings"); }

    // Without storage, or with unreachable storage, the store keeps memory only.
    explicit SettingsStore(KeyValueStorage *storage = nullptr);

    void setLocalePreference(const QString &value);
    void setMicDeviceId(const std::optional<QString> &value);
    void setOutputDeviceId(const std::optional<QString> &value);
    void setNoiseSuppressionEnabled(bool value);
    void setInputGain(double value);
    void setOutputVolume(double value);
    void setVoiceActivationMode(const QString &value);
    void setPushToTalkShortcut(const QString &value);
    void setMemberLocallyMuted(const QString &serverId, const QString &userId, bool muted);
    void setMemberVolume(const QString &serverId, const QString &userId, double volume);
    void setPushToTalkRegistrationState(const QString &status,
                                        const std::optional<QString> &error = std::nullopt);
    // Drops what the signed-in person set about other members (local mutes, volumes); the
    // preferences of this computer (language, devices, voice mode) stay for the next one.
    void forgetAccountPreferences();

    // The volume the voice service applies to a member: 100 when none is stored.
    int memberVolume(const QString &serverId, const QString &userId) const;

    // The persisted form of a state, and a state read from that form over the defaults.
    static QByteArray serialize(const SettingsState &state);
    static SettingsState deserialize(const QByteArray &stored);

protected:
    void afterCommit(const SettingsState &next, const SettingsState &previous) override;

private:
    KeyValueStorage *m_storage = nullptr;
};

} // namespace corvane
