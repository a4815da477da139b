#include "DocumentController.h"

#include "BusyRetry.h"
#include "Connections.h"
#include "Decimal.h"
#include "Dialect.h"
#include "FaultPoint.h"
#include "GoodsLookup.h"
#include "LineArithmetic.h"
#include "Numbering.h"
#include "PostingLocks.h"
#include "Prompt.h"
#include "Session.h"
#include "SqlDate.h"
#include "TypedText.h"

#include <QSqlQuery>
#include <stdexcept>

namespace tevaro {

namespace {

const QString kPostedRefusal = QStringLiteral("单据已经入账,不能再做修改.");
// Numbers tried for a new document before a taken number is reported.
constexpr int kNumberAttempts = 20;

Decimal dec(const QVariant &v)
{
    return Decimal::fromVariant(v).value_or(Decimal(0));
}

// The statement that sets a header's total to the sum of its lines' amounts,
// rounded to the places of the header's total column (a sales order keeps
// three). Binds the document's code twice.
QString totalStatement(const DocumentKind &kind, const TableDef &header)
{
    const ColumnDef *zje = header.column(QStringLiteral("zje"));
    return QStringLiteral("UPDATE %1 SET zje = COALESCE((SELECT ROUND(SUM(je), %3) FROM %2 WHERE code = ?), 0) "
                          "WHERE code = ?")
        .arg(kind.headerTable, kind.lineTable)
        .arg(zje ? zje->writeScale() : 2);
}

} // namespace

DocumentController::DocumentController(const DocumentKind &kind, const WindowContext &context, QObject *parent)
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
    connect(m_header.get(), &RecordSet::currentChanged, this, [this] {
        if (!m_linesHeld)
            loadLines();
        notifyChanged();
    });
    connect(m_header.get(), &RecordSet::stateChanged, this, [this] {
        if (!m_header->isEditing())
            m_newLocked = false;
        notifyChanged();
    });
    connect(m_header.get(), &RecordSet::valueChanged, this, &DocumentController::notifyChanged);
    connect(m_lines.get(), &RecordSet::stateChanged, this, &DocumentController::notifyChanged);
}

void DocumentController::notifyChanged()
{
    if (m_holdChanges > 0)
        m_changePending = true;
    else
        Q_EMIT changed();
}

DocumentController::HeldChanges::HeldChanges(DocumentController &c) : m_c(c)
{
    ++m_c.m_holdChanges;
}

DocumentController::HeldChanges::~HeldChanges()
{
    if (--m_c.m_holdChanges == 0 && m_c.m_changePending) {
        m_c.m_changePending = false;
        Q_EMIT m_c.changed();
    }
}

DocumentController::~DocumentController() = default;

bool DocumentController::open()
{
    const HeldChanges held(*this);
    // The window shows the last document: only the keys near it are read,
    // and its lines once.
    m_linesHeld = true;
    const bool opened = m_header->open(RecordSet::Start::Last);
    m_linesHeld = false;
    if (!opened)
        return false;
    loadLines();
    notifyChanged();
    return true;
}

void DocumentController::loadLines(const QList<QVariantList> *known)
{
    const QVariant code = m_header->state() == RecordSet::State::Insert ? QVariant() : m_header->storedValue(QStringLiteral("code"));
    if (m_lines->isEditing())
        m_lines->cancel();
    m_lines->setMaster(QStringLiteral("code"), hasDocument() ? code : QVariant());
    m_lines->open(RecordSet::Start::First, known);
}

bool DocumentController::hasDocument() const
{
    return !m_header->isEmpty() && m_header->currentIndex() >= 0;
}

bool DocumentController::isPosted() const
{
    // The exact state text, as the window last read it.
    return hasDocument() && m_header->storedValue(QStringLiteral("zt")).toString() == m_kind.postedState;
}

QString DocumentController::currentCode() const
{
    return m_header->storedValue(QStringLiteral("code")).toString();
}

NavigatorState DocumentController::navigator() const
{
    return NavigatorState::compute(m_header->count(), m_header->currentIndex(), m_header->isEditing());
}

RecordSet::Guard DocumentController::headerGuard() const
{
    return {QStringLiteral("zt IS NULL OR zt <> ?"), {m_kind.postedState}};
}

RecordSet::Guard DocumentController::lineGuard() const
{
    return {QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE code = ? AND (zt IS NULL OR zt <> ?))").arg(m_kind.headerTable),
            {currentCode(), m_kind.postedState}};
}

void DocumentController::showDbError(const QString &text)
{
    m_context.prompt.error(nullptr, text);
}

void DocumentController::refuseStale()
{
    m_context.prompt.error(nullptr, kPostedRefusal);
    refreshAll();
}

void DocumentController::reportWriteFailure(const RecordSet &rs)
{
    if (rs.lastWriteStale())
        refuseStale();
    else
        showDbError(rs.lastErrorKind() == DbErrorKind::Busy ? BusyRetry::message() : rs.lastError());
}

QString DocumentController::outOfRangeMessage(const QString &typed)
{
    return QStringLiteral("“%1”超出了允许的范围.").arg(typed);
}

bool DocumentController::refuseOutOfRange(const RecordSet &rs, const QList<std::pair<QString, Decimal>> &values,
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

bool DocumentController::ActFailure::from(const RecordSet &rs)
{
    text = rs.lastError();
    kind = rs.lastErrorKind();
    stale = rs.lastWriteStale();
    return false;
}

bool DocumentController::runAct(const std::function<bool(ActFailure *)> &work, ActFailure *failure)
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
        return failure->kind == DbErrorKind::None ? DbErrorKind::Other : failure->kind;
    });
    if (kind == DbErrorKind::Busy)
        failure->text = BusyRetry::message();
    return kind == DbErrorKind::None;
}

void DocumentController::reportActFailure(const ActFailure &failure)
{
    if (failure.stale) {
        if (m_header->isEditing())
            m_header->cancel();
        refuseStale();
    } else {
        showDbError(failure.text); // the edits were put back
    }
}

QVariantMap DocumentController::pendingHeaderEdits() const
{
    QVariantMap edits;
    if (!m_header->isEditing())
        return edits;
    for (const ColumnDef &c : m_header->table().columns)
        if (m_header->isModified(c.name))
            edits.insert(c.name, m_header->value(c.name));
    return edits;
}

void DocumentController::restoreHeaderEdits(const QVariantMap &edits)
{
    // The row as the database holds it after the rollback, then what the user
    // had typed on top of it.
    if (m_header->isEditing())
        m_header->cancel();
    m_header->refreshCurrent();
    for (auto it = edits.begin(); it != edits.end(); ++it)
        m_header->setValue(it.key(), it.value());
    Q_EMIT changed();
}

bool DocumentController::guardUnposted()
{
    return storePendingLine() && !refusePosted();
}

bool DocumentController::refusePosted()
{
    if (!isPosted())
        return false;
    m_context.prompt.error(nullptr, kPostedRefusal);
    return true;
}

void DocumentController::refreshAll()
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

bool DocumentController::showDocument(const QString &code, const QVariantList *header)
{
    if (code.isEmpty() || !askSaveBeforeLeaving())
        return false;
    const HeldChanges held(*this);
    // The document is read once and made current; its lines are read once,
    // not first those of the document it replaces.
    m_linesHeld = true;
    const bool shown = m_header->reread({code}, true, header);
    m_linesHeld = false;
    loadLines();
    notifyChanged(); // the window redraws once, when the hold ends
    return shown;
}

bool DocumentController::askSaveBeforeLeaving()
{
    // A line the database refused stays in editing: nothing moves away from it.
    if (!storePendingLine())
        return false;
    if (!m_header->isEditing())
        return true;
    if (m_context.prompt.question(nullptr, QStringLiteral("提示"), QStringLiteral("单据已修改,是否要保存?")))
        return save();
    cancel();
    return true;
}

void DocumentController::moveTo(int index)
{
    if (!askSaveBeforeLeaving())
        return;
    m_header->moveTo(index);
}

void DocumentController::first()
{
    moveTo(0);
}

void DocumentController::prior()
{
    if (!askSaveBeforeLeaving())
        return;
    m_header->prior();
}

void DocumentController::next()
{
    if (!askSaveBeforeLeaving())
        return;
    m_header->next();
}

void DocumentController::last()
{
    if (!askSaveBeforeLeaving())
        return;
    m_header->last();
}

bool DocumentController::newDocument()
{
    if (!storePendingLine())
        return false;
    // Changes typed into the header before are kept, as leaving an edited row keeps them.
    if (m_header->isEditing()) {
        if (m_header->isModified()) {
            if (!save())
                return false;
        } else {
            m_header->cancel();
        }
    }
    const QDate day = m_context.session.workingDate();
    // A number another workstation took between the probe and the insert is
    // passed over for the next free one; a busy database is waited out. Only
    // when the bounded loop runs out does the user hear of it.
    DbErrorKind lastKind = DbErrorKind::None;
    QString lastText;
    const BusyRetry::Budget budget;
    int busyTries = 0;
    for (int attempt = 0; attempt < kNumberAttempts; ++attempt) {
        QString error;
        const auto code = Numbering::next(m_context.session.db(), m_kind.headerTable, day, &error);
        if (!code) {
            showDbError(error);
            return false;
        }
        QVariantMap values = m_kind.newDefaults;
        values.insert(QStringLiteral("code"), *code);
        values.insert(QStringLiteral("kdrq"), SqlDate::startOfDay(day));
        values.insert(m_kind.authorField, m_context.session.operatorId());
        values.insert(QStringLiteral("zt"), m_kind.newState);
        m_header->append(values);
        if (m_header->post()) {
            lastKind = DbErrorKind::None;
            break;
        }
        lastKind = m_header->lastErrorKind();
        lastText = m_header->lastError();
        m_header->cancel();
        if (lastKind == DbErrorKind::Busy) {
            if (++busyTries >= BusyRetry::Attempts || !budget.allowsRetry(busyTries - 1))
                break;
            BusyRetry::pause(busyTries - 1);
        } else if (lastKind != DbErrorKind::Unique) {
            break;
        }
    }
    if (lastKind != DbErrorKind::None) {
        // Only a taken number means "try again"; anything else is said as it is.
        showDbError(lastKind == DbErrorKind::Unique ? QStringLiteral("单号被占用,请重试一次.")
                    : lastKind == DbErrorKind::Busy ? BusyRetry::message()
                                                    : lastText);
        Q_EMIT changed();
        return false;
    }
    // The stored header took its place among the keys; the lines follow
    // through currentChanged.
    m_header->edit();
    m_newLocked = true;
    Q_EMIT changed();
    return true;
}

bool DocumentController::save()
{
    if (!m_header->isEditing())
        return true;
    const DbErrorKind kind = BusyRetry::run([this] {
        return m_header->post(headerGuard()) ? DbErrorKind::None : m_header->lastErrorKind();
    });
    if (kind != DbErrorKind::None) {
        if (m_header->lastWriteStale()) {
            refuseStale();
            return false;
        }
        // The edits stay in the header: nothing typed is lost.
        m_context.prompt.error(nullptr, kind == DbErrorKind::Busy
                                            ? BusyRetry::message()
                                            : QStringLiteral("您的操作不正确,导致单据异常,不能保存."));
        return false;
    }
    m_newLocked = false;
    // The post read the stored header back; the lines follow through currentChanged.
    Q_EMIT changed();
    return true;
}

void DocumentController::cancel()
{
    m_header->cancel();
    m_newLocked = false;
    Q_EMIT changed();
}

bool DocumentController::deleteDocument()
{
    if (!guardUnposted())
        return false;
    if (!hasDocument())
        return false;
    if (!m_context.prompt.question(nullptr, QStringLiteral("提示"), QStringLiteral("删除后将不能恢复,是否删除此单据?")))
        return false;
    if (m_header->isEditing())
        m_header->cancel();
    const RecordSet::Guard guard = headerGuard();
    if (BusyRetry::run([&] { return m_header->removeCurrent(guard) ? DbErrorKind::None : m_header->lastErrorKind(); })
        != DbErrorKind::None) {
        reportWriteFailure(*m_header);
        return false;
    }
    // Its key is dropped; the lines follow the next document through currentChanged.
    Q_EMIT changed();
    return true;
}

bool DocumentController::deleteLine()
{
    if (refusePosted())
        return false;
    if (m_kind.lines == DocumentKind::Lines::Payment) {
        if (m_lines->currentIndex() < 0 || m_lines->isNull(QStringLiteral("id")))
            return false;
        if (!m_context.prompt.question(nullptr, QStringLiteral("提示"), QStringLiteral("是否要删除当前记录?")))
            return false;
    } else {
        if (m_lines->currentIndex() < 0 || m_lines->text(QStringLiteral("spname")).isEmpty()
            || m_lines->text(QStringLiteral("spcode")).isEmpty())
            return false;
        if (!m_context.prompt.question(nullptr, QStringLiteral("提示"),
                                       QStringLiteral("是否要删除当前货品? 品名：") + m_lines->text(QStringLiteral("spname"))))
            return false;
    }
    if (m_lines->state() == RecordSet::State::Insert) {
        m_lines->cancel();
    } else if (const RecordSet::Guard guard = lineGuard();
               BusyRetry::run([&] { return m_lines->removeCurrent(guard) ? DbErrorKind::None : m_lines->lastErrorKind(); })
               != DbErrorKind::None) {
        reportWriteFailure(*m_lines);
        return false;
    }
    if (m_kind.keepsTotal)
        recomputeTotal();
    Q_EMIT changed();
    return true;
}

bool DocumentController::recomputeTotal()
{
    // The line table has no delete trigger: the total is the sum of what is left.
    const QString sql = totalStatement(m_kind, m_header->table()) + QStringLiteral(" AND (zt IS NULL OR zt <> ?)");
    const QString code = currentCode();
    if (!m_lines->exec(sql, {code, code, m_kind.postedState}))
        return false;
    m_header->refreshCurrent();
    return true;
}

bool DocumentController::approvalFieldsPresent()
{
    if (!storePendingLine())
        return false;
    if (!hasDocument()) {
        if (!m_kind.approvalChecks.isEmpty())
            m_context.prompt.warn(nullptr, m_kind.approvalChecks.first().message);
        return false;
    }
    if (refusePosted())
        return false;
    for (const RequiredField &f : m_kind.approvalChecks)
        if (!requiredFieldPasses(f)) {
            m_context.prompt.warn(nullptr, f.message);
            return false;
        }
    return true;
}

bool DocumentController::requiredFieldPasses(const RequiredField &f)
{
    const QString value = m_header->text(f.field).trimmed();
    if (value.isEmpty())
        return false;
    if (!f.differsFrom.isEmpty()
        && value.compare(m_header->text(f.differsFrom).trimmed(), Qt::CaseInsensitive) == 0)
        return false;
    if (!f.oneOf.isEmpty() && !f.oneOf.contains(m_header->text(f.field)))
        return false;
    if (!f.knownIn.isEmpty()) {
        // A code no row has would post nothing (or half of a transfer) and
        // still be reported as done.
        QSqlQuery q(m_context.session.db());
        q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE code = ?").arg(f.knownIn));
        q.addBindValue(m_header->value(f.field));
        if (!q.exec() || !q.next())
            return false;
    }
    return true;
}

bool DocumentController::mayApprove()
{
    // Standing on an empty new line is standing on no goods, whatever the
    // other lines hold.
    const bool onEmptyNewLine = m_lines->state() == RecordSet::State::Insert
        && m_lines->text(QStringLiteral("spcode")).isEmpty();
    if (m_kind.approvalNeedsLine && onEmptyNewLine && hasDocument() && !isPosted()) {
        bool headerComplete = true;
        for (const RequiredField &f : m_kind.approvalChecks)
            headerComplete = headerComplete && !m_header->text(f.field).trimmed().isEmpty();
        if (headerComplete) {
            m_context.prompt.warn(nullptr, QStringLiteral("请录入货品明细."));
            return false;
        }
    }
    if (!approvalFieldsPresent())
        return false;
    if (m_kind.approvalNeedsLine && m_lines->text(QStringLiteral("spname")).isEmpty()) {
        m_context.prompt.warn(nullptr, QStringLiteral("请录入货品明细."));
        return false;
    }
    return hasDocument();
}

bool DocumentController::mayPick()
{
    if (!guardUnposted())
        return false;
    if (!m_kind.warehouseField.isEmpty() && m_header->text(m_kind.warehouseField).trimmed().isEmpty()) {
        m_context.prompt.error(nullptr, m_kind.warehouseMessage);
        return false;
    }
    return hasDocument();
}

bool DocumentController::mayCopySource()
{
    return mayPick();
}

bool DocumentController::mayRenumber()
{
    return guardUnposted() && hasDocument();
}

bool DocumentController::mayFind()
{
    return askSaveBeforeLeaving();
}

bool DocumentController::mayPrint()
{
    return storePendingLine() && hasDocument();
}

void DocumentController::setHeaderValue(const QString &field, const QVariant &value)
{
    if (!headerEditorsEditable())
        return;
    if (!storePendingLine())
        return;
    if (value.metaType() == QMetaType::fromType<Decimal>()
        && refuseOutOfRange(*m_header, {{field, value.value<Decimal>()}}, value.value<Decimal>().toString()))
        return;
    if (m_header->value(field) == value)
        return;
    m_header->setValue(field, value);
}

bool DocumentController::appendLine()
{
    // Payment lines come only from the partner's documents: the grid offers no insert.
    if (!lineColumnsEditable() || m_kind.lines == DocumentKind::Lines::Payment)
        return false;
    if (!storePendingLine())
        return false;
    return m_lines->append();
}

void DocumentController::lineRowChanged(int row)
{
    if (row == m_lines->currentIndex())
        return;
    // The window is shown again once, with the line moved to current: shown
    // right after the line left was stored, the grid would go back to that
    // line and the click on another would be lost.
    const HeldChanges held(*this);
    if (!storePendingLine()) {
        notifyChanged(); // the grid goes back to the line still being edited
        return;
    }
    m_lines->moveTo(row);
    notifyChanged();
}

bool DocumentController::storePendingLine()
{
    if (!m_lines->isEditing())
        return true;
    if (m_kind.lines == DocumentKind::Lines::Goods) {
        const QString code = m_lines->text(QStringLiteral("spcode"));
        // A line whose goods code is no goods record is not stored.
        if (code.isEmpty() || !GoodsLookup::codeExists(m_context.session.db(), code)) {
            m_lines->cancel();
            return true;
        }
    } else if (m_lines->text(QStringLiteral("cgdh")).trimmed().isEmpty()) {
        // A payment line settles a document or is nothing.
        m_lines->cancel();
        return true;
    }
    const RecordSet::Guard guard = lineGuard();
    if (BusyRetry::run([&] { return m_lines->post(guard) ? DbErrorKind::None : m_lines->lastErrorKind(); })
        != DbErrorKind::None) {
        if (m_lines->lastWriteStale()) {
            refuseStale(); // posted meanwhile: the line can never be stored
            return false;
        }
        // Refused by the database, or still busy: the typed values stay in
        // editing, to be corrected or stored on the next try.
        showDbError(m_lines->lastErrorKind() == DbErrorKind::Busy ? BusyRetry::message() : m_lines->lastError());
        notifyChanged();
        return false;
    }
    if (m_kind.keepsTotal)
        m_header->refreshCurrent(); // the total kept by the line trigger
    notifyChanged();
    return true;
}

void DocumentController::fillGoods(const QVariantMap &goods, const QString &priceField)
{
    m_lines->setValue(QStringLiteral("spname"), goods.value(QStringLiteral("name")));
    m_lines->setValue(QStringLiteral("jldw"), goods.value(QStringLiteral("jldw")));
    if (!m_kind.priceField.isEmpty())
        m_lines->setValue(m_kind.priceField, goods.value(priceField));
    m_lines->setValue(QStringLiteral("bzgg"), goods.value(QStringLiteral("bzgg")));
    for (const QString &zero : m_kind.goodsZeroFields)
        m_lines->setValue(zero, 0);
    if (m_lines->state() == RecordSet::State::Insert)
        for (const QString &zero : m_kind.newLineZeroFields)
            m_lines->setValue(zero, 0);
    if (!m_kind.taxField.isEmpty())
        m_lines->setValue(m_kind.taxField, 0);
    m_lines->setValue(QStringLiteral("spcode"), goods.value(QStringLiteral("code")));
}

void DocumentController::lineTextTyped(int row, const QString &field, const QString &text)
{
    if (!lineColumnsEditable())
        return;
    if (row != m_lines->currentIndex())
        lineRowChanged(row);
    const QString f = field.toLower();
    if (m_kind.lines == DocumentKind::Lines::Payment) {
        if (f == QLatin1String("bz")) {
            m_lines->setValue(f, text.left(200));
        } else if (f == QLatin1String("fkje")) {
            const auto g = TypedText::number(text, true);
            if (!g) {
                m_context.prompt.error(nullptr, QStringLiteral("“%1”不是有效的数字.").arg(text));
                return;
            }
            if (refuseOutOfRange(*m_lines, {{f, *g}}, text))
                return;
            // Settled now: between 0 and what is still open on the document.
            const Decimal open = dec(m_lines->value(QStringLiteral("djje"))) - dec(m_lines->value(QStringLiteral("yfje")));
            Decimal v = g->rounded(2);
            if (v.isNegative())
                v = Decimal(0);
            if (v > open)
                v = open.isNegative() ? Decimal(0) : open;
            m_lines->setValue(f, QVariant::fromValue(v));
        }
        Q_EMIT changed();
        return;
    }
    if (f == QLatin1String("spcode")) {
        // An empty code cancels the line edit; one that finds no single goods
        // record drops the pending changes, silently.
        const auto goods = TypedText::code(text).isEmpty()
                               ? std::nullopt
                               : GoodsLookup::byCodeOrBarcode(m_context.session.db(), text);
        if (!goods) {
            m_lines->cancel();
            Q_EMIT changed();
            return;
        }
        fillGoods(*goods, m_kind.goodsPriceField);
        Q_EMIT changed();
        return;
    }
    // Quantities and prices count only on a line that has goods.
    if (m_lines->text(QStringLiteral("spname")).isEmpty())
        return;
    const auto g = TypedText::number(text, true);
    if (!g) {
        m_context.prompt.error(nullptr, QStringLiteral("“%1”不是有效的数字.").arg(text));
        return;
    }
    if (refuseOutOfRange(*m_lines, {{f, *g}}, text))
        return;
    LineValues v(m_lines->table());
    v.packSize = Decimal::fromVariant(m_lines->value(QStringLiteral("bzgg")));
    v.packs = dec(m_lines->value(QStringLiteral("js")));
    v.loose = dec(m_lines->value(QStringLiteral("ss")));
    v.quantity = dec(m_lines->value(QStringLiteral("sl")));
    const bool priced = !m_kind.priceField.isEmpty();
    v.price = priced ? dec(m_lines->value(m_kind.priceField)) : Decimal(0);
    v.tax = m_kind.taxField.isEmpty() ? Decimal(0) : dec(m_lines->value(m_kind.taxField));
    // Stored values (a price far beyond anything sold) can make the line's
    // arithmetic leave every range: the typed value is then refused and the
    // line keeps what it had.
    try {
        if (f == QLatin1String("js"))
            v.packsTyped(*g);
        else if (f == QLatin1String("ss"))
            v.looseTyped(*g);
        else if (f == QLatin1String("sl"))
            v.quantityTyped(*g);
        else if (priced && f == m_kind.priceField)
            v.priceTyped(*g);
        else if (!m_kind.taxField.isEmpty() && f == m_kind.taxField)
            v.taxTyped(*g);
        else
            return;
    } catch (const std::overflow_error &) {
        m_context.prompt.error(nullptr, outOfRangeMessage(text));
        return;
    }
    QList<std::pair<QString, Decimal>> results{{QStringLiteral("js"), v.packs}, {QStringLiteral("ss"), v.loose},
                                               {QStringLiteral("sl"), v.quantity}};
    if (priced)
        results.append({{m_kind.priceField, v.price}, {QStringLiteral("je"), v.amount}});
    if (!m_kind.taxField.isEmpty())
        results.append({m_kind.taxField, v.tax});
    if (refuseOutOfRange(*m_lines, results, text))
        return;
    m_lines->setValue(QStringLiteral("js"), QVariant::fromValue(v.packs));
    m_lines->setValue(QStringLiteral("ss"), QVariant::fromValue(v.loose));
    m_lines->setValue(QStringLiteral("sl"), QVariant::fromValue(v.quantity));
    if (priced) {
        m_lines->setValue(m_kind.priceField, QVariant::fromValue(v.price));
        m_lines->setValue(QStringLiteral("je"), QVariant::fromValue(v.amount));
    }
    if (!m_kind.taxField.isEmpty())
        m_lines->setValue(m_kind.taxField, QVariant::fromValue(v.tax));
    Q_EMIT changed();
}

bool DocumentController::addGoodsLine(const QVariantMap &goods, const QString &priceField)
{
    if (!storePendingLine())
        return false;
    m_lines->append();
    fillGoods(goods, priceField);
    return storePendingLine();
}

bool DocumentController::replaceCurrentLineGoods(const QVariantMap &goods, const QString &priceField)
{
    if (m_lines->currentIndex() >= 0 && !m_lines->text(QStringLiteral("spname")).isEmpty()) {
        m_lines->edit();
        fillGoods(goods, priceField);
        return storePendingLine();
    }
    if (m_lines->state() == RecordSet::State::Insert) {
        fillGoods(goods, priceField);
        return storePendingLine();
    }
    return addGoodsLine(goods, priceField);
}

} // namespace tevaro

namespace tevaro {

DocumentController::RenumberResult DocumentController::renumber(const QString &typed, QString *dbError)
{
    // Numbers are stored without blanks around them.
    const QString code = TypedText::fold(typed).trimmed().left(20);
    if (code.isEmpty())
        return RenumberResult::Empty;
    if (!hasDocument())
        return RenumberResult::Failed;
    if (!storePendingLine())
        return RenumberResult::Failed;
    // Edits pending in the header are saved together with the new number.
    QVariantMap edits = pendingHeaderEdits();
    edits.remove(QStringLiteral("code"));
    m_header->setValue(QStringLiteral("code"), code);
    if (m_header->post(headerGuard())) {
        m_newLocked = false;
        loadLines();
        Q_EMIT changed();
        return RenumberResult::Done;
    }
    const bool stale = m_header->lastWriteStale();
    const DbErrorKind kind = m_header->lastErrorKind();
    if (dbError)
        *dbError = m_header->lastError();
    if (stale) {
        refuseStale();
        return RenumberResult::Stale;
    }
    restoreHeaderEdits(edits); // the old number, and what the user had typed
    return kind == DbErrorKind::Unique ? RenumberResult::Taken : RenumberResult::Failed;
}

bool DocumentController::locate(const QString &code)
{
    if (code.isEmpty())
        return false;
    return m_header->locate(QStringLiteral("code"), code);
}

bool DocumentController::copySourceLines(const QString &partnerField, const QVariant &partner,
                                         const QList<QVariantMap> &lines)
{
    if (!hasDocument() || isPosted())
        return false;
    if (m_lines->isEditing())
        m_lines->cancel();
    const QString code = currentCode();
    ActFailure failure;
    const bool done = runAct([&](ActFailure *f) {
        // The partner goes with whatever the header holds unsaved (a warehouse
        // just chosen, say); its guard finds a document posted meanwhile.
        m_header->setValue(partnerField, partner);
        if (!m_header->post(headerGuard()))
            return f->from(*m_header);
        if (!m_lines->exec(QStringLiteral("DELETE FROM %1 WHERE code = ?").arg(m_kind.lineTable), {code}))
            return f->from(*m_lines);
        for (const QVariantMap &line : lines) {
            QStringList cols{QStringLiteral("code")};
            QVariantList values{code};
            for (auto it = line.begin(); it != line.end(); ++it) {
                if (!m_lines->table().column(it.key())
                    || it.key().compare(QLatin1String("code"), Qt::CaseInsensitive) == 0
                    || it.key().compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
                    continue;
                cols << it.key();
                values << m_lines->bindValue(it.key(), it.value());
            }
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i)
                marks << QStringLiteral("?");
            if (!m_lines->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(m_kind.lineTable, cols.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                               values))
                return f->from(*m_lines); // the old lines stay
        }
        if (m_kind.keepsTotal
            && !m_lines->exec(totalStatement(m_kind, m_header->table()), {code, code}))
            return f->from(*m_lines);
        return true;
    }, &failure);
    if (!done) {
        reportActFailure(failure);
        return false;
    }
    m_header->refreshCurrent();
    loadLines();
    Q_EMIT changed();
    return true;
}

} // namespace tevaro

namespace tevaro {

bool DocumentController::approveDirect()
{
    if (!approvalFieldsPresent())
        return false;
    const bool payment = m_kind.lines == DocumentKind::Lines::Payment;
    if (payment) {
        Decimal settled(0);
        for (int i = 0; i < m_lines->count(); ++i)
            settled += dec(m_lines->value(i, QStringLiteral("fkje")));
        const Decimal amount = dec(m_header->value(QStringLiteral("fkje")));
        if (settled > amount && !settled.isZero()) {
            m_context.prompt.warn(nullptr, QStringLiteral("付款金额不能小于明细金额."));
            return false;
        }
    }
    if (!m_context.prompt.question(nullptr, QStringLiteral("提示"), QStringLiteral("审核入账后将不能修改单据,是否继续?")))
        return false;
    QStringList settled;
    if (payment)
        for (int i = 0; i < m_lines->count(); ++i)
            settled << m_lines->value(i, QStringLiteral("cgdh")).toString();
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
        for (int i = 0; i < m_lines->count(); ++i)
            asked[m_lines->value(i, QStringLiteral("cgdh")).toString().toUpper()] +=
                dec(m_lines->value(i, QStringLiteral("fkje")));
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
        showDbError(error);
        if (over)
            refreshAll(); // the lines show what is open now
        return false;
    }
    return false;
}

bool DocumentController::changePaymentPartner(const QVariant &partner)
{
    if (!headerEditorsEditable() || m_kind.lines != DocumentKind::Lines::Payment)
        return false;
    if (!storePendingLine())
        return false;
    // The same partner chosen again keeps the lines and what was typed into them.
    if (m_header->value(m_kind.partnerField).toString() == partner.toString())
        return true;
    const QString code = currentCode();
    ActFailure failure;
    const bool done = runAct([&](ActFailure *f) {
        m_header->setValue(m_kind.partnerField, partner);
        if (!m_header->post(headerGuard()))
            return f->from(*m_header);
        if (!m_lines->exec(QStringLiteral("DELETE FROM %1 WHERE code = ?").arg(m_kind.lineTable), {code}))
            return f->from(*m_lines);
        // The partner's posted documents with something still open, by its code
        // (a name prefix would take in other partners' documents).
        const ColumnDef *codeColumn = m_lines->table().column(QStringLiteral("code"));
        const QString fill = QStringLiteral("INSERT INTO %1 (code, cgdh, djje, yfje, fkje) "
                                            "SELECT %2, code, zje, COALESCE(yfje, 0), ROUND(zje - COALESCE(yfje, 0), 2) FROM %3 "
                                            "WHERE %4 = ? AND zt = ? AND ROUND(zje - COALESCE(yfje, 0), 2) > 0 ORDER BY code")
                                 .arg(m_kind.lineTable, Dialect::of(m_context.session.db()).typedPlaceholder(*codeColumn),
                                      m_kind.settledTable, m_kind.settledPartnerField);
        if (!partner.isNull()
            && !m_lines->exec(fill, {code, m_header->bindValue(m_kind.partnerField, partner), m_kind.postedState}))
            return f->from(*m_lines);
        return true;
    }, &failure);
    if (!done) {
        reportActFailure(failure);
        return false;
    }
    loadLines();
    Q_EMIT changed();
    return true;
}

} // namespace tevaro

namespace tevaro {

DocumentController::PostResult DocumentController::postState(QString *dbError, const std::function<Status()> &before,
                                                              const std::function<Status()> &after)
{
    const HeldChanges held(*this); // the window redraws once, after the act
    if (!storePendingLine() || !hasDocument())
        return PostResult::Failed;
    QSqlDatabase db = m_context.session.db();
    const QString code = currentCode();
    // Edits not yet saved are stored with the state; they are put back after
    // every attempt that was rolled back, so nothing typed is lost.
    const QVariantMap edits = pendingHeaderEdits();
    bool stale = false;
    QString error;
    const DbErrorKind kind = BusyRetry::run([&]() -> DbErrorKind {
        stale = false;
        Transaction tx(db);
        auto failed = [&](const Status &st) {
            error = st.message();
            tx.rollback();
            restoreHeaderEdits(edits);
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
        m_header->setValue(QStringLiteral("zt"), m_kind.postedState);
        // No posting trigger writes the posted header itself (they move stock,
        // orders, balances and other documents): the row the write returns is
        // the row stored. Nor, but for payments, its lines: they come with it
        // where the engine can read them in the same statement.
        RecordSet::DetailRead lines{m_lines.get()};
        // A number stored with the state renames the lines too (after the
        // statement's own read of them): they are read afterwards then.
        const bool linesWith = !m_kind.postingWritesLines && !m_header->isModified(QStringLiteral("code"));
        m_linesHeld = linesWith;
        const bool posted = m_header->post(headerGuard(), RecordSet::ReadBack::Returned, linesWith ? &lines : nullptr);
        m_linesHeld = false;
        if (!posted) {
            stale = m_header->lastWriteStale();
            return failed(Status::failure(Status::Code::Database, m_header->lastError(), m_header->lastErrorKind()));
        }
        if (linesWith)
            loadLines(lines.read ? &lines.rows : nullptr);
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
            m_header->refreshCurrent();
        notifyChanged();
        return PostResult::Done;
    }
    if (stale) {
        m_header->cancel();
        refuseStale();
        return PostResult::Stale;
    }
    if (dbError)
        *dbError = kind == DbErrorKind::Busy ? BusyRetry::message() : error;
    return PostResult::Failed;
}

} // namespace tevaro
