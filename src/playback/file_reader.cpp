#include "playback/file_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

namespace {

// Reading block by block serves playback and seeks, a frame or a few hundred at a time.
constexpr qint64 ownBlockBytes = 64 * 1024;
// Reading ahead serves a pass through the whole file: larger blocks, fewer hand-overs.
constexpr qint64 readAheadBlockBytes = 256 * 1024;
// Blocks the read-ahead may hold, the one being read included.
constexpr size_t readAheadBlocks = 4;

// pread(2) of up to `bytes`; −1 on an error.
qint64 readAt(int descriptor, char *data, qint64 bytes, qint64 offsetBytes)
{
    ssize_t got = 0;
    do
        got = pread(descriptor, data, size_t(bytes), off_t(offsetBytes));
    while (got < 0 && errno == EINTR);
    return got;
}

} // namespace

// A ring of blocks of the file, in order from where the reader asked last, that a thread of its
// own reads ahead. The reader reads blocks too rather than wait: the block it wants when nobody
// has it yet, and the next free one while the thread is busy with the one it wants. So the two
// share the copying out of the page cache, whichever of them is the faster.
class FileReader::ReadAhead
{
public:
    explicit ReadAhead(int descriptor)
        : m_descriptor(descriptor)
        , m_thread([this] { run(); })
    {}

    ~ReadAhead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // The block that starts at `offsetBytes`; empty at the end of the file, none on a read error.
    // It stays valid until the next call.
    std::optional<std::span<const char>> blockAt(qint64 offsetBytes)
    {
        std::unique_lock lock(m_mutex);
        if (m_holding) {
            m_holding = false;
            m_first = (m_first + 1) % readAheadBlocks;
            --m_claimed;
            m_changed.notify_all();
        }
        for (;;) {
            if (m_claimed == 0 || m_blocks[m_first].offsetBytes != offsetBytes) {
                restartAt(offsetBytes, lock);
                read(claim(), lock);
                continue;
            }
            const Block &block = m_blocks[m_first];
            if (block.read) {
                m_holding = true;
                if (block.sizeBytes < 0)
                    return std::nullopt;
                return std::span<const char>(block.bytes.get(), size_t(block.sizeBytes));
            }
            if (canClaim())
                read(claim(), lock);
            else
                m_changed.wait(lock);
        }
    }

private:
    struct Block
    {
        std::unique_ptr<char[]> bytes;
        qint64 offsetBytes = 0;
        qint64 sizeBytes = 0; // −1: the read failed
        bool read = false;    // false while being read
    };

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stopping || canClaim(); });
            if (m_stopping)
                return;
            m_threadReading = true;
            read(claim(), lock);
            m_threadReading = false;
            m_changed.notify_all();
        }
    }

    bool canClaim() const { return !m_ended && m_claimed < readAheadBlocks; }

    // The next block of the file, taken to be read by the caller.
    Block &claim()
    {
        Block &block = m_blocks[(m_first + m_claimed) % readAheadBlocks];
        block.offsetBytes = m_nextOffsetBytes;
        block.read = false;
        m_nextOffsetBytes += readAheadBlockBytes;
        ++m_claimed;
        return block;
    }

    // Reads a claimed block with the lock released: nobody else touches a block being read.
    void read(Block &block, std::unique_lock<std::mutex> &lock)
    {
        const qint64 offsetBytes = block.offsetBytes;
        lock.unlock();
        if (!block.bytes)
            block.bytes = std::make_unique_for_overwrite<char[]>(size_t(readAheadBlockBytes));
        const qint64 sizeBytes = readAt(m_descriptor, block.bytes.get(), readAheadBlockBytes, offsetBytes);
        lock.lock();
        block.sizeBytes = sizeBytes;
        block.read = true;
        // A short block is the end of the file (or an error): nothing after it is claimed.
        if (sizeBytes < readAheadBlockBytes)
            m_ended = true;
        m_changed.notify_all();
    }

    // Drops every block and starts the ring at `offsetBytes`, once the thread has no read under
    // way into one of them.
    void restartAt(qint64 offsetBytes, std::unique_lock<std::mutex> &lock)
    {
        m_changed.wait(lock, [this] { return !m_threadReading; });
        m_claimed = 0;
        m_nextOffsetBytes = offsetBytes;
        m_ended = false;
    }

    const int m_descriptor;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::array<Block, readAheadBlocks> m_blocks;
    size_t m_first = 0;           // the oldest block claimed
    size_t m_claimed = 0;         // blocks claimed from m_first on, read or being read, the held one included
    bool m_holding = false;       // the reader holds m_blocks[m_first]
    qint64 m_nextOffsetBytes = 0; // where the next block claimed starts
    bool m_threadReading = false;
    bool m_ended = true; // nothing more to claim: the end of the file, an error, or no start yet
    bool m_stopping = false;
    std::thread m_thread; // last, so that it starts once everything above is set
};

FileReader::FileReader(int descriptor, const std::atomic<bool> &cancelled)
    : m_descriptor(descriptor)
    , m_cancelled(cancelled)
{}

FileReader::~FileReader()
{
    m_readAhead.reset();
    ::close(m_descriptor);
}

qint64 FileReader::read(char *data, qint64 maxBytes)
{
    if (m_cancelled.load(std::memory_order_relaxed))
        return -1;
    qint64 doneBytes = 0;
    while (doneBytes < maxBytes) {
        const qint64 inBlockBytes = m_positionBytes - m_blockOffsetBytes;
        if (inBlockBytes < 0 || inBlockBytes >= m_blockSizeBytes) {
            if (!fetchBlockAtPosition())
                return -1;
            if (m_blockSizeBytes == 0)
                break; // the end of the file
            continue;
        }
        const qint64 takenBytes = std::min(maxBytes - doneBytes, m_blockSizeBytes - inBlockBytes);
        std::memcpy(data + doneBytes, m_blockData + inBlockBytes, size_t(takenBytes));
        doneBytes += takenBytes;
        m_positionBytes += takenBytes;
    }
    return doneBytes;
}

bool FileReader::fetchBlockAtPosition()
{
    m_blockOffsetBytes = m_positionBytes;
    m_blockSizeBytes = 0;
    if (m_readAhead) {
        const std::optional<std::span<const char>> block = m_readAhead->blockAt(m_positionBytes);
        if (!block)
            return false;
        if (!block->empty()) {
            m_blockData = block->data();
            m_blockSizeBytes = qint64(block->size());
            return true;
        }
        // The pass has come to the end of the file; what is read after it is read block by block.
        stopReadingAhead();
    }
    if (!m_ownBlock)
        m_ownBlock = std::make_unique_for_overwrite<char[]>(size_t(ownBlockBytes));
    const qint64 sizeBytes = readAt(m_descriptor, m_ownBlock.get(), ownBlockBytes, m_positionBytes);
    if (sizeBytes < 0)
        return false;
    m_blockData = m_ownBlock.get();
    m_blockSizeBytes = sizeBytes;
    return true;
}

qint64 FileReader::seek(qint64 offsetBytes, int whence)
{
    if (m_cancelled.load(std::memory_order_relaxed))
        return -1;
    qint64 baseBytes = 0;
    if (whence == SEEK_CUR) {
        baseBytes = m_positionBytes;
    } else if (whence == SEEK_END) {
        struct stat info
        {};
        if (fstat(m_descriptor, &info) != 0)
            return -1;
        baseBytes = info.st_size;
    } else if (whence != SEEK_SET) {
        return -1;
    }
    if (baseBytes + offsetBytes < 0)
        return -1;
    m_positionBytes = baseBytes + offsetBytes;
    return m_positionBytes;
}

void FileReader::startReadingAhead()
{
    if (m_readAhead)
        return;
    try {
        m_readAhead = std::make_unique<ReadAhead>(m_descriptor);
    } catch (const std::system_error &) {
        return; // no thread to be had: every block is read when it is needed
    }
    m_blockSizeBytes = 0; // the next read fetches from the read-ahead
}

void FileReader::stopReadingAhead()
{
    // The block being read lies in the read-ahead's ring, which goes with it.
    m_readAhead.reset();
    m_blockSizeBytes = 0;
}
