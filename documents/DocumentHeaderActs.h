#pragma once

#include "DocumentRecords.h"

namespace tevaro {

class DocumentLineActs;

// The header of the document shown and moving among documents: opening at
// the last one, moving (asking to save an edited header first), a new
// document under the next free number, saving, cancelling, deleting,
// renumbering, finding and showing a document by its number.
class DocumentHeaderActs : private DocumentActs
{
public:
    DocumentHeaderActs(DocumentRecords &records, DocumentLineActs &lineActs);

    bool open();
    bool askSaveBeforeLeaving();
    void first();
    void prior();
    void next();
    void last();
    void moveTo(int index);
    bool newDocument();
    bool save();
    void cancel();
    bool deleteDocument();
    bool showDocument(const QString &code, const QVariantList *header = nullptr);
    void setHeaderValue(const QString &field, const QVariant &value);

    enum class RenumberResult { Done, Empty, Taken, Stale, Failed };
    RenumberResult renumber(const QString &typed, QString *dbError = nullptr);
    bool locate(const QString &code);

private:
    DocumentLineActs &m_lineActs;
};

} // namespace tevaro
