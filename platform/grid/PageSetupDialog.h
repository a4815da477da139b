#pragma once

#include "GridPrintSettings.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QCheckBox;

namespace tevaro {

// 页面设置 of a grid print: paper, orientation, margins, the page header texts
// and the title, and whether the columns are fitted to the page width.
class PageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    PageSetupDialog(const GridPrintSettings &settings, QWidget *parent = nullptr);
    GridPrintSettings settings() const;

private:
    GridPrintSettings m_base;
    QComboBox *m_paper;
    QComboBox *m_orientation;
    QDoubleSpinBox *m_margins[4];
    QLineEdit *m_left;
    QLineEdit *m_right;
    QLineEdit *m_title;
    QCheckBox *m_fit;
};

} // namespace tevaro
