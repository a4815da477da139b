/*
 * Edits one kit's recipe: the ZHSPDA_V rows for the kit code fill a read-only grid, and each
 * change is one statement on ZHSPDA followed by a reload that puts the cursor back on a chosen row
 * id. The quantity box mirrors the current row through showQuantity and writes back through
 * commitQuantity, on Enter (caught by the event filter) or when editing finishes. The picker's
 * callback adds components one at a time while the picker is still open, so the grid behind it
 * grows with each choice.
 */
#include "KitRecipeWindow.h"

#include "DbError.h"
#include "Dialect.h"
#include "DialogRunner.h"
#include "KitPickerDialog.h"
#include "Prompt.h"
#include "QueryRowsModel.h"
#include "TypedText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace tevaro {

KitRecipeWindow::KitRecipeWindow(const QSqlDatabase &db, const QString &kitCode, const WindowContext &context, QWidget *parent)
    : QDialog(parent), m_db(db), m_kit(kitCode), m_context(context),
      m_rows(new QueryRowsModel({{QStringLiteral("spcode"), QStringLiteral("货品代码")},
                                 {QStringLiteral("name"), QStringLiteral("货品名称")},
                                 {QStringLiteral("sl"), QStringLiteral("数量"), QueryRowsModel::Column::Kind::Number, 3}},
                                this)),
      m_grid(new QTableView(this)), m_quantity(new QLineEdit(this))
{
    setObjectName(QStringLiteral("zhspda"));
    setWindowTitle(QStringLiteral("组合货品档案"));
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    m_grid->setModel(m_rows);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(1, 200);
    m_quantity->setObjectName(QStringLiteral("dxDBEdit1"));
    m_quantity->setAlignment(Qt::AlignRight);
    m_quantity->installEventFilter(this);

    auto *add = new QPushButton(QStringLiteral("增加&A"), this);
    add->setObjectName(QStringLiteral("BitBtn1"));
    auto *remove = new QPushButton(QStringLiteral("删除&D"), this);
    remove->setObjectName(QStringLiteral("BitBtn2"));
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setObjectName(QStringLiteral("BitBtn3"));
    for (QPushButton *b : {add, remove, exit})
        b->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("数量："), this));
    bottom->addWidget(m_quantity);
    bottom->addStretch();
    bottom->addWidget(add);
    bottom->addWidget(remove);
    bottom->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(560, 380);

    connect(add, &QPushButton::clicked, this, &KitRecipeWindow::pickComponents);
    connect(remove, &QPushButton::clicked, this, &KitRecipeWindow::removeSelected);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_quantity, &QLineEdit::editingFinished, this, &KitRecipeWindow::commitQuantity);
    reload();
}

void KitRecipeWindow::reload(int keepId)
{
    // The recipe rows with the id of each, so one can be changed or removed.
    if (!m_rows->load(m_db, QStringLiteral("SELECT spcode, name, sl, id, code FROM ZHSPDA_V WHERE code = ? ORDER BY spcode, id"),
                      {m_kit}))
        m_context.prompt.error(this, m_rows->lastError());
    // UniqueConnection lets every reload make this call without stacking duplicate connections, so
    // showQuantity runs once per row change.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &KitRecipeWindow::showQuantity,
            Qt::UniqueConnection);
    // Row 0 is the fallback; when keepId matches a row's id that row is picked, so reload() with
    // -1, as after a delete, lands on the first row.
    int row = 0;
    for (int r = 0; r < m_rows->rowCount(); ++r)
        if (m_rows->value(r, QStringLiteral("id")).toInt() == keepId)
            row = r;
    if (m_rows->rowCount() > 0)
        m_grid->setCurrentIndex(m_rows->index(row, 0));
    showQuantity();
}

int KitRecipeWindow::currentId() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? m_rows->value(i.row(), QStringLiteral("id")).toInt() : -1;
}

void KitRecipeWindow::showQuantity()
{
    const QModelIndex i = m_grid->currentIndex();
    // Shows the model's display text for the quantity column and clears the modified flag, so
    // filling the box here never counts as an edit; with no current row the box is emptied and
    // disabled.
    m_quantity->setText(i.isValid() ? m_rows->index(i.row(), 2).data().toString() : QString());
    m_quantity->setModified(false);
    m_quantity->setEnabled(i.isValid());
}

bool KitRecipeWindow::run(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        m_context.prompt.error(this, errorText(q.lastError()));
        return false;
    }
    return true;
}

bool KitRecipeWindow::addComponent(const QString &goodsCode)
{
    const bool ok = run(QStringLiteral("INSERT INTO ZHSPDA (code, spcode, sl) VALUES (?, ?, 1)"), {m_kit, goodsCode});
    // Reloads even after a failed insert, keeping the cursor on the row that was current before
    // it.
    reload(currentId());
    return ok;
}

void KitRecipeWindow::removeSelected()
{
    // Ids are gathered before any delete so the row indexes stay valid; with no selection only the
    // current row is removed.
    QList<int> ids;
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows())
        ids << m_rows->value(i.row(), QStringLiteral("id")).toInt();
    if (ids.isEmpty() && currentId() >= 0)
        ids << currentId();
    // The first failing delete stops the loop; rows already deleted stay deleted and the reload
    // shows what remains.
    for (int id : ids)
        if (!run(QStringLiteral("DELETE FROM ZHSPDA WHERE id = ?"), {id}))
            break;
    reload();
}

bool KitRecipeWindow::commitQuantity()
{
    const int id = currentId();
    // Leaving an unedited box writes nothing; the flag is cleared before parsing so a second
    // trigger for the same edit, such as the focus-out that follows Enter, returns at once.
    if (id < 0 || !m_quantity->isModified())
        return true;
    m_quantity->setModified(false);
    const auto sl = TypedText::number(m_quantity->text(), false);
    if (!sl) {
        m_context.prompt.error(this, QStringLiteral("'%1' 不是有效的数值.").arg(m_quantity->text()));
        showQuantity();
        return false;
    }
    // The quantity is rounded to three places, the grid's precision, before binding: 2.3456 is
    // written as 2.346.
    const bool ok = run(QStringLiteral("UPDATE ZHSPDA SET sl = ? WHERE id = ?"),
                        {sl->rounded(3).toBindValue(Dialect::of(m_db).bindsExactDecimals(), 3), id});
    reload(id);
    return ok;
}

void KitRecipeWindow::pickComponents()
{
    // The picker runs modally on the stack, and its callback captures this; each choice inserts
    // and reloads before the picker closes.
    KitPickerDialog picker(m_db, [this](const QString &code) { addComponent(code); }, this);
    m_context.dialogs.run(picker);
    reload(currentId());
}

bool KitRecipeWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_quantity && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The key is consumed; moving focus to the grid then ends editing, but the flag
            // cleared by the commit makes that second call do nothing.
            commitQuantity();
            m_grid->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tevaro
