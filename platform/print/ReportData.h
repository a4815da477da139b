#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace tevaro {

// One dataset a template prints from: its component name, its fields and its
// rows. Values are QString, Decimal, QDateTime or bool. A linked dataset
// follows a master: its current row is the first whose key equals the master
// current row's field (the goods of the line being printed).
struct ReportDataSet
{
    QString name;                 // "ADOQuery2", "khda.Table1"
    QStringList fields;           // lower case
    QVector<QVariantList> rows;
    QString master;               // linked: the master dataset's name
    QString masterField;
    QString keyField;

    int fieldIndex(const QString &field) const { return fields.indexOf(field.toLower()); }
    void addField(const QString &field) { fields << field.toLower(); }
};

// What a print dialog hands the engine: its datasets by component name.
class ReportData
{
public:
    void add(ReportDataSet set) { m_sets << std::move(set); }
    const ReportDataSet *find(const QString &name) const
    {
        for (const ReportDataSet &s : m_sets)
            if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                return &s;
        return nullptr;
    }
    const QList<ReportDataSet> &sets() const { return m_sets; }

private:
    QList<ReportDataSet> m_sets;
};

} // namespace tevaro
