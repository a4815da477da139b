#pragma once

#include <QtGlobal>

namespace tevaro::bench {

// How large a generated account set is. The defaults are the benchmark's
// large account set; documents have ten lines each (payments one), dated
// over the generator's calendar year 2024.
struct GeneratorSizes
{
    int goods = 100000;
    int warehouses = 20;
    qint64 documentLines = 1000000;
    qint64 tillLines = 500000;
    int suppliers = 500;
    int customers = 2000;
    int members = 1000;

    static constexpr int Days = 365;
    static constexpr int LinesPerDocument = 10;
    static constexpr int LinesPerSale = 5;

    // Documents per kind, from the share of document lines each kind takes
    // (per ten thousand): orders 10%, receipts and shipments 30% each,
    // returns, transfers and direct stock-in 4.5% each; payments and
    // collections settle about a third of the posted receipts and shipments.
    qint64 documents(int shareInTenThousandths) const
    {
        return documentLines * shareInTenThousandths / 10000 / LinesPerDocument;
    }
    qint64 orders() const { return documents(1000); }
    qint64 receipts() const { return 3 * orders(); } // one in three fills an order
    qint64 returns() const { return documents(450); }
    qint64 transfers() const { return documents(460); }
    qint64 stockIns() const { return documents(460); }
    qint64 sales() const { return tillLines / LinesPerSale; }

    bool valid() const
    {
        // Document numbers keep a three-digit daily sequence; goods must not
        // repeat within a document; transfers need two warehouses.
        return goods > 0 && goods % 10007 != 0 && goods % 7919 != 0 && warehouses >= 2 && warehouses <= 99
               && suppliers > 0 && customers > 0 && members > 0 && orders() > 0
               && receipts() / Days < 999 && sales() / Days < 9999 && goods <= 999999;
    }
};

} // namespace tevaro::bench
