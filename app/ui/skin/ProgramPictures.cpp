#include "app/ui/skin/ProgramPictures.h"

#include <QPainter>

namespace vek {

QPixmap CoverPicture(const QSize& size)
{
    QPixmap picture(size);
    picture.fill(QColor(0x20, 0x30, 0x50));
    return picture;
}

QIcon ProgramIcon()
{
    return QIcon(CoverPicture(QSize(64, 64)));
}

QIcon CategoryIcon(int)
{
    return QIcon(CoverPicture(QSize(20, 20)));
}

QIcon ToolIcon(const QString& role)
{
    return QIcon::fromTheme(role);
}

} // namespace vek
