#pragma once

#include "Clock.h"
#include "CommandRunner.h"
#include "FakePrompt.h"
#include "Session.h"
#include "TestEnv.h"
#include "WindowContext.h"

#include <QTest>
#include <QWidget>

namespace tevaro::test {

// A main window that opens nothing: for windows tested on their own.
class NoCommands final : public CommandRunner
{
public:
    QWidget *runCommand(const QString &) override { return nullptr; }
};

// One operator at one workstation: a fresh account set with the given rows,
// the session logged in, and the seams a window is built with.
struct Workstation
{
    TestAccountSet account;
    Session session;
    FakePrompt prompt;
    ScriptedDialogs dialogs;
    FixedClock clock;
    NoCommands commands;

    explicit Workstation(const QStringList &rows, const QString &operatorId = QStringLiteral("SYSTEM"),
                         const QDateTime &now = QDateTime(QDate(2026, 12, 12), QTime(10, 5)))
        : account(rows), clock(now)
    {
        session.setConnection(account.name(), account.db().connectionName());
        session.setOperatorId(operatorId);
        session.resetPeriod(clock.today());
    }

    WindowContext context() { return WindowContext{session, prompt, dialogs, clock, commands}; }
};

// The master rows a document needs before anything else: a goods category,
// warehouse 01, supplier G01 and salesman 01.
inline QStringList basicMasters()
{
    return {QStringLiteral("INSERT INTO LBDA (lbid, lbname) VALUES (1, '饮料')"),
            QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('01', '主仓')"),
            QStringLiteral("INSERT INTO GHSDA (code, name) VALUES ('G01', '供应商甲')"),
            QStringLiteral("INSERT INTO RYDA (code, name, ywybz) VALUES ('01', '张三', 1)")};
}

// Shows a window and makes it the active one, as a user's click would.
inline bool showActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

} // namespace tevaro::test
