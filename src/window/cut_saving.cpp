#include "window/cut_saving.h"

#include "cutting/base_name.h"
#include "cutting/byte_range.h"
#include "cutting/cut_offsets.h"
#include "cutting/desktop_folder.h"
#include "cutting/file_bytes.h"
#include "cutting/fitting_name.h"
#include "window/file_dialog_control.h"

#include <QFile>
#include <QPushButton>

CutSaving::CutSaving(const CutState &state, QPushButton *saveButton, FileDialogControl &dialog, QWidget *window,
                     QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_dialog(dialog)
    , m_desktopLocation(standardDesktopLocation)
    , m_warn(warningBoxOver(window, QStringLiteral("保存")))
{
    connect(saveButton, &QPushButton::clicked, this, &CutSaving::saveCut);
}

void CutSaving::recordLoadedSource(const QByteArray &nativePath)
{
    m_sourcePath = nativePath;
    m_loadedSource = sourceIdentityOf(nativePath);
}

void CutSaving::saveCut()
{
    const QByteArray &sourcePath = m_sourcePath;

    // Problems are told before the dialog: nobody should pick a name for nothing.
    const qint64 count = m_state.cutEndOffset - m_state.cutStartOffset;
    if (count <= 0) {
        m_warn(QStringLiteral("未保存：结束位置不在起始位置之后。"));
        return;
    }
    if (m_state.framesMarked && *m_state.framesMarked < fewestAudibleFrames) {
        m_warn(QStringLiteral("未保存：标记的片段太短，解码后没有声音。"));
        return;
    }
    // Only the marked range is read, and before the dialog, so the source itself can be chosen
    // as the target. A source that shrank since it was marked cannot give the marked range.
    const std::optional<QByteArray> cut = readFileRange(sourcePath, requestedRange(m_state.cutStartOffset, count));
    if (!cut) {
        m_warn(QStringLiteral("未保存：无法读取源文件中标记的片段。"));
        return;
    }
    // Looked at after the read, so that a file put in place before or during it is caught.
    if (!m_loadedSource || sourceIdentityOf(sourcePath) != m_loadedSource) {
        m_warn(QStringLiteral("未保存：源文件在载入后已被修改或替换。"));
        return;
    }

    // A long source name would give a proposal the file system refuses, which the dialog only
    // shows by a grey Save button.
    m_dialog.setDialogFileName(
        fittingPath(desktopFolderPath(m_desktopLocation), baseNameOfPath(QFile::decodeName(sourcePath)),
                    QStringLiteral("_cut.mp3")));
    m_dialog.setDialogType(FileDialogType::Save);
    if (!m_dialog.runFileDialog())
        return;
    if (!writeFileBytes(m_dialog.dialogFileName(), *cut))
        m_warn(QStringLiteral("未保存：无法写入目标文件。"));
}
