#pragma once

#include "ReportDocument.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace tevaro {

class DialogRunner;
class Prompt;

// The preview of a rendered report: zoom, page turning, printing and saving
// as PDF. Modal; the printer and file dialogs run through the dialog runner.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(ReportDocument doc, const QString &title, DialogRunner &dialogs, Prompt &prompt,
                  QWidget *parent = nullptr);

    const ReportDocument &document() const { return m_doc; }
    int currentPage() const { return m_page; }
    double zoom() const { return m_zoom; }
    QPushButton *button(const QString &name) const;
    QComboBox *zoomBox() const { return m_zoomBox; }

    void showPage(int page);
    void setZoom(double zoom);
    // Writes the report to a PDF file; false (with a message) on failure.
    bool savePdf(const QString &path);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void print();
    void askPdf();
    void zoomChosen(int index);
    void redraw();

    ReportDocument m_doc;
    QString m_title;
    DialogRunner &m_dialogs;
    Prompt &m_prompt;
    int m_page = 0;
    double m_zoom = 1.0;
    int m_fit = 0; // 0: the zoom above; 1: page width; 2: whole page
    QComboBox *m_zoomBox = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_canvas = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace tevaro
