#pragma once

#include "BlockQueryModel.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

class QStandardItemModel;
class QTableView;

namespace tevaro {

class CaptionProxy;

// A drop-down editor for a key field that shows a name: the supplier, warehouse
// or salesman of a document header. The list holds archive rows; one column is
// the key (written into the record), another the name shown while the editor
// is closed, and the drop-down shows the columns asked for, with captions.
//
// The closed editor shows the name of the row whose key equals the current key
// (compared without regard to case), or nothing when no row has it. The key is
// kept even when no row matches, and the name follows when the list changes.
// The user picks a row by click, double-click or Enter in the drop-down, or by
// typing the beginning of a name shown (which only ever selects existing
// rows); each pick emits keyChosen().
// setKey() emits nothing. A read-only editor does not drop down and does not
// change. The mouse wheel never changes the value.
//
// With free text on, the editor also takes typed text: on Enter or when focus
// leaves, a text naming a row (case ignored) picks that row, other text becomes
// the key itself. Free text is for a field that stores the chosen text, where
// key and display column are the same.
//
// However many rows the list has, the editor reads only a few of them itself:
// its width is measured over the first rows (all of a short list), and over a
// list read in blocks the database finds a key or a typed name.
//
// Fill the list with setListModel() or setListRows(), not QComboBox::setModel().
class LookupEdit : public QComboBox
{
    Q_OBJECT
public:
    explicit LookupEdit(QWidget *parent = nullptr);
    ~LookupEdit() override;

    // Archive rows from a model the caller keeps (not owned) ...
    void setListModel(QAbstractItemModel *model);
    // ... or given as rows of values, held by the editor.
    void setListRows(const QList<QVariantList> &rows);

    void setKeyColumn(int column);
    int keyColumn() const { return m_keyColumn; }
    void setDisplayColumn(int column);
    int displayColumn() const { return m_displayColumn; }
    // The columns the drop-down shows, in this order, each headed by the
    // caption at the same position (the model's own header where none is
    // given). Empty: all columns.
    void setListColumns(const QList<int> &columns, const QStringList &captions = {});

    QVariant key() const { return m_key; }
    void setKey(const QVariant &key);

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    bool isFreeText() const { return m_freeText; }
    void setFreeText(bool freeText);

    // The drop-down list (for layout and tests).
    QTableView *listView() const { return m_view; }

    void showPopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The rows the editor's width is measured over: a list this long or
    // shorter is measured whole, and a longer one read in blocks by its
    // first block alone.
    static constexpr int kMeasuredRows = BlockQueryModel::ListBlockSize;

Q_SIGNALS:
    // The user picked a row (or, with free text, typed a text): its key.
    void keyChosen(const QVariant &key);
    // Enter on the closed editor, so the owner can move focus on.
    void returnPressed();

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int rowOfKey(const QVariant &key) const;
    // The row showing this text (or, `prefix`, a text beginning with it),
    // without regard to case.
    int rowOfDisplay(const QString &text, bool prefix = false) const;
    void searchTyped(const QString &text);
    QVariant keyAt(int row) const;
    void showKey();
    // Whether the editor shows the key as showKey() would.
    bool showsKey() const;
    void onActivated(int row);
    void emitChosen();
    void takeTypedText();
    void arrangeListColumns();
    void listChanged();
    void fitCompleter();

    CaptionProxy *m_proxy = nullptr;
    QStandardItemModel *m_rows = nullptr;
    QTableView *m_view = nullptr;
    QVariant m_key;
    int m_keyColumn = 0;
    int m_displayColumn = 0;
    QList<int> m_listColumns;
    QStringList m_captions;
    bool m_readOnly = false;
    bool m_freeText = false;
    bool m_showing = false;
    mutable QHash<QString, int> m_rowOfKey; // lower-cased key -> row (-1: none), until the list changes
    mutable QSize m_hint;                   // measured once, as the combo box does on first show
    QString m_typedSearch;                  // keys typed on the closed editor in quick succession
    QElapsedTimer m_sinceTyped;
};

} // namespace tevaro
