#include "DialogButtons.h"
#include "RenumberDialog.h"

#include "DocumentController.h"
#include "Prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tevaro {

RenumberDialog::RenumberDialog(const RenumberDialogDef &def, DocumentController &document, QWidget *parent)
    : QDialog(parent), m_document(document)
{
    setObjectName(def.window);
    setWindowTitle(def.caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    m_number = new QLineEdit(document.currentCode(), this);
    m_number->setObjectName(QStringLiteral("Edit1"));
    m_number->selectAll();
    const DialogButtons buttons = makeDialogButtons(this);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;

    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("新单号"), this);
    label->setBuddy(m_number);
    row->addWidget(label);
    row->addWidget(m_number, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons.row);
    // Fixed border; larger only when the fonts need it.
    setFixedSize(sizeHint().expandedTo(QSize(224, 88)));

    connect(m_ok, &QPushButton::clicked, this, &RenumberDialog::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void RenumberDialog::confirm()
{
    Prompt &prompt = m_document.context().prompt;
    QString dbError;
    switch (m_document.renumber(m_number->text(), &dbError)) {
    case DocumentController::RenumberResult::Done:
        accept();
        return;
    case DocumentController::RenumberResult::Empty:
        prompt.error(this, QStringLiteral("单号不能为空."));
        break;
    case DocumentController::RenumberResult::Taken:
        prompt.error(this, QStringLiteral("您输入的单号已经存在，不能保存."));
        break;
    case DocumentController::RenumberResult::Failed:
        // Only a unique violation means the number is taken; anything else is
        // said as the database said it.
        if (dbError.isEmpty()) {
            reject(); // no document to renumber
            return;
        }
        prompt.error(this, dbError);
        break;
    case DocumentController::RenumberResult::Stale:
        reject(); // the document was posted meanwhile; the form has said so
        return;
    }
    m_number->setFocus();
}

} // namespace tevaro
