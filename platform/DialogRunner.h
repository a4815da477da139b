#pragma once

class QDialog;

namespace tevaro {

// Every modal dialog is run through a DialogRunner; tests replace it to fill in
// and accept dialogs without blocking.
class DialogRunner
{
public:
    virtual ~DialogRunner() = default;
    virtual int run(QDialog &dialog) = 0;
};

class ModalDialogRunner final : public DialogRunner
{
public:
    int run(QDialog &dialog) override;
};

} // namespace tevaro
