#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QSettings;
class QTableWidget;

namespace tevaro {

class AccountSetStore;
class DialogRunner;
class Prompt;
struct ServerConfig;

// 账套管理: lists the account sets of the server named in the server box and
// chooses, makes, deletes and re-reads them.
class AccountSetManager : public QDialog
{
    Q_OBJECT
public:
    // `newDialog` makes the new-account-set window for a store (run modally
    // through the dialog runner by 新建).
    using NewDialogFactory = std::function<QDialog *(AccountSetStore &store, QWidget *parent)>;

    AccountSetManager(QSettings &settings, Prompt &prompt, DialogRunner &dialogs, NewDialogFactory newDialog,
                      QWidget *parent = nullptr);
    ~AccountSetManager() override;

    // Reads the settings (writing the defaults on a first start), connects and lists.
    void openAtStart();
    void refresh();        // 刷新
    void createNew();      // 新建
    void deleteCurrent();  // 删除

    QString currentName() const;
    QStringList listedNames() const;
    AccountSetStore &store() { return *m_store; }
    QString serverText() const;
    QLineEdit *serverBox() const { return m_server; }
    QTableWidget *grid() const { return m_grid; }
    QString rememberedName() const { return m_remembered; }

Q_SIGNALS:
    void chooseRequested();  // 选择 (Enter)
    void exitRequested();    // 退出, Esc, the close box

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool connectAndList(bool preselect);
    void fill(const QList<struct AccountSetInfo> &sets, bool preselect);

    QSettings &m_settings;
    Prompt &m_prompt;
    DialogRunner &m_dialogs;
    NewDialogFactory m_newDialog;
    std::unique_ptr<AccountSetStore> m_store;
    QString m_remembered;
    QTableWidget *m_grid;
    QLineEdit *m_server;
};

} // namespace tevaro
