#pragma once

#include "DocumentRecords.h"

namespace tevaro {

class DocumentLineActs;

// Lines that come from elsewhere, each set as one transaction with the
// header: copied from a source document, or a payment's open documents of
// the partner chosen.
class DocumentSourceActs : private DocumentActs
{
public:
    DocumentSourceActs(DocumentRecords &records, DocumentLineActs &lineActs);

    bool copySourceLines(const QString &partnerField, const QVariant &partner, const QList<QVariantMap> &lines);
    bool changePaymentPartner(const QVariant &partner);

private:
    DocumentLineActs &m_lineActs;
};

} // namespace tevaro
