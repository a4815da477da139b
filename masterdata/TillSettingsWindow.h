/*
 * Declares the till settings window, which owns its TillSettings through a unique_ptr and keeps
 * raw pointers to widgets parented to it. The destructor is declared here and defaulted in the
 * source file because TillSettings is only forward-declared in this header. unique_ptr needs the
 * complete type where it deletes.
 */
#pragma once

#include "WindowContext.h"

#include <QWidget>
#include <memory>

class QLineEdit;
class QStandardItemModel;

namespace tevaro {

class DataNavigator;
class LineGrid;
class LookupEdit;
class TillSettings;

// POS收银设置: the sales-permission password (set only, never shown), the
// receipt footer lines and the warehouse the tills sell from.
class TillSettingsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TillSettingsWindow(const WindowContext &context, QWidget *parent = nullptr);
    ~TillSettingsWindow() override;

    QLineEdit *passwordBox() const { return m_password; }
    DataNavigator *passwordNavigator() const { return m_passwordNav; }
    LineGrid *footerGrid() const { return m_footer; }
    DataNavigator *footerNavigator() const { return m_footerNav; }
    LookupEdit *warehouseBox() const { return m_warehouse; }
    DataNavigator *warehouseNavigator() const { return m_warehouseNav; }

private:
    QWidget *buildPassword();
    QWidget *buildFooter();
    QWidget *buildWarehouse();
    void loadPassword();
    void loadFooter();
    void loadWarehouse();
    void savePassword();
    void saveFooter();
    void saveWarehouse();
    void setFooterEditing(bool editing);
    void updateWarehouseButtons();

    WindowContext m_context;
    std::unique_ptr<TillSettings> m_settings;
    QLineEdit *m_password = nullptr;
    DataNavigator *m_passwordNav = nullptr;
    // True from Edit until the password is saved or reloaded; Post is ignored otherwise.
    bool m_passwordEditing = false;
    QStandardItemModel *m_lines = nullptr;
    LineGrid *m_footer = nullptr;
    DataNavigator *m_footerNav = nullptr;
    bool m_footerEditing = false;
    // Set while code itself changes m_lines, so itemChanged is not taken as a user edit.
    bool m_loadingFooter = false;
    LookupEdit *m_warehouse = nullptr;
    DataNavigator *m_warehouseNav = nullptr;
    // The warehouse code as last read; the chosen key is compared with it to decide whether saving
    // has anything to do.
    QString m_storedWarehouse;
};

} // namespace tevaro
