/*
 * Checks a customer's tenders against the amount due and turns them into one stored amount per
 * payment method, net of change. The constructor indexes the known methods by upper-cased code and
 * keeps each one's stored spelling; split() validates, merges and hands change back, and leaves
 * its results for stored(), tendered() and change().
 */
#include "TillPaymentSplit.h"

namespace tevaro {

namespace {

Status refused(const QString &message)
{
    return Status::failure(Status::Code::InvalidName, message, DbErrorKind::None);
}

} // namespace

TillPaymentSplit::TillPaymentSplit(const Decimal &due, const QHash<QString, bool> &mayExceed) : m_due(due)
{
    for (auto it = mayExceed.cbegin(); it != mayExceed.cend(); ++it) {
        m_mayExceed.insert(it.key().toUpper(), it.value());
        m_codes.insert(it.key().toUpper(), it.key());
    }
}

Status TillPaymentSplit::split(const QList<TillTender> &tendered)
{
    // Each call starts from empty results.
    m_stored.clear();
    m_tendered = Decimal();
    m_change = Decimal();

    Decimal capped; // tendered in methods that may not exceed the amount due
    QList<TillTender> merged;
    QStringList order;
    for (const TillTender &t : tendered) {
        const QString key = t.method.trimmed().toUpper();
        if (!m_mayExceed.contains(key))
            return refused(QStringLiteral("付款方式 %1 不存在.").arg(t.method));
        if (t.amount.sign() <= 0)
            return refused(QStringLiteral("付款金额必须大于零."));
        m_tendered += t.amount;
        if (!m_mayExceed.value(key))
            capped += t.amount;
        const qsizetype at = order.indexOf(key);
        if (at < 0) {
            order << key;
            merged << TillTender{m_codes.value(key), t.amount};
        } else {
            merged[at].amount += t.amount;
        }
    }
    if (m_tendered < m_due)
        return refused(QStringLiteral("付款金额不足: 应收 %1, 已付 %2.")
                           .arg(m_due.toString(2), m_tendered.toString(2)));
    if (capped > m_due)
        return refused(QStringLiteral("付款方式不能超额付款."));

    m_change = m_tendered - m_due;
    Decimal toReturn = m_change;
    // Walks back from the last method, taking change only from methods that may exceed. Example:
    // due 95, card 50 then cash 100 gives change 55, all from cash, storing card 50 and cash 45.
    for (qsizetype i = merged.size() - 1; i >= 0 && toReturn.sign() > 0; --i) {
        if (!m_mayExceed.value(order.at(i)))
            continue;
        const Decimal back = merged[i].amount < toReturn ? merged[i].amount : toReturn;
        merged[i].amount -= back;
        toReturn -= back;
    }
    for (const TillTender &t : merged)
        if (t.amount.sign() > 0)
            m_stored << t;
    return Status::success();
}

} // namespace tevaro
