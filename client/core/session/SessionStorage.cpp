/*
 * Keeps string entries in an in-memory hash, with nothing written to disk. Setting an existing key
 * replaces its value, and removing an absent one does nothing.
 */
#include "session/SessionStorage.h"

namespace corvane {

std::optional<QString> SessionStorage::item(const QString &key) const
{
    const auto it = m_items.constFind(key);
    if (it == m_items.cend())
        return std::nullopt;
    return *it;
}

void SessionStorage::setItem(const QString &key, const QString &value)
{
    m_items.insert(key, value);
}

void SessionStorage::removeItem(const QString &key)
{
    m_items.remove(key);
}

} // namespace corvane
