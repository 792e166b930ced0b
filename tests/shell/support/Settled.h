#pragma once

// Waiting for a window of the views to stand still: no animation running (transitions and
// behaviours included; endless ones aside) and no list moving. Screenshots are taken then,
// instead of after a guessed pause (grabbing the window draws a fresh frame).

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace corvane::test {

namespace detail {

constexpr int kEndless = -2; // Animation.Infinite

inline bool moves(QQuickItem *item)
{
    if (item->inherits("QQuickFlickable") && item->property("moving").toBool())
        return true;
    const QList<QObject *> owned = item->findChildren<QObject *>();
    for (QObject *object : owned) {
        // An endless animation (a spinner) never stops; the window stands still around it.
        if (object->inherits("QQuickAbstractAnimation") && object->property("running").toBool() &&
            object->property("loops").toInt() != kEndless)
            return true;
    }
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (moves(child))
            return true;
    }
    return false;
}

} // namespace detail

inline bool settled(QQuickWindow &window, int timeoutMs = 5000)
{
    return QTest::qWaitFor([&] { return !detail::moves(window.contentItem()); }, timeoutMs);
}

// The window as it stands once settled, saved to `path`.
inline bool saveSettled(QQuickWindow &window, const QString &path)
{
    if (!settled(window))
        return false;
    const QImage image = window.grabWindow();
    return !image.isNull() && image.save(path);
}

} // namespace corvane::test
