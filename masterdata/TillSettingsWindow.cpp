/*
 * Builds the till settings window from three group boxes, each an editor paired with a
 * DataNavigator, and moves data between them and TillSettings. Each section has a load method and
 * a save method. The load method reads the stored value and resets the navigator. The save method
 * writes through TillSettings and then loads again, so the screen shows what was stored; Cancel
 * just loads again. m_passwordEditing and m_footerEditing gate saving. m_loadingFooter keeps model
 * changes made by code from counting as user edits.
 */
#include "TillSettingsWindow.h"

#include "ColumnDelegate.h"
#include "DataNavigator.h"
#include "LineGrid.h"
#include "LookupEdit.h"
#include "Prompt.h"
#include "Session.h"
#include "TillSettings.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace tevaro {

namespace {

using B = DataNavigator::Button;

// Passed to the footer column's delegate, and used to cut each line when saving.
constexpr int kFooterWidth = 40;

} // namespace

TillSettingsWindow::TillSettingsWindow(const WindowContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_settings(std::make_unique<TillSettings>(context.session.db()))
{
    setObjectName(QStringLiteral("possz"));
    setWindowTitle(QStringLiteral("POS收银设置"));
    setFixedSize(470, 440);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildPassword());
    layout->addWidget(buildFooter(), 1);
    layout->addWidget(buildWarehouse());
    // Loading comes after every build call, since each load writes into widgets the builds create.
    loadPassword();
    loadFooter();
    loadWarehouse();
}

TillSettingsWindow::~TillSettingsWindow() = default;

QWidget *TillSettingsWindow::buildPassword()
{
    auto *box = new QGroupBox(QStringLiteral("销售权限密码"), this);
    // Set only: what is stored never comes back to the screen.
    m_password = new QLineEdit(box);
    m_password->setObjectName(QStringLiteral("dxDBEdit1"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(20);
    m_passwordNav = new DataNavigator({{B::Edit, QStringLiteral("修改&E"), QStringLiteral("Edit")},
                                       {B::Post, QStringLiteral("保存&S"), QStringLiteral("Post")},
                                       {B::Cancel, QStringLiteral("取消&C"), QStringLiteral("Cancel")}},
                                      box);
    m_passwordNav->setObjectName(QStringLiteral("wwDBNavigator1"));
    connect(m_passwordNav, &DataNavigator::clicked, this, [this](B b) {
        if (b == B::Edit) {
            // Editing starts from an empty box, since the stored password is never there. Saving
            // then writes whatever was typed, even nothing.
            m_passwordEditing = true;
            m_password->clear();
            m_password->setPlaceholderText(QString());
            m_password->setReadOnly(false);
            m_password->setFocus();
            // The same call loadPassword makes, with the last argument true for editing.
            m_passwordNav->setState(1, 0, true);
        } else if (b == B::Post) {
            savePassword();
        } else if (b == B::Cancel) {
            // Cancel drops the typed text by reading the stored state again.
            loadPassword();
        }
    });
    auto *row = new QHBoxLayout(box);
    row->addWidget(m_password, 1);
    row->addWidget(m_passwordNav);
    return box;
}

QWidget *TillSettingsWindow::buildFooter()
{
    auto *box = new QGroupBox(QStringLiteral("收银单结尾"), this);
    // A single text column; each row is one footer line, in print order.
    m_lines = new QStandardItemModel(0, 1, this);
    m_lines->setHorizontalHeaderLabels({QStringLiteral("文字")});
    m_footer = new LineGrid(box);
    m_footer->setModel(m_lines);
    m_footer->setItemDelegateForColumn(0, new ColumnDelegate(kFooterWidth, {}, m_footer));
    m_footer->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::DoubleClicked);
    // A cell changed by the user switches the footer into editing; the flag filters out changes
    // the code itself makes while loading or appending.
    connect(m_lines, &QStandardItemModel::itemChanged, this, [this] {
        if (!m_loadingFooter)
            setFooterEditing(true);
    });
    m_footerNav = new DataNavigator({{B::Insert, QStringLiteral("增加&A"), QStringLiteral("Insert")},
                                     {B::Edit, QStringLiteral("修改&E"), QStringLiteral("Edit")},
                                     {B::Post, QStringLiteral("保存&W"), QStringLiteral("Post")},
                                     {B::Cancel, QStringLiteral("取消&C"), QStringLiteral("Cancel")}},
                                    box);
    m_footerNav->setObjectName(QStringLiteral("wwDBNavigator2"));
    connect(m_footerNav, &DataNavigator::clicked, this, [this](B b) {
        if (b == B::Insert) {
            // The flag is raised around the append so the new blank row is not taken as a user
            // edit. Editing is then switched on explicitly, and the editor is opened on the new
            // last row.
            m_loadingFooter = true;
            m_lines->appendRow(new QStandardItem);
            m_loadingFooter = false;
            setFooterEditing(true);
            const QModelIndex last = m_lines->index(m_lines->rowCount() - 1, 0);
            m_footer->setCurrentIndex(last);
            m_footer->setFocus();
            m_footer->edit(last);
        } else if (b == B::Edit) {
            setFooterEditing(true);
            // With no current row, Edit only switches the mode.
            if (m_footer->currentIndex().isValid())
                m_footer->edit(m_footer->currentIndex());
        } else if (b == B::Post) {
            // saveFooter does nothing unless the footer is in editing.
            saveFooter();
        } else if (b == B::Cancel) {
            loadFooter();
        }
    });
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(m_footer, 1);
    layout->addWidget(m_footerNav);
    return box;
}

QWidget *TillSettingsWindow::buildWarehouse()
{
    auto *box = new QGroupBox(QStringLiteral("POS出货仓库"), this);
    m_warehouse = new LookupEdit(box);
    m_warehouse->setObjectName(QStringLiteral("Ed3"));
    m_warehouse->setKeyColumn(0);
    m_warehouse->setDisplayColumn(1);
    m_warehouse->setListColumns({0, 1, 2, 3, 4, 5, 6}, {QStringLiteral("编码"), QStringLiteral("名称"),
                                                        QStringLiteral("地址"), QStringLiteral("电话"),
                                                        QStringLiteral("传真"), QStringLiteral("联系人"),
                                                        QStringLiteral("备注")});
    connect(m_warehouse, &LookupEdit::keyChosen, this, &TillSettingsWindow::updateWarehouseButtons);
    m_warehouseNav = new DataNavigator({{B::Post, QStringLiteral("保存&S"), QStringLiteral("Post")},
                                        {B::Cancel, QStringLiteral("取消&C"), QStringLiteral("Cancel")}},
                                       box);
    m_warehouseNav->setObjectName(QStringLiteral("wwDBNavigator3"));
    connect(m_warehouseNav, &DataNavigator::clicked, this, [this](B b) {
        if (b == B::Post)
            saveWarehouse();
        else if (b == B::Cancel)
            loadWarehouse();
    });
    auto *row = new QHBoxLayout(box);
    row->addWidget(m_warehouse, 1);
    row->addWidget(m_warehouseNav);
    return box;
}

void TillSettingsWindow::loadPassword()
{
    QString error;
    const std::optional<bool> stored = m_settings->hasSalesPassword(&error);
    // A failed read is reported, but the box still resets; value_or gives false, so it shows the
    // not-set placeholder.
    if (!stored)
        m_context.prompt.error(this, error);
    m_passwordEditing = false;
    m_password->clear();
    m_password->setReadOnly(true);
    m_password->setPlaceholderText(stored.value_or(false) ? QStringLiteral("（已设置）") : QStringLiteral("（未设置）"));
    m_passwordNav->setState(1, 0, false);
}

void TillSettingsWindow::savePassword()
{
    // Post outside editing does nothing, so the read-only box's empty text is never written as a
    // password.
    if (!m_passwordEditing)
        return;
    QString error;
    if (!m_settings->setSalesPassword(m_password->text(), &error)) {
        m_context.prompt.error(this, error);
        // A failed save leaves the box editable with its typed text, so it can be saved again or
        // cancelled.
        return;
    }
    loadPassword();
}

void TillSettingsWindow::loadFooter()
{
    QString error;
    const std::optional<QStringList> lines = m_settings->footer(&error);
    if (!lines)
        m_context.prompt.error(this, error);
    // Raised while the rows are replaced so itemChanged does not switch to editing; a failed read
    // leaves the grid empty.
    m_loadingFooter = true;
    m_lines->removeRows(0, m_lines->rowCount());
    for (const QString &line : lines.value_or(QStringList()))
        m_lines->appendRow(new QStandardItem(line));
    m_loadingFooter = false;
    setFooterEditing(false);
}

void TillSettingsWindow::saveFooter()
{
    // Only a footer changed by Insert, Edit or a cell edit is written; otherwise Post does
    // nothing.
    if (!m_footerEditing)
        return;
    QStringList lines;
    for (int r = 0; r < m_lines->rowCount(); ++r)
        lines << m_lines->item(r)->text().left(kFooterWidth);
    QString error;
    if (!m_settings->setFooter(lines, &error)) {
        m_context.prompt.error(this, error);
        return;
    }
    // Reloading shows the lines as they were stored, cut, and leaves editing.
    loadFooter();
}

void TillSettingsWindow::setFooterEditing(bool editing)
{
    m_footerEditing = editing;
    // The navigator gets the row count, the current row (-1 when there is none) and the mode.
    m_footerNav->setState(m_lines->rowCount(), m_footer->currentIndex().row(), editing);
}

void TillSettingsWindow::loadWarehouse()
{
    QList<QVariantList> rows;
    QSqlQuery q(m_context.session.db());
    // The lookup list is every CKDA row by code, seven columns matching setListColumns; a failed
    // query leaves the list empty with no message.
    if (q.exec(QStringLiteral("SELECT code, name, dz, dh, cz, lxr, bz FROM CKDA ORDER BY code")))
        while (q.next())
            rows.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6)});
    m_warehouse->setListRows(rows);
    QString error;
    const std::optional<QString> stored = m_settings->warehouse(&error);
    if (!stored)
        m_context.prompt.error(this, error);
    m_storedWarehouse = stored.value_or(QString());
    // An empty stored code is shown as no key (a null QVariant) rather than as an empty key.
    m_warehouse->setKey(m_storedWarehouse.isEmpty() ? QVariant() : QVariant(m_storedWarehouse));
    updateWarehouseButtons();
}

void TillSettingsWindow::saveWarehouse()
{
    const QString code = m_warehouse->key().toString();
    // Nothing is written when no warehouse is chosen or the choice equals the stored one; stored
    // 01 and chosen 01 makes Post do nothing.
    if (code.isEmpty() || code == m_storedWarehouse)
        return;
    QString error;
    if (!m_settings->setWarehouse(code, &error)) {
        m_context.prompt.error(this, error);
        return;
    }
    loadWarehouse();
}

void TillSettingsWindow::updateWarehouseButtons()
{
    const QString key = m_warehouse->key().toString();
    // The editing flag is true only for a chosen key that differs from the stored code.
    m_warehouseNav->setState(1, 0, !key.isEmpty() && key != m_storedWarehouse);
}

} // namespace tevaro
