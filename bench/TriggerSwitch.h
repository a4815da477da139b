#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QStringList>

namespace tevaro::bench {

// Takes the triggers of some tables out of play for a while and puts them
// back exactly as they were: on the server the tables' own triggers are
// disabled and enabled again (foreign keys stay on); on the embedded engine,
// which cannot disable a trigger, they are dropped and re-created from their
// stored definition. Used only on benchmark account sets: for a bulk load
// whose result is then made what the triggers would have left, and for the
// plain-SQL floor of the approval benchmark.
class TriggerSwitch
{
public:
    // What stays in play on the embedded engine: every trigger of the tables,
    // or only the guards that stand in for the server's column types and key
    // cascades (which any plain write pays there as on the server).
    enum class Guards { Suspend, Keep };

    explicit TriggerSwitch(QSqlDatabase db);
    ~TriggerSwitch();
    TriggerSwitch(const TriggerSwitch &) = delete;
    TriggerSwitch &operator=(const TriggerSwitch &) = delete;

    bool suspend(const QStringList &tables, QString *error, Guards guards = Guards::Suspend);
    bool resume(QString *error);

private:
    QSqlDatabase m_db;
    QStringList m_tables;                       // server: disabled tables
    QList<QPair<QString, QString>> m_dropped;   // embedded: name and definition
};

} // namespace tevaro::bench
