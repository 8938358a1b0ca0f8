#include "window/cut_saving.h"

#include "cutting/base_name.h"
#include "cutting/cut_offsets.h"
#include "cutting/desktop_folder.h"
#include "cutting/file_bytes.h"
#include "cutting/fitting_name.h"
#include "notification/desktop_notice.h"
#include "window/file_dialog_control.h"
#include "window/session.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>

QString savedNoticeBody(const QString &path, qint64 lengthMs)
{
    return QStringLiteral("%1，时长 %2 秒").arg(QFileInfo(path).fileName(), QString::number(double(lengthMs) / 1000, 'f', 1));
}

CutSaving::CutSaving(const CutState &state, const Session &session, FrameMapLookup frames, QPushButton *saveButton,
                     FileDialogControl &dialog, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_session(session)
    , m_frames(std::move(frames))
    , m_dialog(dialog)
    , m_desktopLocation(standardDesktopLocation)
    , m_warn(warningBoxOver(window, QStringLiteral("保存")))
    , m_savedNotice([](const QString &path, qint64 lengthMs) {
        DesktopNotice().show(QStringLiteral("铃声已保存"), savedNoticeBody(path, lengthMs));
    })
    , m_check(decodesAsAssembled)
{
    connect(saveButton, &QPushButton::clicked, this, &CutSaving::saveCut);
}

void CutSaving::saveCut()
{
    const QByteArray sourcePath = m_session.nativePath();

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
    // Only the tags and the frames the cut needs are read, and before the dialog, so the source
    // itself can be chosen as the target. A source that shrank since it was marked cannot give them.
    const std::optional<AssembledCut> cut = assembleCut(sourcePath, m_frames(), m_state.cutStartMs, m_state.cutEndMs);
    if (!cut) {
        m_warn(QStringLiteral("未保存：无法读取源文件中标记的片段。"));
        return;
    }
    // Looked at after the read, so that a file put in place before or during it is caught.
    if (!m_session.identity() || sourceIdentityOf(sourcePath) != m_session.identity()) {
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
    const QString target = m_dialog.dialogFileName();
    const WrittenCheck check = [&](const QString &writtenPath) { return m_check(writtenPath, *cut); };
    switch (writeCheckedFileBytes(target, cut->bytes, check)) {
    case WriteResult::Written:
        m_savedNotice(target, cut->lengthMs());
        break;
    case WriteResult::WriteFailed:
        m_warn(QStringLiteral("未保存：无法写入目标文件。"));
        break;
    case WriteResult::CheckFailed:
        m_warn(QStringLiteral("未保存：写入的片段解码后的长度与标记的不符。"));
        break;
    }
}
