#include "window/cut_saving.h"

#include "cutting/base_name.h"
#include "cutting/byte_range.h"
#include "cutting/cut_offsets.h"
#include "cutting/desktop_folder.h"
#include "cutting/file_bytes.h"
#include "window/file_dialog_control.h"
#include "window/session.h"

#include <QPushButton>

CutSaving::CutSaving(const CutState &state, const Session &session, QPushButton *saveButton, FileDialogControl &dialog,
                     QWidget *window, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_session(session)
    , m_dialog(dialog)
    , m_desktopLocation(standardDesktopLocation)
    , m_warn(warningBoxOver(window, QStringLiteral("保存")))
{
    connect(saveButton, &QPushButton::clicked, this, &CutSaving::saveCut);
}

void CutSaving::saveCut()
{
    const QString sourcePath = m_session.path();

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
    if (!m_session.identity() || sourceIdentityOf(sourcePath) != m_session.identity()) {
        m_warn(QStringLiteral("未保存：源文件在载入后已被修改或替换。"));
        return;
    }

    m_dialog.setDialogFileName(desktopFolderPath(m_desktopLocation) + baseNameOfPath(sourcePath)
                               + QStringLiteral("_cut.mp3"));
    m_dialog.setDialogType(FileDialogType::Save);
    if (!m_dialog.runFileDialog())
        return;
    if (!writeFileBytes(m_dialog.dialogFileName(), *cut))
        m_warn(QStringLiteral("未保存：无法写入目标文件。"));
}
