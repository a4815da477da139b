/*
 * Builds the two buttons on the given parent and a row layout with a stretch that pushes them
 * right; the layout has no parent, so the caller adds it to a dialog's layout.
 */
#include "DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tevaro {

DialogButtons makeDialogButtons(QWidget *parent, const QString &okName, const QString &cancelName)
{
    DialogButtons b;
    b.ok = new QPushButton(QStringLiteral("确定"), parent);
    b.ok->setObjectName(okName);
    b.ok->setDefault(true);
    b.cancel = new QPushButton(QStringLiteral("取消"), parent);
    b.cancel->setObjectName(cancelName);
    b.cancel->setAutoDefault(false);
    b.row = new QHBoxLayout;
    b.row->addStretch();
    b.row->addWidget(b.ok);
    b.row->addWidget(b.cancel);
    return b;
}

} // namespace tevaro
