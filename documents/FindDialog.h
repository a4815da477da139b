#pragma once

#include "DocumentDialogDefs.h"

#include <QDialog>

class QPushButton;
class QTableView;

namespace tevaro {

class DocumentController;
class GridProxyModel;
class BlockQueryModel;

// 单据查找: every document of the kind's find view, sortable by columns and
// filtered by header drop-downs; 确定
// or a double-click moves the document form to the selected number.
class FindDialog : public QDialog
{
    Q_OBJECT
public:
    FindDialog(const FindDialogDef &def, DocumentController &document, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The number of the selected row (empty when none).
    QString selectedCode() const;

public Q_SLOTS:
    void confirm(); // 确定

private:
    DocumentController &m_document;
    BlockQueryModel *m_model;
    GridProxyModel *m_proxy;
    QTableView *m_grid;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace tevaro
