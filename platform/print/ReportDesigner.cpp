/*
 * A modal editor for one report template that keeps a working copy in `m_tmpl` and marks it
 * modified on every change. Three views show the copy: a tree of bands and objects, a property
 * form for the selection, and a rendered page preview, all driven by the selection pair
 * `m_band`/`m_object` (-1 means none). Each edit sets the pair and then calls `changed()` and the
 * rebuild steps the tree and form need. The preview renders the copy over the caller's data.
 * Clicking the preview selects what lies under the pointer, and dragging moves it. Save and the
 * close prompt hand the copy to a hook set by the caller; with no hook, nothing is stored.
 */
#include "ReportDesigner.h"

#include "Clock.h"
#include "Decimal.h"
#include "DialogRunner.h"
#include "Prompt.h"
#include "ReportEngine.h"
#include "ReportPainter.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tevaro {

namespace {

// Gives an empty caption for a kind not listed here.
const char *objectCaption(ReportObject::Kind k)
{
    switch (k) {
    case ReportObject::Kind::Text:
        return "文本";
    case ReportObject::Kind::Line:
        return "线条";
    case ReportObject::Kind::Rect:
        return "矩形";
    case ReportObject::Kind::Check:
        return "复选框";
    case ReportObject::Kind::Image:
        return "图片";
    }
    return "";
}

// With keyboard tracking off, `valueChanged` fires on Enter, focus loss or a step, not on each
// typed digit, so the preview is not re-rendered per keystroke.
QDoubleSpinBox *number(double value, double min, double max, double step = 0.5)
{
    auto *box = new QDoubleSpinBox;
    box->setRange(min, max);
    box->setDecimals(1);
    box->setSingleStep(step);
    box->setValue(value);
    box->setKeyboardTracking(false);
    return box;
}

struct AlignChoice
{
    const char *text;
    Qt::Alignment align;
};
// The preview scale is 72/25.4, about 2.835 pixels per millimetre, so a 10 mm rect is about 28
// pixels wide.
constexpr double PreviewDpi = 72;

// The combo box rows follow this order, so a row index is an index into this array.
const AlignChoice alignChoices[] = {{"左对齐", Qt::AlignLeft}, {"居中", Qt::AlignHCenter}, {"右对齐", Qt::AlignRight}};

} // namespace

ReportDesigner::ReportDesigner(ReportTemplate tmpl, const ReportData &data, const QString &driving,
                               const WindowContext &context, QWidget *parent)
    : QDialog(parent), m_tmpl(std::move(tmpl)), m_data(data), m_driving(driving), m_context(context)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1280, 720);

    auto *outer = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_bandKinds = new QComboBox(this);
    m_bandKinds->setObjectName(QStringLiteral("bandKind"));
    // Each entry stores the band kind as int item data, which `addBand` turns back into a kind.
    for (const ReportBand::Kind k : ReportTemplate::bandOrder())
        m_bandKinds->addItem(ReportTemplate::kindCaption(k), int(k));
    bar->addWidget(m_bandKinds);
    const struct
    {
        const char *name, *text;
        std::function<void(ReportDesigner *)> run;
    } buttons[] = {
        {"addBand", "添加区域", [](ReportDesigner *d) {
             d->addBand(ReportBand::Kind(d->m_bandKinds->currentData().toInt()));
         }},
        {"addText", "文本", [](ReportDesigner *d) { d->addObject(ReportObject::Kind::Text); }},
        {"addLine", "线条", [](ReportDesigner *d) { d->addObject(ReportObject::Kind::Line); }},
        {"addRect", "矩形", [](ReportDesigner *d) { d->addObject(ReportObject::Kind::Rect); }},
        {"addCheck", "复选框", [](ReportDesigner *d) { d->addObject(ReportObject::Kind::Check); }},
        {"addImage", "图片", [](ReportDesigner *d) { d->addObject(ReportObject::Kind::Image); }},
        {"remove", "删除", [](ReportDesigner *d) { d->removeSelected(); }},
        {"defaultLayout", "生成默认布局", [](ReportDesigner *d) {
             // An empty design is replaced without asking; otherwise the operator must confirm the
             // replacement.
             if (d->m_tmpl.isEmpty() || d->m_context.prompt.ask(d, QStringLiteral("用默认布局替换当前设计吗?")))
                 d->defaultLayout();
         }},
        {"openFile", "打开文件", [](ReportDesigner *d) { d->openStream(); }},
        {"saveFile", "存为文件", [](ReportDesigner *d) { d->saveStream(); }},
        {"save", "保存(&S)", [](ReportDesigner *d) { d->save(); }},
        {"close", "退出(&X)", [](ReportDesigner *d) { d->close(); }},
    };
    for (const auto &b : buttons) {
        // Spacing sets the layout and file buttons, and then Save/Exit, apart as groups.
        if (QLatin1String(b.name) == QLatin1String("defaultLayout") || QLatin1String(b.name) == QLatin1String("save"))
            bar->addSpacing(12);
        auto *button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setObjectName(QLatin1String(b.name));
        button->setAutoDefault(false);
        // The function is copied out of the temporary table so the connection holds its own copy
        // after the constructor returns.
        auto run = b.run;
        connect(button, &QPushButton::clicked, this, [this, run] { run(this); });
        bar->addWidget(button);
    }
    bar->addStretch();
    outer->addLayout(bar);

    auto *split = new QSplitter(this);
    auto *left = new QSplitter(Qt::Vertical, split);
    m_tree = new QTreeWidget(left);
    m_tree->setObjectName(QStringLiteral("bands"));
    m_tree->setHeaderLabels({QStringLiteral("区域和对象")});
    m_fields = new QTreeWidget(left);
    m_fields->setObjectName(QStringLiteral("fieldList"));
    m_fields->setHeaderLabels({QStringLiteral("数据字段 (双击插入)")});
    left->addWidget(m_tree);
    left->addWidget(m_fields);

    auto *scroll = new QScrollArea(split);
    scroll->setWidgetResizable(true);
    m_propertyPanel = new QWidget;
    m_propertyPanel->setObjectName(QStringLiteral("properties"));
    m_properties = new QFormLayout(m_propertyPanel);
    scroll->setWidget(m_propertyPanel);

    auto *right = new QWidget(split);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *pageRow = new QHBoxLayout;
    pageRow->addWidget(new QLabel(QStringLiteral("预览页:"), right));
    m_pageSpin = new QSpinBox(right);
    m_pageSpin->setObjectName(QStringLiteral("previewPage"));
    m_pageSpin->setMinimum(1);
    pageRow->addWidget(m_pageSpin);
    m_errors = new QLabel(right);
    m_errors->setObjectName(QStringLiteral("errors"));
    m_errors->setStyleSheet(QStringLiteral("color: #b00000"));
    m_errors->setWordWrap(true);
    pageRow->addWidget(m_errors, 1);
    rightLayout->addLayout(pageRow);
    auto *previewScroll = new QScrollArea(right);
    previewScroll->setBackgroundRole(QPalette::Dark);
    previewScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setToolTip(QStringLiteral("单击选择对象, 拖动移动它"));
    m_preview->installEventFilter(this);
    previewScroll->setWidget(m_preview);
    rightLayout->addWidget(previewScroll, 1);
    split->addWidget(left);
    split->addWidget(scroll);
    split->addWidget(right);
    split->setSizes({260, 330, 690});
    outer->addWidget(split, 1);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item)
            return;
        // Tree items carry the band index in UserRole and the object index in UserRole+1, with -1
        // for the page or for a band itself.
        m_band = item->data(0, Qt::UserRole).toInt();
        m_object = item->data(0, Qt::UserRole + 1).toInt();
        buildProperties();
        refreshPreview();
    });
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // Only field items have a parent; double-clicking a dataset name does nothing.
        if (item->parent())
            insertField(item->parent()->text(0), item->text(0));
    });
    connect(m_pageSpin, &QSpinBox::valueChanged, this, [this](int page) {
        // The spin box counts pages from 1, while `m_previewPage` counts from 0.
        m_previewPage = page - 1;
        refreshPreview();
    });

    // `buildTree` blocks its signals, so the selection slot does not run here; properties and
    // preview are built explicitly after it.
    buildFields();
    buildTree();
    buildProperties();
    refreshPreview();
}

QPushButton *ReportDesigner::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

void ReportDesigner::buildFields()
{
    m_fields->clear();
    for (const ReportDataSet &set : m_data.sets()) {
        auto *top = new QTreeWidgetItem(m_fields, {set.name});
        for (const QString &f : set.fields)
            new QTreeWidgetItem(top, {f});
        // Only the driving dataset starts expanded.
        top->setExpanded(set.name.compare(m_driving, Qt::CaseInsensitive) == 0);
    }
}

void ReportDesigner::buildTree()
{
    // Without the blocker, clearing and refilling would fire `currentItemChanged` and overwrite
    // `m_band`/`m_object` with the items' -1s.
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    auto *page = new QTreeWidgetItem(m_tree, {QStringLiteral("页面")});
    page->setData(0, Qt::UserRole, -1);
    page->setData(0, Qt::UserRole + 1, -1);
    // If the stored selection no longer exists, the page item becomes current.
    QTreeWidgetItem *current = page;
    for (int b = 0; b < m_tmpl.bands.size(); ++b) {
        const ReportBand &band = m_tmpl.bands.at(b);
        QString label = ReportTemplate::kindCaption(band.kind);
        if (!band.dataset.isEmpty())
            label += QStringLiteral(" (%1)").arg(band.dataset);
        auto *bandItem = new QTreeWidgetItem(page, {label});
        bandItem->setData(0, Qt::UserRole, b);
        bandItem->setData(0, Qt::UserRole + 1, -1);
        if (b == m_band && m_object < 0)
            current = bandItem;
        for (int o = 0; o < band.objects.size(); ++o) {
            const ReportObject &obj = band.objects.at(o);
            // Unnamed objects are labelled by their first 24 characters of text.
            const QString name = obj.name.isEmpty() ? obj.text.left(24) : obj.name;
            auto *item = new QTreeWidgetItem(bandItem, {QStringLiteral("%1 %2").arg(QString::fromUtf8(objectCaption(obj.kind)), name)});
            item->setData(0, Qt::UserRole, b);
            item->setData(0, Qt::UserRole + 1, o);
            if (b == m_band && o == m_object)
                current = item;
        }
    }
    m_tree->expandAll();
    m_tree->setCurrentItem(current);
}

ReportBand *ReportDesigner::selectedBand()
{
    // Returns null for -1 or for any index past the band list, so a stale selection reads as none.
    return m_band >= 0 && m_band < m_tmpl.bands.size() ? &m_tmpl.bands[m_band] : nullptr;
}

ReportObject *ReportDesigner::selectedObject()
{
    ReportBand *band = selectedBand();
    return band && m_object >= 0 && m_object < band->objects.size() ? &band->objects[m_object] : nullptr;
}

void ReportDesigner::select(int band, int object)
{
    m_band = band;
    m_object = object;
    buildTree();
    buildProperties();
    refreshPreview();
}

void ReportDesigner::changed()
{
    m_modified = true;
    refreshPreview();
}

void ReportDesigner::changeObject(const std::function<void(ReportObject &)> &edit)
{
    if (ReportObject *obj = selectedObject()) {
        edit(*obj);
        changed();
    }
}

void ReportDesigner::changeTemplate(const std::function<void(ReportTemplate &)> &edit)
{
    edit(m_tmpl);
    // If the edit removed the selected band, the selection is cleared so later lookups do not hit
    // another band.
    if (!selectedBand())
        m_band = m_object = -1;
    changed();
}

void ReportDesigner::buildProperties()
{
    // Removing a form row also deletes its widgets, which drops their connections.
    while (m_properties->rowCount() > 0)
        m_properties->removeRow(0);
    auto addNumber = [this](const QString &label, double value, double min, double max,
                            std::function<void(double)> set) {
        QDoubleSpinBox *box = number(value, min, max);
        box->setObjectName(label);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, set](double v) {
            set(v);
            changed();
        });
        m_properties->addRow(label, box);
    };
    auto addText = [this](const QString &label, const QString &value, std::function<void(const QString &)> set,
                          bool relabel = false) {
        auto *edit = new QLineEdit(value);
        edit->setObjectName(label);
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, set, relabel] {
            set(edit->text());
            changed();
            // Name and text appear in the tree labels, so changing them relabels the tree.
            if (relabel)
                buildTree();
        });
        m_properties->addRow(label, edit);
    };
    auto addCheck = [this](const QString &label, bool value, std::function<void(bool)> set) {
        auto *box = new QCheckBox;
        box->setObjectName(label);
        box->setChecked(value);
        connect(box, &QCheckBox::toggled, this, [this, set](bool v) {
            set(v);
            changed();
        });
        m_properties->addRow(label, box);
    };

    ReportBand *band = selectedBand();
    ReportObject *obj = selectedObject();
    // With no band selected, the form edits page size and margins.
    if (!band) {
        addText(QStringLiteral("标题"), m_tmpl.title, [this](const QString &v) { m_tmpl.title = v; });
        addNumber(QStringLiteral("页宽(毫米)"), m_tmpl.pageWidth, 50, 1000, [this](double v) { m_tmpl.pageWidth = v; });
        addNumber(QStringLiteral("页高(毫米)"), m_tmpl.pageHeight, 50, 1000, [this](double v) { m_tmpl.pageHeight = v; });
        addNumber(QStringLiteral("左边距"), m_tmpl.marginLeft, 0, 100, [this](double v) { m_tmpl.marginLeft = v; });
        addNumber(QStringLiteral("上边距"), m_tmpl.marginTop, 0, 100, [this](double v) { m_tmpl.marginTop = v; });
        addNumber(QStringLiteral("右边距"), m_tmpl.marginRight, 0, 100, [this](double v) { m_tmpl.marginRight = v; });
        addNumber(QStringLiteral("下边距"), m_tmpl.marginBottom, 0, 100, [this](double v) { m_tmpl.marginBottom = v; });
        return;
    }
    const int b = m_band;
    if (!obj) {
        m_properties->addRow(QStringLiteral("区域"), new QLabel(ReportTemplate::kindCaption(band->kind)));
        addNumber(QStringLiteral("高度"), band->height, 0, 500, [this, b](double v) { m_tmpl.bands[b].height = v; });
        // Only master data bands name a dataset. The first, empty entry clears it, and since the
        // box is editable a name not in the data can be typed.
        if (band->kind == ReportBand::Kind::MasterData) {
            auto *sets = new QComboBox;
            sets->setObjectName(QStringLiteral("数据集"));
            sets->addItem(QString());
            for (const ReportDataSet &s : m_data.sets())
                sets->addItem(s.name);
            sets->setEditable(true);
            sets->setCurrentText(band->dataset);
            connect(sets, &QComboBox::currentTextChanged, this, [this, b](const QString &v) {
                m_tmpl.bands[b].dataset = v;
                changed();
            });
            m_properties->addRow(QStringLiteral("数据集"), sets);
        }
        return;
    }
    const int o = m_object;
    // Setters look the object up by index on each call instead of keeping `obj`, which may no
    // longer point at the object once the band lists change. The form is rebuilt whenever the
    // selection or the structure changes, so these indices stay current.
    auto at = [this, b, o]() -> ReportObject & { return m_tmpl.bands[b].objects[o]; };
    m_properties->addRow(QStringLiteral("对象"), new QLabel(QString::fromUtf8(objectCaption(obj->kind))));
    addText(QStringLiteral("名称"), obj->name, [at](const QString &v) { at().name = v; }, true);
    addNumber(QStringLiteral("左"), obj->x, -100, 1000, [at](double v) { at().x = v; });
    addNumber(QStringLiteral("上"), obj->y, -100, 1000, [at](double v) { at().y = v; });
    addNumber(QStringLiteral("宽"), obj->w, 0, 1000, [at](double v) { at().w = v; });
    addNumber(QStringLiteral("高"), obj->h, 0, 1000, [at](double v) { at().h = v; });
    addNumber(QStringLiteral("线宽"), obj->lineWidth, 0.05, 5, [at](double v) { at().lineWidth = v; });
    if (obj->kind == ReportObject::Kind::Text || obj->kind == ReportObject::Kind::Check)
        addText(obj->kind == ReportObject::Kind::Text ? QStringLiteral("内容") : QStringLiteral("条件"), obj->text,
                [at](const QString &v) { at().text = v; }, true);
    if (obj->kind == ReportObject::Kind::Text) {
        addText(QStringLiteral("格式"), obj->format, [at](const QString &v) { at().format = v; });
        addText(QStringLiteral("字体"), obj->font.family, [at](const QString &v) { at().font.family = v; });
        addNumber(QStringLiteral("字号"), obj->font.size, 4, 72, [at](double v) { at().font.size = v; });
        addCheck(QStringLiteral("粗体"), obj->font.bold, [at](bool v) { at().font.bold = v; });
        addCheck(QStringLiteral("斜体"), obj->font.italic, [at](bool v) { at().font.italic = v; });
        addCheck(QStringLiteral("下划线"), obj->font.underline, [at](bool v) { at().font.underline = v; });
        auto *align = new QComboBox;
        align->setObjectName(QStringLiteral("对齐"));
        for (const AlignChoice &a : alignChoices) {
            align->addItem(QString::fromUtf8(a.text));
            // The last choice whose bit is set becomes current. When none is set, the first row,
            // 左对齐, stays current.
            if (obj->align & a.align)
                align->setCurrentIndex(align->count() - 1);
        }
        connect(align, &QComboBox::currentIndexChanged, this, [this, at](int i) {
            // Only the horizontal part changes and the vertical bits are kept. For example,
            // AlignRight|AlignVCenter with 居中 chosen becomes AlignHCenter|AlignVCenter.
            at().align = alignChoices[std::clamp(i, 0, 2)].align | (at().align & Qt::AlignVertical_Mask);
            changed();
        });
        m_properties->addRow(QStringLiteral("对齐"), align);
        const struct
        {
            const char *text;
            int side;
        } sides[] = {{"左框线", ReportObject::Left}, {"上框线", ReportObject::Top},
                     {"右框线", ReportObject::Right}, {"下框线", ReportObject::Bottom}};
        for (const auto &s : sides) {
            const int side = s.side;
            // Each side is one bit of `frame`; toggling it sets or clears only that bit.
            addCheck(QString::fromUtf8(s.text), obj->frame & side, [at, side](bool v) {
                at().frame = v ? (at().frame | side) : (at().frame & ~side);
            });
        }
        addCheck(QStringLiteral("自动换行"), obj->wrap, [at](bool v) { at().wrap = v; });
        addCheck(QStringLiteral("自动伸展"), obj->stretch, [at](bool v) { at().stretch = v; });
    }
    if (obj->kind == ReportObject::Kind::Image) {
        auto *pick = new QPushButton(QStringLiteral("选择图片..."));
        pick->setObjectName(QStringLiteral("pickImage"));
        connect(pick, &QPushButton::clicked, this, [this, at] {
            QFileDialog dialog(this, QStringLiteral("选择图片"), QString(),
                               QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp)"));
            dialog.setFileMode(QFileDialog::ExistingFile);
            if (m_context.dialogs.run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return;
            QImage image(dialog.selectedFiles().first());
            if (image.isNull()) {
                m_context.prompt.error(this, QStringLiteral("无法读取这个图片."));
                return;
            }
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // The picture is stored as PNG bytes whatever format the file had.
            image.save(&buffer, "PNG");
            at().image = png;
            changed();
        });
        m_properties->addRow(QStringLiteral("图片"), pick);
    }
}

void ReportDesigner::refreshPreview()
{
    QString error;
    // Validates the copy by writing and re-reading it. On failure only the message changes, and
    // the last good preview stays on screen.
    const auto checked = ReportTemplate::fromStream(m_tmpl.toStream(), &error);
    if (!checked) {
        m_errors->setText(error);
        return;
    }
    const ReportDocument doc = ReportEngine(m_tmpl, m_data, m_context.clock.now()).render();
    m_previewPages = int(doc.pages.size());
    // A page index past the end is clamped to the last page. For example, with 3 pages and index 5
    // this takes page index 2 (page 3), and the same clamp is stored just below.
    m_previewItems = doc.pages.value(std::clamp(m_previewPage, 0, std::max(0, m_previewPages - 1))).items;
    {
        const QSignalBlocker block(m_pageSpin);
        // Blocked, so lowering the maximum does not fire `valueChanged` and re-enter this method.
        // The maximum is at least 1 even when no page was rendered.
        m_pageSpin->setMaximum(std::max(1, m_previewPages));
        m_pageSpin->setSuffix(QStringLiteral(" / %1").arg(m_previewPages));
    }
    m_previewPage = std::clamp(m_previewPage, 0, std::max(0, m_previewPages - 1));
    m_errors->setText(doc.errors.join(QStringLiteral("; ")));
    QImage image = ReportPainter::pageImage(doc, m_previewPage, PreviewDpi);
    // The chosen band or object is outlined where it prints on this page.
    if (m_band >= 0 && m_previewPage < doc.pages.size()) {
        QPainter painter(&image);
        painter.setPen(QPen(QColor(220, 0, 0), 1, Qt::DashLine));
        const double scale = PreviewDpi / 25.4;
        // Every item of the band is outlined when a band is selected without an object; otherwise
        // only that object's items are. Rects are in millimetres, scaled to pixels and grown by
        // one pixel on each side.
        for (const ReportItem &item : doc.pages.at(m_previewPage).items)
            if (item.band == m_band && (m_object < 0 || item.object == m_object)) {
                const QRectF r(item.rect.x() * scale, item.rect.y() * scale, item.rect.width() * scale,
                               item.rect.height() * scale);
                painter.drawRect(r.adjusted(-1, -1, 1, 1));
            }
    }
    m_preview->setPixmap(QPixmap::fromImage(image));
    // The label is sized to the image so pixel positions in `eventFilter` match image coordinates.
    m_preview->resize(image.size());
}

void ReportDesigner::addBand(ReportBand::Kind kind)
{
    // A template has at most one band of each kind; asking for an existing kind selects that band
    // instead.
    for (int b = 0; b < m_tmpl.bands.size(); ++b)
        if (m_tmpl.bands.at(b).kind == kind) {
            select(b);
            return;
        }
    ReportBand band;
    band.kind = kind;
    band.height = kind == ReportBand::Kind::MasterData ? 6 : 12;
    if (kind == ReportBand::Kind::MasterData)
        band.dataset = m_driving;
    // Bands are kept in printing order.
    const QList<ReportBand::Kind> order = ReportTemplate::bandOrder();
    int at = 0;
    // The new band goes before the first band whose kind comes later in `bandOrder`.
    while (at < m_tmpl.bands.size() && order.indexOf(m_tmpl.bands.at(at).kind) < order.indexOf(kind))
        ++at;
    m_tmpl.bands.insert(at, band);
    m_band = at;
    m_object = -1;
    // `changed()` redraws the preview first, and the tree and form are rebuilt afterwards to show
    // the new selection.
    changed();
    buildTree();
    buildProperties();
}

void ReportDesigner::addObject(ReportObject::Kind kind)
{
    ReportBand *band = selectedBand();
    // Objects can only be added to a band, so the page or no selection gets a hint instead.
    if (!band) {
        m_context.prompt.info(this, QStringLiteral("请先选择一个区域."));
        return;
    }
    ReportObject obj;
    obj.kind = kind;
    obj.y = 0.5;
    // The height is the band height minus 1, held between 1 and 5. For example, a 6 band gives 5,
    // a 3 band gives 2 and a 1 band gives 1.
    obj.h = std::min(5.0, std::max(1.0, band->height - 1));
    if (kind == ReportObject::Kind::Line)
        obj.h = 0;
    else if (kind == ReportObject::Kind::Check)
        obj.w = obj.h = 4;
    else if (kind == ReportObject::Kind::Text)
        obj.text = QStringLiteral("文本");
    band->objects << obj;
    m_object = int(band->objects.size()) - 1;
    changed();
    buildTree();
    buildProperties();
}

void ReportDesigner::insertField(const QString &dataset, const QString &field)
{
    const QString expr = QStringLiteral("[%1.%2]").arg(dataset, field);
    // A selected text object gets the field appended; otherwise a new text object is added to the
    // selected band.
    if (ReportObject *obj = selectedObject(); obj && obj->kind == ReportObject::Kind::Text) {
        obj->text += expr;
    } else if (ReportBand *band = selectedBand()) {
        ReportObject text;
        text.text = expr;
        // The new object sits right after the band's last object. For example, a last object at x
        // 10 with width 25 places it at 35; the page width is not checked.
        text.x = band->objects.isEmpty() ? 0 : band->objects.last().x + band->objects.last().w;
        text.w = 25;
        text.h = std::min(5.0, std::max(1.0, band->height));
        band->objects << text;
        m_object = int(band->objects.size()) - 1;
    } else {
        m_context.prompt.info(this, QStringLiteral("请先选择一个区域."));
        return;
    }
    changed();
    buildTree();
    buildProperties();
}

void ReportDesigner::removeSelected()
{
    ReportBand *band = selectedBand();
    if (!band)
        return;
    // An object selection removes just that object; a band selection removes the band with all its
    // objects.
    if (selectedObject()) {
        band->objects.removeAt(m_object);
        m_object = -1;
    } else {
        m_tmpl.bands.removeAt(m_band);
        m_band = -1;
    }
    changed();
    buildTree();
    buildProperties();
}

void ReportDesigner::defaultLayout()
{
    ReportTemplate t;
    // Only the title and dataset list are kept. Page size and margins return to a new template's
    // values, and `width` is measured from those.
    t.title = m_tmpl.title;
    t.datasets = m_tmpl.datasets;
    const double width = t.pageWidth - t.marginLeft - t.marginRight;
    auto text = [](double x, double y, double w, double h, const QString &s, double size = 9, bool bold = false) {
        ReportObject o;
        o.x = x;
        o.y = y;
        o.w = w;
        o.h = h;
        o.text = s;
        o.font.size = size;
        o.font.bold = bold;
        return o;
    };
    // Without a title, the heading shows the driving dataset's name.
    ReportObject heading = text(0, 0, width, 10, t.title.isEmpty() ? m_driving : t.title, 16, true);
    heading.align = Qt::AlignCenter;
    t.bands << ReportBand{ReportBand::Kind::Title, 12, {}, {heading}};
    ReportObject pages = text(width - 50, 0, 50, 5, QStringLiteral("第[Page#]页 共[TotalPages]页"));
    pages.align = Qt::AlignRight | Qt::AlignVCenter;
    t.bands << ReportBand{ReportBand::Kind::PageHeader, 6, {},
                          {text(0, 0, 60, 5, QStringLiteral("打印日期：[Date]")), pages}};

    // If the driving dataset is missing, the column header and master data bands are still added,
    // but with no objects.
    const ReportDataSet *set = m_data.find(m_driving);
    ReportBand header{ReportBand::Kind::ColumnHeader, 6, {}, {}};
    ReportBand data{ReportBand::Kind::MasterData, 6, m_driving, {}};
    ReportBand sums{ReportBand::Kind::ColumnFooter, 6, {}, {}};
    if (set) {
        // As many fields as fit across, each as wide as its longest value.
        double x = 0;
        bool anySum = false;
        for (int f = 0; f < set->fields.size(); ++f) {
            int longest = int(set->fields.at(f).size());
            // A column counts as numeric only when there are rows and every value in it is a
            // Decimal.
            bool numeric = !set->rows.isEmpty();
            for (const QVariantList &row : set->rows) {
                longest = std::max(longest, int(ReportExpression::format(row.value(f), {}).size()));
                numeric = numeric && row.value(f).typeId() == QMetaType::fromType<Decimal>().id();
            }
            // The width is 2.2 per character plus 2, held between 12 and 50. For example, 8
            // characters give 19.6, 3 give 12, and 30 give 50.
            const double w = std::clamp(longest * 2.2 + 2, 12.0, 50.0);
            // The first column that no longer fits ends the layout, so later fields are left out
            // even if they are narrow.
            if (x + w > width)
                break;
            ReportObject caption = text(x, 0, w, 6, set->fields.at(f), 9, true);
            caption.frame = ReportObject::AllSides;
            caption.align = Qt::AlignCenter;
            ReportObject value = text(x, 0, w, 6, QStringLiteral("[%1.%2]").arg(m_driving, set->fields.at(f)));
            value.frame = ReportObject::AllSides;
            // Text columns grow to fit their values; numeric ones keep their height and align
            // right.
            value.stretch = !numeric;
            if (numeric)
                value.align = Qt::AlignRight | Qt::AlignVCenter;
            header.objects << caption;
            data.objects << value;
            // The first column never gets a sum, since the 页计 label added below takes its place at
            // x 0.
            if (numeric && f > 0) {
                ReportObject sum = text(x, 0, w, 6, QStringLiteral("[SUM(%1.%2)]").arg(m_driving, set->fields.at(f)));
                sum.frame = ReportObject::AllSides;
                sum.align = Qt::AlignRight | Qt::AlignVCenter;
                sums.objects << sum;
                anySum = true;
            }
            x += w;
        }
        if (anySum)
            sums.objects.prepend(text(0, 0, 20, 6, QStringLiteral("页计")));
    }
    t.bands << header << data;
    // The column footer is added only when some column got a sum.
    if (!sums.objects.isEmpty())
        t.bands << sums;
    m_tmpl = t;
    // Every earlier index refers to bands that no longer exist, so the selection is cleared.
    m_band = m_object = -1;
    changed();
    buildTree();
    buildProperties();
}

QPoint ReportDesigner::previewPoint(const QPointF &mm) const
{
    const double scale = PreviewDpi / 25.4;
    // Converts millimetres to preview pixels. For example, 10 mm becomes 28.35, which rounds to
    // 28.
    return QPoint(qRound(mm.x() * scale), qRound(mm.y() * scale));
}

bool ReportDesigner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_preview)
        return QDialog::eventFilter(watched, event);
    const double scale = PreviewDpi / 25.4;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            break;
        // Pointer pixels are turned back into millimetres to compare with item rects.
        const QPointF at = e->position() / scale;
        // The smallest object under the pointer wins (a cell over its frame).
        const ReportItem *hit = nullptr;
        // Each rect is widened by 0.5 mm so that zero-height lines can still be hit.
        for (const ReportItem &item : m_previewItems)
            if (item.rect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(at)
                && (!hit || item.rect.width() * item.rect.height() < hit->rect.width() * hit->rect.height()))
                hit = &item;
        if (!hit)
            break;
        // The selection is made before the drag starts, so the moves below change the object under
        // the pointer.
        select(hit->band, hit->object);
        m_dragFrom = at;
        m_dragging = true;
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!m_dragging || !(e->buttons() & Qt::LeftButton))
            break;
        const QPointF at = e->position() / scale;
        // Moves in whole tenths of a millimetre.
        const double dx = std::round((at.x() - m_dragFrom.x()) * 10) / 10;
        const double dy = std::round((at.y() - m_dragFrom.y()) * 10) / 10;
        if (dx == 0 && dy == 0)
            return true;
        m_dragFrom += QPointF(dx, dy);
        // Moves only when the click selected an object; a band-level hit has none, and then
        // nothing moves.
        changeObject([dx, dy](ReportObject &o) {
            o.x += dx;
            o.y += dy;
        });
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            m_dragging = false;
            // The position spin boxes are not updated during a drag, so the form is rebuilt once
            // the drag ends.
            buildProperties();
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

bool ReportDesigner::save()
{
    // Saving an unchanged design writes nothing.
    if (!m_modified)
        return true;
    // With no hook set, Save reports failure and the design stays modified.
    if (!m_hook)
        return false;
    if (!m_hook(m_tmpl))
        return false;
    // Cleared only after the hook succeeds, so a failed write still asks again at close.
    m_modified = false;
    return true;
}

void ReportDesigner::openStream()
{
    QFileDialog dialog(this, QStringLiteral("打开"), QString(), QStringLiteral("报表文件(*.rmf);;所有文件 (*)"));
    dialog.setObjectName(QStringLiteral("openTemplate"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (m_context.dialogs.run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QFile file(dialog.selectedFiles().first());
    if (!file.open(QIODevice::ReadOnly)) {
        m_context.prompt.error(this, QStringLiteral("无法打开文件: %1").arg(file.errorString()));
        return;
    }
    QString error;
    auto tmpl = ReportTemplate::fromStream(file.readAll(), &error);
    if (!tmpl) {
        m_context.prompt.error(this, error);
        return;
    }
    // The opened file replaces the design and marks it modified, but it reaches the store only
    // when saved.
    m_tmpl = *tmpl;
    m_band = m_object = -1;
    changed();
    buildTree();
    buildProperties();
}

void ReportDesigner::saveStream()
{
    QFileDialog dialog(this, QStringLiteral("存为文件"), QString(), QStringLiteral("报表文件(*.rmf)"));
    dialog.setObjectName(QStringLiteral("saveTemplate"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("rmf"));
    if (m_context.dialogs.run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was. This does not clear the modified flag.
    QSaveFile file(dialog.selectedFiles().first());
    if (!file.open(QIODevice::WriteOnly) || file.write(m_tmpl.toStream()) < 0 || !file.commit())
        m_context.prompt.error(this, QStringLiteral("无法写入文件: %1").arg(file.errorString()));
}

bool ReportDesigner::confirmClose()
{
    // With no hook there is nowhere to save, so the dialog closes without asking and the changes
    // are lost.
    if (!m_modified || !m_hook)
        return true;
    // Asked once: Yes saves (and stays open if that fails), No drops the changes.
    if (!m_context.prompt.ask(this, QStringLiteral("报表已修改, 保存吗?")))
        return true;
    return save();
}

void ReportDesigner::closeEvent(QCloseEvent *event)
{
    // QDialog::closeEvent calls reject() while the dialog is visible, and `m_closing` keeps that
    // second path from asking again.
    if (!m_closing && !confirmClose()) {
        event->ignore();
        return;
    }
    m_closing = true;
    QDialog::closeEvent(event);
}

// Escape and closing by code come here directly; they get the same single prompt as the close
// button.
void ReportDesigner::reject()
{
    if (!m_closing && !confirmClose())
        return;
    m_closing = true;
    QDialog::reject();
}

} // namespace tevaro
