#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tevaro {

// One header editor of a document form.
struct HeaderEditorDef
{
    enum class Kind { Number, Date, Lookup, Choice, Text, Amount, Check };

    QString name;          // component name ("Ed3")
    QString field;         // the header field written (a lookup writes its key)
    Kind kind = Kind::Text;
    QString label;         // "供货商："; a check box carries it as its own caption
    // Lookup and choice lists: an archive table, its key, what is shown, the
    // drop-down columns and a fixed condition.
    QString listTable;
    QString listKey;
    QString listDisplay;
    QStringList listColumns;
    QStringList listCaptions;    // the archive's own column captions, by position
    QStringList listDateColumns; // shown as dates
    QString listWhere;
    bool enterToGrid = false; // Enter moves to the line grid instead of the next editor
    bool listInStoredOrder = false; // the list in the order its rows were stored, not by key
    int maxLength = 0;
    bool allowsEmpty = false; // a date that may stay unset (a delivery date not agreed yet)
    // A drop-down of these values only, in this order (no archive table).
    QStringList fixedChoices;
};

// One column of the line grid.
struct LineColumnDef
{
    enum class Footer { None, Text, Sum };

    QString field;
    QString caption;
    // Decimals shown; -1 for text. A column the line table keeps as numeric
    // is shown at that column's scale instead.
    int scale = -1;
    bool switchable = false;   // locked and unlocked by the state rules; the others are always read-only
    Footer footer = Footer::None;
    QString footerText;
    int width = 70;            // initial share of the grid's width
};

// A header field that must be filled before approval, with its warning.
struct RequiredField
{
    QString field;
    QString message;
    // Besides being filled: the value must differ from this field's
    // (trimmed, without regard to case) ...
    QString differsFrom;
    // ... must be the `code` of a row of this table ...
    QString knownIn;
    // ... or must be one of these values. A failed test shows `message`.
    QStringList oneOf;
};

// Everything that tells one document window from another: tables, texts,
// editors, columns, checks and the satellites it opens. The document form is
// built once and configured by these.
struct DocumentKind
{
    // Goods lines (typed by goods code, priced) or payment lines (the settled
    // documents of the partner, filled by the window).
    enum class Lines { Goods, Payment };
    // Approval through the approve-and-post dialog, or by the window itself.
    enum class Approval { Dialog, Direct };

    QString window;           // "cgrkd"
    QString caption;          // "采购收货单"
    QString headerTable;      // "CGSH001"
    QString lineTable;        // "CGSH002"
    QString authorField;      // "kdr" (trade) or "dkr" (stock)
    // The closed state: read-only from then on, the guarded commands refuse.
    // Set by approval, or by the database (an order fulfilled by receipts).
    QString postedState = QStringLiteral("审核入账");
    QString newState = QStringLiteral("未审核"); // the state of a new document
    QVariantMap newDefaults;  // set on a new header besides number, date, author
    QList<HeaderEditorDef> editors; // in tab order
    QList<LineColumnDef> columns;

    Lines lines = Lines::Goods;
    Approval approval = Approval::Dialog;
    // The posting triggers write the document's own lines (a payment's lines
    // record what was settled before them): they are read after the posting,
    // not with it.
    bool postingWritesLines = false;
    QString lineOrder = QStringLiteral("id");      // order of the lines shown

    // The line's price column; empty: the lines carry no price and no amount
    // (neither is written, whatever a typed or picked goods record brings).
    QString priceField = QStringLiteral("dj");
    QString taxField = QStringLiteral("sui");      // empty: no tax on the lines
    QString goodsPriceField = QStringLiteral("jhj"); // goods price copied into a typed line
    bool keepsTotal = true;   // the header total follows the lines (zje)
    // Enter on a line's last cell starts a new line. Off where the last cell
    // is the quantity: Enter ends the count of that goods and stays there.
    bool enterStartsLine = true;
    // Line fields zeroed when goods are put into a line (typed or picked).
    QStringList goodsZeroFields = {QStringLiteral("js"), QStringLiteral("ss"), QStringLiteral("sl"), QStringLiteral("je")};
    // Line fields zeroed only on a new line: once stored they are the
    // database's (an order line's received quantity), and an update that
    // assigns one fires its trigger (which closes an order none of whose
    // lines is short), so goods put into a stored line never write them.
    QStringList newLineZeroFields;

    // Picking goods and copying a source document need this header field
    // (the warehouse); empty: no such check.
    QString warehouseField;
    QString warehouseMessage;

    QList<RequiredField> approvalChecks; // in order
    bool approvalNeedsLine = true;       // "请录入货品明细." on an empty current line
    // 审核入账 stays offered on a posted document, which the command refuses
    // ("单据已经入账,不能再做修改."); otherwise it is disabled there.
    bool approvalOfferedWhenPosted = false;

    // Payments: the partner column, and the documents its lines settle.
    QString partnerField;
    QString settledTable;     // "CGSH001" / "XSCH001"
    QString settledPartnerField; // the partner column there ("ghs" / "KH")

    // The context menu in order: item names (N2 …), "-" for a separator.
    QStringList popupOrder = {QStringLiteral("N2"),  QStringLiteral("Bit1"), QStringLiteral("Bit4"),
                              QStringLiteral("-"),   QStringLiteral("N4"),   QStringLiteral("N9"),
                              QStringLiteral("N10"), QStringLiteral("N11"),  QStringLiteral("N3"),
                              QStringLiteral("-"),   QStringLiteral("N13")};

    // Satellites by window name; empty: the command is not offered.
    QString picker;
    QString source;
    QString sourceCaption = QStringLiteral("选择订单"); // the source command's caption
    QString renumber;
    QString find;
    QString print;
    QString approve;
};

} // namespace tevaro
