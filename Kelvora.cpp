#include "mainwindow/Application.h"
#include "mainwindow/UFormAbout.h"
#include "mainwindow/frmMainForm.h"

#include <QApplication>
#include <QCommandLineParser>

namespace {

// --version and --help, answered before any window system is needed, so they work from a bare
// terminal too. Qt's own options (-platform, ...) pass through to QApplication.
void answerInformationOptions(int argc, char *argv[])
{
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Картотека лиц"));
    const QCommandLineOption help = options.addHelpOption();
    const QCommandLineOption version = options.addVersionOption();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!options.parse(arguments) || !(options.isSet(help) || options.isSet(version)))
        return;
    // A core application only, for the program's name and version in what is printed.
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvora"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.0"));
    if (options.isSet(version)) {
        QCoreApplication::setApplicationName(QStringLiteral("Кельвора"));
        options.showVersion();
    }
    options.showHelp();
}

} // namespace

int main(int argc, char *argv[])
{
    useRussianSystemLocale();
    answerInformationOptions(argc, argv);
    QApplication app(argc, argv);
    setUpApplication(app);

    // The main window fills the card table while it is created; the about box waits hidden.
    frmMain = new TfrmMain;
    frmAbout = new TfrmAbout;
    frmMain->showMaximized();
    const int result = QApplication::exec();
    delete frmAbout;
    delete frmMain;
    return result;
}
