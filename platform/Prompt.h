#pragma once

#include <QString>

class QWidget;

namespace tevaro {

// Every message box of the program goes through a Prompt, so windows can be
// driven headless and their exact texts asserted.
class Prompt
{
public:
    enum class Icon { None, Information, Warning, Error, Question };

    virtual ~Prompt() = default;
    virtual void message(QWidget *parent, const QString &caption, Icon icon, const QString &text) = 0;
    // A Yes/No question with the question icon; true for Yes.
    virtual bool question(QWidget *parent, const QString &caption, const QString &text) = 0;

    // Shorthands: messages are titled "提示" unless a window titles its own
    // (the account-set windows and the login use "错误").
    void info(QWidget *p, const QString &text, const QString &caption = QStringLiteral("提示"))
    {
        message(p, caption, Icon::Information, text);
    }
    void warn(QWidget *p, const QString &text, const QString &caption = QStringLiteral("提示"))
    {
        message(p, caption, Icon::Warning, text);
    }
    void error(QWidget *p, const QString &text, const QString &caption = QStringLiteral("提示"))
    {
        message(p, caption, Icon::Error, text);
    }
    bool ask(QWidget *p, const QString &text) { return question(p, QStringLiteral("提示"), text); }
};

// The real one: modal message boxes.
class MessageBoxPrompt final : public Prompt
{
public:
    void message(QWidget *parent, const QString &caption, Icon icon, const QString &text) override;
    bool question(QWidget *parent, const QString &caption, const QString &text) override;
};

} // namespace tevaro
