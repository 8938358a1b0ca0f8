// The playback floor of the stack: the plainest Qt program that plays an MP3. A shown window,
// and a QAudioSink with Qt's default buffer pulling 16-bit PCM from a QIODevice that calls
// mpg123_read; nothing of the program. Whatever this costs beyond `mpg123 -o pulse` is what Qt's
// sink costs (on Qt 6.4 it polls its source every 20 ms on the thread that owns it).
//
// Usage: bare_player FILE
#include <QApplication>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QWidget>

#include <mpg123.h>

#include <cstdio>

namespace {

class Mpg123Device : public QIODevice
{
public:
    explicit Mpg123Device(mpg123_handle *handle)
        : m_handle(handle)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_ended; }

protected:
    qint64 readData(char *data, qint64 maxBytes) override
    {
        size_t done = 0;
        if (mpg123_read(m_handle, reinterpret_cast<unsigned char *>(data), size_t(maxBytes), &done) != MPG123_OK)
            m_ended = true;
        return qint64(done);
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    mpg123_handle *m_handle;
    bool m_ended = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_player FILE\n");
        return 2;
    }
    mpg123_init();
    mpg123_handle *handle = mpg123_new(nullptr, nullptr);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (!handle || mpg123_open(handle, argv[1]) != MPG123_OK
        || mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    mpg123_format_none(handle);
    mpg123_format(handle, rate, channels, MPG123_ENC_SIGNED_16);

    QWidget window;
    window.resize(310, 354);
    window.show();

    QAudioFormat format;
    format.setSampleRate(int(rate));
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    Mpg123Device source(handle);
    QAudioSink sink(QMediaDevices::defaultAudioOutput(), format);
    QObject::connect(&sink, &QAudioSink::stateChanged, &application, [&](QAudio::State state) {
        if (state == QAudio::IdleState && source.atEnd())
            application.quit();
    });
    sink.start(&source);
    const int result = QApplication::exec();
    mpg123_delete(handle);
    return result;
}
