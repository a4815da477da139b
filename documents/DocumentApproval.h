#pragma once

#include "DocumentRecords.h"
#include "DbError.h"

namespace tevaro {

class DocumentLineActs;

// Posting the document shown: the approval's checks of the header and lines,
// and the posted state set conditionally, in one transaction with the checks
// before it and the work that stands or falls with it.
class DocumentApproval : private DocumentActs
{
public:
    DocumentApproval(DocumentRecords &records, DocumentLineActs &lineActs);

    bool mayApprove();
    enum class PostResult { Done, Stale, Failed };
    PostResult postState(QString *dbError = nullptr, const std::function<Status()> &before = {},
                         const std::function<Status()> &after = {});
    bool approveDirect();

private:
    // The approval's first checks: a document, not posted, its required
    // header fields in order (each missing one warned about).
    bool approvalFieldsPresent();
    // One required header field's tests; false when it fails them.
    bool requiredFieldPasses(const RequiredField &f);

    DocumentLineActs &m_lineActs;
};

} // namespace tevaro
