/*
 * Helpers shared by the preview dialogs. They make the video panel and named controls, open a file
 * in a panel, and set the play, pause and end-of-playback states of the flat buttons and the seek
 * bar. They keep no state of their own and act only on the player and widgets they are given.
 */
#include "app/ui/dialogs/EditPreviewParts.h"

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

#include "app/ui/bridge/TPlayerController.h"
#include "app/ui/skin/ProgramPictures.h"
#include "app/ui/widgets/TSelectionTrackBar.h"
#include "app/ui/widgets/TVideoSurface.h"

namespace vek {

QWidget* NewVideoPanel(QWidget* parent, const QSize& size)
{
    auto* panel = new TVideoSurface(parent);
    panel->setObjectName(QStringLiteral("imgPreview"));
    panel->setMinimumSize(size);
    return panel;
}

// qobject_cast gives null for a panel that is not a TVideoSurface.
TDisplaySurface* VideoSurfaceOf(QWidget* panel) { return qobject_cast<TVideoSurface*>(panel); }

bool OpenInPanel(TPlayerController& player, QWidget* panel, const std::string& input)
{
    // The size is set before Open so that the player's file-open callback takes the panel's size;
    // it is set even when the short-circuit then skips Open.
    player.SetRequestedScreenSize(panel->size());
    return player.AVLibLoaded() && !input.empty() && player.Open(input, VideoSurfaceOf(panel), false);
}

void ResetSeekBar(TSelectionTrackBar* bar, std::int64_t duration)
{
    // The bar gets one step per pixel of width, with at least 1: a 300-pixel bar gets 0..300, and
    // a bar not yet laid out (width 0) gets 0..1.
    bar->setRange(0, std::max(1, bar->width()));
    bar->SetSelection(0, 0);
    bar->SetSliderVisible(duration > 0);
    bar->setValue(0);
}

void ResumeFromButtons(TPlayerController& player, QToolButton* play, QToolButton* pause, TSelectionTrackBar* bar)
{
    player.Resume();
    play->setEnabled(false);
    pause->setEnabled(true);
    bar->setEnabled(true);
}

void PauseFromButtons(TPlayerController& player, QToolButton* play, QToolButton* pause)
{
    player.Pause();
    pause->setEnabled(false);
    play->setEnabled(true);
}

void ShowPlaybackEnd(TPlayerController& player, QToolButton* play, QToolButton* pause, TSelectionTrackBar* bar)
{
    bar->setValue(0);
    // The player goes back to the start and pauses, so the next play begins the file again.
    player.Seek(4, false, 0);
    player.Pause();
    play->setEnabled(true);
    pause->setEnabled(false);
    bar->SetSelection(0, 0);
    // The bar stays held until ResumeFromButtons enables it again.
    bar->setEnabled(false);
}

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
    // role chooses the drawn icon and is also shown as the tooltip.
    button->setIcon(ToolIcon(QString::fromUtf8(role)));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(QString::fromUtf8(role));
    return button;
}

} // namespace vek
