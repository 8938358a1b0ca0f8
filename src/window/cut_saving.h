#pragma once

#include "cutting/cut_assembly.h"
#include "cutting/cut_state.h"
#include "cutting/desktop_folder.h"
#include "cutting/source_identity.h"
#include "window/user_warning.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class FileDialogControl;
class FrameMap;
class Session;
class QPushButton;
class QWidget;

// The frames of the loaded file, as the player found them.
using FrameMapLookup = std::function<const FrameMap &()>;
// Whether the cut written at `writtenPath` decodes as `cut` was assembled to.
using WrittenCutCheck = std::function<bool(const QString &writtenPath, const AssembledCut &cut)>;
// Tells the user that a cut of `lengthMs` was saved at `path`, without a box to dismiss.
using SavedNotice = std::function<void(const QString &path, qint64 lengthMs)>;

// Saves the marked part of the loaded file under a name chosen in the save dialog (proposed on the
// desktop as "<base name>_cut.mp3"): the source's frames between the marks, unchanged, with their
// lead-in, behind the source's ID3v2 tag and a fresh Xing/Info frame, and before its ID3v1 tag
// (see assembleCut). The written cut is decoded again before it replaces anything; a save that
// cannot give the marked part of the file that was loaded, whose part would decode to no sound, or
// whose written cut does not decode to the marked length is told to the user in one message and
// creates or changes no file. A save that succeeded is told by a desktop notice. Clicks on the
// save button are connected here; the button stays enabled so the range can be saved again.
class CutSaving : public QObject
{
    Q_OBJECT

public:
    // Warnings go to a message box parented to `window`; the desktop folder is the user's; notices
    // go to the desktop's notification service.
    CutSaving(const CutState &state, const Session &session, FrameMapLookup frames, QPushButton *saveButton,
              FileDialogControl &dialog,
              QWidget *window, QObject *parent = nullptr);

    // Seams for tests: another desktop location, warnings and notices captured instead of shown,
    // and another check of the written cut.
    void setDesktopLocationLookup(DesktopLocationLookup lookup) { m_desktopLocation = std::move(lookup); }
    void setWarningSink(WarningSink sink) { m_warn = std::move(sink); }
    void setSavedNotice(SavedNotice notice) { m_savedNotice = std::move(notice); }
    void setWrittenCutCheck(WrittenCutCheck check) { m_check = std::move(check); }

    void saveCut();

private:
    const CutState &m_state;
    const Session &m_session;
    FrameMapLookup m_frames;
    FileDialogControl &m_dialog;
    DesktopLocationLookup m_desktopLocation;
    WarningSink m_warn;
    SavedNotice m_savedNotice;
    WrittenCutCheck m_check;
};

// The text of the notice that a cut of `lengthMs` was saved at `path`: its file name and length.
QString savedNoticeBody(const QString &path, qint64 lengthMs);
