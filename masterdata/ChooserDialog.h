#pragma once

#include "TreeKind.h"

#include <QDialog>
#include <QSqlDatabase>

class QPushButton;
class QTreeWidget;

namespace tevaro {

// Picks a category, region (from their trees, fully expanded) or department
// by name for an edit window. Opens on the row whose name begins with the
// caller's current value; OK (or a double-click) hands the chosen name back,
// Esc or cancel leaves the caller as it was.
class ChooserDialog : public QDialog
{
    Q_OBJECT
public:
    ChooserDialog(const TreeKind &kind, const QSqlDatabase &db, const QString &current, QWidget *parent = nullptr);
    ChooserDialog(const ListChooserKind &kind, const QSqlDatabase &db, const QString &current, QWidget *parent = nullptr);

    QTreeWidget *tree() const { return m_tree; }
    QPushButton *okButton() const { return m_ok; }
    // The name of the row chosen (empty when none).
    QString chosenName() const;
    QString loadError() const { return m_error; }

private:
    void build(const QString &caption, const QString &okText, const QString &cancelText);
    void choose();

    QTreeWidget *m_tree;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QString m_error;
};

} // namespace tevaro
