/*
 * Keeps a goods line's packs, loose units, quantity and amount in step as one of them is typed.
 * Each typed method stores the value, rederives the quantity or its split into packs and loose
 * units, and ends with recomputeAmount, so the amount follows every change.
 */
#include "LineArithmetic.h"

namespace tevaro {

LineValues::LineValues(const TableDef &lines)
{
    const ColumnDef *je = lines.column(QStringLiteral("je"));
    // Without a je column, the amount is kept at the full scale Decimal allows instead of at a
    // column's places.
    amountScale = je ? je->writeScale() : Decimal::MaxScale;
}

void LineValues::recomputeAmount()
{
    const Decimal base = quantity * price;
    // The tax share is divided at full scale so that the only rounding happens on the next line:
    // quantity 3, price 2.50 and tax 13 give a base of 7.50, a tax share of 0.975 and 8.475, which
    // rounds to 8.48 at two places.
    const Decimal withTax = base + *(base * tax).dividedBy(Decimal(100), Decimal::MaxScale);
    amount = withTax.rounded(amountScale);
}

void LineValues::packsTyped(const Decimal &g)
{
    quantity = hasPacks() ? *packSize * g + loose : g + loose;
    packs = g;
    recomputeAmount();
}

void LineValues::looseTyped(const Decimal &g)
{
    quantity = hasPacks() ? *packSize * packs + g : packs + g;
    loose = g;
    recomputeAmount();
}

void LineValues::quantityTyped(const Decimal &g)
{
    if (hasPacks()) {
        // Whole packs toward zero, the rest loose (with the sign of the quantity).
        const Decimal whole = g.dividedBy(*packSize, 0).value_or(Decimal(0));
        Decimal w = whole;
        if ((w * *packSize).abs() > g.abs())
            w = w - Decimal(g.sign());
        packs = w;
        loose = g - w * *packSize;
    } else {
        packs = Decimal(0);
        loose = g;
    }
    quantity = g;
    recomputeAmount();
}

void LineValues::priceTyped(const Decimal &g)
{
    price = g;
    recomputeAmount();
}

void LineValues::taxTyped(const Decimal &g)
{
    tax = g;
    recomputeAmount();
}

} // namespace tevaro
