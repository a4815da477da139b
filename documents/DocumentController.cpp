/*
 * Builds a document's acts over one shared DocumentRecords and forwards each command to the act
 * that owns it. Line acts are made first because the header, source and approval acts all work
 * through them, for example to store a pending line before acting. The may* guards sit here and
 * combine checks from the line and header acts with the records' state. The records' changed
 * signal is relayed as this object's changed, so the form listens to one object only.
 */
#include "DocumentController.h"

#include "Prompt.h"

namespace tevaro {

DocumentController::DocumentController(const DocumentKind &kind, const WindowContext &context, QObject *parent)
    : QObject(parent), m_records(std::make_unique<DocumentRecords>(kind, context))
{
    // The line acts must exist before the other acts, since each of them is given *m_lineActs. The
    // records must exist before everything, which the member initializer guarantees.
    m_lineActs = std::make_unique<DocumentLineActs>(*m_records);
    m_headerActs = std::make_unique<DocumentHeaderActs>(*m_records, *m_lineActs);
    m_sourceActs = std::make_unique<DocumentSourceActs>(*m_records, *m_lineActs);
    m_approval = std::make_unique<DocumentApproval>(*m_records, *m_lineActs);
    // Forwards the records' changed signal as this object's changed, so every act's effects reach
    // the form through this object.
    connect(m_records.get(), &DocumentRecords::changed, this, &DocumentController::changed);
}

// Members are destroyed in reverse declaration order, so the approval, source and header acts go
// before the line acts and records they refer to.
DocumentController::~DocumentController() = default;

bool DocumentController::open()
{
    return m_headerActs->open();
}

bool DocumentController::hasDocument() const
{
    return m_records->hasDocument();
}

bool DocumentController::isPosted() const
{
    return m_records->isPosted();
}

QString DocumentController::currentCode() const
{
    return m_records->currentCode();
}

NavigatorState DocumentController::navigator() const
{
    // Derived freshly on each call from the header's row count, current index and editing state;
    // nothing is cached.
    return NavigatorState::compute(header().count(), header().currentIndex(), header().isEditing());
}

RecordSet::Guard DocumentController::headerGuard() const
{
    return m_records->headerGuard();
}

RecordSet::Guard DocumentController::lineGuard() const
{
    return m_records->lineGuard();
}

void DocumentController::refuseStale()
{
    m_records->refuseStale();
}

QString DocumentController::outOfRangeMessage(const QString &typed)
{
    return DocumentRecords::outOfRangeMessage(typed);
}

void DocumentController::refreshAll()
{
    m_records->refreshAll();
}

// Movement and the other header commands are handled by the header acts, which ask to save while
// editing.
void DocumentController::first()
{
    m_headerActs->first();
}

void DocumentController::prior()
{
    m_headerActs->prior();
}

void DocumentController::next()
{
    m_headerActs->next();
}

void DocumentController::last()
{
    m_headerActs->last();
}

void DocumentController::moveTo(int index)
{
    m_headerActs->moveTo(index);
}

bool DocumentController::newDocument()
{
    return m_headerActs->newDocument();
}

bool DocumentController::save()
{
    return m_headerActs->save();
}

void DocumentController::cancel()
{
    m_headerActs->cancel();
}

bool DocumentController::deleteDocument()
{
    return m_headerActs->deleteDocument();
}

bool DocumentController::showDocument(const QString &code, const QVariantList *header)
{
    return m_headerActs->showDocument(code, header);
}

void DocumentController::setHeaderValue(const QString &field, const QVariant &value)
{
    m_headerActs->setHeaderValue(field, value);
}

DocumentController::RenumberResult DocumentController::renumber(const QString &typed, QString *dbError)
{
    return m_headerActs->renumber(typed, dbError);
}

bool DocumentController::locate(const QString &code)
{
    return m_headerActs->locate(code);
}

// Line commands go to the line acts, which own the pending line and the total.
bool DocumentController::deleteLine()
{
    return m_lineActs->deleteLine();
}

bool DocumentController::recomputeTotal()
{
    return m_lineActs->recomputeTotal();
}

void DocumentController::lineTextTyped(int row, const QString &field, const QString &text)
{
    m_lineActs->lineTextTyped(row, field, text);
}

void DocumentController::lineRowChanged(int row)
{
    m_lineActs->lineRowChanged(row);
}

bool DocumentController::appendLine()
{
    return m_lineActs->appendLine();
}

bool DocumentController::storePendingLine()
{
    return m_lineActs->storePendingLine();
}

bool DocumentController::addGoodsLine(const QVariantMap &goods, const QString &priceField)
{
    return m_lineActs->addGoodsLine(goods, priceField);
}

bool DocumentController::replaceCurrentLineGoods(const QVariantMap &goods, const QString &priceField)
{
    return m_lineActs->replaceCurrentLineGoods(goods, priceField);
}

// The copy and partner change run in transactions inside the source acts.
bool DocumentController::copySourceLines(const QString &partnerField, const QVariant &partner,
                                         const QList<QVariantMap> &lines)
{
    return m_sourceActs->copySourceLines(partnerField, partner, lines);
}

bool DocumentController::changePaymentPartner(const QVariant &partner)
{
    return m_sourceActs->changePaymentPartner(partner);
}

// Approval is the approval part's work. ApproveDialog calls this directly with its payment as
// `after`.
DocumentController::PostResult DocumentController::postState(QString *dbError, const std::function<Status()> &before,
                                                              const std::function<Status()> &after)
{
    return m_approval->postState(dbError, before, after);
}

bool DocumentController::approveDirect()
{
    return m_approval->approveDirect();
}

bool DocumentController::mayApprove()
{
    return m_approval->mayApprove();
}

bool DocumentController::mayPick()
{
    // A posted document is refused first, before any other check is made.
    if (!m_lineActs->guardUnposted())
        return false;
    const DocumentKind &k = kind();
    // Applies only to kinds that name a warehouse field. A blank or whitespace-only value stops
    // the pick with the kind's own message, shown as an error.
    if (!k.warehouseField.isEmpty() && header().text(k.warehouseField).trimmed().isEmpty()) {
        context().prompt.error(nullptr, k.warehouseMessage);
        return false;
    }
    return hasDocument();
}

bool DocumentController::mayCopySource()
{
    // Copying a source has the same guards as picking items, including the warehouse check.
    return mayPick();
}

bool DocumentController::mayRenumber()
{
    // Renumbering skips the warehouse check: it needs only an unposted document.
    return m_lineActs->guardUnposted() && hasDocument();
}

bool DocumentController::mayFind()
{
    return m_headerActs->askSaveBeforeLeaving();
}

bool DocumentController::mayPrint()
{
    // Stores any pending line first, so the print sees it. A line the database refuses stops the
    // print.
    return m_lineActs->storePendingLine() && hasDocument();
}

} // namespace tevaro
