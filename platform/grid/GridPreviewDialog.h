#pragma once

#include "GridPrintLayout.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace tevaro {

class DialogRunner;
class Prompt;

// The print preview of a grid: one page at a time, fitted to the window
// (only the page shown is painted), with paging, page set-up, printing and
// writing PDF.
class GridPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    GridPreviewDialog(GridPrintLayout layout, DialogRunner &dialogs, Prompt &prompt, QWidget *parent = nullptr);

    const GridPrintLayout &layout() const { return m_layout; }
    int currentPage() const { return m_page; }
    void showPage(int page);

    // 页面设置: runs the page set-up and lays the pages out again.
    void pageSetup();
    // 打印: the printer dialog, then every page.
    void print();
    // 输出PDF: asks for a file and writes every page to it (atomically).
    bool writePdf(const QString &path, QString *error) const;
    void exportPdf();

private:
    class PageView;
    void updateState();

    GridPrintLayout m_layout;
    DialogRunner &m_dialogs;
    Prompt &m_prompt;
    int m_page = 0;
    PageView *m_view;
    QLabel *m_pageLabel;
    QPushButton *m_first, *m_prior, *m_next, *m_last;
};

} // namespace tevaro
