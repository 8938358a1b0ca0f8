#pragma once

#include "cutting/cut_state.h"
#include "playback/media_player.h"
#include "window/cut_marking.h"
#include "window/cut_saving.h"
#include "window/file_dialog_control.h"
#include "window/key_shortcuts.h"
#include "window/playback_control.h"
#include "window/pointer_router.h"
#include "window/session.h"
#include "window/transport_buttons.h"

#include <QTimer>
#include <QWidget>

class CanvasWidget;
class DrawingSurface;
class QLineEdit;
class QPushButton;
class TimelineRuler;

// The one window: a frameless 310 × 354 canvas with the path box and the three cutting buttons
// on it, and the timer, player and file dialog behind it.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(TimelineRuler &ruler, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Paints the skin and makes it the canvas's background, draws the ruler and the buttons over
    // it, and only then shows the window, whose first paint is therefore complete.
    void onMainWindowCreated();
    void setRoundedRegion(int cornerSize);

    // Loads the file named by `nativePath` (the file system's own bytes, which need not be valid
    // UTF-8) as if it had been chosen in the open dialog, in place of any file loaded before.
    void openFile(const QByteArray &nativePath);
    // The same at the window's next paint, which right after start-up is its first (a file named
    // on the command line).
    void openFileWhenShown(const QByteArray &nativePath);

    CanvasWidget &canvasWidget() { return *m_canvas; }
    DrawingSurface &canvas();
    QLineEdit &pathBox() { return *m_pathBox; }
    QPushButton &startButton() { return *m_startButton; }
    QPushButton &endButton() { return *m_endButton; }
    QPushButton &saveButton() { return *m_saveButton; }
    QTimer &clock() { return m_clock; }
    MediaPlayer &player() { return m_player; }
    Session &session() { return m_session; }
    FileDialogControl &dialog() { return m_dialog; }
    PlaybackControl &playback() { return m_playback; }
    TransportButtons &transportButtons() { return m_transportButtons; }
    PointerRouter &pointerRouter() { return m_pointerRouter; }
    CutState &cutState() { return m_cutState; }
    CutMarking &cutMarking() { return m_cutMarking; }
    CutSaving &cutSaving() { return m_cutSaving; }

protected:
    // An MP3 file dropped on the window opens as if chosen in the dialog, in place of the file
    // loaded before, if any.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // The canvas's tooltips over the painted buttons, and its first paint.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *makeButton(const QString &objectName, const QString &caption, const QRect &geometry);

    TimelineRuler &m_ruler;
    CanvasWidget *m_canvas;
    QLineEdit *m_pathBox;
    QPushButton *m_startButton;
    QPushButton *m_endButton;
    QPushButton *m_saveButton;
    QTimer m_clock;
    MediaPlayer m_player;
    Session m_session;
    FileDialogControl m_dialog;
    PlaybackControl m_playback;
    TransportButtons m_transportButtons;
    PointerRouter m_pointerRouter;
    CutState m_cutState;
    CutMarking m_cutMarking;
    CutSaving m_cutSaving;
    KeyShortcuts m_keyShortcuts;
    QByteArray m_fileToOpenWhenShown;
    QByteArray m_draggedMp3Path; // the file the drag over the window carries, read as it entered
};

// The diagonal blue skin with its thin black border along rows 0 and height − 2 and columns 0
// and width − 2.
void paintBackground(DrawingSurface &canvas);
