#pragma once

#include <QStringList>
#include <QTextStream>

namespace tevaro {

// Account sets made without the user interface (run script, tests, benchmarks):
//   tevaro --backend sqlite|postgresql --server S --new-account-set NAME [--demo] [--description TEXT]
class CommandLine
{
public:
    // True when the arguments ask for command-line work (then run() decides the
    // exit status); false when the program should start its windows.
    static bool wantsCommandLine(const QStringList &arguments);
    static int run(const QStringList &arguments, QTextStream &out, QTextStream &err);
};

} // namespace tevaro
