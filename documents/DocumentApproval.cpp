#include "DocumentApproval.h"

#include "BusyRetry.h"
#include "Connections.h"
#include "DocumentLineActs.h"
#include "FaultPoint.h"
#include "PostingLocks.h"
#include "Prompt.h"
#include "Session.h"

#include <QSqlQuery>

namespace tevaro {

DocumentApproval::DocumentApproval(DocumentRecords &records, DocumentLineActs &lineActs)
    : DocumentActs(records), m_lineActs(lineActs)
{
}

bool DocumentApproval::approvalFieldsPresent()
{
    if (!m_lineActs.storePendingLine())
        return false;
    if (!m_r.hasDocument()) {
        if (!m_kind.approvalChecks.isEmpty())
            m_context.prompt.warn(nullptr, m_kind.approvalChecks.first().message);
        return false;
    }
    if (m_r.refusePosted())
        return false;
    for (const RequiredField &f : m_kind.approvalChecks)
        if (!requiredFieldPasses(f)) {
            m_context.prompt.warn(nullptr, f.message);
            return false;
        }
    return true;
}

bool DocumentApproval::requiredFieldPasses(const RequiredField &f)
{
    const QString value = m_header.text(f.field).trimmed();
    if (value.isEmpty())
        return false;
    if (!f.differsFrom.isEmpty()
        && value.compare(m_header.text(f.differsFrom).trimmed(), Qt::CaseInsensitive) == 0)
        return false;
    if (!f.oneOf.isEmpty() && !f.oneOf.contains(m_header.text(f.field)))
        return false;
    if (!f.knownIn.isEmpty()) {
        // A code no row has would post nothing (or half of a transfer) and
        // still be reported as done.
        QSqlQuery q(m_context.session.db());
        q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE code = ?").arg(f.knownIn));
        q.addBindValue(m_header.value(f.field));
        if (!q.exec() || !q.next())
            return false;
    }
    return true;
}

bool DocumentApproval::mayApprove()
{
    // Standing on an empty new line is standing on no goods, whatever the
    // other lines hold.
    const bool onEmptyNewLine = m_lines.state() == RecordSet::State::Insert
        && m_lines.text(QStringLiteral("spcode")).isEmpty();
    if (m_kind.approvalNeedsLine && onEmptyNewLine && m_r.hasDocument() && !m_r.isPosted()) {
        bool headerComplete = true;
        for (const RequiredField &f : m_kind.approvalChecks)
            headerComplete = headerComplete && !m_header.text(f.field).trimmed().isEmpty();
        if (headerComplete) {
            m_context.prompt.warn(nullptr, QStringLiteral("请录入货品明细."));
            return false;
        }
    }
    if (!approvalFieldsPresent())
        return false;
    if (m_kind.approvalNeedsLine && m_lines.text(QStringLiteral("spname")).isEmpty()) {
        m_context.prompt.warn(nullptr, QStringLiteral("请录入货品明细."));
        return false;
    }
    return m_r.hasDocument();
}

bool DocumentApproval::approveDirect()
{
    if (!approvalFieldsPresent())
        return false;
    const bool payment = m_kind.lines == DocumentKind::Lines::Payment;
    if (payment) {
        Decimal settled(0);
        for (int i = 0; i < m_lines.count(); ++i)
            settled += dec(m_lines.value(i, QStringLiteral("fkje")));
        const Decimal amount = dec(m_header.value(QStringLiteral("fkje")));
        if (settled > amount && !settled.isZero()) {
            m_context.prompt.warn(nullptr, QStringLiteral("付款金额不能小于明细金额."));
            return false;
        }
    }
    if (!m_context.prompt.question(nullptr, QStringLiteral("提示"), QStringLiteral("审核入账后将不能修改单据,是否继续?")))
        return false;
    QStringList settled;
    if (payment)
        for (int i = 0; i < m_lines.count(); ++i)
            settled << m_lines.value(i, QStringLiteral("cgdh")).toString();
    // What is still open on each settled document is read again now, after
    // those documents were taken, so a payment approved at the same moment at
    // another workstation cannot settle the same amount: a line may not
    // settle more than that.
    bool over = false;
    const auto checkOpen = [&]() -> Status {
        QSqlDatabase db = m_context.session.db();
        if (Status st = PostingLocks::lockDocuments(db, m_kind.settledTable, settled); !st)
            return st;
        QHash<QString, Decimal> open;
        if (Status st = PostingLocks::openAmounts(db, m_kind.settledTable, m_kind.postedState, settled, &open); !st)
            return st;
        QHash<QString, Decimal> asked;
        for (int i = 0; i < m_lines.count(); ++i)
            asked[m_lines.value(i, QStringLiteral("cgdh")).toString().toUpper()] +=
                dec(m_lines.value(i, QStringLiteral("fkje")));
        for (auto it = asked.begin(); it != asked.end(); ++it)
            if (open.contains(it.key()) && it.value() > open.value(it.key())) {
                over = true;
                return Status::failure(Status::Code::Cancelled, QStringLiteral("结算金额大于单据金额."), DbErrorKind::None);
            }
        // A line naming no posted document: its trigger leaves it alone.
        return Status::success();
    };
    QString error;
    // Only a payment checks anything before its posting.
    const PostResult result = postState(&error, payment ? std::function<Status()>(checkOpen) : nullptr, {});
    switch (result) {
    case PostResult::Done:
        m_context.prompt.info(nullptr, QStringLiteral("此单据已审核入账成功."));
        return true;
    case PostResult::Stale:
        return false; // said and re-read by postState
    case PostResult::Failed:
        m_r.showDbError(error);
        if (over)
            m_r.refreshAll(); // the lines show what is open now
        return false;
    }
    return false;
}

DocumentApproval::PostResult DocumentApproval::postState(QString *dbError, const std::function<Status()> &before,
                                                              const std::function<Status()> &after)
{
    const DocumentRecords::HeldChanges held(m_r); // the window redraws once, after the act
    if (!m_lineActs.storePendingLine() || !m_r.hasDocument())
        return PostResult::Failed;
    QSqlDatabase db = m_context.session.db();
    const QString code = m_r.currentCode();
    // Edits not yet saved are stored with the state; they are put back after
    // every attempt that was rolled back, so nothing typed is lost.
    const QVariantMap edits = m_r.pendingHeaderEdits();
    bool stale = false;
    QString error;
    const DbErrorKind kind = BusyRetry::run([&]() -> DbErrorKind {
        stale = false;
        Transaction tx(db);
        auto failed = [&](const Status &st) {
            error = st.message();
            tx.rollback();
            m_r.restoreHeaderEdits(edits);
            return st.kind() == DbErrorKind::None ? DbErrorKind::Other : st.kind();
        };
        if (!tx.begun())
            return failed(tx.failure());
        // The document first, then what its posting moves, in the fixed
        // order. The posting's own update takes the document, and its
        // triggers take the stock rows they move before moving any; only
        // what is checked before the posting needs the document taken first.
        if (before) {
            if (Status st = PostingLocks::lockDocuments(db, m_kind.headerTable, {code}); !st)
                return failed(st);
            if (Status st = before(); !st)
                return failed(st);
        }
        m_header.setValue(QStringLiteral("zt"), m_kind.postedState);
        // No posting trigger writes the posted header itself (they move stock,
        // orders, balances and other documents): the row the write returns is
        // the row stored. Nor, but for payments, its lines: they come with it
        // where the engine can read them in the same statement.
        RecordSet::DetailRead lines{&m_lines};
        // A number stored with the state renames the lines too (after the
        // statement's own read of them): they are read afterwards then.
        const bool linesWith = !m_kind.postingWritesLines && !m_header.isModified(QStringLiteral("code"));
        m_r.holdLines(linesWith);
        const bool posted = m_header.post(m_r.headerGuard(), RecordSet::ReadBack::Returned, linesWith ? &lines : nullptr);
        m_r.holdLines(false);
        if (!posted) {
            stale = m_header.lastWriteStale();
            return failed(Status::failure(Status::Code::Database, m_header.lastError(), m_header.lastErrorKind()));
        }
        if (linesWith)
            m_r.loadLines(lines.read ? &lines.rows : nullptr);
        if (!FaultPoint::pass("approval.posted"))
            return failed(Status::failure(Status::Code::Cancelled, QStringLiteral("审核入账被中止.")));
        if (after)
            if (Status st = after(); !st)
                return failed(st);
        if (!FaultPoint::pass("approval.beforeCommit"))
            return failed(Status::failure(Status::Code::Cancelled, QStringLiteral("审核入账被中止.")));
        if (!tx.commit())
            return failed(tx.failure());
        return DbErrorKind::None;
    });
    if (kind == DbErrorKind::None) {
        // The post read the header back (after its triggers) and the lines
        // followed it; what work after the post changed on the header (the
        // amount a payment settled) is read once more.
        if (after)
            m_header.refreshCurrent();
        m_r.notifyChanged();
        return PostResult::Done;
    }
    if (stale) {
        m_header.cancel();
        m_r.refuseStale();
        return PostResult::Stale;
    }
    if (dbError)
        *dbError = kind == DbErrorKind::Busy ? BusyRetry::message() : error;
    return PostResult::Failed;
}

} // namespace tevaro
