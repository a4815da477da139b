#pragma once

#include "ReportData.h"
#include "ReportDocument.h"
#include "ReportTemplate.h"
#include "WindowContext.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace tevaro {

// The template designer: the bands and their objects as a tree, the chosen
// node's properties, the dialog's datasets and fields to insert, and a live
// preview over the dialog's data. Save hands the design to the save hook the
// print dialog set; a design saved unchanged writes nothing.
class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    using SaveHook = std::function<bool(const ReportTemplate &)>;

    ReportDesigner(ReportTemplate tmpl, const ReportData &data, const QString &driving, const WindowContext &context,
                   QWidget *parent = nullptr);

    void setSaveHook(SaveHook hook) { m_hook = std::move(hook); }
    const ReportTemplate &design() const { return m_tmpl; }
    bool isModified() const { return m_modified; }
    QTreeWidget *tree() const { return m_tree; }
    QTreeWidget *fields() const { return m_fields; }
    QPushButton *button(const QString &name) const;
    QLabel *previewLabel() const { return m_preview; }
    QLabel *errorLabel() const { return m_errors; }
    int previewPages() const { return m_previewPages; }

    // The designer's commands, as its buttons run them.
    bool save();
    // Replaces the design with a first draft laid out from the datasets.
    void defaultLayout();
    // Adds a band of a kind (one of each), or an object to the chosen band.
    void addBand(ReportBand::Kind kind);
    void addObject(ReportObject::Kind kind);
    // Puts "[dataset.field]" into the chosen text, or a new text in the chosen band.
    void insertField(const QString &dataset, const QString &field);
    void removeSelected();
    // Selects band `band` and, unless -1, its object `object`.
    void select(int band, int object = -1);
    // Edits the chosen object (the property editor's path, for scripts).
    void changeObject(const std::function<void(ReportObject &)> &edit);
    void changeTemplate(const std::function<void(ReportTemplate &)> &edit);

    // The page point (mm) as the preview shows it, and what is printed there.
    QPoint previewPoint(const QPointF &mm) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildTree();
    void buildFields();
    void buildProperties();
    void refreshPreview();
    void changed();
    bool confirmClose();
    void openStream();
    void saveStream();
    ReportBand *selectedBand();
    ReportObject *selectedObject();

    ReportTemplate m_tmpl;
    const ReportData &m_data;
    QString m_driving;
    WindowContext m_context;
    SaveHook m_hook;
    bool m_modified = false;
    bool m_closing = false;
    int m_band = -1;
    int m_object = -1;
    int m_previewPage = 0;
    int m_previewPages = 0;
    QList<ReportItem> m_previewItems; // the preview page's items, for picking
    QPointF m_dragFrom;               // mm; where a drag of the chosen object started
    bool m_dragging = false;
    QTreeWidget *m_tree = nullptr;
    QTreeWidget *m_fields = nullptr;
    QWidget *m_propertyPanel = nullptr;
    QFormLayout *m_properties = nullptr;
    QComboBox *m_bandKinds = nullptr;
    QSpinBox *m_pageSpin = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_errors = nullptr;
};

} // namespace tevaro
