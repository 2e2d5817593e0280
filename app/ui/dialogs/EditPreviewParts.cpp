#include "app/ui/dialogs/EditPreviewParts.h"

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include "app/ui/skin/ProgramPictures.h"
#include "app/ui/widgets/TVideoSurface.h"

namespace vek {

QWidget* NewVideoPanel(QWidget* parent, const QSize& size)
{
    auto* panel = new TVideoSurface(parent);
    panel->setObjectName(QStringLiteral("imgPreview"));
    panel->setMinimumSize(size);
    return panel;
}

TDisplaySurface* VideoSurfaceOf(QWidget* panel) { return qobject_cast<TVideoSurface*>(panel); }

QPushButton* NewButton(const char* name, const char* caption, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(name));
    return button;
}

QCheckBox* NewCheck(const char* name, const char* caption, QWidget* parent)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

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
