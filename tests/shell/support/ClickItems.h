#pragma once

// Clicking an item of a shown view once it stands still inside its window: a list that just
// got a row, or a popup that just opened, places itself on a later turn of the event loop, and
// a click at the old place lands on something else.

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace corvane::test {

inline bool clickWhenStill(QQuickWindow &window, QQuickItem *item,
                           Qt::MouseButton button = Qt::LeftButton)
{
    if (!item || !item->isVisible())
        return false;
    const auto middle = [item] {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    };
    QPointF at = middle();
    int looks = 0;
    // Compared across at least one turn of the event loop: the first look is before any.
    const bool still = QTest::qWaitFor([&] {
        const QPointF now = middle();
        const bool same = now == at;
        at = now;
        return ++looks > 1 && same && QRectF(QPointF(), QSizeF(window.size())).contains(now);
    });
    if (!still)
        return false;
    QTest::mouseClick(&window, button, {}, at.toPoint());
    return true;
}

} // namespace corvane::test
