/*
 * Makes warning sinks that show each text in a modal Qt warning box.
 */
#include "window/user_warning.h"

#include <QMessageBox>
#include <QWidget>

WarningSink warningBoxOver(const QWidget *anchor, const QString &title)
{
    return [anchor, title](const QString &text) {
        QMessageBox::warning(anchor ? anchor->window() : nullptr, title, text);
    };
}
