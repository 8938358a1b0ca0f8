#pragma once

#include "cutting/cut_state.h"
#include "cutting/desktop_folder.h"
#include "cutting/source_identity.h"
#include "window/user_warning.h"

#include <QObject>
#include <QString>

#include <optional>

class FileDialogControl;
class Session;
class QPushButton;
class QWidget;

// Saves the marked byte range of the loaded file, unchanged, under a name chosen in the save
// dialog (proposed on the desktop as "<base name>_cut.mp3"). A save that cannot give the marked
// range of the file that was loaded, or whose range would decode to no sound, is told to the user
// in one message and creates or changes no file. Clicks on the save button are connected here; the
// button stays enabled so the range can be saved again.
class CutSaving : public QObject
{
    Q_OBJECT

public:
    // Warnings go to a message box parented to `window`; the desktop folder is the user's.
    CutSaving(const CutState &state, const Session &session, QPushButton *saveButton, FileDialogControl &dialog,
              QWidget *window, QObject *parent = nullptr);

    // Seams for tests: another desktop location, and warnings captured instead of shown.
    void setDesktopLocationLookup(DesktopLocationLookup lookup) { m_desktopLocation = std::move(lookup); }
    void setWarningSink(WarningSink sink) { m_warn = std::move(sink); }

    void saveCut();

private:
    const CutState &m_state;
    const Session &m_session;
    FileDialogControl &m_dialog;
    DesktopLocationLookup m_desktopLocation;
    WarningSink m_warn;
};
