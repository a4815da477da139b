// One workstation opening an account set: waits for the shared start time,
// opens the set and prints "ok" or what the user would have been told.
//
//   opening_driver ACCOUNT_SET DATA_DIR START_MS

#include "AccountSetStore.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <cstdio>

using namespace tevaro;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    test::waitUntil(args.at(3).toLongLong());
    AccountSetStore store(test::serverConfig(args.at(2)));
    Status st;
    const QSqlDatabase db = store.open(args.at(1), QStringLiteral("driver"), &st);
    std::printf("%s\n", db.isOpen() ? "ok" : qPrintable(QStringLiteral("fail: ") + st.message()));
    return db.isOpen() ? 0 : 1;
}
