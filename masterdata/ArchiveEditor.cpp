/*
 * Carries out the archive edit actions on an ArchiveTable without any widgets: making a new code
 * from the row count, inserting with defaults, copying the kind's fields, and checking required
 * fields before posting. When the kind has netCostRule, it also listens to valueChanged and
 * recomputes wsjj whenever jhj or suilu changes during an edit.
 */
#include "ArchiveEditor.h"

#include "ArchiveTable.h"

#include <QDateTime>

namespace tevaro {

ArchiveEditor::ArchiveEditor(const ArchiveEditKind &kind, ArchiveTable &table, QObject *parent)
    : QObject(parent), m_kind(kind), m_table(table)
{
    if (kind.netCostRule)
        connect(&table, &ArchiveTable::valueChanged, this, &ArchiveEditor::valueChanged);
}

QString ArchiveEditor::newCode(QString *error) const
{
    const QString table = m_table.kind().table;
    bool ok = false;
    // If the count query fails, the table's last error is reported, or a generic message when that
    // is empty.
    const qint64 n = m_table.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {}, &ok).toLongLong();
    if (!ok) {
        *error = m_table.lastError().isEmpty() ? QStringLiteral("不能生成代号.") : m_table.lastError();
        return {};
    }
    const ColumnDef *col = m_table.tableDef().column(QStringLiteral("code"));
    const int width = col ? col->length : 0;
    // n rows can take at most n of the candidates, so one of n + 1 is free.
    for (qint64 depth = 0; depth <= n; ++depth) {
        const QString candidate = QString::number(n + m_kind.codeBase + depth);
        if (width > 0 && candidate.size() > width) {
            *error = QStringLiteral("自动生成的代号%1超过%2位,请输入代号.").arg(candidate).arg(width);
            return {};
        }
        const qint64 taken = m_table.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE code = ?").arg(table),
                                            {candidate}, &ok).toLongLong();
        if (!ok) {
            *error = QStringLiteral("不能生成代号.");
            return {};
        }
        if (taken == 0)
            return candidate;
    }
    *error = QStringLiteral("不能生成代号.");
    return {};
}

bool ArchiveEditor::insert(QString *error)
{
    QString code;
    // A pending edit is posted before counting, so the count includes that row. A refused post
    // fails with the kind's postFailure.
    if (m_kind.codeRule == CodeRule::GeneratedOnInsert) {
        if (m_table.isEditing() && !m_table.post()) {
            *error = m_kind.postFailure;
            return false;
        }
        code = newCode(error);
    }
    // Even when newCode failed, the row is still appended; the non-empty error then makes insert
    // return false. A refused append returns false with no error set.
    if (!m_table.append(m_kind.insertDefaults))
        return false;
    if (!code.isEmpty())
        m_table.setValue(QStringLiteral("code"), code);
    return error->isEmpty();
}

bool ArchiveEditor::copy()
{
    if (m_table.count() == 0)
        return false;
    QVariantMap values;
    for (const QString &field : m_kind.copyFields) {
        QVariant v = m_table.value(field);
        const ColumnDef *col = m_table.tableDef().column(field);
        // An empty DECIMAL value becomes 0 in the copy; other empty values stay empty.
        if (v.isNull() && col && col->isDecimal())
            v = QVariant::fromValue(Decimal(0));
        values.insert(field, v);
    }
    return m_table.append(values);
}

ArchiveEditor::SaveResult ArchiveEditor::save()
{
    SaveResult r;
    // Required fields are checked in the kind's order; the first blank one stops the save with its
    // own message and focus field.
    for (const RequiredBox &f : m_kind.required)
        if (m_table.text(f.field).trimmed().isEmpty()) {
            r.message = f.message;
            r.focusField = f.field;
            return r;
        }
    if (m_kind.codeRule == CodeRule::GeneratedOnSave && m_table.text(QStringLiteral("code")).trimmed().isEmpty()) {
        QString error;
        const QString code = newCode(&error);
        if (code.isEmpty()) {
            // A too-long generated code keeps its specific message; other generation failures show
            // postFailure.
            r.message = error.contains(QStringLiteral("超过")) ? error : m_kind.postFailure;
            r.focusField = QStringLiteral("code");
            return r;
        }
        m_table.setValue(QStringLiteral("code"), code);
    }
    // The table is put into edit state if needed, so post has something to write.
    if (!m_table.isEditing())
        m_table.edit();
    if (!m_table.post()) {
        r.message = m_kind.postFailure;
        r.focusField = QStringLiteral("code");
        return r;
    }
    r.saved = true;
    return r;
}

std::optional<Decimal> ArchiveEditor::netCostPrice(const QVariant &jhj, const QVariant &suilu)
{
    const Decimal price = Decimal::fromVariant(jhj).value_or(Decimal(0));
    const Decimal rate = Decimal::fromVariant(suilu).value_or(Decimal(0));
    // Example: jhj 113 and suilu 13 give 11300 / 113 = 100.0000. For a rate of −100 the divisor
    // 100 + rate is zero, and no value comes back.
    return (price * Decimal(100)).dividedBy(Decimal(100) + rate, 4);
}

void ArchiveEditor::valueChanged(const QString &field)
{
    // Only jhj or suilu changes during an edit recompute wsjj. m_deriving makes the valueChanged
    // raised by writing wsjj return at once.
    if (m_deriving || (field != QLatin1String("jhj") && field != QLatin1String("suilu")) || !m_table.isEditing())
        return;
    const auto net = netCostPrice(m_table.value(QStringLiteral("jhj")), m_table.value(QStringLiteral("suilu")));
    if (!net)
        return; // a rate of −100: the net price stays as it is
    m_deriving = true;
    m_table.setValue(QStringLiteral("wsjj"), QVariant::fromValue(*net));
    m_deriving = false;
}

} // namespace tevaro
