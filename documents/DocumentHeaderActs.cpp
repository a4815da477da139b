#include "DocumentHeaderActs.h"

#include "BusyRetry.h"
#include "DocumentLineActs.h"
#include "Numbering.h"
#include "Prompt.h"
#include "Session.h"
#include "SqlDate.h"
#include "TypedText.h"

namespace tevaro {

namespace {

// Numbers tried for a new document before a taken number is reported.
constexpr int kNumberAttempts = 20;

} // namespace

DocumentHeaderActs::DocumentHeaderActs(DocumentRecords &records, DocumentLineActs &lineActs)
    : DocumentActs(records), m_lineActs(lineActs)
{
}

bool DocumentHeaderActs::open()
{
    const DocumentRecords::HeldChanges held(m_r);
    // The window shows the last document: only the keys near it are read,
    // and its lines once.
    m_r.holdLines(true);
    const bool opened = m_header.open(RecordSet::Start::Last);
    m_r.holdLines(false);
    if (!opened)
        return false;
    m_r.loadLines();
    m_r.notifyChanged();
    return true;
}

bool DocumentHeaderActs::askSaveBeforeLeaving()
{
    // A line the database refused stays in editing: nothing moves away from it.
    if (!m_lineActs.storePendingLine())
        return false;
    if (!m_header.isEditing())
        return true;
    if (m_context.prompt.question(nullptr, QStringLiteral("提示"), QStringLiteral("单据已修改,是否要保存?")))
        return save();
    cancel();
    return true;
}

void DocumentHeaderActs::moveTo(int index)
{
    if (!askSaveBeforeLeaving())
        return;
    m_header.moveTo(index);
}

void DocumentHeaderActs::first()
{
    moveTo(0);
}

void DocumentHeaderActs::prior()
{
    if (!askSaveBeforeLeaving())
        return;
    m_header.prior();
}

void DocumentHeaderActs::next()
{
    if (!askSaveBeforeLeaving())
        return;
    m_header.next();
}

void DocumentHeaderActs::last()
{
    if (!askSaveBeforeLeaving())
        return;
    m_header.last();
}

bool DocumentHeaderActs::newDocument()
{
    if (!m_lineActs.storePendingLine())
        return false;
    // Changes typed into the header before are kept, as leaving an edited row keeps them.
    if (m_header.isEditing()) {
        if (m_header.isModified()) {
            if (!save())
                return false;
        } else {
            m_header.cancel();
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
            m_r.showDbError(error);
            return false;
        }
        QVariantMap values = m_kind.newDefaults;
        values.insert(QStringLiteral("code"), *code);
        values.insert(QStringLiteral("kdrq"), SqlDate::startOfDay(day));
        values.insert(m_kind.authorField, m_context.session.operatorId());
        values.insert(QStringLiteral("zt"), m_kind.newState);
        m_header.append(values);
        if (m_header.post()) {
            lastKind = DbErrorKind::None;
            break;
        }
        lastKind = m_header.lastErrorKind();
        lastText = m_header.lastError();
        m_header.cancel();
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
        m_r.showDbError(lastKind == DbErrorKind::Unique ? QStringLiteral("单号被占用,请重试一次.")
                    : lastKind == DbErrorKind::Busy ? BusyRetry::message()
                                                    : lastText);
        Q_EMIT m_r.changed();
        return false;
    }
    // The stored header took its place among the keys; the lines follow
    // through currentChanged.
    m_header.edit();
    m_r.setNewLocked(true);
    Q_EMIT m_r.changed();
    return true;
}

bool DocumentHeaderActs::save()
{
    if (!m_header.isEditing())
        return true;
    const DbErrorKind kind = BusyRetry::run([this] {
        return m_header.post(m_r.headerGuard()) ? DbErrorKind::None : m_header.lastErrorKind();
    });
    if (kind != DbErrorKind::None) {
        if (m_header.lastWriteStale()) {
            m_r.refuseStale();
            return false;
        }
        // The edits stay in the header: nothing typed is lost.
        m_context.prompt.error(nullptr, kind == DbErrorKind::Busy
                                            ? BusyRetry::message()
                                            : QStringLiteral("您的操作不正确,导致单据异常,不能保存."));
        return false;
    }
    m_r.setNewLocked(false);
    // The post read the stored header back; the lines follow through currentChanged.
    Q_EMIT m_r.changed();
    return true;
}

void DocumentHeaderActs::cancel()
{
    m_header.cancel();
    m_r.setNewLocked(false);
    Q_EMIT m_r.changed();
}

bool DocumentHeaderActs::deleteDocument()
{
    if (!m_lineActs.guardUnposted())
        return false;
    if (!m_r.hasDocument())
        return false;
    if (!m_context.prompt.question(nullptr, QStringLiteral("提示"), QStringLiteral("删除后将不能恢复,是否删除此单据?")))
        return false;
    if (m_header.isEditing())
        m_header.cancel();
    const RecordSet::Guard guard = m_r.headerGuard();
    if (BusyRetry::run([&] { return m_header.removeCurrent(guard) ? DbErrorKind::None : m_header.lastErrorKind(); })
        != DbErrorKind::None) {
        m_r.reportWriteFailure(m_header);
        return false;
    }
    // Its key is dropped; the lines follow the next document through currentChanged.
    Q_EMIT m_r.changed();
    return true;
}

bool DocumentHeaderActs::showDocument(const QString &code, const QVariantList *header)
{
    if (code.isEmpty() || !askSaveBeforeLeaving())
        return false;
    const DocumentRecords::HeldChanges held(m_r);
    // The document is read once and made current; its lines are read once,
    // not first those of the document it replaces.
    m_r.holdLines(true);
    const bool shown = m_header.reread({code}, true, header);
    m_r.holdLines(false);
    m_r.loadLines();
    m_r.notifyChanged(); // the window redraws once, when the hold ends
    return shown;
}

void DocumentHeaderActs::setHeaderValue(const QString &field, const QVariant &value)
{
    if (!m_r.headerEditorsEditable())
        return;
    if (!m_lineActs.storePendingLine())
        return;
    if (value.metaType() == QMetaType::fromType<Decimal>()
        && m_r.refuseOutOfRange(m_header, {{field, value.value<Decimal>()}}, value.value<Decimal>().toString()))
        return;
    if (m_header.value(field) == value)
        return;
    m_header.setValue(field, value);
}

DocumentHeaderActs::RenumberResult DocumentHeaderActs::renumber(const QString &typed, QString *dbError)
{
    // Numbers are stored without blanks around them.
    const QString code = TypedText::fold(typed).trimmed().left(20);
    if (code.isEmpty())
        return RenumberResult::Empty;
    if (!m_r.hasDocument())
        return RenumberResult::Failed;
    if (!m_lineActs.storePendingLine())
        return RenumberResult::Failed;
    // Edits pending in the header are saved together with the new number.
    QVariantMap edits = m_r.pendingHeaderEdits();
    edits.remove(QStringLiteral("code"));
    m_header.setValue(QStringLiteral("code"), code);
    if (m_header.post(m_r.headerGuard())) {
        m_r.setNewLocked(false);
        m_r.loadLines();
        Q_EMIT m_r.changed();
        return RenumberResult::Done;
    }
    const bool stale = m_header.lastWriteStale();
    const DbErrorKind kind = m_header.lastErrorKind();
    if (dbError)
        *dbError = m_header.lastError();
    if (stale) {
        m_r.refuseStale();
        return RenumberResult::Stale;
    }
    m_r.restoreHeaderEdits(edits); // the old number, and what the user had typed
    return kind == DbErrorKind::Unique ? RenumberResult::Taken : RenumberResult::Failed;
}

bool DocumentHeaderActs::locate(const QString &code)
{
    if (code.isEmpty())
        return false;
    return m_header.locate(QStringLiteral("code"), code);
}

} // namespace tevaro
