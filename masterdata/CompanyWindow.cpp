/*
 * Edits the single row of QYDA through a RecordSet keyed on code, with one line edit per field
 * limited to the column's length. User typing goes through typed, which starts a row when the
 * profile is empty and writes the box text into the record. save posts and cancel drops the
 * change, and both refill the boxes from the record afterwards. The save and cancel buttons are
 * enabled only while the record is editing, following its stateChanged signal. Enter in any box
 * moves the focus on instead of pressing a button.
 */
#include "CompanyWindow.h"

#include "ChildWindow.h"
#include "Prompt.h"
#include "RecordSet.h"
#include "Session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tevaro {

CompanyWindow::CompanyWindow(const WindowContext &context, QWidget *parent)
    : QWidget(parent), m_context(context),
      m_record(new RecordSet(context.session.db(), RecordSet::Config{QStringLiteral("QYDA"), {QStringLiteral("code")}}, this))
{
    setObjectName(QStringLiteral("qyda"));
    setWindowTitle(QStringLiteral("企业档案"));
    setAttribute(Qt::WA_DeleteOnClose);
    const QList<QPair<const char *, const char *>> fields{{"code", "企业代号："}, {"name", "企业名称："},
                                                           {"dz", "地    址："},   {"dh", "联系电话："},
                                                           {"cz", "传    真："},   {"lxr", "联 系 人："},
                                                           {"bz", "备    注："}};
    auto *grid = new QGridLayout;
    int row = 0;
    for (const auto &f : fields) {
        auto *e = new QLineEdit(this);
        const QString field = QString::fromLatin1(f.first);
        e->setObjectName(QStringLiteral("dxDBEdit%1").arg(row + 1));
        // A field the table does not define keeps the default length.
        if (const ColumnDef *c = m_record->table().column(field))
            e->setMaxLength(c->length);
        e->installEventFilter(this);
        // textEdited fires only for user typing, not for setText, so refilling the boxes does not
        // start an edit.
        connect(e, &QLineEdit::textEdited, this, [this, field] { typed(field); });
        grid->addWidget(new QLabel(QString::fromUtf8(f.second), this), row, 0);
        grid->addWidget(e, row, 1);
        m_boxes.append({field, e});
        ++row;
    }
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    auto add = [this, bar](const char *name, const char *text, auto slot) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // Without auto-default, Enter in a box presses no button; the event filter takes it.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
    };
    add("wwDBNavigator1Post", "保存&S", [this] { save(); });
    add("wwDBNavigator1Cancel", "取消&C", [this] { cancel(); });
    add("wwDBNavigator1Button2", "退出&X", [this] { closeChildWindow(this); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bar);
    setFixedSize(460, 300);
    connect(m_record, &RecordSet::stateChanged, this, &CompanyWindow::updateButtons);
    // A failed open is reported, but the window is still built and its boxes left empty.
    if (!m_record->open())
        m_context.prompt.error(this, m_record->lastError());
    // This is the class's own show, which hides QWidget::show: it fills every box from the record
    // and does not make the window visible.
    show();
    updateButtons();
}

QLineEdit *CompanyWindow::box(const QString &field) const
{
    for (const auto &b : m_boxes)
        if (b.first == field)
            return b.second;
    // Null for a field that has no box; typed only asks for fields taken from m_boxes.
    return nullptr;
}

QPushButton *CompanyWindow::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

void CompanyWindow::show(const QString &only)
{
    m_showing = true;
    for (const auto &b : m_boxes)
        if (only.isEmpty() || b.first == only)
            b.second->setText(m_record->text(b.first));
    m_showing = false;
}

void CompanyWindow::typed(const QString &field)
{
    if (m_showing)
        return;
    // An empty profile: the first box typed into starts its one row.
    if (!m_record->isEditing() && m_record->isEmpty())
        m_record->append();
    // A cleared box clears the field, as a data-aware box does.
    const QString text = box(field)->text();
    m_record->setValue(field, text.isEmpty() ? QVariant() : QVariant(text));
}

void CompanyWindow::updateButtons()
{
    const bool editing = m_record->isEditing();
    button(QStringLiteral("wwDBNavigator1Post"))->setEnabled(editing);
    button(QStringLiteral("wwDBNavigator1Cancel"))->setEnabled(editing);
}

bool CompanyWindow::save()
{
    // On failure the record stays in edit and the boxes keep what was typed.
    if (!m_record->post()) {
        m_context.prompt.error(this, m_record->lastError());
        return false;
    }
    // Refilled so the boxes show what was stored.
    show();
    return true;
}

void CompanyWindow::cancel()
{
    // The boxes are refilled so the typed text is reverted.
    m_record->cancel();
    show();
}

bool CompanyWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return or Enter is consumed and moves the focus to the next child.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tevaro
