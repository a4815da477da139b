#pragma once

#include "WindowContext.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tevaro {

// 更改操作员密码 (the logged-in operator's own) and 更改收银员密码 (a till
// cashier's): one design. Four boxes — who, the old password and the new one
// twice, the three passwords shown as stars — with 确定 and 关闭 (Esc).
// Enter moves from box to box and from the last runs 确定. The cashier's
// window asks for the code, shows the cashier's name, and enables 确定 only
// once the old password is confirmed.
class PasswordWindow : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Operator, Cashier };

    PasswordWindow(Kind kind, const WindowContext &context, QWidget *parent = nullptr);

    QLineEdit *whoBox() const { return m_who; }
    QLabel *cashierName() const { return m_name; }
    QLineEdit *oldBox() const { return m_old; }
    QLineEdit *newBox() const { return m_new; }
    QLineEdit *repeatBox() const { return m_repeat; }
    QPushButton *okButton() const { return m_ok; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onEnter(QLineEdit *box);
    void confirmOld();
    void accept();

    Kind m_kind;
    WindowContext m_context;
    QLineEdit *m_who = nullptr;
    QLabel *m_name = nullptr;
    QLineEdit *m_old = nullptr;
    QLineEdit *m_new = nullptr;
    QLineEdit *m_repeat = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace tevaro
