#pragma once

#include "DialogRunner.h"
#include "Prompt.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

namespace tevaro::test {

// Records every message and answers questions from a queue (Yes when empty).
class FakePrompt final : public Prompt
{
public:
    struct Shown
    {
        QString caption;
        Icon icon;
        QString text;
    };

    void message(QWidget *, const QString &caption, Icon icon, const QString &text) override
    {
        shown.append({caption, icon, text});
    }
    bool question(QWidget *, const QString &caption, const QString &text) override
    {
        shown.append({caption, Icon::Question, text});
        return answers.isEmpty() ? true : answers.takeFirst();
    }

    QStringList texts() const
    {
        QStringList out;
        for (const Shown &s : shown)
            out << s.text;
        return out;
    }
    QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }
    void clear() { shown.clear(); answers.clear(); }

    QList<Shown> shown;
    QList<bool> answers;
};

// Runs modal dialogs by script: each call takes the next script, which may fill
// in and press the dialog's controls and returns the dialog's result. Without a
// script the dialog is rejected.
class ScriptedDialogs final : public DialogRunner
{
public:
    using Script = std::function<int(QDialog &)>;

    int run(QDialog &dialog) override
    {
        ran << dialog.objectName();
        if (scripts.isEmpty())
            return QDialog::Rejected;
        return scripts.takeFirst()(dialog);
    }

    QList<Script> scripts;
    QStringList ran;
};

} // namespace tevaro::test
