#pragma once

#include "questiondialogform.h"

#include <QDialog>

namespace core {

// Asks where an imported configuration goes: to the device (code 0), to the
// database and the device (1), or nowhere (2, also when the window is closed).
class ImportSaveDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ImportSaveDialog(QWidget* parent = nullptr);

    int code = 2;

protected:
    void changeEvent(QEvent* event) override;

private:
    QuestionDialogForm ui;
};

} // namespace core
