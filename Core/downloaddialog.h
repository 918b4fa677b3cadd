#pragma once

#include <QDialog>

class QWidget;

namespace core {

// Loads ":/styles/downloadDialog.qss" as the widget's style sheet; a missing sheet is only logged.
void loadDownloadDialogStyle(QWidget* widget);

// The question about a new program version with the program's change log; Yes accepts.
class DownloadDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DownloadDialog(QWidget* parent = nullptr);
    ~DownloadDialog() override;

    // The question, and the change log as HTML; a log without visible text is not shown.
    void setTexts(QString text, QString html);

private:
    struct Form;
    Form* ui;
};

} // namespace core
