/*
 * Holds one document kind's header and lines as two record sets and gives the acts the steps they
 * share. Moving the header reloads the lines unless an act holds them. Every change goes through
 * notifyChanged, which HeldChanges folds into one signal per act. Writes go through runAct: one
 * transaction, tried again while the database is busy, that puts the user's unsaved header edits
 * back after each failed attempt. reportActFailure then tells the user why. The guards let a write
 * match only while the document is not posted.
 */
#include "DocumentRecords.h"

#include "BusyRetry.h"
#include "Connections.h"
#include "Dialect.h"
#include "Prompt.h"
#include "Session.h"

namespace tevaro {

namespace {

const QString kPostedRefusal = QStringLiteral("单据已经入账,不能再做修改.");

} // namespace

DocumentRecords::DocumentRecords(const DocumentKind &kind, const WindowContext &context, QObject *parent)
    : QObject(parent), m_kind(kind), m_context(context)
{
    const QSqlDatabase db = context.session.db();
    m_header = std::make_unique<RecordSet>(
        db, RecordSet::Config{kind.headerTable, {QStringLiteral("code")}, QStringLiteral("code"), QString(), {},
                              // kept by the database: totals and amounts paid
                              {QStringLiteral("zje"), QStringLiteral("yfje")}});
    m_lines = std::make_unique<RecordSet>(
        // Lines are written by document and id, which the (code, id) index serves.
        db, RecordSet::Config{kind.lineTable, {QStringLiteral("code"), QStringLiteral("id")}, kind.lineOrder,
                              QString(), {}, {}});
    // Lines follow the new current document unless an act holds them and reads them once itself.
    connect(m_header.get(), &RecordSet::currentChanged, this, [this] {
        if (!m_linesHeld)
            loadLines();
        notifyChanged();
    });
    // Any state that is not editing clears the new-document lock, so both posting and cancelling
    // end it.
    connect(m_header.get(), &RecordSet::stateChanged, this, [this] {
        if (!m_header->isEditing())
            m_newLocked = false;
        notifyChanged();
    });
    connect(m_header.get(), &RecordSet::valueChanged, this, &DocumentRecords::notifyChanged);
    connect(m_lines.get(), &RecordSet::stateChanged, this, &DocumentRecords::notifyChanged);
}

DocumentRecords::~DocumentRecords() = default;

// A counter rather than a flag, so holds can nest: refreshAll inside an act only lowers the count,
// and the outer hold's end emits the single signal.
DocumentRecords::HeldChanges::HeldChanges(DocumentRecords &r) : m_r(r)
{
    ++m_r.m_holdChanges;
}

DocumentRecords::HeldChanges::~HeldChanges()
{
    if (--m_r.m_holdChanges == 0 && m_r.m_changePending) {
        m_r.m_changePending = false;
        Q_EMIT m_r.changed();
    }
}

// COALESCE gives 0 when the document has no lines, because SUM over no rows is null. Example:
// lines with je 10.125 and 5, with zje at three places, set zje to 15.125. A header table without
// zje rounds to 2.
QString DocumentRecords::totalStatement() const
{
    // Rounded to the places of the header's total column (a sales order keeps three).
    const ColumnDef *zje = m_header->table().column(QStringLiteral("zje"));
    return QStringLiteral("UPDATE %1 SET zje = COALESCE((SELECT ROUND(SUM(je), %3) FROM %2 WHERE code = ?), 0) "
                          "WHERE code = ?")
        .arg(m_kind.headerTable, m_kind.lineTable)
        .arg(zje ? zje->writeScale() : 2);
}

void DocumentRecords::notifyChanged()
{
    if (m_holdChanges > 0)
        m_changePending = true;
    else
        Q_EMIT changed();
}

void DocumentRecords::loadLines(const QList<QVariantList> *known)
{
    // A header still being inserted has no stored code, so its lines open empty rather than under
    // the previous document's code.
    const QVariant code = m_header->state() == RecordSet::State::Insert ? QVariant() : m_header->storedValue(QStringLiteral("code"));
    // An unsaved line is dropped before the master changes; otherwise it would be left over on the
    // other document.
    if (m_lines->isEditing())
        m_lines->cancel();
    m_lines->setMaster(QStringLiteral("code"), hasDocument() ? code : QVariant());
    m_lines->open(RecordSet::Start::First, known);
}

bool DocumentRecords::hasDocument() const
{
    return !m_header->isEmpty() && m_header->currentIndex() >= 0;
}

bool DocumentRecords::isPosted() const
{
    // The exact state text, as the window last read it.
    return hasDocument() && m_header->storedValue(QStringLiteral("zt")).toString() == m_kind.postedState;
}

QString DocumentRecords::currentCode() const
{
    return m_header->storedValue(QStringLiteral("code")).toString();
}

// A null zt counts as not posted. A header write under this guard matches only while the row is
// still unposted, which is how a document posted meanwhile is found.
RecordSet::Guard DocumentRecords::headerGuard() const
{
    return {QStringLiteral("zt IS NULL OR zt <> ?"), {m_kind.postedState}};
}

// The code is read when the guard is built, so it must be built while the document being written
// is current.
RecordSet::Guard DocumentRecords::lineGuard() const
{
    return {QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE code = ? AND (zt IS NULL OR zt <> ?))").arg(m_kind.headerTable),
            {currentCode(), m_kind.postedState}};
}

void DocumentRecords::showDbError(const QString &text)
{
    m_context.prompt.error(nullptr, text);
}

// The re-read lets the window show the document as posted.
void DocumentRecords::refuseStale()
{
    m_context.prompt.error(nullptr, kPostedRefusal);
    refreshAll();
}

// Stale is checked first because a posted-meanwhile write is reported by re-reading, not by the
// database's words.
void DocumentRecords::reportWriteFailure(const RecordSet &rs)
{
    if (rs.lastWriteStale())
        refuseStale();
    else
        showDbError(rs.lastErrorKind() == DbErrorKind::Busy ? BusyRetry::message() : rs.lastError());
}

QString DocumentRecords::outOfRangeMessage(const QString &typed)
{
    return QStringLiteral("“%1”超出了允许的范围.").arg(typed);
}

// Fields with no column in the set are skipped. The first value that its column cannot hold on
// this backend gives one message, which names the typed text and not the field.
bool DocumentRecords::refuseOutOfRange(const RecordSet &rs, const QList<std::pair<QString, Decimal>> &values,
                                          const QString &typed)
{
    for (const auto &[field, value] : values) {
        const ColumnDef *column = rs.table().column(field);
        if (column && !column->holds(value, Dialect::of(rs.database()).backend())) {
            m_context.prompt.error(nullptr, outOfRangeMessage(typed));
            return true;
        }
    }
    return false;
}

// Returns false so that `return f->from(rs)` records the failure and fails the work in one step.
bool DocumentRecords::ActFailure::from(const RecordSet &rs)
{
    text = rs.lastError();
    kind = rs.lastErrorKind();
    stale = rs.lastWriteStale();
    return false;
}

// The edits are captured once, before any attempt, so every retry restores the same typed values.
// Each attempt starts from a fresh failure and fails at begin, at the work or at commit. The
// result is true only when an attempt committed.
bool DocumentRecords::runAct(const std::function<bool(ActFailure *)> &work, ActFailure *failure)
{
    QSqlDatabase db = m_context.session.db();
    const QVariantMap edits = pendingHeaderEdits();
    const DbErrorKind kind = BusyRetry::run([&]() -> DbErrorKind {
        *failure = ActFailure();
        Transaction tx(db);
        bool ok = tx.begun();
        if (!ok)
            *failure = ActFailure{tx.error(), tx.errorKind(), false};
        else
            ok = work(failure);
        if (ok && !tx.commit()) {
            ok = false;
            *failure = ActFailure{tx.error(), tx.errorKind(), false};
        }
        if (ok)
            return DbErrorKind::None;
        tx.rollback();
        restoreHeaderEdits(edits);
        // A failure that carries no kind is reported as Other, so it is never taken for success.
        return failure->kind == DbErrorKind::None ? DbErrorKind::Other : failure->kind;
    });
    // When the attempts ended busy, the database's text is replaced by the busy message.
    if (kind == DbErrorKind::Busy)
        failure->text = BusyRetry::message();
    return kind == DbErrorKind::None;
}

// On a stale write, the restored header edits are cancelled before the re-read shows the posted
// document. Any other failure only needs its message, because runAct already put the edits back.
void DocumentRecords::reportActFailure(const ActFailure &failure)
{
    if (failure.stale) {
        if (m_header->isEditing())
            m_header->cancel();
        refuseStale();
    } else {
        showDbError(failure.text); // the edits were put back
    }
}

// Only the columns the user changed are kept; the map is empty when the header is not being
// edited.
QVariantMap DocumentRecords::pendingHeaderEdits() const
{
    QVariantMap edits;
    if (!m_header->isEditing())
        return edits;
    for (const ColumnDef &c : m_header->table().columns)
        if (m_header->isModified(c.name))
            edits.insert(c.name, m_header->value(c.name));
    return edits;
}

void DocumentRecords::restoreHeaderEdits(const QVariantMap &edits)
{
    // The row as the database holds it after the rollback, then what the user
    // had typed on top of it.
    if (m_header->isEditing())
        m_header->cancel();
    m_header->refreshCurrent();
    for (auto it = edits.begin(); it != edits.end(); ++it)
        m_header->setValue(it.key(), it.value());
    // Emitted directly, so it is not deferred by an active HeldChanges.
    Q_EMIT changed();
}

// Tests the state as last read; a document posted since then is caught by the guards instead.
bool DocumentRecords::refusePosted()
{
    if (!isPosted())
        return false;
    m_context.prompt.error(nullptr, kPostedRefusal);
    return true;
}

// Unsaved header edits are discarded first. With no current row the key is empty and only the
// lines are reloaded.
void DocumentRecords::refreshAll()
{
    const HeldChanges held(*this);
    if (m_header->isEditing())
        m_header->cancel();
    // Only the document shown is read again (a cost that does not grow with
    // the books); errors are not shown. One gone meanwhile is dropped and the
    // window shows its neighbour.
    const QVariantList key = m_header->currentKey();
    if (!key.isEmpty())
        m_header->reread(key);
    loadLines();
    notifyChanged(); // the window redraws once, when the hold ends
}

} // namespace tevaro
