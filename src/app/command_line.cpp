#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// Options QGuiApplication takes from argv itself; accepted here so they reach it, and kept out of
// the help text as Qt's, not ours.
void addQtOptions(QCommandLineParser &parser)
{
    const QStringList withValue{"platform", "platformpluginpath", "platformtheme", "plugin", "display",
                                "geometry", "qwindowgeometry", "title", "qwindowtitle", "qwindowicon",
                                "style", "stylesheet", "session", "name"};
    for (const QString &name : withValue) {
        QCommandLineOption option(name, QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    const QStringList flags{"reverse", "widgetcount", "nograb", "dograb", "sync"};
    for (const QString &name : flags) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// The argv entries that hold the positional arguments, in order: Qt decodes argv into QStrings,
// which cannot give back a name that is not valid in the locale's encoding, so each positional
// argument is found again among the raw entries it was decoded from.
QList<QByteArray> rawPositionalArguments(const QStringList &positional, int argc, const char *const *argv)
{
    QList<QByteArray> raw;
    int next = 1;
    for (const QString &argument : positional) {
        while (next < argc && QString::fromLocal8Bit(argv[next]) != argument)
            ++next;
        raw.append(next < argc ? QByteArray(argv[next++]) : argument.toLocal8Bit());
    }
    return raw;
}

} // namespace

CommandLine readCommandLine(int argc, const char *const *argv)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Cut a ringtone out of an MP3 file."));
    // Qt's options are single-dash words (-platform xcb), not bundles of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Qt's own help option would add --help-all, which lists Qt's options.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("An MP3 file to open."),
                                 QStringLiteral("[FILE]"));
    addQtOptions(parser);

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    CommandLine result;
    if (!parser.parse(arguments)) {
        result.action = CommandLine::Action::FailAndExit;
        result.text = QStringLiteral("%1: %2\n%3\n")
                          .arg(QCoreApplication::applicationName().toLower(), parser.errorText(),
                               parser.helpText().section(QLatin1Char('\n'), 0, 0));
        return result;
    }
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::PrintAndExit;
        result.text = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::PrintAndExit;
        result.text = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                     QCoreApplication::applicationVersion());
        return result;
    }
    QList<QByteArray> files = rawPositionalArguments(parser.positionalArguments(), argc, argv);
    if (!files.isEmpty())
        result.fileToOpen = files.takeFirst();
    result.ignoredFiles = files;
    return result;
}
