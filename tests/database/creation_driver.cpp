// Creates an account set and ends the process at the given step, as a kill at
// that moment would:  creation_driver NAME DATA_DIR STEP
#include "AccountSetStore.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <unistd.h>

using namespace tevaro;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    AccountSetStore store(test::serverConfig(args.at(2)));
    const int step = args.at(3).toInt();
    store.setFaultHook([step](AccountSetStore::Step s) {
        if (int(s) == step)
            _exit(9);
        return true;
    });
    return store.create(args.at(1), QStringLiteral("说明"), {}).ok() ? 0 : 1;
}
