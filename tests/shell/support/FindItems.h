#pragma once

// Looking up items of a shown view by name or by the text they show.

#include <QList>
#include <QQuickItem>
#include <QString>

namespace corvane::test {

inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The visible text items under `from` whose text contains `text`.
inline QList<QQuickItem *> textsContaining(QQuickItem *from, const QString &text)
{
    QList<QQuickItem *> found;
    if (!from->isVisible())
        return found;
    if (from->inherits("QQuickText") && from->property("text").toString().contains(text))
        found.append(from);
    for (QQuickItem *child : from->childItems())
        found += textsContaining(child, text);
    return found;
}

} // namespace corvane::test
