/*
 * Shows a GridPrintLayout one page at a time and runs printing and PDF output from it. The dialog
 * owns the layout and the current page index. PageView paints that one page by having the layout
 * paint into a viewport scaled to the widget. showPage clamps the index and refreshes the page
 * label and paging buttons through updateState. Page set-up replaces the layout's settings and
 * shows the same page again; printing and PDF both go through the layout's render, and dialogs and
 * messages go through DialogRunner and Prompt.
 */
#include "GridPreviewDialog.h"

#include "DialogRunner.h"
#include "PageSetupDialog.h"
#include "PdfText.h"
#include "Prompt.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace tevaro {

// Paints the current page scaled to fit, on a grey desk.
class GridPreviewDialog::PageView : public QWidget
{
public:
    explicit PageView(GridPreviewDialog *owner) : QWidget(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("previewPage"));
        setMinimumSize(300, 300);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The area around the page is left grey as a desk.
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        const QSizeF sheet = m_owner->m_layout.sheetSize();
        const QSizeF room = QSizeF(size()) - QSizeF(20, 20);
        // The sheet fits inside the widget less 10 pixels each side; e.g. a 794 × 1123 sheet in a
        // 900 × 700 view scales by min(880/794, 680/1123) ≈ 0.605, giving a centred page about 481
        // × 680.
        const double scale = qMin(room.width() / sheet.width(), room.height() / sheet.height());
        const QSizeF shown = sheet * scale;
        const QRect target(QPoint(int((width() - shown.width()) / 2), int((height() - shown.height()) / 2)),
                           shown.toSize());
        // A darker copy offset by 3 pixels lies under the page as its shadow.
        p.fillRect(target.translated(3, 3), QColor(0x40, 0x40, 0x40));
        // paintPage sets the window to the sheet size; with the viewport set to the target, sheet
        // pixels are scaled onto the page shown.
        p.setViewport(target);
        p.setRenderHint(QPainter::Antialiasing);
        m_owner->m_layout.paintPage(p, m_owner->m_page);
    }

private:
    GridPreviewDialog *m_owner;
};

GridPreviewDialog::GridPreviewDialog(GridPrintLayout layout, DialogRunner &dialogs, Prompt &prompt, QWidget *parent)
    : QDialog(parent), m_layout(std::move(layout)), m_dialogs(dialogs), m_prompt(prompt), m_view(new PageView(this)),
      m_pageLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("gridPreview"));
    setWindowTitle(m_layout.settings().title.isEmpty() ? QStringLiteral("打印预览") : m_layout.settings().title);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto *bar = new QHBoxLayout;
    // Builds and places each toolbar button; autoDefault is off so Enter doesn't press one of
    // them.
    auto button = [this, bar](const QString &name, const QString &text, auto slot) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    m_first = button(QStringLiteral("firstPage"), QStringLiteral("首页"), [this] { showPage(0); });
    m_prior = button(QStringLiteral("priorPage"), QStringLiteral("上页"), [this] { showPage(m_page - 1); });
    m_next = button(QStringLiteral("nextPage"), QStringLiteral("下页"), [this] { showPage(m_page + 1); });
    // The last page is taken from the layout when clicked, so it follows a page count changed by
    // page set-up.
    m_last = button(QStringLiteral("lastPage"), QStringLiteral("末页"), [this] { showPage(m_layout.pageCount() - 1); });
    bar->addWidget(m_pageLabel);
    bar->addStretch();
    button(QStringLiteral("pageSetup"), QStringLiteral("页面设置"), [this] { pageSetup(); });
    button(QStringLiteral("print"), QStringLiteral("打印"), [this] { print(); });
    button(QStringLiteral("pdf"), QStringLiteral("输出PDF"), [this] { exportPdf(); });
    button(QStringLiteral("close"), QStringLiteral("关闭"), [this] { reject(); });
    auto *layoutBox = new QVBoxLayout(this);
    layoutBox->addLayout(bar);
    layoutBox->addWidget(m_view, 1);
    resize(900, 700);
    // The dialog opens maximised; the 900 × 700 size applies once it is restored.
    setWindowState(Qt::WindowMaximized);
    updateState();
}

void GridPreviewDialog::showPage(int page)
{
    // The index is clamped to the layout's pages, so paging past either end or a shrunk page count
    // lands on a valid page.
    m_page = qBound(0, page, m_layout.pageCount() - 1);
    updateState();
    m_view->update();
}

void GridPreviewDialog::updateState()
{
    const int n = m_layout.pageCount();
    // The label reads page m_page + 1 of n, counted from one.
    m_pageLabel->setText(QStringLiteral("第%1页共%2页").arg(m_page + 1).arg(n));
    // The first and previous buttons are off on the first page, and the next and last buttons are
    // off on the last.
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
    m_next->setEnabled(m_page < n - 1);
    m_last->setEnabled(m_page < n - 1);
}

void GridPreviewDialog::pageSetup()
{
    // The set-up starts from the current settings, which are replaced only when it is accepted.
    PageSetupDialog dialog(m_layout.settings(), this);
    if (m_dialogs.run(dialog) != QDialog::Accepted)
        return;
    m_layout.setSettings(dialog.settings());
    // Laying out again can change the page count, so the same index is clamped once more.
    showPage(m_page);
}

void GridPreviewDialog::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // The printer is set to full page with the layout's paper, so the layout paints from the
    // paper's edge and keeps its own margins.
    printer.setFullPage(true);
    printer.setPageLayout(m_layout.settings().pageLayout());
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("printDialog"));
    if (m_dialogs.run(dialog) != QDialog::Accepted)
        return;
    // render paints every page; its failure is reported to the user.
    if (!m_layout.render(printer))
        m_prompt.error(this, QStringLiteral("打印机不能打印."));
}

bool GridPreviewDialog::writePdf(const QString &path, QString *error) const
{
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failure leaves
    // an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("文件不能写入: %1 (%2)").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(m_layout.settings().title);
        writer.setCreator(QStringLiteral("Tevaro"));
        // At 300 dots per inch, the layout's window maps its sheet pixels onto the page.
        writer.setResolution(300);
        if (!m_layout.render(writer)) {
            // The temporary file is dropped without touching `path`.
            file.cancelWriting();
            *error = QStringLiteral("文件不能写入: %1").arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    // The finished bytes go through PdfText before they are written.
    PdfText::readSharedGlyphsAsIdeographs(pdf);
    // A short write and a failed commit are both reported, with the file's error text.
    if (file.write(pdf) != pdf.size() || !file.commit()) {
        *error = QStringLiteral("文件不能写入: %1 (%2)").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

void GridPreviewDialog::exportPdf()
{
    QFileDialog dialog(this, QStringLiteral("输出PDF"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF文件 (*.pdf)"));
    // A cancelled dialog or no chosen file writes nothing.
    if (m_dialogs.run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    if (writePdf(dialog.selectedFiles().first(), &error))
        m_prompt.info(this, QStringLiteral("文件已成功导出."));
    else
        m_prompt.error(this, error);
}

} // namespace tevaro
