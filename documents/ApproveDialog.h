#pragma once

#include "PaymentSettlement.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tevaro {

class DocumentController;
struct DocumentKind;

// How one approve-and-post dialog differs from the others.
struct ApproveDialogKind
{
    QString window;        // "cgshshrz"
    QString caption;       // "采购收货审核入账"
    QString firstLine;     // "录入单据的付款金额（如果不是即时结算,请输入"
    QString secondLine;    // "结算金额为零）确认后,系统自动生成付款单。"
    QString paymentCommand; // main-menu item of the payment window ("N55")
    const DocumentKind *payment = nullptr;
    SettleWithin settle = nullptr; // makes that payment: the payment kinds' settlement
    QString sourcePartnerField; // the document's partner column ("ghs" / "KH")
    bool paysWithLine = true; // receipts and shipments settle themselves by a line
    // Receipts and shipments settle at most their total; a return's refund is
    // taken as typed and paid as a negative amount with a remark naming it.
    bool capsAtTotal = true;
    bool negates = false;
    QString remarkPrefix;  // "销售退货款(单号:"; the number and ")" follow
};

// 审核入账 of a receipt, shipment or return: takes the amount settled at once and the
// payment method, posts the document, then pays that amount through the
// payment window (rights test included) in one service call.
class ApproveDialog : public QDialog
{
    Q_OBJECT
public:
    ApproveDialog(const ApproveDialogKind &kind, DocumentController &document, QWidget *parent = nullptr);

    QLineEdit *amountBox() const { return m_amount; }
    QComboBox *methodBox() const { return m_method; }
    QPushButton *okButton() const { return m_ok; }

    // Ready for the next approval of the window as if made anew: the total
    // and the methods read again, the first method chosen.
    void reopen();

public Q_SLOTS:
    void confirm(); // 确定

private:
    const ApproveDialogKind &m_kind;
    DocumentController &m_document;
    QString m_total; // the document total read when the dialog opened
    QLineEdit *m_amount;
    QComboBox *m_method;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace tevaro
