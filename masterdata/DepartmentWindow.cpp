/*
 * Holds DepartmentPrompt, a one-line name dialog, and DepartmentWindow, which lists BMDA names
 * sorted in a read-only grid and adds, renames or deletes one by running SQL straight away. Each
 * change goes through run, which binds positional values and returns the error kind; tellRefused
 * tells database conditions apart from a refused name. There is no edit buffer: each change is
 * written at once and the whole list is read again by reload, which reselects the affected name.
 */
#include "DepartmentWindow.h"

#include "DbError.h"
#include "DialogButtons.h"
#include "DialogRunner.h"
#include "ChildWindow.h"
#include "Prompt.h"
#include "QueryRowsModel.h"
#include "Session.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace tevaro {

DepartmentPrompt::DepartmentPrompt(const QString &preset, QWidget *parent)
    : QDialog(parent), m_box(new QLineEdit(preset, this))
{
    setObjectName(QStringLiteral("editbm"));
    setWindowTitle(QStringLiteral("请输入部门名称"));
    m_box->setObjectName(QStringLiteral("dxEdit1"));
    // Names longer than 50 characters cannot be typed.
    m_box->setMaxLength(50);
    const DialogButtons buttons = makeDialogButtons(this);
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_box);
    layout->addLayout(buttons.row);
    resize(300, 100);
}

QString DepartmentPrompt::text() const
{
    // A department name is a key the staff refer to: stored as typed, but
    // without trailing blanks (no key keeps them), so blanks alone add nothing.
    QString t = m_box->text();
    // For example "Sales  " becomes "Sales" and "   " becomes empty, which callers treat as
    // nothing entered.
    while (!t.isEmpty() && t.back().isSpace())
        t.chop(1);
    return t;
}

void DepartmentPrompt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus is set after the base show so the box has it when the dialog opens.
    m_box->setFocus();
}

DepartmentWindow::DepartmentWindow(const WindowContext &context, QWidget *parent)
    : QWidget(parent), m_context(context),
      m_rows(new QueryRowsModel({{QStringLiteral("bmname"), QStringLiteral("部门名称")}}, this)), m_grid(new QTableView(this))
{
    setObjectName(QStringLiteral("bmda"));
    setWindowTitle(QStringLiteral("部门档案"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    m_grid->setModel(m_rows);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // No in-place editing: changes go only through the buttons.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    auto *buttons = new QVBoxLayout;
    auto add = [this, buttons](const char *name, const char *text, auto slot) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    add("BitBtn4", "增加&A", [this] { addDepartment(); });
    add("BitBtn3", "删除&D", [this] { deleteDepartment(); });
    add("BitBtn1", "修改&E", [this] { renameDepartment(); });
    add("BitBtn2", "退出&X", [this] { closeChildWindow(this); });
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    setFixedSize(380, 320);
    reload();
}

QPushButton *DepartmentWindow::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

void DepartmentWindow::reload(const QString &keep)
{
    // On a load failure the error is shown and the grid keeps whatever rows the model holds.
    if (!m_rows->load(m_context.session.db(), QStringLiteral("SELECT bmname FROM BMDA ORDER BY bmname")))
        m_context.prompt.error(this, m_rows->lastError());
    // The row named keep becomes current; otherwise the first row does.
    int row = 0;
    for (int r = 0; r < m_rows->rowCount(); ++r)
        if (m_rows->value(r, QStringLiteral("bmname")).toString() == keep)
            row = r;
    // An empty list gets no current index.
    if (m_rows->rowCount() > 0)
        m_grid->setCurrentIndex(m_rows->index(row, 0));
    updateButtons();
}

QString DepartmentWindow::currentName() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? m_rows->value(i.row(), QStringLiteral("bmname")).toString() : QString();
}

void DepartmentWindow::updateButtons()
{
    // Rename and delete need a row; add is always enabled.
    const bool rows = m_rows->rowCount() > 0;
    button(QStringLiteral("BitBtn1"))->setEnabled(rows);
    button(QStringLiteral("BitBtn3"))->setEnabled(rows);
}

DbErrorKind DepartmentWindow::run(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(m_context.session.db());
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    // A failed exec yields the kind noteError gives for its error.
    return q.exec() ? DbErrorKind::None : noteError(q.lastError());
}

void DepartmentWindow::tellRefused(DbErrorKind kind, const QString &refusedValue)
{
    // A busy, unreachable or full database is said as such: the name or the
    // department is not at fault, and the user may simply try again.
    if (isDatabaseCondition(kind))
        m_context.prompt.error(this, kindMessage(kind));
    else
        m_context.prompt.warn(this, refusedValue);
}

void DepartmentWindow::addDepartment()
{
    DepartmentPrompt prompt(QString(), this);
    // Cancel, or a name that trims to nothing, changes nothing.
    if (m_context.dialogs.run(prompt) != QDialog::Accepted || prompt.text().isEmpty())
        return;
    // Stored as typed: the name is the key the staff refer to.
    if (const DbErrorKind kind = run(QStringLiteral("INSERT INTO BMDA (bmname) VALUES (?)"), {prompt.text()});
        kind != DbErrorKind::None) {
        // Any refusal that is not a database condition is shown with the duplicate-name text.
        tellRefused(kind, QStringLiteral("部门名称有重复,不能保存."));
        return;
    }
    // The list is read again with the new name current.
    reload(prompt.text());
}

void DepartmentWindow::renameDepartment()
{
    const QString old = currentName();
    if (old.isNull() && m_rows->rowCount() == 0)
        return;
    DepartmentPrompt prompt(old, this);
    if (m_context.dialogs.run(prompt) != QDialog::Accepted || prompt.text().isEmpty())
        return;
    // The row is found by its old name and given the new one.
    if (const DbErrorKind kind = run(QStringLiteral("UPDATE BMDA SET bmname = ? WHERE bmname = ?"), {prompt.text(), old});
        kind != DbErrorKind::None) {
        tellRefused(kind, QStringLiteral("部门名称有重复,不能保存."));
        return;
    }
    reload(prompt.text());
}

void DepartmentWindow::deleteDepartment()
{
    // With no rows there is nothing to delete.
    if (m_rows->rowCount() == 0)
        return;
    const QString name = currentName();
    // Declining the question leaves the department in place.
    if (!m_context.prompt.ask(this, QStringLiteral("真的要删除部门档案吗?  名称:") + name))
        return;
    // A department its staff still name is refused by the database, and
    // said in the words the other archives use.
    if (const DbErrorKind kind = run(QStringLiteral("DELETE FROM BMDA WHERE bmname = ?"), {name});
        kind == DbErrorKind::Reference)
        m_context.prompt.warn(this, QStringLiteral("某些档案正在使用中,不能删除."));
    else if (kind != DbErrorKind::None)
        m_context.prompt.error(this, kindMessage(kind));
    // Read again with no name, so the first row becomes current.
    reload();
}

} // namespace tevaro
