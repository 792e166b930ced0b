/*
 * Hands an image to the scene graph as a textured node: the setter stores it and asks for a
 * repaint, and the paint step uploads the texture when the image or the node is new.
 */
#include "messaging/attachments/ThumbnailImage.h"

#include <QQuickWindow>
#include <QSGImageNode>

namespace corvane::messaging {

ThumbnailImage::ThumbnailImage(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void ThumbnailImage::setImage(const QVariant &value)
{
    const QImage image = value.value<QImage>();
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    m_imageChanged = true;
    emit imageChanged();
    update();
}

QSGNode *ThumbnailImage::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    if (m_image.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        // A new node has no texture yet, even if the image is unchanged.
        m_imageChanged = true;
    }
    if (m_imageChanged) {
        node->setTexture(window()->createTextureFromImage(m_image));
        m_imageChanged = false;
    }
    // Cropped to the item's shape, centred.
    const QSizeF source = boundingRect().size().scaled(m_image.size(), Qt::KeepAspectRatio);
    // A 400x200 image in a 100x100 item: the item's shape grows to 200x200 inside the image, so
    // the source starts at x 100, y 0.
    node->setSourceRect(QRectF((m_image.width() - source.width()) / 2,
                               (m_image.height() - source.height()) / 2, source.width(),
                               source.height()));
    node->setRect(boundingRect());
    return node;
}

} // namespace corvane::messaging
