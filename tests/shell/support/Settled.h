#pragma once

// Waiting for a window of the views to stand still: no animation running (transitions and
// behaviours included), no list moving, and a frame drawn after the last change. Screenshots
// and position checks read the window then, instead of after a guessed pause.

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace corvane::test {

namespace detail {

inline bool moves(QQuickItem *item)
{
    if (item->inherits("QQuickFlickable") && item->property("moving").toBool())
        return true;
    const QList<QObject *> owned = item->findChildren<QObject *>();
    for (QObject *object : owned) {
        if (object->inherits("QQuickAbstractAnimation") && object->property("running").toBool())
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
    if (!QTest::qWaitFor([&] { return !detail::moves(window.contentItem()); }, timeoutMs))
        return false;
    QSignalSpy drawn(&window, &QQuickWindow::frameSwapped);
    window.requestUpdate();
    return drawn.wait(timeoutMs);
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
