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

    void add(const QString &window, Factory factory);
    bool contains(const QString &window) const;
    QDialog *create(const QString &window, DocumentForm &form) const;

private:
    QHash<QString, Factory> m_factories;
};

} // namespace tevaro
