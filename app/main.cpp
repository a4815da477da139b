#include "BusyCursor.h"
#include "Clock.h"
#include "CommandLine.h"
#include "ConnectionWatch.h"
#include "DialogRunner.h"
#include "GuardedApplication.h"
#include "MasterdataWindows.h"
#include "ProcessHeap.h"
#include "Prompt.h"
#include "ReportWindows.h"
#include "StocktakeWindows.h"
#include "Shell.h"
#include "TillSetupWindows.h"
#include "StockWindows.h"
#include "TradeWindows.h"
#include "SeedProvider.h"
#include "SqlDate.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTextStream>
#include <QTranslator>

#include <sys/prctl.h>
#include <sys/resource.h>

int main(int argc, char *argv[])
{
    tevaro::ProcessHeap::keepFreedMemory();
    tevaro::SqlDate::pinLocalTimeZone();
    // Operator and cashier passwords pass through this process: no core file
    // may keep them.
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    prctl(PR_SET_DUMPABLE, 0);
    QCoreApplication::setOrganizationName(QStringLiteral("Tevaro"));
    QCoreApplication::setApplicationName(QStringLiteral("tevaro"));

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    if (tevaro::CommandLine::wantsCommandLine(arguments)) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return tevaro::CommandLine::run(arguments, out, err);
    }

    tevaro::GuardedApplication app(argc, argv);
    tevaro::BusyCursor::install();
    // The manager and the main window end the program themselves.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's own dialogs and menus (file and print dialogs, edit menus) in Chinese too.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QSettings settings;
    tevaro::MessageBoxPrompt prompt;
    // No act runs on a server session the server has ended.
    tevaro::ConnectionWatch connectionWatch(prompt);
    tevaro::ModalDialogRunner dialogs;
    tevaro::SystemClock clock;
    tevaro::WindowRegistry registry;
    tevaro::MasterdataWindows::registerWindows(registry);
    tevaro::TradeWindows::registerWindows(registry);
    tevaro::StockWindows::registerWindows(registry);
    tevaro::ReportWindows::registerWindows(registry);
    tevaro::StocktakeWindows::registerWindows(registry);
    tevaro::TillSetupWindows::registerWindows(registry);
    tevaro::Shell shell(settings, prompt, dialogs, clock, registry, tevaro::seedProvider());
    shell.start();
    return app.exec();
}
