#pragma once

#include <QString>

#include <functional>

class QWidget;

// Where a controller tells the user, in one message, why something they asked for did not happen.
// The program shows it in a warning box over the window; tests capture the text instead.
using WarningSink = std::function<void(const QString &text)>;

// A sink that shows each text in a modal warning box titled `title`, over the window that holds
// `anchor` when the warning comes (no parent when `anchor` is null).
WarningSink warningBoxOver(const QWidget *anchor, const QString &title);
