/*
 * Connects the window's Trim, Crop, watermark and Options menu items to handlers that act on the
 * file list's selected row. Each of the three edit handlers first refuses a row whose source could
 * not be read, then stops the preview, then opens its dialog on the row with the window's DvdRoot.
 * The Trim and preference dialogs are made on first use, parented to the window and kept for later
 * clicks. The Crop and watermark dialogs are built for each click and destroyed when exec returns.
 */
#include "app/ui/mainwindow/TEditCommands.h"

#include <QAction>

#include "app/core/GlobalObject.h"
#include "app/core/TitleStart.h"
#include "app/ui/bridge/OpenMessageBox.h"
#include "app/ui/bridge/TPlayerController.h"
#include "app/ui/dialogs/TCropDialog.h"
#include "app/ui/dialogs/TPreferenceDialog.h"
#include "app/ui/dialogs/TTrimDialog.h"
#include "app/ui/dialogs/TWaterMarkDialog.h"
#include "app/ui/mainwindow/TFileList.h"
#include "app/ui/mainwindow/TFileRowItem.h"
#include "app/ui/mainwindow/TMainMenus.h"
#include "app/ui/mainwindow/TMainWindow.h"
#include "app/ui/mainwindow/TPreviewArea.h"
#include "app/ui/start/ErrorGuard.h"

namespace vek {

TEditCommands::TEditCommands(TMainWindow& window) : QObject(&window), window_(window)
{
    setObjectName(QStringLiteral("EditCommands"));
    TMainMenus& m = window.Menus();
    // Both items of each pair run the same handler.
    for (QAction* item : {m.Trim1, m.Trim2}) {
        connect(item, &QAction::triggered, this, Guarded(this, &TEditCommands::Trim1Click));
    }
    for (QAction* item : {m.Crop1, m.Crop2}) {
        connect(item, &QAction::triggered, this, Guarded(this, &TEditCommands::Crop1Click));
    }
    for (QAction* item : {m.WaterMark1, m.WaterMark2}) {
        connect(item, &QAction::triggered, this, Guarded(this, &TEditCommands::WaterMark1Click));
    }
    connect(m.Options1, &QAction::triggered, this, Guarded(this, &TEditCommands::Options1Click));
}

void TEditCommands::StopPreview()
{
    // One file plays at a time: the dialogs play the row themselves.
    window_.imgbtnStopClick();
}

bool TEditCommands::RefusedUnreadable(int index)
{
    // A negative index (no selection) counts as readable, so each caller decides what no selection
    // means.
    const TFileRowItem* row = index >= 0 ? window_.lvFiles().Row(index) : nullptr;
    if (!row || !row->Unreadable()) {
        return false;
    }
    OpenMessageBox(&window_, QMessageBox::Warning, QString::fromLatin1(InvalidTitleCaption),
                   row->text(0) + QStringLiteral("\n\n") + row->FailMessage());
    return true;
}

void TEditCommands::Trim1Click()
{
    TFileList& list = window_.lvFiles();
    const int index = list.SelectedIndex();
    // Trim needs a selected row; Crop and watermark go on without one.
    if (index < 0 || RefusedUnreadable(index)) {
        return;
    }
    StopPreview();
    // Made once and reused by later trims; the window is its parent and deletes it.
    if (!trim_) {
        trim_ = new TTrimDialog(&window_);
    }
    trim_->Execute(list.Row(index), window_.DvdRoot);
}

void TEditCommands::Crop1Click()
{
    TFileList& list = window_.lvFiles();
    const int index = list.SelectedIndex();
    if (RefusedUnreadable(index)) {
        return;
    }
    StopPreview();
    // With nothing selected the dialog is given nullptr instead of a row.
    TCropDialog dialog(index >= 0 ? list.Row(index) : nullptr, window_.DvdRoot, &window_);
    dialog.exec();
}

void TEditCommands::WaterMark1Click()
{
    TFileList& list = window_.lvFiles();
    const int index = list.SelectedIndex();
    if (RefusedUnreadable(index)) {
        return;
    }
    StopPreview();
    TWaterMarkDialog dialog(index >= 0 ? list.Row(index) : nullptr, window_.DvdRoot, &window_);
    dialog.exec();
}

void TEditCommands::Options1Click()
{
    if (!preference_) {
        // The settings path is passed only when the dialog is first made; later clicks reuse that
        // dialog.
        preference_ = new TPreferenceDialog(GlobalObject()->SettingsIniPath(), &window_);
    }
    preference_->exec();
}

} // namespace vek
