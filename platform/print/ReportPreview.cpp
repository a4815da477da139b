/*
 * Shows a rendered report one page at a time as an image in a scroll area, with a zoom box,
 * page-turning buttons and keys, printing and PDF saving. Changes of page and zoom end in redraw,
 * which repaints the current page through ReportPainter::pageImage at 96 dpi times the zoom. The
 * two fitted zoom choices recompute the zoom from the viewport size on each redraw, and an event
 * filter on the viewport redraws them on resize. Buttons are found again by object name, so those
 * names link the toolbar to its handlers.
 */
#include "ReportPreview.h"

#include "DialogRunner.h"
#include "Prompt.h"
#include "ReportPainter.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace tevaro {

namespace {

// One entry of the zoom box. fit 0 uses zoom as given; 1 fits the page width and 2 the whole page,
// and for those two the zoom is computed.
struct ZoomChoice
{
    const char *text;
    double zoom;
    int fit;
};

// The order matters: index 6 is the page-width choice selected at start.
const ZoomChoice zoomChoices[] = {{"50%", 0.5, 0},   {"75%", 0.75, 0},   {"100%", 1.0, 0}, {"125%", 1.25, 0},
                                  {"150%", 1.5, 0},  {"200%", 2.0, 0},   {"页宽", 1.0, 1}, {"整页", 1.0, 2}};

// Preview pixels per inch at 100% zoom.
constexpr double ScreenDpi = 96.0;

} // namespace

ReportPreview::ReportPreview(ReportDocument doc, const QString &title, DialogRunner &dialogs, Prompt &prompt,
                             QWidget *parent)
    : QDialog(parent), m_doc(std::move(doc)), m_title(title), m_dialogs(dialogs), m_prompt(prompt)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览") + (title.isEmpty() ? QString() : QStringLiteral(" - ") + title));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 700);

    auto *outer = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoom"));
    for (const ZoomChoice &z : zoomChoices)
        m_zoomBox->addItem(QString::fromUtf8(z.text));
    // The preview starts fitted to the page width (entry 6).
    m_zoomBox->setCurrentIndex(6);
    bar->addWidget(new QLabel(QStringLiteral("缩放:"), this));
    bar->addWidget(m_zoomBox);
    const struct
    {
        const char *name, *text;
    } buttons[] = {{"first", "首页"}, {"prior", "上页"}, {"next", "下页"}, {"last", "末页"},
                   {"print", "打印(&P)"}, {"pdf", "存为PDF(&S)"}, {"close", "退出(&X)"}};
    // The page label and a stretch are inserted just before the print button, which separates page
    // turning from the output buttons.
    for (const auto &b : buttons) {
        if (QLatin1String(b.name) == QLatin1String("print")) {
            m_pageLabel = new QLabel(this);
            m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
            bar->addWidget(m_pageLabel);
            bar->addStretch();
        }
        auto *button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setObjectName(QLatin1String(b.name));
        // With auto-default off, a focused toolbar button does not become the default, so Enter
        // does not press it.
        button->setAutoDefault(false);
        bar->addWidget(button);
    }
    outer->addLayout(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pages"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_canvas = new QLabel;
    m_canvas->setObjectName(QStringLiteral("page"));
    m_scroll->setWidget(m_canvas);
    outer->addWidget(m_scroll, 1);
    // The filter catches viewport resizes so that fitted zooms follow the window.
    m_scroll->viewport()->installEventFilter(this);

    // Each handler looks its button up by the object names set above, so the names must match.
    connect(button(QStringLiteral("first")), &QPushButton::clicked, this, [this] { showPage(0); });
    connect(button(QStringLiteral("prior")), &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(button(QStringLiteral("next")), &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    // With no pages this asks for page -1, which showPage clamps to 0.
    connect(button(QStringLiteral("last")), &QPushButton::clicked, this,
            [this] { showPage(int(m_doc.pages.size()) - 1); });
    connect(button(QStringLiteral("print")), &QPushButton::clicked, this, &ReportPreview::print);
    connect(button(QStringLiteral("pdf")), &QPushButton::clicked, this, &ReportPreview::askPdf);
    connect(button(QStringLiteral("close")), &QPushButton::clicked, this, &QDialog::reject);
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, &ReportPreview::zoomChosen);
    // Applies the initial choice, which also sets the page label and draws page 0. It must run
    // after m_pageLabel and m_canvas exist.
    zoomChosen(m_zoomBox->currentIndex());
}

QPushButton *ReportPreview::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

void ReportPreview::showPage(int page)
{
    const int count = int(m_doc.pages.size());
    // Pages out of range are clamped: with 5 pages, 7 shows index 4. With no pages the index is 0
    // and the label shows 0 of 0.
    m_page = std::clamp(page, 0, std::max(0, count - 1));
    m_pageLabel->setText(QStringLiteral("第 %1 页 / 共 %2 页").arg(count ? m_page + 1 : 0).arg(count));
    button(QStringLiteral("first"))->setEnabled(m_page > 0);
    button(QStringLiteral("prior"))->setEnabled(m_page > 0);
    // next and last are disabled on the last page, and always when there are no pages (count - 1
    // is then -1).
    button(QStringLiteral("next"))->setEnabled(m_page < count - 1);
    button(QStringLiteral("last"))->setEnabled(m_page < count - 1);
    redraw();
    // Each page shown starts scrolled to its top.
    m_scroll->verticalScrollBar()->setValue(0);
}

void ReportPreview::setZoom(double zoom)
{
    // The zoom is kept between 10% and 800%. m_fit is left unchanged, so under a fitted choice
    // redraw replaces this value.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    redraw();
}

void ReportPreview::zoomChosen(int index)
{
    // An index out of range, such as -1 from an empty box, is clamped to the nearest choice.
    const ZoomChoice &z = zoomChoices[std::clamp(index, 0, int(std::size(zoomChoices)) - 1)];
    m_fit = z.fit;
    // Fitted choices leave m_zoom for redraw to compute.
    if (!m_fit)
        m_zoom = z.zoom;
    showPage(m_page);
}

void ReportPreview::redraw()
{
    const double pageWidthPx = m_doc.pageWidth / 25.4 * ScreenDpi;
    const double pageHeightPx = m_doc.pageHeight / 25.4 * ScreenDpi;
    // 24 px of the viewport are kept free. An A4 page is about 794 px wide at 96 dpi, so an 818 px
    // viewport gives a page-width zoom of about 1.0; whole page takes the smaller ratio, and
    // neither goes below 0.1.
    const QSize room = m_scroll->viewport()->size() - QSize(24, 24);
    if (m_fit == 1)
        m_zoom = std::max(0.1, room.width() / pageWidthPx);
    else if (m_fit == 2)
        m_zoom = std::max(0.1, std::min(room.width() / pageWidthPx, room.height() / pageHeightPx));
    // 150% paints at 96 × 1.5 = 144 dpi.
    const QImage image = ReportPainter::pageImage(m_doc, m_page, ScreenDpi * m_zoom);
    m_canvas->setPixmap(QPixmap::fromImage(image));
    m_canvas->resize(image.size());
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Fitted zooms follow the room the pages have.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_fit) {
        // The resize is never consumed here; comparing sizes only decides whether the base filter
        // also sees it.
        const QSize before = m_canvas->size();
        redraw();
        if (m_canvas->size() == before)
            return false;
    }
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    // PageUp and PageDown turn pages, and Ctrl+Home and Ctrl+End jump to the first and last page.
    // Plain Home and End and all other keys go to QDialog, so Escape still closes the preview.
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        showPage(m_page - 1);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(int(m_doc.pages.size()) - 1);
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title);
    // The printer's range covers the whole document, and is 1 to 1 when there are no pages.
    printer.setFromTo(1, std::max<int>(1, int(m_doc.pages.size())));
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("printDialog"));
    // Anything but Accepted from the dialog runner cancels printing.
    if (m_dialogs.run(dialog) != QDialog::Accepted)
        return;
    QString error;
    // Every page is sent to the printer, and a failure is reported through the prompt.
    if (!ReportPainter::paintAll(m_doc, printer, &error))
        m_prompt.error(this, error);
}

void ReportPreview::askPdf()
{
    // The save dialog opens in the user's documents folder, and the default suffix adds .pdf to a
    // name that lacks it.
    QFileDialog dialog(this, QStringLiteral("存为PDF"),
                       QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                       QStringLiteral("PDF 文件 (*.pdf)"));
    dialog.setObjectName(QStringLiteral("pdfDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // The suggested file name is the title, or 报表 when there is no title.
    dialog.selectFile((m_title.isEmpty() ? QStringLiteral("报表") : m_title) + QStringLiteral(".pdf"));
    // Nothing is saved when the dialog is cancelled or no file is selected.
    if (m_dialogs.run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    savePdf(dialog.selectedFiles().first());
}

bool ReportPreview::savePdf(const QString &path)
{
    QString error;
    // The error from writePdf is shown here before false is returned, so callers need not report
    // it.
    if (ReportPainter::writePdf(m_doc, path, m_title, &error))
        return true;
    m_prompt.error(this, error);
    return false;
}

} // namespace tevaro
