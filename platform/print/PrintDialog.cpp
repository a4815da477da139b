/*
 * A modal dialog that lists the stored templates of one report type and prints or previews the
 * chosen one over datasets read once, when it is built, for the document number it was given.
 * Table rows and `m_rows` are rebuilt together by `reload`, so a table row index is also an index
 * into `m_rows`. Each rendering pairs the loaded `m_data` with the clock's current time. For the
 * designer operator it also creates, designs, renames (by editing a cell) and deletes templates
 * (Ctrl+Delete). The designer's Save goes through a hook that writes to `m_store`.
 */
#include "PrintDialog.h"

#include "Clock.h"
#include "DialogRunner.h"
#include "PrintDataLoader.h"
#include "Prompt.h"
#include "ReportDesigner.h"
#include "ReportEngine.h"
#include "ReportHex.h"
#include "ReportPainter.h"
#include "ReportPreview.h"
#include "Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tevaro {

namespace {

// Only this operator id, exactly as written, creates and designs templates.
const QString Designer = QStringLiteral("SYSTEM");
// The name each row added by 新建报表 gets; it can then be changed by editing its cell.
const QString NewReportName = QStringLiteral("新建报表");

} // namespace

PrintDialog::PrintDialog(const PrintDialogDef &def, const WindowContext &context, const QString &number,
                         QWidget *parent)
    : QDialog(parent), m_def(def), m_context(context), m_store(context.session.db())
{
    setObjectName(def.window);
    setWindowTitle(def.caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The comparison is exact and case-sensitive, so "system" gets none of the design rights.
    m_mayDesign = context.session.operatorId() == Designer;

    auto *outer = new QHBoxLayout(this);
    m_list = new QTableWidget(0, 2, this);
    m_list->setObjectName(QStringLiteral("dxDBGrid1"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("报表类型"), QStringLiteral("报表名称")});
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->setDefaultSectionSize(22);
    m_list->setColumnWidth(0, 130);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the designer can edit cells; `cellEdited` checks the same flag again before anything is
    // written.
    m_list->setEditTriggers(m_mayDesign ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                | QAbstractItemView::AnyKeyPressed
                                          : QAbstractItemView::NoEditTriggers);
    outer->addWidget(m_list, 1);

    auto *column = new QVBoxLayout;
    const struct
    {
        const char *name, *text;
        void (PrintDialog::*slot)();
    } buttons[] = {{"BitBtn2", "打印报表&P", &PrintDialog::printReport},
                   {"BitBtn4", "打印预览&R", &PrintDialog::previewReport},
                   {"BitBtn1", "新建报表&N", &PrintDialog::newReport},
                   {"BitBtn3", "设计报表&E", &PrintDialog::designReport},
                   {"BitBtn6", "打开文件&F", &PrintDialog::openFile},
                   {"BitBtn5", "退    出&X", nullptr}};
    // Each entry's object name is what `button()` finds it by. An entry with a null slot (退出)
    // closes through `reject`.
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setObjectName(QLatin1String(b.name));
        button->setAutoDefault(false);
        button->setMinimumWidth(100);
        column->addWidget(button);
        if (b.slot)
            connect(button, &QPushButton::clicked, this, b.slot);
        else
            connect(button, &QPushButton::clicked, this, &QDialog::reject);
    }
    column->addStretch();
    outer->addLayout(column);
    // The buttons are disabled for other operators, and `newReport` and `designReport` check
    // `m_mayDesign` as well.
    button(QStringLiteral("BitBtn1"))->setEnabled(m_mayDesign);
    button(QStringLiteral("BitBtn3"))->setEnabled(m_mayDesign);
    connect(m_list, &QTableWidget::itemChanged, this, &PrintDialog::cellEdited);

    // With keepId 0 the first template, if there is one, starts out selected.
    reload(0);
    // The document as stored now: what the form has not saved does not print.
    QString error;
    // If loading fails, the reason is shown but the dialog still opens with empty data, so
    // templates render without rows.
    if (auto data = PrintDataLoader::load(context.session.db(), def, number, &error))
        m_data = std::move(*data);
    else
        context.prompt.error(this, error);
    setFixedSize(463, 241);
}

QPushButton *PrintDialog::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

QString PrintDialog::templateFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("report"));
}

void PrintDialog::reload(int keepId)
{
    const auto rows = m_store.rows(m_def.reportType);
    // If the query fails, the table and `m_rows` keep their earlier contents.
    if (!rows) {
        m_context.prompt.error(this, m_store.lastError());
        return;
    }
    m_rows = *rows;
    // Filling the cells raises `itemChanged`; this flag stops `cellEdited` from writing those
    // cells back as renames.
    m_filling = true;
    m_list->setRowCount(int(m_rows.size()));
    // Falls back to the first row when no row has keepId. For example, after a delete, reload(0)
    // selects row 0, and an empty list selects nothing.
    int keep = m_rows.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        m_list->setItem(r, 0, new QTableWidgetItem(m_rows.at(r).type));
        m_list->setItem(r, 1, new QTableWidgetItem(m_rows.at(r).name));
        if (m_rows.at(r).id == keepId)
            keep = r;
    }
    m_filling = false;
    if (keep >= 0)
        m_list->selectRow(keep);
}

int PrintDialog::currentId() const
{
    const int r = m_list->currentRow();
    // Gives 0 when no row is current. `deleteCurrent` treats 0 as nothing chosen.
    return r >= 0 && r < m_rows.size() ? m_rows.at(r).id : 0;
}

void PrintDialog::selectRow(int row)
{
    m_list->selectRow(row);
}

// A nullopt result tells callers to stop, and any error has already been shown; an empty template
// still renders.
std::optional<ReportTemplate> PrintDialog::loadCurrent()
{
    const int r = m_list->currentRow();
    // No row, or a row without a name: nothing to do.
    if (r < 0 || r >= m_rows.size() || m_rows.at(r).name.trimmed().isEmpty())
        return std::nullopt;
    // A row whose name is blank never gets here, so nothing is read for it and no message is
    // shown.
    const auto stream = m_store.stream(m_rows.at(r).id);
    if (!stream) {
        m_context.prompt.error(this, m_store.lastError());
        return std::nullopt;
    }
    // A row without a template prints an empty report.
    if (stream->isEmpty())
        return ReportTemplate{};
    QString error;
    auto tmpl = ReportTemplate::fromStream(*stream, &error);
    if (!tmpl)
        m_context.prompt.error(this, error);
    return tmpl;
}

std::optional<ReportDocument> PrintDialog::render(const ReportTemplate &tmpl)
{
    return ReportEngine(tmpl, m_data, m_context.clock.now()).render();
}

std::optional<ReportDocument> PrintDialog::renderCurrent()
{
    const auto tmpl = loadCurrent();
    if (!tmpl)
        return std::nullopt;
    return render(*tmpl);
}

void PrintDialog::preview(const ReportDocument &doc, const QString &title)
{
    ReportPreview preview(doc, title, m_context.dialogs, m_context.prompt, this);
    m_context.dialogs.run(preview);
}

void PrintDialog::printReport()
{
    const auto doc = renderCurrent();
    if (!doc)
        return;
    // The template was rendered before the printer dialog opens, so an unreadable template shows
    // its error without asking for a printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_def.caption);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("printDialog"));
    // Cancelling the printer dialog prints nothing.
    if (m_context.dialogs.run(dialog) != QDialog::Accepted)
        return;
    QString error;
    if (!ReportPainter::paintAll(*doc, printer, &error))
        m_context.prompt.error(this, error);
}

void PrintDialog::previewReport()
{
    // The preview window is titled with the report type rather than the template's name.
    if (const auto doc = renderCurrent())
        preview(*doc, m_def.reportType);
}

void PrintDialog::runDesigner(const ReportTemplate &tmpl, const std::function<bool(const ReportTemplate &)> &save)
{
    ReportDesigner designer(tmpl, m_data, m_def.driving, m_context, this);
    designer.setSaveHook(save);
    // Runs the designer modally; `save` is called only from inside this run.
    m_context.dialogs.run(designer);
    // The hook lives only as long as this designer: nothing else saves here.
    designer.setSaveHook({});
}

void PrintDialog::designReport()
{
    if (!m_mayDesign)
        return;
    // The id is taken before the designer opens, so its Saves write to the row chosen at that
    // moment.
    const int id = currentId();
    const auto tmpl = loadCurrent();
    if (!tmpl)
        return;
    runDesigner(*tmpl, [this, id](const ReportTemplate &t) {
        if (!m_store.write(id, t.toStream())) {
            m_context.prompt.error(this, m_store.lastError());
            return false;
        }
        return true;
    });
    // Keeps the designed row selected after the list is read again.
    reload(id);
}

void PrintDialog::newReport()
{
    if (!m_mayDesign)
        return;
    // The first Save adds the row; later Saves of this designer rewrite it, so
    // one design is one row however often it is saved.
    auto id = std::make_shared<int>(0);
    ReportTemplate empty;
    empty.title = m_def.reportType;
    runDesigner(empty, [this, id](const ReportTemplate &t) {
        if (*id) {
            if (m_store.write(*id, t.toStream()))
                return true;
        } else if (const auto added = m_store.append(m_def.reportType, NewReportName, t.toStream())) {
            *id = *added;
            // Reloads at once so the new row shows in the list while the designer is still open.
            reload(*id);
            return true;
        }
        m_context.prompt.error(this, m_store.lastError());
        return false;
    });
    // Selects the added row, or the first row if the design was never saved (id still 0).
    reload(*id);
}

// Previews a template file without storing it; its datasets are this dialog's `m_data`.
void PrintDialog::openFile()
{
    QFileDialog dialog(this, QStringLiteral("打开"), templateFolder(),
                       QStringLiteral("报表文件(*.rmf);;所有文件 (*)"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (m_context.dialogs.run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_context.prompt.error(this, QStringLiteral("无法打开文件 %1: %2").arg(path, file.errorString()));
        return;
    }
    QString error;
    const auto tmpl = ReportTemplate::fromStream(file.readAll(), &error);
    if (!tmpl) {
        m_context.prompt.error(this, error);
        return;
    }
    // The preview is titled with the file name minus its last suffix, for example "a.b.rmf" gives
    // "a.b".
    if (const auto doc = render(*tmpl))
        preview(*doc, QFileInfo(path).completeBaseName());
}

void PrintDialog::cellEdited(QTableWidgetItem *item)
{
    // Ignores the writes `reload` makes while filling, and any edit by another operator.
    if (m_filling || !m_mayDesign)
        return;
    const int r = item->row();
    if (r < 0 || r >= m_rows.size())
        return;
    // Column 0 holds the type and column 1 the name; the other field keeps its stored value.
    ReportStore::Row row = m_rows.at(r);
    (item->column() == 0 ? row.type : row.name) = item->text();
    if (!m_store.rename(row.id, row.type, row.name)) {
        m_context.prompt.error(this, m_store.lastError());
        // A failed rename reloads so the cell shows the stored text again.
        reload(row.id);
        return;
    }
    // Updates the cache only after the store accepted the rename.
    m_rows[r] = row;
    // A template moved to another report type leaves this list.
    if (row.type != m_def.reportType)
        reload(0);
}

void PrintDialog::deleteCurrent()
{
    const int id = currentId();
    if (!m_mayDesign || !id)
        return;
    // Nothing is removed unless the operator confirms.
    if (!m_context.prompt.ask(this, QStringLiteral("删除当前报表吗?")))
        return;
    if (!m_store.remove(id))
        m_context.prompt.error(this, m_store.lastError());
    // Reloads even when the remove failed, selecting the first row.
    reload(0);
}

void PrintDialog::keyPressEvent(QKeyEvent *event)
{
    // Only Ctrl+Delete with no other modifier deletes; the other keys go on to QDialog.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        deleteCurrent();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tevaro
