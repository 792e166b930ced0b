#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace corvane {

// Entries that live as long as the process: they survive a reload of the interface but not a
// restart of the program. The owner keeps one instance outside the reloadable interface.
class SessionStorage
{
public:
    std::optional<QString> item(const QString &key) const;
    void setItem(const QString &key, const QString &value);
    void removeItem(const QString &key);

private:
    QHash<QString, QString> m_items;
};

} // namespace corvane
