#include "window/file_dialog_control.h"

#include "cutting/desktop_folder.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString lastOpenFolderKey = QStringLiteral("openDialog/lastFolder");

// Named afresh each time, so the XDG config folder in force at that moment is the one used.
QSettings userSettings()
{
    return QSettings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         + QStringLiteral("/quenvox/quenvox.conf"),
                     QSettings::IniFormat);
}

QString initialFolderFor(FileDialogType type, const QString &initialName)
{
    const QFileInfo initial(initialName);
    if (!initialName.isEmpty() && initial.isAbsolute())
        return existingFolderOrHome(initial.absolutePath());
    if (type == FileDialogType::Save)
        return desktopFolderPath();
    // A remembered folder that has gone since gives way to Music, as if none were remembered.
    const QString remembered = lastOpenFolder();
    return !remembered.isEmpty() && QFileInfo(remembered).isDir() ? withTrailingSeparator(remembered)
                                                                  : musicFolderPath();
}

} // namespace

QString lastOpenFolder() { return userSettings().value(lastOpenFolderKey).toString(); }

void setLastOpenFolder(const QString &folder) { userSettings().setValue(lastOpenFolderKey, folder); }

QString musicFolderPath()
{
    return existingFolderOrHome(QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
}

QStringList nameFiltersFromDialogFilter(const QString &dialogFilter)
{
    QString text = dialogFilter;
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    if (text.isEmpty())
        return {};
    if (!text.endsWith(QLatin1String("||")))
        text += QLatin1String("||");

    // Pairs run until the empty pair that "||" makes; patterns are separated by ";" there and by
    // spaces in Qt's form.
    const QStringList parts = text.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &description = parts[i];
        const QString &pattern = parts[i + 1];
        if (description.isEmpty() && pattern.isEmpty())
            break;
        const QString patterns = pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return filters;
}

FileDialogControl::FileDialogControl(QWidget *owner)
    : m_owner(owner)
{}

bool FileDialogControl::runFileDialog()
{
    const FileDialogRequest request{m_dialogType, m_dialogFileName, nameFiltersFromDialogFilter(m_dialogFilter),
                                    initialFolderFor(m_dialogType, m_dialogFileName)};
    const std::optional<QString> chosen = m_runner ? m_runner(request) : showDialog(request);
    if (!chosen || chosen->isEmpty())
        return false;
    m_dialogFileName = *chosen;
    if (m_dialogType == FileDialogType::Open)
        setLastOpenFolder(QFileInfo(*chosen).absolutePath());
    return true;
}

std::optional<QString> FileDialogControl::showDialog(const FileDialogRequest &request) const
{
    QFileDialog dialog(m_owner);
    const bool saving = request.dialogType == FileDialogType::Save;
    // Open wants an existing file; save accepts a new name and asks before overwriting one.
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.nameFilters.isEmpty())
        dialog.setNameFilters(request.nameFilters);
    // Set even when empty of a name: left alone, Qt's dialog starts in the current directory.
    dialog.setDirectory(request.initialFolder);
    if (!request.initialName.isEmpty())
        dialog.selectFile(QFileInfo(request.initialName).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
