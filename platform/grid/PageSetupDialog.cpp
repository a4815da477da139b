/*
 * A form that edits a GridPrintSettings: the constructor loads each widget from the given
 * settings, and settings() reads them back into a copy of those settings. Fields the form does not
 * show are carried through unchanged. The paper combo offers only the six sizes of papers(). A
 * page size outside that list leaves the first entry selected, so settings() then returns Letter.
 */
#include "PageSetupDialog.h"

#include "DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tevaro {

namespace {

const QList<QPageSize::PageSizeId> &papers()
{
    // The order here is the order of the paper combo, and its first entry is what a size outside
    // the list falls back to.
    static const QList<QPageSize::PageSizeId> p{QPageSize::Letter, QPageSize::A4, QPageSize::A3, QPageSize::A5,
                                                 QPageSize::B5, QPageSize::Legal};
    return p;
}

} // namespace

PageSetupDialog::PageSetupDialog(const GridPrintSettings &settings, QWidget *parent)
    : QDialog(parent), m_base(settings), m_paper(new QComboBox(this)), m_orientation(new QComboBox(this)),
      m_left(new QLineEdit(settings.headerLeft, this)), m_right(new QLineEdit(settings.headerRight, this)),
      m_title(new QLineEdit(settings.title, this)), m_fit(new QCheckBox(QStringLiteral("缩放到页宽"), this))
{
    setObjectName(QStringLiteral("pageSetup"));
    setWindowTitle(QStringLiteral("页面设置"));
    auto *form = new QFormLayout;
    for (QPageSize::PageSizeId id : papers()) {
        // The item data is the enum value as an int, which settings() casts back into a QPageSize.
        m_paper->addItem(QPageSize::name(id), int(id));
        if (settings.pageSize.id() == id)
            m_paper->setCurrentIndex(m_paper->count() - 1);
    }
    m_orientation->addItem(QStringLiteral("纵向"), int(QPageLayout::Portrait));
    m_orientation->addItem(QStringLiteral("横向"), int(QPageLayout::Landscape));
    // Any orientation other than Landscape selects the first entry, portrait.
    m_orientation->setCurrentIndex(settings.orientation == QPageLayout::Landscape ? 1 : 0);
    form->addRow(QStringLiteral("纸张："), m_paper);
    form->addRow(QStringLiteral("方向："), m_orientation);
    // Labels and values follow the order left, top, right, bottom, matching m_margins and the
    // QMarginsF constructor used in settings().
    const QString names[4] = {QStringLiteral("左边距(毫米)："), QStringLiteral("上边距(毫米)："),
                              QStringLiteral("右边距(毫米)："), QStringLiteral("下边距(毫米)：")};
    const double values[4] = {settings.marginsMm.left(), settings.marginsMm.top(), settings.marginsMm.right(),
                              settings.marginsMm.bottom()};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = new QDoubleSpinBox(this);
        // A stored margin outside 0 to 60 mm is clamped by the spin box, so settings() returns the
        // clamped value.
        m_margins[i]->setRange(0, 60);
        m_margins[i]->setDecimals(2);
        m_margins[i]->setValue(values[i]);
        form->addRow(names[i], m_margins[i]);
    }
    form->addRow(QStringLiteral("页眉左："), m_left);
    form->addRow(QStringLiteral("页眉右："), m_right);
    form->addRow(QStringLiteral("标题："), m_title);
    m_fit->setChecked(settings.fitToWidth);
    // An empty label puts the check box in the field column, beneath the other inputs.
    form->addRow(QString(), m_fit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    const DialogButtons buttons = makeDialogButtons(this);
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons.row);
}

GridPrintSettings PageSetupDialog::settings() const
{
    // Starting from m_base keeps every setting the dialog has no widget for.
    GridPrintSettings s = m_base;
    s.pageSize = QPageSize(QPageSize::PageSizeId(m_paper->currentData().toInt()));
    s.orientation = QPageLayout::Orientation(m_orientation->currentData().toInt());
    s.marginsMm = QMarginsF(m_margins[0]->value(), m_margins[1]->value(), m_margins[2]->value(), m_margins[3]->value());
    s.headerLeft = m_left->text();
    s.headerRight = m_right->text();
    s.title = m_title->text();
    s.fitToWidth = m_fit->isChecked();
    return s;
}

} // namespace tevaro
