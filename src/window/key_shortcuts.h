#pragma once

#include "window/transport_buttons.h"

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <functional>

class MediaPlayer;
class PlaybackControl;
class PointerRouter;
class QPushButton;
class QWidget;

// The keys of the window: each runs exactly what the pointer runs on its button. Space is PlayLoad
// while nothing plays (the open dialog while nothing is loaded) and Pause while playing; Escape is
// Stop; "[" and "]" click 起始位置 and 结束位置, Ctrl+S clicks 保存 (a disabled button ignores
// them, as it ignores the pointer); Ctrl+Q closes as the close box does. The push buttons show
// their key in their tooltips.
class KeyShortcuts : public QObject
{
    Q_OBJECT

public:
    struct Targets
    {
        QWidget &window;
        MediaPlayer &player;
        PlaybackControl &playback;
        PointerRouter &pointer;
        QPushButton &startButton;
        QPushButton &endButton;
        QPushButton &saveButton;
    };

    explicit KeyShortcuts(const Targets &targets, QObject *parent = nullptr);

    static QKeySequence playPauseKey() { return QKeySequence(Qt::Key_Space); }
    static QKeySequence stopKey() { return QKeySequence(Qt::Key_Escape); }
    static QKeySequence markStartKey() { return QKeySequence(Qt::Key_BracketLeft); }
    static QKeySequence markEndKey() { return QKeySequence(Qt::Key_BracketRight); }
    static QKeySequence saveKey() { return QKeySequence(Qt::CTRL | Qt::Key_S); }
    static QKeySequence closeKey() { return QKeySequence(Qt::CTRL | Qt::Key_Q); }

    // "快捷键：<key>", as the tooltips show it.
    static QString toolTipForKey(const QKeySequence &key);
    // The tooltip over a painted transport button; empty for None.
    static QString toolTipFor(TransportButton button);

private:
    void add(const QKeySequence &key, const std::function<void()> &action);
    void playOrPause();

    Targets m_targets;
};
