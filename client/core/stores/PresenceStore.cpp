/*
 * Holds the user's presence preference and mirrors it to key-value storage when that is available.
 * The constructor restores a saved value, setPreference saves and publishes a new one, and reset
 * forgets it; isPresence guards both ways in.
 */
#include "stores/PresenceStore.h"

#include "stores/StoresLog.h"

namespace corvane {

// The match is exact and case-sensitive, so "Online" is refused.
bool PresenceStore::isPresence(const QString &value)
{
    return value == QLatin1String("online") || value == QLatin1String("idle") ||
           value == QLatin1String("dnd") || value == QLatin1String("offline");
}

// Unavailable storage is treated like none, so later code needs only a null test.
PresenceStore::PresenceStore(KeyValueStorage *storage)
    : m_storage(storage && storage->isAvailable() ? storage : nullptr)
{
    if (!m_storage)
        return;
    const std::optional<QString> stored = m_storage->item(storageKey());
    // An unknown saved value is ignored and the default state stays.
    if (stored && isPresence(*stored))
        setInitialState(PresenceState{*stored});
}

void PresenceStore::setPreference(const QString &preference)
{
    if (!isPresence(preference)) {
        qCWarning(lcStores) << "ignored unknown presence preference" << preference;
        return;
    }
    // A failed save is only logged; the new preference still applies in memory.
    if (m_storage && !m_storage->setItem(storageKey(), preference))
        qCWarning(lcStores) << "could not save the presence preference";
    update([&](PresenceState &s) { return assign(s.preference, preference); });
}

void PresenceStore::reset()
{
    // Without this, the next start would restore the old preference.
    if (m_storage)
        m_storage->removeItem(storageKey());
    update([](PresenceState &s) { return assign(s.preference, QStringLiteral("online")); });
}

} // namespace corvane
