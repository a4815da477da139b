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
    // As one transaction: the partner set in the header (with its unsaved
    // edits), the document's lines deleted and `fill` given its number to
    // write the new ones. Says why on failure, when nothing has changed.
    bool replaceLines(const QString &partnerField, const QVariant &partner,
                      const std::function<bool(const QString &code, DocumentRecords::ActFailure *)> &fill);

    DocumentLineActs &m_lineActs;
};

} // namespace tevaro
