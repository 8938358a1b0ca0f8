#include "playback/media_player.h"

#include "mpeg/frame_map.h"
#include "playback/decoder_device.h"
#include "playback/mp3_decoder.h"
#include "playback/silent_clock.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QEventLoop>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
// Without a sink the source is read this often, this far ahead of the silent clock.
constexpr int silentReadIntervalMs = 100;
constexpr qint64 silentReadAheadMs = 500;
} // namespace

// What plays: a sink reading a source that decodes from a decoder, declared in the order they must
// die (the sink reads the source, the source reads the decoder). Without a sink the silent clock
// keeps the time and reads the source itself.
struct MediaPlayer::Output
{
    std::shared_ptr<Mp3Decoder> decoder;
    std::unique_ptr<DecoderDevice> source;
    // A new sink for every start: one sink stopped and started again may stall without an error.
    std::unique_ptr<QAudioSink> sink;
};

struct MediaPlayer::Private
{
    std::shared_ptr<Mp3Decoder> decoder; // the open file
    Output output;
    SilentClock silentClock;
    QTimer silentReadTimer;
    // Fires when the heard position should have reached the end of the file.
    QTimer endTimer;
    Status state = Status::NotReady;
    bool pauseToggle = false;
    qint64 seekBaseMs = 0;     // where the current start began
    qint64 heardAtPauseMs = 0; // heard since that start when the pause began
    qint64 stoppedAtMs = 0;    // the position while stopped
    // Bumped by every open and close, so that an open whose scan was overtaken drops its result.
    quint64 openGeneration = 0;
    OpenFailure lastOpenFailure = OpenFailure::None;
    // The decoder that open() is scanning on a worker, and that worker.
    std::shared_ptr<Mp3Decoder> loadingDecoder;
    QThread *loadingWorker = nullptr;

    // Stops a running scan at its next read and waits the moment it takes the worker to end.
    void cancelLoad()
    {
        if (!loadingDecoder)
            return;
        loadingDecoder->cancelOpen();
        loadingWorker->wait();
        loadingDecoder.reset();
        loadingWorker = nullptr;
    }

    qint64 lengthMs() const { return decoder ? decoder->lengthMs() : 0; }
    qint64 heardSinceStartMs() const
    {
        if (state == Status::Paused)
            return heardAtPauseMs;
        return output.sink ? output.sink->processedUSecs() / 1000 : silentClock.elapsedMs();
    }
    // The end of the audio the source has given since the start.
    qint64 decodedEndMs() const { return seekBaseMs + (output.source ? output.source->deliveredMs() : 0); }
    // Where this playback ends: the length, or, once the source can give no more, the end of what it gave.
    qint64 endMs() const
    {
        if (!output.source || !output.source->atEnd())
            return lengthMs();
        return std::min(lengthMs(), decodedEndMs());
    }
};

MediaPlayer::MediaPlayer(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->endTimer.setSingleShot(true);
    connect(&d->endTimer, &QTimer::timeout, this, &MediaPlayer::checkForEnd);
    d->silentReadTimer.setInterval(silentReadIntervalMs);
    connect(&d->silentReadTimer, &QTimer::timeout, this, &MediaPlayer::readSilently);
}

MediaPlayer::~MediaPlayer()
{
    ++d->openGeneration;
    d->cancelLoad();
    // Events run by the teardown below find nothing open, so they start nothing.
    d->decoder.reset();
    d->state = Status::NotReady;
    const Output old = takeOutput();
}

bool MediaPlayer::open(const QByteArray &nativePath)
{
    close();
    const quint64 generation = ++d->openGeneration;
    d->lastOpenFailure = OpenFailure::None;

    // The scan reads the whole file: it runs on a worker while this thread keeps its events turning.
    // A close, another open or the player's end meanwhile cancels it.
    auto decoder = std::make_shared<Mp3Decoder>();
    bool opened = false;
    std::unique_ptr<QThread> worker(QThread::create([decoder, nativePath, &opened] { opened = decoder->open(nativePath); }));
    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QPointer<MediaPlayer> alive(this);
    d->loadingDecoder = decoder;
    d->loadingWorker = worker.get();
    worker->start();
    loop.exec();
    // The loop ends before the scan only when the application quits, which drops the load.
    const bool abandoned = !worker->isFinished();
    if (abandoned)
        decoder->cancelOpen();
    worker->wait();

    if (!alive)
        return false;
    if (d->loadingDecoder == decoder) {
        d->loadingDecoder.reset();
        d->loadingWorker = nullptr;
    }
    if (abandoned || generation != d->openGeneration)
        return false;
    d->lastOpenFailure = decoder->openFailure();
    if (!opened)
        return false;
    d->decoder = std::move(decoder);
    d->stoppedAtMs = 0;
    setState(Status::Stopped);
    return true;
}

OpenFailure MediaPlayer::lastOpenFailure() const { return d->lastOpenFailure; }

bool MediaPlayer::close()
{
    ++d->openGeneration;
    d->cancelLoad();
    if (!d->decoder)
        return false;
    const Output old = takeOutput();
    d->decoder.reset();
    setState(Status::NotReady);
    return true;
}

MediaPlayer::Status MediaPlayer::status() const { return d->state; }

int MediaPlayer::length() const { return int(d->lengthMs()); }

int MediaPlayer::position() const
{
    switch (d->state) {
    case Status::NotReady:
        return -1;
    case Status::Stopped:
        return int(d->stoppedAtMs);
    case Status::Playing:
    case Status::Paused:
        break;
    }
    return int(std::min(d->seekBaseMs + d->heardSinceStartMs(), d->endMs()));
}

int MediaPlayer::lengthSeconds() const { return length() / 1000; }

bool MediaPlayer::play(int fromMs)
{
    d->pauseToggle = false;
    if (!d->decoder)
        return false;
    if (fromMs != -1)
        return startAt(std::clamp<qint64>(fromMs, 0, d->lengthMs()));

    switch (d->state) {
    case Status::Playing:
        return true;
    case Status::Paused:
        return resumeOutput();
    case Status::Stopped:
        // Stopped means at the beginning, or at the end after playing to it: either way playing on
        // starts from the beginning.
        return startAt(0);
    case Status::NotReady:
        break;
    }
    return false;
}

bool MediaPlayer::togglePause()
{
    const bool resuming = d->pauseToggle;
    d->pauseToggle = !d->pauseToggle;
    if (resuming)
        return d->state == Status::Paused && resumeOutput();
    if (d->state != Status::Playing)
        return false;
    d->endTimer.stop();
    d->silentReadTimer.stop();
    // A suspended sink answers with the value of its last query, which may be a second old: what was
    // heard is read at the moment of the pause and kept for the whole of it.
    if (d->output.sink) {
        d->heardAtPauseMs = d->output.sink->processedUSecs() / 1000;
        d->output.sink->suspend();
    } else {
        d->silentClock.pause();
        d->heardAtPauseMs = d->silentClock.elapsedMs();
    }
    setState(Status::Paused);
    return true;
}

bool MediaPlayer::stop()
{
    if (!d->decoder)
        return false;
    const Output old = takeOutput();
    d->stoppedAtMs = 0;
    setState(Status::Stopped);
    return true;
}

std::optional<qint64> MediaPlayer::frameOffsetAtMs(qint64 positionMs) const
{
    if (!d->decoder)
        return std::nullopt;
    return d->decoder->frameMap().offsetAtMs(positionMs);
}

const FrameMap &MediaPlayer::frameMap() const
{
    static const FrameMap none;
    return d->decoder ? d->decoder->frameMap() : none;
}

void MediaPlayer::setState(Status state)
{
    if (d->state == state)
        return;
    d->state = state;
    emit statusChanged(state);
}

// Tearing a sink down runs pending events (its destructor processes them), so a press can be handled
// in the middle of a stop, a seek, a close or an end. Every such path therefore takes the output out
// of the player first, then sets the state it leads to, and lets the old output die last, when its
// own scope ends. A press handled then comes after that action and wins: it finds no trace of the
// old output, and nothing afterwards touches the state or the output it leaves.
MediaPlayer::Output MediaPlayer::takeOutput()
{
    d->endTimer.stop();
    d->silentReadTimer.stop();
    Output old = std::exchange(d->output, {});
    if (old.sink) {
        old.sink->disconnect(this);
        old.sink->stop();
    }
    return old;
}

bool MediaPlayer::startAt(qint64 positionMs)
{
    const Output old = takeOutput();
    // A sink that could not start is torn down with the old output, after the new state is set.
    std::unique_ptr<QAudioSink> unusableSink;
    Output &output = d->output;
    output.decoder = d->decoder;
    Mp3Decoder &decoder = *output.decoder;
    if (!decoder.seekToSample(positionMs * decoder.sampleRate() / 1000)) {
        // The file can no longer be read there: playback ends as at the end of the file.
        output = {};
        d->stoppedAtMs = positionMs;
        setState(Status::Stopped);
        return false;
    }
    d->seekBaseMs = positionMs;
    output.source = std::make_unique<DecoderDevice>(decoder);

    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(decoder.sampleRate());
    format.setChannelCount(decoder.channels());
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isNull() && device.isFormatSupported(format)) {
        auto sink = std::make_unique<QAudioSink>(device, format);
        sink->start(output.source.get());
        if (sink->error() == QAudio::NoError && sink->state() != QAudio::StoppedState) {
            connect(sink.get(), &QAudioSink::stateChanged, this, &MediaPlayer::onSinkStateChanged);
            output.sink = std::move(sink);
        } else {
            unusableSink = std::move(sink);
        }
    }
    if (!output.sink) {
        d->silentClock.start();
        d->silentReadTimer.start();
    }
    setState(Status::Playing);
    scheduleEndCheck();
    return true;
}

// A sink's count never falls below its last answer, the one read at the pause, and stands still while
// suspended, so the position goes on from the one frozen at the pause.
bool MediaPlayer::resumeOutput()
{
    if (d->output.sink) {
        d->output.sink->resume();
    } else {
        d->silentClock.resume();
        d->silentReadTimer.start();
    }
    setState(Status::Playing);
    scheduleEndCheck();
    return true;
}

void MediaPlayer::scheduleEndCheck()
{
    const qint64 remainingMs = d->endMs() - position();
    d->endTimer.start(int(std::max<qint64>(0, remainingMs)));
}

// The end is reached when what was heard reaches the end of the audio. A sink may report a little less
// than it played once it has drained, so an idle sink whose source is exhausted also counts as the end.
void MediaPlayer::checkForEnd()
{
    if (d->state != Status::Playing)
        return;
    const Output &output = d->output;
    const bool drained =
        output.sink && output.sink->state() == QAudio::IdleState && output.source && output.source->atEnd();
    const qint64 endMs = d->endMs();
    if (position() < endMs && !drained) {
        scheduleEndCheck();
        return;
    }
    // Audio that runs out well before the length could decode no further (the file was cut short or
    // changed on disk): playback ends as at the end of the file, but where the audio ended, which is
    // what was heard. One that ends within a few frames of the length has simply reached it.
    const qint64 stoppedAtMs = endMs + shortEndToleranceMs >= d->lengthMs() ? d->lengthMs() : endMs;
    const Output old = takeOutput();
    d->stoppedAtMs = stoppedAtMs;
    setState(Status::Stopped);
}

// With no sink the silent clock stands in for one: the source is read at the pace of the clock, a
// little ahead as a sink's buffer would be, so a file that can decode no further ends here too.
void MediaPlayer::readSilently()
{
    DecoderDevice *source = d->output.source.get();
    if (d->state != Status::Playing || d->output.sink || !source)
        return;
    QByteArray discarded(64 * 1024, Qt::Uninitialized);
    const qint64 wantedEndMs = d->seekBaseMs + d->heardSinceStartMs() + silentReadAheadMs;
    while (!source->atEnd() && d->decodedEndMs() < wantedEndMs) {
        if (source->read(discarded.data(), discarded.size()) <= 0)
            break;
    }
    if (source->atEnd()) {
        d->silentReadTimer.stop();
        scheduleEndCheck();
    }
}

void MediaPlayer::onSinkStateChanged(QAudio::State state)
{
    if (d->state != Status::Playing && d->state != Status::Paused)
        return;
    Output &output = d->output;
    if (state == QAudio::IdleState && output.source && output.source->atEnd()) {
        // The last data is written; give the sink the time it needs to be heard, then finish.
        d->endTimer.start(int(std::max<qint64>(0, d->endMs() - position())) + drainMarginMs);
        return;
    }
    if (state == QAudio::StoppedState && output.sink && output.sink->error() != QAudio::NoError) {
        // The output went away: carry on from what was heard on the silent clock, which reads on
        // from where the sink stopped reading.
        const qint64 heardMs = d->heardSinceStartMs();
        // This runs inside the sink's own signal, so it is deleted once that has returned; stopped by
        // its failure, it reads the source no more.
        output.sink->disconnect(this);
        output.sink.release()->deleteLater();
        d->silentClock.start(heardMs);
        if (d->state == Status::Paused) {
            d->silentClock.pause();
        } else {
            d->silentReadTimer.start();
            scheduleEndCheck();
        }
    }
}
