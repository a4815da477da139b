#pragma once

#include "Decimal.h"
#include "DocumentKind.h"
#include "RecordSet.h"
#include "WindowContext.h"

#include <QObject>
#include <functional>
#include <memory>

namespace tevaro {

// The document a form shows: its header table at one document and that
// document's lines, and what every act on it shares: changes told once per
// act, the guards that keep a posted document unwritten, the refusal of a
// document posted meanwhile, and transactions that put the user's header
// edits back when they fail.
class DocumentRecords : public QObject
{
    Q_OBJECT
public:
    DocumentRecords(const DocumentKind &kind, const WindowContext &context, QObject *parent = nullptr);
    ~DocumentRecords() override;

    const DocumentKind &kind() const { return m_kind; }
    const WindowContext &context() const { return m_context; }
    RecordSet &header() { return *m_header; }
    const RecordSet &header() const { return *m_header; }
    RecordSet &lines() { return *m_lines; }

    bool hasDocument() const;
    bool isPosted() const;
    QString currentCode() const;
    bool headerEditorsEditable() const { return hasDocument() && !isPosted(); }
    bool lineColumnsEditable() const { return hasDocument() && !isPosted() && !m_header->isEditing(); }
    // A new document just made: no other one may be made until it is saved or cancelled.
    bool newLocked() const { return m_newLocked; }
    void setNewLocked(bool locked) { m_newLocked = locked; }
    // While held, another document made current does not read its lines:
    // the act reads them once itself.
    void holdLines(bool held) { m_linesHeld = held; }

    RecordSet::Guard headerGuard() const;
    RecordSet::Guard lineGuard() const;
    // The statement that sets the header's total to the sum of its lines'
    // amounts, at the total column's places. Binds the document's code twice.
    QString totalStatement() const;

    // While one is alive, changes are told once, when the last one ends, so
    // an act of several steps redraws the window once.
    class HeldChanges
    {
    public:
        explicit HeldChanges(DocumentRecords &r);
        ~HeldChanges();

    private:
        DocumentRecords &m_r;
    };
    void notifyChanged();

    void showDbError(const QString &text);
    // Says the document was posted meanwhile and re-reads it.
    void refuseStale();
    // Says a posted document cannot be changed; true when it is posted.
    bool refusePosted();
    // A refused write: stale (posted meanwhile), busy, or the database's own words.
    void reportWriteFailure(const RecordSet &rs);
    // What a number typed beyond its column's range is refused with.
    static QString outOfRangeMessage(const QString &typed);
    // A number typed (or what it makes of the line) beyond a column's range is
    // refused with a message; true when refused.
    bool refuseOutOfRange(const RecordSet &rs, const QList<std::pair<QString, Decimal>> &values, const QString &typed);

    // Why a write act failed: the database's words (or the busy message),
    // its kind, and whether the document was posted meanwhile.
    struct ActFailure
    {
        QString text;
        DbErrorKind kind = DbErrorKind::Other;
        bool stale = false;
        bool from(const RecordSet &rs); // takes the set's last failure; false
    };
    // Runs `work` as one transaction of this document, again while the
    // database is busy; after every failed attempt the transaction is rolled
    // back and the header's unsaved edits are put back.
    bool runAct(const std::function<bool(ActFailure *)> &work, ActFailure *failure);
    void reportActFailure(const ActFailure &failure);
    // The header's unsaved edits, and putting them back over the stored row.
    QVariantMap pendingHeaderEdits() const;
    void restoreHeaderEdits(const QVariantMap &edits);

    // `known`: the lines as read with the header (RecordSet::DetailRead).
    void loadLines(const QList<QVariantList> *known = nullptr);
    // Re-reads the document shown (header and lines), never the whole table;
    // errors are not shown.
    void refreshAll();

Q_SIGNALS:
    void changed(); // state, position or values: the form recomputes what it shows

private:
    const DocumentKind &m_kind;
    WindowContext m_context;
    std::unique_ptr<RecordSet> m_header;
    std::unique_ptr<RecordSet> m_lines;
    bool m_newLocked = false;
    int m_holdChanges = 0;
    bool m_changePending = false;
    bool m_linesHeld = false; // another document is being made current: its lines follow once
};

// What every part of the document's acts works on: the records and, for
// short, the kind, the window's context and the two record sets.
class DocumentActs
{
protected:
    explicit DocumentActs(DocumentRecords &records)
        : m_r(records), m_kind(records.kind()), m_context(records.context()), m_header(records.header()),
          m_lines(records.lines())
    {
    }

    // A stored number, or 0 when it holds none.
    static Decimal dec(const QVariant &v) { return Decimal::fromVariant(v).value_or(Decimal(0)); }

    DocumentRecords &m_r;
    const DocumentKind &m_kind;
    const WindowContext &m_context;
    RecordSet &m_header;
    RecordSet &m_lines;
};

} // namespace tevaro
