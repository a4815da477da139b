#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;

namespace tevaro {

// A row of record buttons under a data grid or edit box: which buttons there
// are and their captions come from the window; which are enabled follows the
// data's position and editing state.
class DataNavigator : public QWidget
{
    Q_OBJECT
public:
    enum class Button { First, Prior, Next, Last, Insert, Edit, Delete, Post, Cancel, Refresh, Close };

    struct ButtonDef
    {
        Button button;
        QString caption;
        QString name; // object name
    };

    explicit DataNavigator(const QList<ButtonDef> &buttons, QWidget *parent = nullptr);

    QPushButton *button(Button b) const { return m_buttons.value(int(b)); }
    // `count` rows, `current` the current one (-1: none), `editing` a row being
    // edited or inserted; `active` false disables every record button.
    void setState(int count, int current, bool editing, bool active = true);

Q_SIGNALS:
    void clicked(tevaro::DataNavigator::Button button);

private:
    QHash<int, QPushButton *> m_buttons;
};

} // namespace tevaro
