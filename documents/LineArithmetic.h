#pragma once

#include "Decimal.h"
#include "TableDef.h"

#include <optional>

namespace tevaro {

// Packs, loose units, quantity and amount of a goods line, kept consistent as
// one of them is typed: quantity = packs x pack size + loose units, and the
// amount = quantity x price x (1 + tax / 100), computed from the values as
// they are given and rounded once, half away from zero, to the places of the
// amount column of the lines it is written to (order lines keep three).
// A pack size of 0, below 0 or none means the goods come in no packs: then
// quantity = packs + loose units, and a typed quantity is all loose units.
struct LineValues
{
    // `lines`: the line table the values are written to.
    explicit LineValues(const TableDef &lines);

    std::optional<Decimal> packSize; // bzgg
    Decimal packs;                   // js
    Decimal loose;                   // ss
    Decimal quantity;                // sl
    Decimal price;                   // dj or jhj
    Decimal tax;                     // sui; 0 where lines have none
    Decimal amount;                  // je
    int amountScale;                 // places of je

    bool hasPacks() const { return packSize && packSize->sign() > 0; }

    void packsTyped(const Decimal &g);
    void looseTyped(const Decimal &g);
    void quantityTyped(const Decimal &g);
    void priceTyped(const Decimal &g);
    void taxTyped(const Decimal &g);
    void recomputeAmount();
};

} // namespace tevaro
