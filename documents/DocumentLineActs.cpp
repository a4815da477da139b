#include "DocumentLineActs.h"

#include "BusyRetry.h"
#include "GoodsLookup.h"
#include "LineArithmetic.h"
#include "Prompt.h"
#include "Session.h"
#include "TypedText.h"

#include <stdexcept>

namespace tevaro {

DocumentLineActs::DocumentLineActs(DocumentRecords &records)
    : DocumentActs(records)
{
}

bool DocumentLineActs::guardUnposted()
{
    return storePendingLine() && !m_r.refusePosted();
}

bool DocumentLineActs::deleteLine()
{
    if (m_r.refusePosted())
        return false;
    if (m_kind.lines == DocumentKind::Lines::Payment) {
        if (m_lines.currentIndex() < 0 || m_lines.isNull(QStringLiteral("id")))
            return false;
        if (!m_context.prompt.question(nullptr, QStringLiteral("提示"), QStringLiteral("是否要删除当前记录?")))
            return false;
    } else {
        if (m_lines.currentIndex() < 0 || m_lines.text(QStringLiteral("spname")).isEmpty()
            || m_lines.text(QStringLiteral("spcode")).isEmpty())
            return false;
        if (!m_context.prompt.question(nullptr, QStringLiteral("提示"),
                                       QStringLiteral("是否要删除当前货品? 品名：") + m_lines.text(QStringLiteral("spname"))))
            return false;
    }
    if (m_lines.state() == RecordSet::State::Insert) {
        m_lines.cancel();
    } else if (const RecordSet::Guard guard = m_r.lineGuard();
               BusyRetry::run([&] { return m_lines.removeCurrent(guard) ? DbErrorKind::None : m_lines.lastErrorKind(); })
               != DbErrorKind::None) {
        m_r.reportWriteFailure(m_lines);
        return false;
    }
    if (m_kind.keepsTotal)
        recomputeTotal();
    Q_EMIT m_r.changed();
    return true;
}

bool DocumentLineActs::recomputeTotal()
{
    // The line table has no delete trigger: the total is the sum of what is left.
    const QString sql = m_r.totalStatement() + QStringLiteral(" AND (zt IS NULL OR zt <> ?)");
    const QString code = m_r.currentCode();
    if (!m_lines.exec(sql, {code, code, m_kind.postedState}))
        return false;
    m_header.refreshCurrent();
    return true;
}

bool DocumentLineActs::appendLine()
{
    // Payment lines come only from the partner's documents: the grid offers no insert.
    if (!m_r.lineColumnsEditable() || m_kind.lines == DocumentKind::Lines::Payment)
        return false;
    if (!storePendingLine())
        return false;
    return m_lines.append();
}

void DocumentLineActs::lineRowChanged(int row)
{
    if (row == m_lines.currentIndex())
        return;
    // The window is shown again once, with the line moved to current: shown
    // right after the line left was stored, the grid would go back to that
    // line and the click on another would be lost.
    const DocumentRecords::HeldChanges held(m_r);
    if (!storePendingLine()) {
        m_r.notifyChanged(); // the grid goes back to the line still being edited
        return;
    }
    m_lines.moveTo(row);
    m_r.notifyChanged();
}

bool DocumentLineActs::storePendingLine()
{
    if (!m_lines.isEditing())
        return true;
    if (m_kind.lines == DocumentKind::Lines::Goods) {
        const QString code = m_lines.text(QStringLiteral("spcode"));
        // A line whose goods code is no goods record is not stored.
        if (code.isEmpty() || !GoodsLookup::codeExists(m_context.session.db(), code)) {
            m_lines.cancel();
            return true;
        }
    } else if (m_lines.text(QStringLiteral("cgdh")).trimmed().isEmpty()) {
        // A payment line settles a document or is nothing.
        m_lines.cancel();
        return true;
    }
    const RecordSet::Guard guard = m_r.lineGuard();
    if (BusyRetry::run([&] { return m_lines.post(guard) ? DbErrorKind::None : m_lines.lastErrorKind(); })
        != DbErrorKind::None) {
        if (m_lines.lastWriteStale()) {
            m_r.refuseStale(); // posted meanwhile: the line can never be stored
            return false;
        }
        // Refused by the database, or still busy: the typed values stay in
        // editing, to be corrected or stored on the next try.
        m_r.showDbError(m_lines.lastErrorKind() == DbErrorKind::Busy ? BusyRetry::message() : m_lines.lastError());
        m_r.notifyChanged();
        return false;
    }
    if (m_kind.keepsTotal)
        m_header.refreshCurrent(); // the total kept by the line trigger
    m_r.notifyChanged();
    return true;
}

void DocumentLineActs::fillGoods(const QVariantMap &goods, const QString &priceField)
{
    m_lines.setValue(QStringLiteral("spname"), goods.value(QStringLiteral("name")));
    m_lines.setValue(QStringLiteral("jldw"), goods.value(QStringLiteral("jldw")));
    if (!m_kind.priceField.isEmpty())
        m_lines.setValue(m_kind.priceField, goods.value(priceField));
    m_lines.setValue(QStringLiteral("bzgg"), goods.value(QStringLiteral("bzgg")));
    for (const QString &zero : m_kind.goodsZeroFields)
        m_lines.setValue(zero, 0);
    if (m_lines.state() == RecordSet::State::Insert)
        for (const QString &zero : m_kind.newLineZeroFields)
            m_lines.setValue(zero, 0);
    if (!m_kind.taxField.isEmpty())
        m_lines.setValue(m_kind.taxField, 0);
    m_lines.setValue(QStringLiteral("spcode"), goods.value(QStringLiteral("code")));
}

void DocumentLineActs::lineTextTyped(int row, const QString &field, const QString &text)
{
    if (!m_r.lineColumnsEditable())
        return;
    if (row != m_lines.currentIndex())
        lineRowChanged(row);
    const QString f = field.toLower();
    if (m_kind.lines == DocumentKind::Lines::Payment) {
        if (f == QLatin1String("bz")) {
            m_lines.setValue(f, text.left(200));
        } else if (f == QLatin1String("fkje")) {
            const auto g = TypedText::number(text, true);
            if (!g) {
                m_context.prompt.error(nullptr, QStringLiteral("“%1”不是有效的数字.").arg(text));
                return;
            }
            if (m_r.refuseOutOfRange(m_lines, {{f, *g}}, text))
                return;
            // Settled now: between 0 and what is still open on the document.
            const Decimal open = dec(m_lines.value(QStringLiteral("djje"))) - dec(m_lines.value(QStringLiteral("yfje")));
            Decimal v = g->rounded(2);
            if (v.isNegative())
                v = Decimal(0);
            if (v > open)
                v = open.isNegative() ? Decimal(0) : open;
            m_lines.setValue(f, QVariant::fromValue(v));
        }
        Q_EMIT m_r.changed();
        return;
    }
    if (f == QLatin1String("spcode")) {
        // An empty code cancels the line edit; one that finds no single goods
        // record drops the pending changes, silently.
        const auto goods = TypedText::code(text).isEmpty()
                               ? std::nullopt
                               : GoodsLookup::byCodeOrBarcode(m_context.session.db(), text);
        if (!goods) {
            m_lines.cancel();
            Q_EMIT m_r.changed();
            return;
        }
        fillGoods(*goods, m_kind.goodsPriceField);
        Q_EMIT m_r.changed();
        return;
    }
    // Quantities and prices count only on a line that has goods.
    if (m_lines.text(QStringLiteral("spname")).isEmpty())
        return;
    const auto g = TypedText::number(text, true);
    if (!g) {
        m_context.prompt.error(nullptr, QStringLiteral("“%1”不是有效的数字.").arg(text));
        return;
    }
    if (m_r.refuseOutOfRange(m_lines, {{f, *g}}, text))
        return;
    LineValues v(m_lines.table());
    v.packSize = Decimal::fromVariant(m_lines.value(QStringLiteral("bzgg")));
    v.packs = dec(m_lines.value(QStringLiteral("js")));
    v.loose = dec(m_lines.value(QStringLiteral("ss")));
    v.quantity = dec(m_lines.value(QStringLiteral("sl")));
    const bool priced = !m_kind.priceField.isEmpty();
    v.price = priced ? dec(m_lines.value(m_kind.priceField)) : Decimal(0);
    v.tax = m_kind.taxField.isEmpty() ? Decimal(0) : dec(m_lines.value(m_kind.taxField));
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
        m_context.prompt.error(nullptr, DocumentRecords::outOfRangeMessage(text));
        return;
    }
    QList<std::pair<QString, Decimal>> results{{QStringLiteral("js"), v.packs}, {QStringLiteral("ss"), v.loose},
                                               {QStringLiteral("sl"), v.quantity}};
    if (priced)
        results.append({{m_kind.priceField, v.price}, {QStringLiteral("je"), v.amount}});
    if (!m_kind.taxField.isEmpty())
        results.append({m_kind.taxField, v.tax});
    if (m_r.refuseOutOfRange(m_lines, results, text))
        return;
    m_lines.setValue(QStringLiteral("js"), QVariant::fromValue(v.packs));
    m_lines.setValue(QStringLiteral("ss"), QVariant::fromValue(v.loose));
    m_lines.setValue(QStringLiteral("sl"), QVariant::fromValue(v.quantity));
    if (priced) {
        m_lines.setValue(m_kind.priceField, QVariant::fromValue(v.price));
        m_lines.setValue(QStringLiteral("je"), QVariant::fromValue(v.amount));
    }
    if (!m_kind.taxField.isEmpty())
        m_lines.setValue(m_kind.taxField, QVariant::fromValue(v.tax));
    Q_EMIT m_r.changed();
}

bool DocumentLineActs::addGoodsLine(const QVariantMap &goods, const QString &priceField)
{
    if (!storePendingLine())
        return false;
    m_lines.append();
    fillGoods(goods, priceField);
    return storePendingLine();
}

bool DocumentLineActs::replaceCurrentLineGoods(const QVariantMap &goods, const QString &priceField)
{
    if (m_lines.currentIndex() >= 0 && !m_lines.text(QStringLiteral("spname")).isEmpty()) {
        m_lines.edit();
        fillGoods(goods, priceField);
        return storePendingLine();
    }
    if (m_lines.state() == RecordSet::State::Insert) {
        fillGoods(goods, priceField);
        return storePendingLine();
    }
    return addGoodsLine(goods, priceField);
}

} // namespace tevaro
