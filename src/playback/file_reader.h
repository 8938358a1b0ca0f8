#pragma once

#include <QtGlobal>

#include <atomic>
#include <memory>

// A file read block by block: libmpg123 asks for a few bytes at a time (a header, then a frame),
// and each of those costs a copy out of a block instead of a system call. The position is kept
// here, so a seek costs nothing until the next read.
//
// For a pass through the whole file, a second thread can read the next blocks while the caller
// works on the current one: copying a file out of the page cache costs about as much as
// libmpg123's scan of the same bytes, so the two share the copying and run side by side. The pass
// ends at the end of the file, where reading goes on block by block.
class FileReader
{
public:
    // Takes ownership of `descriptor`. Every read and seek fails once `cancelled` is set.
    FileReader(int descriptor, const std::atomic<bool> &cancelled);
    ~FileReader();
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;

    int descriptor() const { return m_descriptor; }

    // As read(2) and lseek(2) on the descriptor: the bytes read (0 at the end of the file), the new
    // position; −1 on an error, or once cancelled.
    qint64 read(char *data, qint64 maxBytes);
    qint64 seek(qint64 offsetBytes, int whence);

    // Until stopReadingAhead() or the end of the file, a thread of its own reads the blocks after
    // the one being read. Without a thread to spare, reading goes on block by block.
    void startReadingAhead();
    void stopReadingAhead();

private:
    class ReadAhead;

    bool fetchBlockAtPosition();

    const int m_descriptor;
    const std::atomic<bool> &m_cancelled;
    std::unique_ptr<char[]> m_ownBlock; // read into here when no thread reads ahead
    std::unique_ptr<ReadAhead> m_readAhead;
    const char *m_blockData = nullptr; // the block being read: in m_ownBlock or in the read-ahead
    qint64 m_blockOffsetBytes = 0;     // where in the file the block starts
    qint64 m_blockSizeBytes = 0;
    qint64 m_positionBytes = 0; // where the next read starts
};
