#pragma once

#include "PrintDialogDef.h"
#include "ReportData.h"
#include "ReportDocument.h"
#include "ReportStore.h"
#include "ReportTemplate.h"
#include "WindowContext.h"

#include <QDialog>
#include <optional>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace tevaro {

// The one print dialog: the stored templates of one report type, printing and
// previewing the chosen one over the dialog's datasets, opening a template
// file, and, for the operator "SYSTEM" only, new templates and the designer,
// whose Save writes back into REPORT. Each archive list and document form has
// an instance of it, told apart by its descriptor.
class PrintDialog : public QDialog
{
    Q_OBJECT
public:
    // `number`: the printed document's number as stored (empty for lists).
    PrintDialog(const PrintDialogDef &def, const WindowContext &context, const QString &number,
                QWidget *parent = nullptr);

    const PrintDialogDef &def() const { return m_def; }
    const ReportData &data() const { return m_data; }
    QTableWidget *list() const { return m_list; }
    QPushButton *button(const QString &name) const;
    bool mayDesign() const { return m_mayDesign; }
    // The folder 打开文件 starts in: "report" beside the program file.
    static QString templateFolder();

    // The templates listed, and the one chosen.
    QList<ReportStore::Row> rows() const { return m_rows; }
    int currentId() const;
    void selectRow(int row);
    // The chosen template laid out over the data (nullopt when there is none
    // or it cannot be read, the reason told).
    std::optional<ReportDocument> renderCurrent();
    std::optional<ReportDocument> render(const ReportTemplate &tmpl);

public Q_SLOTS:
    void printReport();
    void previewReport();
    void designReport();
    void newReport();
    void openFile();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void reload(int keepId);
    std::optional<ReportTemplate> loadCurrent();
    void preview(const ReportDocument &doc, const QString &title);
    // Runs the designer; `save` stores a changed design, true when stored.
    void runDesigner(const ReportTemplate &tmpl, const std::function<bool(const ReportTemplate &)> &save);
    void cellEdited(QTableWidgetItem *item);
    void deleteCurrent();

    const PrintDialogDef &m_def;
    WindowContext m_context;
    ReportStore m_store;
    ReportData m_data;
    bool m_mayDesign = false;
    bool m_filling = false;
    QList<ReportStore::Row> m_rows;
    QTableWidget *m_list = nullptr;
};

} // namespace tevaro
