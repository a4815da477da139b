#pragma once

#include <QApplication>

namespace tevaro {

// The application object with a last line of defence: an exception escaping
// an event handler (a figure far beyond any column, met in arithmetic no
// check foresaw) ends the act with a message instead of ending the program
// and losing the work of every open window.
class GuardedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace tevaro
