/*
 * Replaces a document's lines, together with a change of partner, inside one transaction.
 * replaceLines runs in runAct: it sets the partner, posts the header under its guard, deletes the
 * old lines and hands the code to a fill step. copySourceLines fills with the given line maps and
 * recomputes the total when the kind keeps one. changePaymentPartner first stores the pending line
 * through DocumentLineActs, then fills from the partner's open posted documents. On success the
 * lines are reloaded and changed is emitted; failures are reported once, inside replaceLines.
 */
#include "DocumentSourceActs.h"

#include "Dialect.h"
#include "DocumentLineActs.h"
#include "Session.h"

namespace tevaro {

DocumentSourceActs::DocumentSourceActs(DocumentRecords &records, DocumentLineActs &lineActs)
    : DocumentActs(records), m_lineActs(lineActs)
{
}

bool DocumentSourceActs::copySourceLines(const QString &partnerField, const QVariant &partner,
                                         const QList<QVariantMap> &lines)
{
    // Refused silently here, with no message, unlike refusePosted.
    if (!m_r.hasDocument() || m_r.isPosted())
        return false;
    // An unsaved line is dropped, because every line of the document is about to be deleted.
    if (m_lines.isEditing())
        m_lines.cancel();
    const bool done = replaceLines(partnerField, partner, [&](const QString &code, DocumentRecords::ActFailure *f) {
        for (const QVariantMap &line : lines) {
            QStringList cols{QStringLiteral("code")};
            QVariantList values{code};
            for (auto it = line.begin(); it != line.end(); ++it) {
                // Keys that are not line columns are skipped, as are code and id in any case. For
                // example, {code, id, spcode} inserts (code, spcode) under the current document's
                // code.
                if (!m_lines.table().column(it.key())
                    || it.key().compare(QLatin1String("code"), Qt::CaseInsensitive) == 0
                    || it.key().compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
                    continue;
                cols << it.key();
                values << m_lines.bindValue(it.key(), it.value());
            }
            // One placeholder per column, including the leading code.
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i)
                marks << QStringLiteral("?");
            if (!m_lines.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(m_kind.lineTable, cols.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                               values))
                return f->from(m_lines); // the old lines stay
        }
        // Summed inside the same transaction, so a failure here also keeps the old lines and
        // total.
        if (m_kind.keepsTotal
            && !m_lines.exec(m_r.totalStatement(), {code, code}))
            return f->from(m_lines);
        return true;
    });
    if (!done)
        return false;
    // The header is read again so that it shows the total the statement wrote.
    m_header.refreshCurrent();
    m_r.loadLines();
    Q_EMIT m_r.changed();
    return true;
}

bool DocumentSourceActs::changePaymentPartner(const QVariant &partner)
{
    // Only a payment kind whose header can still be edited.
    if (!m_r.headerEditorsEditable() || m_kind.lines != DocumentKind::Lines::Payment)
        return false;
    // When the pending line cannot be stored, nothing changes.
    if (!m_lineActs.storePendingLine())
        return false;
    // The same partner chosen again keeps the lines and what was typed into them.
    if (m_header.value(m_kind.partnerField).toString() == partner.toString())
        return true;
    const bool done = replaceLines(m_kind.partnerField, partner, [&](const QString &code, DocumentRecords::ActFailure *f) {
        // The partner's posted documents with something still open, by its code
        // (a name prefix would take in other partners' documents).
        const ColumnDef *codeColumn = m_lines.table().column(QStringLiteral("code"));
        // Each open document becomes a line whose fkje is its rounded remainder. For example, zje
        // 100 with yfje 40 gives fkje 60; a remainder of 0 or less is left out.
        const QString fill = QStringLiteral("INSERT INTO %1 (code, cgdh, djje, yfje, fkje) "
                                            "SELECT %2, code, zje, COALESCE(yfje, 0), ROUND(zje - COALESCE(yfje, 0), 2) FROM %3 "
                                            "WHERE %4 = ? AND zt = ? AND ROUND(zje - COALESCE(yfje, 0), 2) > 0 ORDER BY code")
                                 .arg(m_kind.lineTable, Dialect::of(m_context.session.db()).typedPlaceholder(*codeColumn),
                                      m_kind.settledTable, m_kind.settledPartnerField);
        // A cleared partner leaves the document with no lines.
        if (!partner.isNull()
            && !m_lines.exec(fill, {code, m_header.bindValue(m_kind.partnerField, partner), m_kind.postedState}))
            return f->from(m_lines);
        return true;
    });
    if (!done)
        return false;
    m_r.loadLines();
    Q_EMIT m_r.changed();
    return true;
}

bool DocumentSourceActs::replaceLines(const QString &partnerField, const QVariant &partner,
                                      const std::function<bool(const QString &, DocumentRecords::ActFailure *)> &fill)
{
    // Read before the transaction; every statement of the act uses this code.
    const QString code = m_r.currentCode();
    DocumentRecords::ActFailure failure;
    const bool done = m_r.runAct([&](DocumentRecords::ActFailure *f) {
        // The partner goes with whatever the header holds unsaved (a warehouse
        // just chosen, say); its guard finds a document posted meanwhile.
        m_header.setValue(partnerField, partner);
        // Setting the partner inside the work makes each busy retry set it again over the restored
        // edits.
        if (!m_header.post(m_r.headerGuard()))
            return f->from(m_header);
        if (!m_lines.exec(QStringLiteral("DELETE FROM %1 WHERE code = ?").arg(m_kind.lineTable), {code}))
            return f->from(m_lines);
        return fill(code, f);
    }, &failure);
    if (!done)
        m_r.reportActFailure(failure);
    return done;
}

} // namespace tevaro
