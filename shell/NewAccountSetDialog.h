#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tevaro {

class AccountSetStore;
struct ServerConfig;
class Prompt;

// 新建账套: makes an account set from one of the two built-in templates and
// lists it in the catalog; on failure nothing of it is left.
class NewAccountSetDialog : public QDialog
{
    Q_OBJECT
public:
    // The seed statements of the template (with demonstration data or without)
    // for the store's server; nullopt with *error when they cannot be made.
    using SeedProvider = std::function<std::optional<QStringList>(const ServerConfig &config, bool demo, QString *error)>;

    NewAccountSetDialog(AccountSetStore &store, Prompt &prompt, SeedProvider seeds, QWidget *parent = nullptr);

    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *descriptionBox() const { return m_description; }
    QCheckBox *demoBox() const { return m_demo; }
    QPushButton *okButton() const { return m_ok; }

public Q_SLOTS:
    void confirm(); // 确定

private:
    AccountSetStore &m_store;
    Prompt &m_prompt;
    SeedProvider m_seeds;
    QLineEdit *m_name;
    QCheckBox *m_demo;
    QLineEdit *m_description;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace tevaro
