#pragma once

#include <QHash>
#include <QString>
#include <functional>

class QDialog;

namespace tevaro {

class DocumentController;
class DocumentForm;

// The modal dialogs of the document forms (pickers, renumber, find, source,
// approve, print) by window name. A form offers a command only when its
// satellite is registered.
class Satellites
{
public:
    using Factory = std::function<QDialog *(DocumentForm &form)>;
    // Readies a kept dialog for its next run as if it were made anew.
    using Reopen = std::function<void(QDialog &dialog)>;

    void add(const QString &window, Factory factory);
    // A dialog the form makes once and keeps for its next runs (one opened
    // for every approval is not built again each time).
    void addKept(const QString &window, Factory factory, Reopen reopen);
    bool contains(const QString &window) const;
    QDialog *create(const QString &window, DocumentForm &form) const;
    bool keeps(const QString &window) const;
    void reopen(const QString &window, QDialog &dialog) const;

private:
    QHash<QString, Factory> m_factories;
    QHash<QString, Reopen> m_reopen; // the kept ones
};

} // namespace tevaro
