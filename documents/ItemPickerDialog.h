#pragma once

#include "PickerKind.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableView;

namespace tevaro {

class BlockQueryModel;
class DocumentController;

// 选择货品: finds goods by the beginning of code, name or barcode; adds them
// to the document as new lines (添加到单据) or into the current line (确定).
class ItemPickerDialog : public QDialog
{
    Q_OBJECT
public:
    ItemPickerDialog(const PickerKind &kind, DocumentController &document, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    QLineEdit *codeBox() const { return m_code; }
    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *barcodeBox() const { return m_barcode; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *addButton() const { return m_add; }
    // The goods of the selected row (empty when none).
    QVariantMap currentGoods() const;
    int listedCount() const;

public Q_SLOTS:
    void addToDocument();  // 添加到单据
    void takeIntoLine();   // 确定

private:
    void locate(const QString &field, const QString &text);

    const PickerKind &m_kind;
    DocumentController &m_document;
    BlockQueryModel *m_model;
    QTableView *m_grid;
    QLineEdit *m_code;
    QLineEdit *m_name;
    QLineEdit *m_barcode;
    QPushButton *m_ok;
    QPushButton *m_add;
    QPushButton *m_cancel;
    bool m_added = false; // goods added to the document from this picker
};

} // namespace tevaro
