#include "ApproveDialog.h"

#include "CachedStatement.h"
#include "CommandRunner.h"
#include "DialogButtons.h"
#include "Decimal.h"
#include "Dialect.h"
#include "DocumentController.h"
#include "DocumentForm.h"
#include "Prompt.h"
#include "Session.h"
#include "TypedText.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace tevaro {

ApproveDialog::ApproveDialog(const ApproveDialogKind &kind, DocumentController &document, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_document(document)
{
    setObjectName(kind.window);
    setWindowTitle(kind.caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("dxCalcEdit1"));
    m_amount->setAlignment(Qt::AlignRight);
    m_method = new QComboBox(this);
    m_method->setObjectName(QStringLiteral("ComboBox1"));
    const DialogButtons buttons = makeDialogButtons(this);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;

    reopen();

    auto *group = new QGroupBox(QStringLiteral("结算"), this);
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("结算金额："), m_amount);
    form->addRow(QStringLiteral("付款方式："), m_method);
    auto *layout = new QVBoxLayout(this);
    // One sentence over two lines, where the kind has one.
    if (!kind.firstLine.isEmpty())
        layout->addWidget(new QLabel(kind.firstLine + QLatin1Char('\n') + kind.secondLine, this));
    layout->addWidget(group);
    layout->addStretch();
    layout->addLayout(buttons.row);
    setFixedSize(473, 250);

    connect(m_ok, &QPushButton::clicked, this, &ApproveDialog::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ApproveDialog::reopen()
{
    setResult(0);
    m_method->clear();
    const QSqlDatabase db = m_document.context().session.db();
    // One read: the settlement starts at the document total, as stored now,
    // and the methods are listed as stored (the first one, cash, is the
    // default). A missing document or no method still gives its one row.
    CachedStatement read(db,
                         QStringLiteral("SELECT d.zje, f.FKFS FROM (SELECT 1 AS one) x LEFT JOIN %1 d ON d.code = ? "
                                        "LEFT JOIN FKFS f ON 1 = 1 ORDER BY f.%2")
                             .arg(m_document.kind().headerTable, Dialect::of(db).storedOrder()),
                         true);
    Decimal total(0);
    if (read.exec({m_document.currentCode()}))
        while (read.query().next()) {
            total = Decimal::fromVariant(read.query().value(0)).value_or(Decimal(0));
            if (!read.query().value(1).isNull())
                m_method->addItem(read.query().value(1).toString());
        }
    if (m_method->count() > 0)
        m_method->setCurrentIndex(0);
    m_total = total.toString(2);
    m_amount->setText(m_total);
    m_amount->setFocus();
}

void ApproveDialog::confirm()
{
    Prompt &prompt = m_document.context().prompt;
    const auto typed = TypedText::number(m_amount->text(), false);
    if (!typed) {
        prompt.error(this, QStringLiteral("“%1”不是有效的数字.").arg(m_amount->text()));
        return;
    }
    // The payment's amount column bounds what can be settled.
    const ColumnDef *column = m_document.header().table().column(QStringLiteral("zje"));
    if (column && !column->holds(*typed, Dialect::of(m_document.header().database()).backend())) {
        prompt.error(this, DocumentController::outOfRangeMessage(m_amount->text()));
        return;
    }
    // Amounts are compared and stored at two places.
    const Decimal amount = typed->rounded(2);
    const Decimal total = Decimal::parse(m_total).value_or(Decimal(0));
    if (m_kind.capsAtTotal && amount > total) {
        prompt.error(this, QStringLiteral("结算金额大于单据金额."));
        return;
    }
    if (!prompt.question(this, QStringLiteral("提示"), QStringLiteral("审核入账后将不能修改单据,是否继续?")))
        return;
    SettlementRequest r;
    r.partner = m_document.header().value(m_kind.sourcePartnerField);
    r.salesman = m_document.header().value(QStringLiteral("ywy"));
    r.method = m_method->currentText();
    r.amount = m_kind.negates ? -amount : amount;
    r.sourceCode = m_document.currentCode();
    if (!m_kind.remarkPrefix.isEmpty())
        r.remark = m_kind.remarkPrefix + r.sourceCode + QLatin1Char(')');
    r.sourceTotal = total;
    r.withLine = m_kind.paysWithLine;
    // The posting takes the document first, in the same transaction.
    r.sourceLocked = m_kind.payment->settledTable.compare(m_document.kind().headerTable, Qt::CaseInsensitive) == 0;
    // An amount of 0 or less posts without a payment.
    DocumentForm *paymentForm = nullptr;
    if (amount.sign() > 0) {
        // The payment window is opened through the main menu, rights test
        // included, before anything is written: without the right there is no
        // payment and the document is posted alone.
        if (QWidget *w = m_document.context().commands.runCommand(m_kind.paymentCommand)) {
            paymentForm = qobject_cast<DocumentForm *>(w);
            // What is typed there is stored first, a line being edited, then a
            // payment being edited; if it cannot be, nothing is posted.
            if (paymentForm) {
                DocumentController &typed = paymentForm->controller();
                if (!typed.storePendingLine() || (typed.headerEditing() && !typed.save()))
                    return;
            }
        }
    }
    // The document and its payment are posted in one transaction: both or
    // neither, whatever fails or wherever the program stops.
    QString made;
    QVariantList madeHeader;
    const auto pay = [&]() -> Status {
        return m_kind.settle(m_document.context().session, *m_kind.payment, r, &made, &madeHeader);
    };
    QString dbError;
    switch (m_document.postState(&dbError, {}, paymentForm ? std::function<Status()>(pay) : std::function<Status()>())) {
    case DocumentController::PostResult::Done:
        break;
    case DocumentController::PostResult::Stale:
        reject(); // posted elsewhere: no second posting, no second payment
        return;
    case DocumentController::PostResult::Failed:
        if (!dbError.isEmpty()) // otherwise the form has said why (a line it could not store)
            prompt.error(this, dbError); // nothing posted; the dialog stays open
        return;
    }
    if (paymentForm) {
        // Only the new payment is shown in the payment window: its header as
        // its posting returned it, its lines read.
        paymentForm->controller().showDocument(made, &madeHeader);
    }
    prompt.info(this, QStringLiteral("此单据已审核入账成功."));
    accept();
}

} // namespace tevaro
