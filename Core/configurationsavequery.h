#pragma once

#include "questiondialogform.h"

#include <QDialog>

namespace core {

// Asks, before device work with unsaved changes is left, whether to write the
// changes (code 0), ignore them (1) or stay (2, also when the window is closed).
class ConfigurationSaveQuery : public QDialog
{
    Q_OBJECT

public:
    ConfigurationSaveQuery(int flags, QWidget* parent = nullptr);

    int code = 2;

protected:
    void changeEvent(QEvent* event) override;

private:
    QuestionDialogForm ui;
};

} // namespace core
