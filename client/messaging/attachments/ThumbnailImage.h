#pragma once

#include <QImage>
#include <QQuickItem>
#include <QtQmlIntegration>

namespace corvane::messaging {

// Draws a picture decoded elsewhere (a queue entry's thumbnail), cropped to fill the item.
class ThumbnailImage : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // A QImage, held as a variant for the views' type checks.
    Q_PROPERTY(QVariant image READ image WRITE setImage NOTIFY imageChanged)

public:
    explicit ThumbnailImage(QQuickItem *parent = nullptr);

    QVariant image() const { return m_image; }
    void setImage(const QVariant &image);

signals:
    void imageChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    QImage m_image;
    bool m_imageChanged = false;
};

} // namespace corvane::messaging
