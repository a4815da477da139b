#pragma once

#include "QueryRowsModel.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tevaro {

// One column of an archive list: the field, its header, how it is shown, and
// the 显示 item that shows or hides it.
struct ArchiveColumn
{
    QString field;
    QString caption;
    QueryRowsModel::Column::Kind kind = QueryRowsModel::Column::Kind::Text;
    int scale = 2;
    int width = 90;
    bool editable = true;     // in place, where the list edits at all
    bool groupSum = false;    // added up in the group rows
    QString showItem;         // object name of the 显示 check item ("" none)
    QString showCaption;
    // A second column shown and hidden by the same item (the goods' supplier name).
    QString showAlso;
};

// A box of an archive edit window.
struct EditBox
{
    enum class Kind { Text, Money, Date, Check, Pick, Chooser, SupplierLookup, ReadOnly };
    enum class Chooser { None, Region, Department, Category };
    QString name;     // object name
    QString field;
    QString label;
    Kind kind = Kind::Text;
    QStringList pickItems;
    Chooser chooser = Chooser::None;
    int width = 0;    // characters the box accepts (0: the column's width)
};

// A required field of the save check and its message.
struct RequiredBox
{
    QString field;
    QString message;
};

// How the code of a new row comes about.
enum class CodeRule { Typed, GeneratedOnInsert, GeneratedOnSave };

// The archive edit window of a list.
struct ArchiveEditKind
{
    QString window;          // object name, e.g. "editkh"
    QString caption;
    QList<EditBox> boxes;
    CodeRule codeRule = CodeRule::Typed;
    int codeBase = 10000;    // NewCode: row count + base, stepped past taken codes
    QList<RequiredBox> required;
    QString postFailure;
    // 复制: the fields carried into the new row ("" none: no 复制 button).
    QStringList copyFields;
    QString copyCaption;     // "复制&V" / "复制&W"
    bool copyFirst = false;  // 复制 stands before 增加 on the navigator
    // Values a new row starts with.
    QVariantMap insertDefaults;
    bool codeReadOnlyUnlessNew = false;
    bool netCostRule = false;   // 无税进价 follows 含税进价 and 税率
    bool kitRecipe = false;     // the 组合货品… button
};

// Deleting a row of an archive: besides the database's own keys, a row of
// any of `inUse` (its condition with the code bound once) marks the row as in
// use; rows of `takeAlong` go with it in the same transaction. Nothing can
// write the tables named here between the checks and the delete.
struct InUseCheck
{
    QString table;       // "XSCH002"
    QString condition;   // "spcode = ?"
};

struct DeleteRule
{
    QList<InUseCheck> inUse;
    QString takeAlong;          // e.g. "DELETE FROM SPKCDA WHERE spcode = ?"
};

// One archive list window and everything that differs between the six.
struct ArchiveListKind
{
    QString window;          // "khda": the name the menu opens it by
    QString table;           // "KHDA"
    QString from;            // the rows read (the table, or a query over it)
    QString caption;
    QString title;           // the title panel
    QString deleteQuestion;  // "真的要删除客户档案吗?  代号:"
    QList<ArchiveColumn> columns;
    bool editable = true;    // in-place editing and multi-select
    bool columnMenu = true;  // the 显示 submenu
    QStringList showOrder;   // fields in the order of the 显示 items
    bool outputMenu = true;
    bool groupItems = true;  // 全部展开 and 全部缩小 in the popup
    QString outputItem = QStringLiteral("N1");
    QString previewItem = QStringLiteral("N15");
    QString previewTitle;
    QString headerLeft = QStringLiteral("【Tevaro软件】");
    bool fitToWidth = true;
    double leftMarginMm = 12.7;
    double rightMarginMm = 12.7;
    QStringList protectedColumns; // kept by the database, never written by the list
    QString printDialog;          // the archive print dialog's window name
    DeleteRule deleteRule;
    ArchiveEditKind edit;
};

} // namespace tevaro
