#pragma once

#include <QObject>

namespace tevaro {

class Prompt;

// Before every click and key press in the program's windows, server sessions
// the server has ended (stopped, restarted, the network cut) are opened
// again, with their background readers, so that no act runs on a dead
// session. When the loss was found only now, before any act failed on it,
// the click or key does nothing but tell the user in words to repeat it; an
// act that failed on the lost session has said so itself. While the server
// cannot be reached, every act is refused with the words for that.
class ConnectionWatch final : public QObject
{
public:
    explicit ConnectionWatch(Prompt &prompt, QObject *parent = nullptr);
    ~ConnectionWatch() override;

    // What the user reads when the server cannot be reached.
    static QString unreachableMessage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Prompt &m_prompt;
    bool m_telling = false;
};

} // namespace tevaro
