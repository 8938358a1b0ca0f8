#pragma once

#include "playback/audio_output.h"
#include "playback/silent_clock.h"

#include <QTimer>

// The output when nothing can be heard: the silent clock keeps the time, and the decoder is read
// at the clock's pace, a little ahead as a server's buffer would be, so that a file that can decode
// no further ends here too. Lives and decodes on the GUI thread; never emits lost().
class SilentOutput : public AudioOutput
{
    Q_OBJECT

public:
    explicit SilentOutput(QObject *parent = nullptr);

    bool start(std::shared_ptr<Mp3Decoder> decoder, qint64 fromMs) override;
    void pause() override;
    void resume() override;
    void stop() override;
    qint64 heardMs() const override;
    std::optional<qint64> audioEndMs() const override;

private:
    void readAhead();

    std::shared_ptr<Mp3Decoder> m_decoder;
    SilentClock m_clock;
    QTimer m_readTimer;
    qint64 m_startMs = 0;
    qint64 m_decodedBytes = 0;
};
