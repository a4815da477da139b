#pragma once

#include "DocumentDialogDefs.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tevaro {

class DocumentController;

// 修改单号: gives the current unposted document the number typed. A blank
// or taken number, or any other failure, is said and the dialog stays open
// with what was typed; a document posted meanwhile closes it.
class RenumberDialog : public QDialog
{
    Q_OBJECT
public:
    RenumberDialog(const RenumberDialogDef &def, DocumentController &document, QWidget *parent = nullptr);

    QLineEdit *numberBox() const { return m_number; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void confirm(); // 确定

private:
    DocumentController &m_document;
    QLineEdit *m_number;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace tevaro
