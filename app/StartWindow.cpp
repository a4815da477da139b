/*
 * Builds a static window, once, in its constructor, listing the account sets that the QSettings
 * server configuration reaches. If listing fails, the window shows the store's message instead of
 * the list. Otherwise its header names the data directory for SQLite or the server for other
 * backends. One name-and-description line follows per set, or a placeholder line when there are
 * none.
 */
#include "StartWindow.h"

#include "AccountSetStore.h"

#include <QLabel>
#include <QSettings>

namespace tevaro {

StartWindow::StartWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("【Tevaro软件】"));
    QSettings settings;
    AccountSetStore store(ServerConfig::fromSettings(settings));
    QList<AccountSetInfo> sets;
    const Status st = store.list(&sets);
    QString text;
    if (!st) {
        text = QStringLiteral("无法连接数据库: %1").arg(st.message());
    } else {
        text = QStringLiteral("账套 (%1):\n").arg(store.config().backend == Backend::Sqlite ? store.config().dataDir()
                                                                                          : store.config().server);
        for (const AccountSetInfo &s : sets)
            text += QStringLiteral("  %1  %2\n").arg(s.name, s.description);
        if (sets.isEmpty())
            text += QStringLiteral("  (没有账套)\n");
    }
    auto *label = new QLabel(text, this);
    label->setMargin(24);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCentralWidget(label);
    resize(640, 400);
}

} // namespace tevaro
