#pragma once

#include "stores/KeyValueStorage.h"
#include "stores/Store.h"

namespace corvane {

struct PresenceState
{
    QString preference = QStringLiteral("online"); // "online", "idle", "dnd" or "offline"

    friend bool operator==(const PresenceState &, const PresenceState &) = default;
};

// The presence the user chose, kept in local storage under "presencePreference".
class PresenceStore : public Store<PresenceState>
{
public:
    static QString storageKey() { return QStringLiteral("presencePreference"); }
    static bool isPresence(const QString &value);

    explicit PresenceStore(KeyValueStorage *storage = nullptr);

    // Values other than the four presences are refused.
    void setPreference(const QString &preference);
    void reset();

private:
    KeyValueStorage *m_storage;
};

} // namespace corvane
