// Creates an account set as one workstation would and prints "ok" or what the
// user would have been told:  creation_driver NAME DATA_DIR STEP [START_MS]
// STEP: ends the process at that step, as a kill at that moment would (-1:
// nowhere). START_MS: waits for this shared start before creating.
#include "AccountSetStore.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

using namespace tevaro;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 5)
        return 2;
    AccountSetStore store(test::serverConfig(args.at(2)));
    const int step = args.at(3).toInt();
    store.setFaultHook([step](AccountSetStore::Step s) {
        if (int(s) == step)
            _exit(9);
        return true;
    });
    if (args.size() == 5) {
        // Connected first, as a workstation is before its user presses 确定.
        bool present = false;
        store.probeCatalog(&present);
        test::waitUntil(args.at(4).toLongLong());
    }
    const Status st = store.create(args.at(1), QStringLiteral("说明"), {});
    std::printf("%s\n", st ? "ok" : qPrintable(QStringLiteral("fail: ") + st.message()));
    return st ? 0 : 1;
}
