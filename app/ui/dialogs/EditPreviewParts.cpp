#include "app/ui/dialogs/EditPreviewParts.h"

#include <QToolButton>
#include <QWidget>

#include "app/ui/skin/ProgramPictures.h"

namespace vek {

QWidget* NewVideoPanel(QWidget* parent, const QSize& size)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("imgPreview"));
    panel->setMinimumSize(size);
    panel->setAutoFillBackground(true);
    QPalette black = panel->palette();
    black.setColor(QPalette::Window, Qt::black);
    panel->setPalette(black);
    return panel;
}

TDisplaySurface* VideoSurfaceOf(QWidget*) { return nullptr; }

QToolButton* NewPlayButton(const char* name, const char* role, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setAutoRaise(true);
    button->setIcon(ToolIcon(QString::fromUtf8(role)));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(QString::fromUtf8(role));
    return button;
}

} // namespace vek
