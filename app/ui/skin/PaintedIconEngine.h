#pragma once
// An icon drawn by code at whatever size is asked for, so it stays crisp from 16 to 256
// pixels and on high-density screens.
#include <QIconEngine>

#include <functional>

namespace vek {

// Draws into a square of `DesignSize` units; the engine scales it to the requested size.
using TIconDrawing = std::function<void(QPainter&)>;

class TPaintedIconEngine : public QIconEngine {
public:
    TPaintedIconEngine(TIconDrawing drawing, qreal designSize, QList<QSize> sizes);
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QIconEngine* clone() const override;
    QString key() const override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;

private:
    void Draw(QPainter& painter, const QRectF& rect) const;
    QImage Render(const QSize& size, QIcon::Mode mode, qreal scale) const;

    TIconDrawing drawing_;
    qreal designSize_;
    QList<QSize> sizes_;
};

// An icon of `drawing` (made in a `designSize` square) offering `sizes` as its native sizes.
QIcon PaintedIcon(TIconDrawing drawing, qreal designSize, QList<QSize> sizes);
// One picture of `drawing` at `size` device pixels, transparent around it.
QImage PaintedImage(const TIconDrawing& drawing, qreal designSize, const QSize& size);

} // namespace vek
