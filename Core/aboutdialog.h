#pragma once

#include <QDialog>

class QLabel;

namespace core {

// Modal about box: logo, product word with version, and the build text.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

private:
    struct Form;
    Form* ui;
};

} // namespace core
