/*
 * Holds the user's settings in memory and mirrors them to key-value storage as one JSON text. The
 * constructor reads that text back through deserialize(), the setters change the state through
 * update(), and afterCommit() writes the whole set again when a saved field differs. serialize(),
 * deserialize() and samePersisted() must agree on which fields are saved. Without usable storage
 * the setters still work, but nothing outlives the run.
 */
#include "stores/SettingsStore.h"

#include "stores/StoresLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace corvane {

namespace {

// Copies the two push-to-talk registration fields from b before comparing, so a difference in them
// alone counts as equal. Another field left out of serialize() needs the same treatment here, or
// changing it causes needless writes.
bool samePersisted(const SettingsState &a, const SettingsState &b)
{
    SettingsState x = a;
    x.pushToTalkRegistrationStatus = b.pushToTalkRegistrationStatus;
    x.pushToTalkRegistrationError = b.pushToTalkRegistrationError;
    return x == b;
}

QJsonValue nullableText(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Stored values of the wrong type are skipped field by field: the defaults fill in.
void readText(const QJsonObject &o, const char *key, QString &field)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        field = v.toString();
}

// Has three outcomes: a string sets the field, an explicit null clears it, and a missing key or
// another type leaves it alone. A missing key reads as Undefined, for which isNull() is false.
void readNullableText(const QJsonObject &o, const char *key, std::optional<QString> &field)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        field = v.toString();
    else if (v.isNull())
        field = std::nullopt;
}

void readNumber(const QJsonObject &o, const char *key, double &field)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble())
        field = v.toDouble();
}

} // namespace

// Storage that is not available is kept as null, so later code has to test only m_storage.
SettingsStore::SettingsStore(KeyValueStorage *storage)
    : m_storage(storage && storage->isAvailable() ? storage : nullptr)
{
    if (storage && !m_storage)
        qCWarning(lcStores) << "settings storage unreachable; preferences kept in memory only";
    if (!m_storage)
        return;
    // With nothing stored under the key the state keeps its defaults.
    if (const std::optional<QString> stored = m_storage->item(storageKey()))
        setInitialState(deserialize(stored->toUtf8()));
}

QByteArray SettingsStore::serialize(const SettingsState &state)
{
    QJsonObject muted;
    for (auto it = state.localMutedUsersByServer.begin(); it != state.localMutedUsersByServer.end();
         ++it)
        muted.insert(it.key(), QJsonArray::fromStringList(it.value()));
    // Nested by server id, then user id: a volume of 150 for user u1 on server s1 becomes
    // {"s1":{"u1":150}}.
    QJsonObject volumes;
    for (auto it = state.memberVolumesByServer.begin(); it != state.memberVolumesByServer.end();
         ++it) {
        QJsonObject perUser;
        for (auto u = it.value().begin(); u != it.value().end(); ++u)
            perUser.insert(u.key(), u.value());
        volumes.insert(it.key(), perUser);
    }
    const QJsonObject persisted{
        {QStringLiteral("localePreference"), state.localePreference},
        {QStringLiteral("micDeviceId"), nullableText(state.micDeviceId)},
        {QStringLiteral("outputDeviceId"), nullableText(state.outputDeviceId)},
        {QStringLiteral("noiseSuppressionEnabled"), state.noiseSuppressionEnabled},
        {QStringLiteral("inputGain"), state.inputGain},
        {QStringLiteral("outputVolume"), state.outputVolume},
        {QStringLiteral("localMutedUsersByServer"), muted},
        {QStringLiteral("memberVolumesByServer"), volumes},
        {QStringLiteral("voiceActivationMode"), state.voiceActivationMode},
        {QStringLiteral("pushToTalkShortcut"), state.pushToTalkShortcut},
    };
    // The version sits beside the state, not inside it, so deserialize() can turn down another
    // layout before it reads a single setting.
    return QJsonDocument(QJsonObject{{QStringLiteral("state"), persisted},
                                     {QStringLiteral("version"), storageVersion}})
        .toJson(QJsonDocument::Compact);
}

SettingsState SettingsStore::deserialize(const QByteArray &stored)
{
    SettingsState state;
    const QJsonDocument document = QJsonDocument::fromJson(stored);
    if (!document.isObject()) {
        qCWarning(lcStores) << "stored settings are not a JSON object; defaults apply";
        return state;
    }
    const QJsonObject root = document.object();
    const QJsonValue version = root.value(QStringLiteral("version"));
    // Only a numeric version that differs is refused. Text with no version, or one that is not a
    // number, passes and is read field by field.
    if (version.isDouble() && version.toDouble() != storageVersion) {
        // No migration exists for another layout: keep the defaults rather than guess.
        qCWarning(lcStores) << "stored settings have version" << version.toDouble()
                            << "; defaults apply";
        return state;
    }
    // A missing state, or one that is not an object, becomes an empty object here, so the reads
    // below find nothing and the defaults remain.
    const QJsonObject o = root.value(QStringLiteral("state")).toObject();
    readText(o, "localePreference", state.localePreference);
    readNullableText(o, "micDeviceId", state.micDeviceId);
    readNullableText(o, "outputDeviceId", state.outputDeviceId);
    if (const QJsonValue v = o.value(QStringLiteral("noiseSuppressionEnabled")); v.isBool())
        state.noiseSuppressionEnabled = v.toBool();
    readNumber(o, "inputGain", state.inputGain);
    readNumber(o, "outputVolume", state.outputVolume);
    readText(o, "voiceActivationMode", state.voiceActivationMode);
    readText(o, "pushToTalkShortcut", state.pushToTalkShortcut);

    const QJsonObject muted = o.value(QStringLiteral("localMutedUsersByServer")).toObject();
    for (auto it = muted.begin(); it != muted.end(); ++it) {
        QStringList users;
        for (const QJsonValue &user : it.value().toArray()) {
            if (user.isString())
                users.append(user.toString());
        }
        // Servers left without a muted user are dropped, as setMemberLocallyMuted() does, so that
        // nobody muted has one form only: no key. Two equal settings then also compare as equal.
        if (!users.isEmpty())
            state.localMutedUsersByServer.insert(it.key(), users);
    }
    const QJsonObject volumes = o.value(QStringLiteral("memberVolumesByServer")).toObject();
    for (auto it = volumes.begin(); it != volumes.end(); ++it) {
        QMap<QString, int> perUser;
        const QJsonObject users = it.value().toObject();
        for (auto u = users.begin(); u != users.end(); ++u) {
            if (u.value().isDouble())
                perUser.insert(u.key(), u.value().toInt());
        }
        if (!perUser.isEmpty())
            state.memberVolumesByServer.insert(it.key(), perUser);
    }
    return state;
}

void SettingsStore::afterCommit(const SettingsState &next, const SettingsState &previous)
{
    // Skips the write when only the registration fields changed, since they are not part of the
    // stored text.
    if (!m_storage || samePersisted(next, previous))
        return;
    // A failed write is logged and the state in memory stays as changed. The next change to a
    // saved field writes the full set again, including what was missed here.
    if (!m_storage->setItem(storageKey(), QString::fromUtf8(serialize(next))))
        qCWarning(lcStores) << "could not save settings; the change holds for this run only";
}

// Like the setters after it, this only reports whether the field changed; saving is left to
// afterCommit().
void SettingsStore::setLocalePreference(const QString &value)
{
    update([&](SettingsState &s) { return assign(s.localePreference, value); });
}

// An empty optional is saved as JSON null and read back as empty, so clearing the device survives
// a restart.
void SettingsStore::setMicDeviceId(const std::optional<QString> &value)
{
    update([&](SettingsState &s) { return assign(s.micDeviceId, value); });
}

void SettingsStore::setOutputDeviceId(const std::optional<QString> &value)
{
    update([&](SettingsState &s) { return assign(s.outputDeviceId, value); });
}

void SettingsStore::setNoiseSuppressionEnabled(bool value)
{
    update([&](SettingsState &s) { return assign(s.noiseSuppressionEnabled, value); });
}

void SettingsStore::setInputGain(double value)
{
    update([&](SettingsState &s) { return assign(s.inputGain, value); });
}

void SettingsStore::setOutputVolume(double value)
{
    update([&](SettingsState &s) { return assign(s.outputVolume, value); });
}

void SettingsStore::setVoiceActivationMode(const QString &value)
{
    update([&](SettingsState &s) { return assign(s.voiceActivationMode, value); });
}

void SettingsStore::setPushToTalkShortcut(const QString &value)
{
    update([&](SettingsState &s) { return assign(s.pushToTalkShortcut, value); });
}

void SettingsStore::setMemberLocallyMuted(const QString &serverId, const QString &userId,
                                          bool muted)
{
    update([&](SettingsState &s) {
        QStringList users = s.localMutedUsersByServer.value(serverId);
        const bool present = users.contains(userId);
        // Already in the wanted state: muting twice adds no second entry, and unmuting a user who
        // is not muted changes nothing.
        if (muted == present)
            return false;
        if (muted)
            users.append(userId);
        else
            users.removeAll(userId);
        // Removing the last user removes the server's key too: from [a, b], unmuting b leaves [a],
        // and unmuting a then leaves no entry.
        if (users.isEmpty())
            s.localMutedUsersByServer.remove(serverId);
        else
            s.localMutedUsersByServer.insert(serverId, users);
        return true;
    });
}

void SettingsStore::forgetAccountPreferences()
{
    update([](SettingsState &s) {
        // Clears the two maps that name servers and users; devices, levels, locale and shortcut
        // stay. Both assignments run before the results are joined, so a change in the first does
        // not skip the second.
        const bool muted = assign(s.localMutedUsersByServer, QMap<QString, QStringList>{});
        const bool volumes = assign(s.memberVolumesByServer, QMap<QString, QMap<QString, int>>{});
        return muted || volumes;
    });
}

void SettingsStore::setMemberVolume(const QString &serverId, const QString &userId, double volume)
{
    // Rounds, then limits to 0 to 200: 250 becomes 200, -5 becomes 0 and 99.6 becomes 100. NaN and
    // infinity are caught first and give 100, because converting them to int is undefined.
    const int clamped =
        std::isfinite(volume) ? int(std::clamp(std::round(volume), 0.0, 200.0)) : 100;
    update([&](SettingsState &s) {
        QMap<QString, int> perUser = s.memberVolumesByServer.value(serverId);
        // 100 is the default that memberVolume() answers for a missing entry, so it is stored by
        // removing the entry. If there was none, nothing changed.
        if (clamped == 100) {
            if (!perUser.remove(userId))
                return false;
        } else {
            // -1 lies outside the clamped range, so a missing entry never looks equal to the new
            // volume, not even to 0.
            if (perUser.value(userId, -1) == clamped)
                return false;
            perUser.insert(userId, clamped);
        }
        if (perUser.isEmpty())
            s.memberVolumesByServer.remove(serverId);
        else
            s.memberVolumesByServer.insert(serverId, perUser);
        return true;
    });
}

void SettingsStore::setPushToTalkRegistrationState(const QString &status,
                                                   const std::optional<QString> &error)
{
    update([&](SettingsState &s) {
        // Status and error are set in one update, so no state in between pairs a new status with
        // an old error. Neither is saved; both describe the current run.
        const bool a = assign(s.pushToTalkRegistrationStatus, status);
        const bool b = assign(s.pushToTalkRegistrationError, error);
        return a || b;
    });
}

int SettingsStore::memberVolume(const QString &serverId, const QString &userId) const
{
    // An unknown server gives an empty map and an unknown user gives 100, so callers need no check
    // of their own. Local mutes are kept apart and do not affect this value.
    return state().memberVolumesByServer.value(serverId).value(userId, 100);
}

} // namespace corvane
