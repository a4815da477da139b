#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tevaro {

// The stored print templates (REPORT): rows of one report type, a template's
// stream kept in its hexadecimal text form, new rows and renames.
class ReportStore
{
public:
    struct Row
    {
        int id = 0;
        QString type;   // rplx
        QString name;   // rpname
    };

    explicit ReportStore(QSqlDatabase db) : m_db(std::move(db)) {}

    // The rows of a type, types descending, then as they were made.
    std::optional<QList<Row>> rows(const QString &type);
    // The template's stream decoded from its text; empty when there is none.
    std::optional<QByteArray> stream(int id);
    bool write(int id, const QByteArray &stream);
    // A new row; its id.
    std::optional<int> append(const QString &type, const QString &name, const QByteArray &stream);
    bool rename(int id, const QString &type, const QString &name);
    bool remove(int id);

    QString lastError() const { return m_error; }

private:
    QSqlDatabase m_db;
    QString m_error;
};

} // namespace tevaro
