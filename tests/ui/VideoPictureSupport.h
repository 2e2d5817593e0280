#pragma once
// Pictures for the video surface tests: the fixture pattern as RGB, the frame number read
// back from a grabbed picture, and how far two pictures are apart.
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/ui/widgets/YuvToRgb.h"
#include "tests/fixtures/VideoPattern.h"

namespace vektest {

// A YUV 4:2:0 picture with its planes packed.
struct TYuvPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Y, U, V;

    TYuvPicture(int width, int height)
        : Width(width), Height(height), Y(static_cast<size_t>(width) * height),
          U(static_cast<size_t>((width + 1) / 2) * ((height + 1) / 2)), V(U.size())
    {
    }
    const std::uint8_t* Planes(int i) const { return i == 0 ? Y.data() : i == 1 ? U.data() : V.data(); }
    int Pitch(int i) const { return i == 0 ? Width : (Width + 1) / 2; }
};

inline TYuvPicture FixtureYuv(int n, int width, int height)
{
    TYuvPicture picture(width, height);
    DrawFixturePattern(n, width, height, picture.Y.data(), picture.Pitch(0), picture.U.data(), picture.Pitch(1),
                       picture.V.data(), picture.Pitch(2));
    return picture;
}

inline QImage ToRgb(const TYuvPicture& picture)
{
    QImage image(picture.Width, picture.Height, QImage::Format_RGB32);
    const std::uint8_t* planes[3] = {picture.Planes(0), picture.Planes(1), picture.Planes(2)};
    const int pitches[3] = {picture.Pitch(0), picture.Pitch(1), picture.Pitch(2)};
    vek::Yuv420ToRgb32(planes, pitches, picture.Width, picture.Height, image.bits(),
                       static_cast<int>(image.bytesPerLine()));
    return image;
}

// The fixture's frame n drawn at its own size, as the window shows it.
inline QImage FixtureRgb(int n, int width, int height) { return ToRgb(FixtureYuv(n, width, height)); }

// The frame number the picture's code band carries; -1 when unreadable.
inline int FrameNumberOf(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint8_t> luma(static_cast<size_t>(rgb.width()) * rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = line[x];
            luma[static_cast<size_t>(y) * rgb.width() + x] =
                static_cast<std::uint8_t>(16 + (66 * qRed(p) + 129 * qGreen(p) + 25 * qBlue(p) + 128) / 256);
        }
    }
    return DecodeFixtureFrameNumber(luma.data(), rgb.width(), rgb.width(), rgb.height());
}

// The mean absolute difference per colour channel of two pictures of the same size.
inline double MeanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull())
        return 1e9;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

// The largest channel value of a region: 0 for pure black.
inline int Brightest(const QImage& picture, const QRect& region)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    int brightest = 0;
    const QRect r = region.intersected(rgb.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            brightest = std::max({brightest, qRed(line[x]), qGreen(line[x]), qBlue(line[x])});
    }
    return brightest;
}

} // namespace vektest
