/*
 * Binds the window's keys to the same actions their buttons run and writes each key into a
 * tooltip. Each key is a QShortcut owned by the window, so it acts while that window is active.
 * The start, end and save keys go through click(), which does nothing on a disabled button.
 */
#include "window/key_shortcuts.h"

#include "playback/media_player.h"
#include "window/playback_control.h"
#include "window/pointer_router.h"

#include <QPushButton>
#include <QShortcut>
#include <QWidget>

KeyShortcuts::KeyShortcuts(const Targets &targets, QObject *parent)
    : QObject(parent)
    , m_targets(targets)
{
    add(playPauseKey(), [this] { playOrPause(); });
    add(stopKey(), [this] { m_targets.playback.runButtonAction(TransportButton::Stop); });
    add(markStartKey(), [this] { m_targets.startButton.click(); });
    add(markEndKey(), [this] { m_targets.endButton.click(); });
    add(saveKey(), [this] { m_targets.saveButton.click(); });
    add(closeKey(), [this] { m_targets.pointer.closeWindow(); });

    m_targets.startButton.setToolTip(toolTipForKey(markStartKey()));
    m_targets.endButton.setToolTip(toolTipForKey(markEndKey()));
    m_targets.saveButton.setToolTip(toolTipForKey(saveKey()));
}

QString KeyShortcuts::toolTipForKey(const QKeySequence &key)
{
    return QStringLiteral("快捷键：%1").arg(key.toString(QKeySequence::NativeText));
}

QString KeyShortcuts::toolTipFor(TransportButton button)
{
    switch (button) {
    case TransportButton::PlayLoad:
    case TransportButton::Pause:
        return toolTipForKey(playPauseKey());
    case TransportButton::Stop:
        return toolTipForKey(stopKey());
    // None has no key, so it leaves the switch and gets the empty tooltip.
    case TransportButton::None:
        break;
    }
    return {};
}

void KeyShortcuts::add(const QKeySequence &key, const std::function<void()> &action)
{
    // A held key acts once: Space held down must not toggle play and pause on every repeat.
    auto *shortcut = new QShortcut(key, &m_targets.window);
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, this, action);
}

void KeyShortcuts::playOrPause()
{
    // Decided anew at each press from the player's status: any status other than Playing takes the
    // PlayLoad action.
    const bool playing = m_targets.player.status() == MediaPlayer::Status::Playing;
    m_targets.playback.runButtonAction(playing ? TransportButton::Pause : TransportButton::PlayLoad);
}
