/*
 * Builds a row of buttons from the definitions given and keys them by kind; each click emits
 * clicked with that kind. setState enables each button from the row count, the current row and the
 * editing state. The constructor starts them all as for no rows.
 */
#include "DataNavigator.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tevaro {

DataNavigator::DataNavigator(const QList<ButtonDef> &buttons, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (const ButtonDef &def : buttons) {
        auto *b = new QPushButton(def.caption, this);
        b->setObjectName(def.name);
        // Off, so that Enter in a dialog does not press a navigator button that has the focus.
        b->setAutoDefault(false);
        row->addWidget(b);
        m_buttons.insert(int(def.button), b);
        const Button which = def.button;
        connect(b, &QPushButton::clicked, this, [this, which] { Q_EMIT clicked(which); });
    }
    row->addStretch();
    setState(0, -1, false);
}

void DataNavigator::setState(int count, int current, bool editing, bool active)
{
    // With 5 rows and row 4 current, only atEnd holds: First and Prior stay on, Next and Last go
    // off. With no rows, both hold.
    const bool atBeginning = count == 0 || current <= 0;
    const bool atEnd = count == 0 || current >= count - 1;
    const bool browsing = active && !editing;
    auto set = [this](Button b, bool on) {
        // Skips kinds that have no button among the definitions.
        if (QPushButton *p = button(b))
            p->setEnabled(on);
    };
    set(Button::First, active && !atBeginning);
    set(Button::Prior, active && !atBeginning);
    set(Button::Next, active && !atEnd);
    set(Button::Last, active && !atEnd);
    set(Button::Insert, active);
    set(Button::Edit, browsing && count > 0);
    set(Button::Delete, browsing && count > 0);
    set(Button::Post, active && editing);
    set(Button::Cancel, active && editing);
    set(Button::Refresh, browsing);
    set(Button::Close, true);
}

} // namespace tevaro
