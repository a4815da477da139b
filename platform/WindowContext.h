#pragma once

namespace tevaro {

class Session;
class Prompt;
class DialogRunner;
class Clock;
class CommandRunner;

// What a business window is built with: the session and the seams.
struct WindowContext
{
    Session &session;
    Prompt &prompt;
    DialogRunner &dialogs;
    Clock &clock;
    CommandRunner &commands;
};

} // namespace tevaro
