#pragma once

#include "SourcePickerKind.h"

#include <QDialog>
#include <QVariantMap>

class QPushButton;
class QTableView;

namespace tevaro {

class BlockQueryModel;
class DocumentController;
class LineGrid;
class QueryRowsModel;

// 选择订单: lists the open orders (still being executed and not stopped) and
// the lines of the one selected; 确定 replaces the document's lines with the
// outstanding part of that order's lines and takes over its partner.
class SourcePickerDialog : public QDialog
{
    Q_OBJECT
public:
    SourcePickerDialog(const SourcePickerKind &kind, DocumentController &document, QWidget *parent = nullptr);

    QTableView *orderGrid() const { return m_orderGrid; }
    BlockQueryModel *orders() const { return m_orders; }
    LineGrid *lineGrid() const { return m_lineGrid; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void takeOrder(); // 确定

private:
    void loadLines();
    QVariantMap selectedOrder() const;
    // The document lines made from the order's lines still outstanding.
    QList<QVariantMap> outstandingLines(const QString &orderCode) const;

    const SourcePickerKind &m_kind;
    DocumentController &m_document;
    BlockQueryModel *m_orders; // however many: read in blocks as the grid shows them
    QueryRowsModel *m_lines;   // the few lines of the selected one
    QTableView *m_orderGrid;
    LineGrid *m_lineGrid;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace tevaro
