#pragma once

#include <QList>
#include <QString>

namespace tevaro {

// A field of a print dataset read from another table by a key the row holds,
// as a list window shows it beside its own columns (the goods' supplier name).
struct PrintLookupDef
{
    QString field;  // "ghsname": the name templates use
    QString table;  // "GHSDA"
    QString key;    // "code": the other table's key
    QString shown;  // "name": its column read
    QString source; // "mainghs": this dataset's column holding the key
};

// One dataset a print dialog opens for its templates, under the component
// name the templates address it by.
struct PrintDataSetDef
{
    enum class Rows {
        All,          // every row, in `order`
        Document,     // rows whose `field` is the printed document's number
        ReportType,   // rows whose `field` is the dialog's report type
        Linked,       // rows whose `field` is a value of the master's `masterField`
    };

    QString name;        // "ADOQuery1", "ADOTable4", "khda.Table1"
    QString table;       // "CGSH001"
    Rows rows = Rows::All;
    QString field;       // the column the rows are chosen by
    QString order;       // columns the rows are read in ("id", "name"); empty: the table's key
    QString master;      // Linked: the master dataset's name
    QString masterField; // Linked: its column holding this dataset's key
    QList<PrintLookupDef> lookups;
};

// A print dialog: its window, caption and report type, the datasets it binds
// templates to and the one printed a row per line.
struct PrintDialogDef
{
    QString window;      // "dycgshd"
    QString caption;     // "打印采购收货单"
    QString reportType;  // "采购收货单": the REPORT rows listed and the type of new ones
    QString driving;     // "ADOQuery2"
    QList<PrintDataSetDef> datasets;

    // The datasets every dialog binds beside its own: the company
    // `ADOTable1` and the template list `ADOTable5` (the REPORT rows of the
    // dialog's report type).
    static PrintDataSetDef company();
    static PrintDataSetDef templateList();

    const PrintDataSetDef *dataset(const QString &name) const
    {
        for (const PrintDataSetDef &d : datasets)
            if (d.name.compare(name, Qt::CaseInsensitive) == 0)
                return &d;
        return nullptr;
    }
};

} // namespace tevaro
