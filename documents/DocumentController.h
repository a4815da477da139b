#pragma once

#include "DocumentApproval.h"
#include "DocumentHeaderActs.h"
#include "DocumentLineActs.h"
#include "DocumentRecords.h"
#include "DocumentSourceActs.h"
#include "NavigatorState.h"

#include <QObject>
#include <functional>
#include <memory>

namespace tevaro {

// The document form's logic without widgets: the header table at one
// document, its lines, the commands and their guards and messages. Every write
// of a document is conditional on its state: a document posted meanwhile (at
// another workstation) is refused with "单据已经入账,不能再做修改." and re-read.
// The acts live in parts of their own (header and navigation, lines, sources
// and payments, approval) over the document's records; this class is the one
// face the form and its dialogs use.
class DocumentController : public QObject
{
    Q_OBJECT
public:
    DocumentController(const DocumentKind &kind, const WindowContext &context, QObject *parent = nullptr);
    ~DocumentController() override;

    const DocumentKind &kind() const { return m_records->kind(); }
    const WindowContext &context() const { return m_records->context(); }
    RecordSet &header() { return m_records->header(); }
    const RecordSet &header() const { return m_records->header(); }
    RecordSet &lines() { return m_records->lines(); }

    // Opens the header table at its last document.
    bool open();

    bool hasDocument() const;
    bool isPosted() const;
    bool headerEditing() const { return header().isEditing(); }
    NavigatorState navigator() const;
    bool newEnabled() const { return navigator().insert && !m_records->newLocked(); }
    bool headerEditorsEditable() const { return m_records->headerEditorsEditable(); }
    bool lineColumnsEditable() const { return m_records->lineColumnsEditable(); }
    bool approveEnabled() const { return !isPosted() || kind().approvalOfferedWhenPosted; }
    QString currentCode() const;

    // Movement; asks "单据已修改,是否要保存?" while the header is being edited.
    void first();
    void prior();
    void next();
    void last();
    void moveTo(int index);
    bool newDocument();
    bool save();
    void cancel();
    bool deleteDocument();
    bool deleteLine();
    // True when the satellite may open (its guards passed).
    bool mayApprove();
    bool mayPick();
    bool mayCopySource();
    bool mayRenumber();
    bool mayFind();
    bool mayPrint();

    // Renumbering the current document (its lines follow by the cascade).
    using RenumberResult = DocumentHeaderActs::RenumberResult;
    RenumberResult renumber(const QString &typed, QString *dbError = nullptr);
    // Moves to the document with this number (without regard to case); false
    // and no move when this window does not hold it.
    bool locate(const QString &code);
    // Replaces the lines with those copied from a source document and sets the
    // partner, as one transaction; the total is recomputed even without lines.
    // `lines` hold line columns by name. False (nothing changed) on failure.
    bool copySourceLines(const QString &partnerField, const QVariant &partner, const QList<QVariantMap> &lines);

    // Sets the posted state of the current document, conditional so a
    // document posted meanwhile is not posted again, as one transaction with
    // `before` (checks run once the document is taken) and `after` (work that
    // stands or falls with the posting, such as its payment). A busy database
    // is tried again; the user's edits survive every failed attempt. Failed
    // gives the words to show in *dbError; Stale has been said already.
    using PostResult = DocumentApproval::PostResult;
    PostResult postState(QString *dbError = nullptr, const std::function<Status()> &before = {},
                         const std::function<Status()> &after = {});

    // Approval by the window itself (payments, stock documents): checks,
    // question, the state set conditionally, "此单据已审核入账成功.".
    bool approveDirect();
    // Payments: choosing another partner replaces the lines with that
    // partner's posted, still open documents (by partner code), together
    // with the header, as one transaction. The same partner again keeps them.
    bool changePaymentPartner(const QVariant &partner);

    // What a number typed beyond its column's range is refused with.
    static QString outOfRangeMessage(const QString &typed);

    // Header editors write here (puts the header into editing); a number
    // beyond the column's range is refused with a message.
    void setHeaderValue(const QString &field, const QVariant &value);

    // Lines: what was typed into a cell of the current line.
    void lineTextTyped(int row, const QString &field, const QString &text);
    // The grid moved to another line: the line left is stored first.
    void lineRowChanged(int row);
    // A new empty line at the end (Enter past the last line).
    bool appendLine();
    // Stores a pending line edit, or drops it when it names no goods record (a
    // payment line: no settled document); false when the database refused it,
    // which leaves the line in editing with its typed values and says why.
    bool storePendingLine();
    // From the item picker: a new line with the goods, or the current line
    // (when it holds goods) given the goods; quantities 0, priced by `priceField`.
    bool addGoodsLine(const QVariantMap &goods, const QString &priceField);
    bool replaceCurrentLineGoods(const QVariantMap &goods, const QString &priceField);
    // Re-reads the document shown (header and lines), never the whole table;
    // errors are not shown.
    void refreshAll();
    // Reads the document with this number (made or changed elsewhere, such as
    // a payment made by an approval) and shows it; false when it does not exist.
    bool showDocument(const QString &code, const QVariantList *header = nullptr);
    // The header total again as the sum of the lines (0 without lines).
    bool recomputeTotal();

    RecordSet::Guard headerGuard() const;
    RecordSet::Guard lineGuard() const;
    // Says the document was posted meanwhile and re-reads it.
    void refuseStale();

Q_SIGNALS:
    void changed(); // state, position or values: the form recomputes what it shows

private:
    std::unique_ptr<DocumentRecords> m_records;
    std::unique_ptr<DocumentLineActs> m_lineActs;
    std::unique_ptr<DocumentHeaderActs> m_headerActs;
    std::unique_ptr<DocumentSourceActs> m_sourceActs;
    std::unique_ptr<DocumentApproval> m_approval;
};

} // namespace tevaro
