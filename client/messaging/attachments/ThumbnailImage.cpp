#include "messaging/attachments/ThumbnailImage.h"

#include <QPainter>

namespace corvane::messaging {

ThumbnailImage::ThumbnailImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{}

void ThumbnailImage::setImage(const QImage &image)
{
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    emit imageChanged();
    update();
}

void ThumbnailImage::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // Cropped to the item's shape, centred.
    const QSizeF target = boundingRect().size();
    QSizeF source = target.scaled(m_image.size(), Qt::KeepAspectRatio);
    const QRectF from((m_image.width() - source.width()) / 2,
                      (m_image.height() - source.height()) / 2, source.width(), source.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(boundingRect(), m_image, from);
}

} // namespace corvane::messaging
