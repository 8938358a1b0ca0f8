#include "playback/media_player.h"

#include "mpeg/frame_map.h"
#include "playback/mp3_decoder.h"
#include "playback/pulse_output.h"
#include "playback/silent_output.h"

#include <QThread>
#include <QTimer>

#include <algorithm>

struct MediaPlayer::Private
{
    std::shared_ptr<Mp3Decoder> decoder; // the open file
    PulseOutput sound;
    SilentOutput silent;
    AudioOutput *output = nullptr; // the one playing or paused; null while stopped
    QTimer endTimer;
    Status state = Status::NotReady;
    bool pauseToggle = false;
    qint64 stoppedAtMs = 0; // the position while stopped
    // Bumped by every open and close, so that a load that was overtaken drops its result.
    quint64 openGeneration = 0;
    // The decoder being loaded on a worker, and that worker.
    std::shared_ptr<Mp3Decoder> loadingDecoder;
    std::unique_ptr<QThread> loadingWorker;

    // Stops a running scan at its next read and waits the moment it takes the worker to end.
    void cancelLoad()
    {
        if (!loadingWorker)
            return;
        loadingDecoder->cancelOpen();
        loadingWorker->wait();
        loadingWorker.reset();
        loadingDecoder.reset();
    }

    qint64 lengthMs() const { return decoder ? decoder->lengthMs() : 0; }
    // Where this playback ends: the length, or, once the decoder can give no more, the end of what it gave.
    qint64 endMs() const
    {
        const std::optional<qint64> audioEndMs = output ? output->audioEndMs() : std::nullopt;
        return std::min(lengthMs(), audioEndMs.value_or(lengthMs()));
    }
};

MediaPlayer::MediaPlayer(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->endTimer.setSingleShot(true);
    connect(&d->endTimer, &QTimer::timeout, this, &MediaPlayer::checkForEnd);
    connect(&d->sound, &AudioOutput::lost, this, &MediaPlayer::onSoundLost);
    for (AudioOutput *output : {static_cast<AudioOutput *>(&d->sound), static_cast<AudioOutput *>(&d->silent)}) {
        connect(output, &AudioOutput::audioEnded, this, [this, output] {
            if (d->output == output && d->state == Status::Playing)
                scheduleEndCheck();
        });
    }
}

MediaPlayer::~MediaPlayer()
{
    ++d->openGeneration;
    d->cancelLoad();
    stopOutput();
}

void MediaPlayer::open(const QByteArray &nativePath)
{
    close();
    const quint64 generation = ++d->openGeneration;
    // The scan reads the whole file: it runs on a worker, and its end is posted back here.
    auto decoder = std::make_shared<Mp3Decoder>();
    d->loadingDecoder = decoder;
    d->loadingWorker.reset(QThread::create([decoder, nativePath] { decoder->open(nativePath); }));
    connect(d->loadingWorker.get(), &QThread::finished, this, [this, generation] { finishLoad(generation); });
    d->loadingWorker->start();
    emit loading();
}

void MediaPlayer::finishLoad(quint64 generation)
{
    if (generation != d->openGeneration || !d->loadingWorker)
        return;
    d->loadingWorker->wait(); // already finished: this orders its writes before the reads below
    d->loadingWorker.reset();
    std::shared_ptr<Mp3Decoder> decoder = std::exchange(d->loadingDecoder, nullptr);
    const OpenFailure failure = decoder->openFailure();
    if (failure != OpenFailure::None || decoder->sampleRate() <= 0) {
        emit loadFailed(failure == OpenFailure::None ? OpenFailure::NotMp3 : failure);
        return;
    }
    d->decoder = std::move(decoder);
    d->stoppedAtMs = 0;
    setState(Status::Stopped);
    emit loaded();
}

bool MediaPlayer::isLoading() const { return d->loadingWorker != nullptr; }

bool MediaPlayer::close()
{
    ++d->openGeneration;
    d->cancelLoad();
    if (!d->decoder)
        return false;
    stopOutput();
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
    return int(std::min(d->output->heardMs(), d->endMs()));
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
        return resume();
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
        return d->state == Status::Paused && resume();
    if (d->state != Status::Playing)
        return false;
    d->endTimer.stop();
    d->output->pause();
    setState(Status::Paused);
    return true;
}

bool MediaPlayer::stop()
{
    if (!d->decoder)
        return false;
    stopOutput();
    d->stoppedAtMs = 0;
    setState(Status::Stopped);
    return true;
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

void MediaPlayer::stopOutput()
{
    d->endTimer.stop();
    if (AudioOutput *output = std::exchange(d->output, nullptr))
        output->stop();
}

// The sound server first, which reconnects when it was lost; the silent clock when it cannot seek
// there, and the end of playback when neither can.
bool MediaPlayer::startAt(qint64 positionMs)
{
    stopOutput();
    for (AudioOutput *output : {static_cast<AudioOutput *>(&d->sound), static_cast<AudioOutput *>(&d->silent)}) {
        if (output->start(d->decoder, positionMs)) {
            d->output = output;
            break;
        }
    }
    if (!d->output) {
        // The file can no longer be read there: playback ends as at the end of the file.
        d->stoppedAtMs = positionMs;
        setState(Status::Stopped);
        return false;
    }
    setState(Status::Playing);
    scheduleEndCheck();
    return true;
}

bool MediaPlayer::resume()
{
    d->output->resume();
    setState(Status::Playing);
    scheduleEndCheck();
    return true;
}

// When the audio should have been heard to its end; the output says when the decoding ends sooner
// than the length (a file cut short on disk), and this is asked again then.
void MediaPlayer::scheduleEndCheck()
{
    const qint64 remainingMs = d->endMs() - position();
    d->endTimer.start(int(std::max<qint64>(0, remainingMs)));
}

// The end is reached when what was heard reaches the end of the audio.
void MediaPlayer::checkForEnd()
{
    if (d->state != Status::Playing)
        return;
    const qint64 endMs = d->endMs();
    if (position() < endMs) {
        scheduleEndCheck();
        return;
    }
    // Audio that runs out well before the length could decode no further (the file was cut short or
    // changed on disk): playback ends as at the end of the file, but where the audio ended, which is
    // what was heard. One that ends within a few frames of the length has simply reached it.
    const qint64 stoppedAtMs = endMs + shortEndToleranceMs >= d->lengthMs() ? d->lengthMs() : endMs;
    stopOutput();
    d->stoppedAtMs = stoppedAtMs;
    setState(Status::Stopped);
}

// The server refused or went away: a stretch it carried goes on on the silent clock from what was
// heard, paused if it was paused.
void MediaPlayer::onSoundLost()
{
    // News of an earlier connection, overtaken by a play that connects again, is left behind.
    if (d->output != &d->sound || !d->sound.isLost())
        return;
    const qint64 heardMs = std::min(d->sound.heardMs(), d->endMs());
    const bool wasHeard = d->sound.reachedServer();
    d->sound.stop();
    d->output = nullptr;
    if (d->silent.start(d->decoder, heardMs))
        d->output = &d->silent;
    qCInfo(quenvoxAudio) << "playing on silently from" << heardMs << "ms";
    if (!d->output) {
        d->endTimer.stop();
        d->stoppedAtMs = heardMs;
        setState(Status::Stopped);
    } else if (d->state == Status::Paused) {
        d->silent.pause();
    } else {
        scheduleEndCheck();
    }
    if (wasHeard)
        emit soundOutputLost();
    else
        emit noSoundOutput();
}
