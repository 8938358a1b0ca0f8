#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The numbers are the dialog types the program was designed with.
enum class FileDialogType { Open = 0, Save = 1 };

// What one run of the file dialog is asked to show.
struct FileDialogRequest
{
    FileDialogType dialogType = FileDialogType::Open;
    QString initialName;     // a full path gives the initial folder and the name
    QStringList nameFilters; // Qt's form, "MP3 (*.mp3)"; empty shows every file
    // The folder shown first, ending with "/", never the current directory (start-up makes that
    // the program's): the initial name's folder when it is a full path, else for opening the
    // folder of the last file chosen in an open dialog, in this run or an earlier one, or the
    // user's Music folder, and for saving the desktop; the home folder where one does not exist.
    QString initialFolder;
};

// The folder an open dialog starts in when no earlier choice names one: Music, else home; with "/".
QString musicFolderPath();

// The folder of the last file chosen in an open dialog, kept between runs in the user's settings
// (the XDG config folder); empty when none was chosen yet.
QString lastOpenFolder();
void setLastOpenFolder(const QString &folder);

// "MP3|*.mp3" holds description and pattern pairs joined by bars; Qt writes them "MP3 (*.mp3)".
QStringList nameFiltersFromDialogFilter(const QString &dialogFilter);

// The window's file dialog: settings that keep their values between runs, and one call that
// shows the open or save dialog modal to the window.
class FileDialogControl
{
public:
    // Answers a request with the chosen full path, or nothing on cancel.
    using Runner = std::function<std::optional<QString>(const FileDialogRequest &)>;

    explicit FileDialogControl(QWidget *owner);

    FileDialogType dialogType() const { return m_dialogType; }
    void setDialogType(FileDialogType type) { m_dialogType = type; }
    QString dialogFileName() const { return m_dialogFileName; }
    void setDialogFileName(const QString &name) { m_dialogFileName = name; }
    QString dialogFilter() const { return m_dialogFilter; }
    void setDialogFilter(const QString &filter) { m_dialogFilter = filter; }

    // True on OK, with the chosen path in dialogFileName; false on cancel, leaving it as it was.
    bool runFileDialog();

    // Tests answer the dialog themselves; production shows Qt's dialog.
    void setRunner(Runner runner) { m_runner = std::move(runner); }

private:
    std::optional<QString> showDialog(const FileDialogRequest &request) const;

    QWidget *m_owner;
    FileDialogType m_dialogType = FileDialogType::Open;
    QString m_dialogFileName;
    QString m_dialogFilter;
    Runner m_runner;
};
