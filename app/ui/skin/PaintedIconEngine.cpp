/*
 * A QIconEngine that replays a drawing function at whatever size is requested instead of storing
 * bitmaps. Draw fits the drawing's design square into a rectangle. Render rasterizes that into a
 * transparent image at device resolution and greys it for the disabled mode. paint, pixmap and
 * scaledPixmap route QIcon's requests through these two.
 */
#include "app/ui/skin/PaintedIconEngine.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <utility>

namespace vek {

TPaintedIconEngine::TPaintedIconEngine(TIconDrawing drawing, qreal designSize, QList<QSize> sizes)
    : drawing_(std::move(drawing)), designSize_(designSize), sizes_(std::move(sizes))
{
}

void TPaintedIconEngine::Draw(QPainter& painter, const QRectF& rect) const
{
    // The drawing is kept square and centred: a 48 x 32 rectangle gives side 32 and an 8-unit left
    // offset, and a 256-unit design is scaled by 0.125.
    const qreal side = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
    painter.scale(side / designSize_, side / designSize_);
    drawing_(painter);
    painter.restore();
}

QImage TPaintedIconEngine::Render(const QSize& size, QIcon::Mode mode, qreal scale) const
{
    const QSize device = size * scale;
    QImage image(device, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // disabled pass reads and rewrites its pixels.
        QPainter painter(&image);
        Draw(painter, QRectF(QPointF(0, 0), QSizeF(device)));
    }
    if (mode == QIcon::Disabled) {
        // Grey and faded, like the platform's generated disabled icons.
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grey = 128 + qGray(line[x]) / 3;
                line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 5);
            }
        }
    }
    image.setDevicePixelRatio(scale);
    return image;
}

void TPaintedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State)
{
    // Only the disabled look needs pixels to recolour, so it goes through an image at the device's
    // pixel ratio, or 1 without a device. Every other mode draws as vectors straight onto the
    // painter.
    if (mode == QIcon::Disabled) {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawImage(rect, Render(rect.size(), mode, scale));
        return;
    }
    Draw(*painter, rect);
}

QPixmap TPaintedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap TPaintedIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale)
{
    if (size.isEmpty())
        return QPixmap();
    return QPixmap::fromImage(Render(size, mode, scale));
}

QIconEngine* TPaintedIconEngine::clone() const
{
    return new TPaintedIconEngine(*this); // QIcon owns its engines
}

QString TPaintedIconEngine::key() const
{
    return QStringLiteral("vek-painted");
}

QList<QSize> TPaintedIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    return sizes_;
}

QIcon PaintedIcon(TIconDrawing drawing, qreal designSize, QList<QSize> sizes)
{
    // QIcon takes ownership of the engine.
    return QIcon(new TPaintedIconEngine(std::move(drawing), designSize, std::move(sizes)));
}

QImage PaintedImage(const TIconDrawing& drawing, qreal designSize, const QSize& size)
{
    TPaintedIconEngine engine(drawing, designSize, {size});
    return engine.pixmap(size, QIcon::Normal, QIcon::Off).toImage();
}

} // namespace vek
