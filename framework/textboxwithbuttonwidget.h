#pragma once

#include <QWidget>

namespace Framework {

namespace Ui {
class TextBoxWithButtonWidget;
}

// A strip with an empty label and a small reset button; tables put it into cells.
class TextBoxWithButtonWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TextBoxWithButtonWidget(QWidget* parent = nullptr);
    ~TextBoxWithButtonWidget() override;

signals:
    void clicked();

protected:
    void changeEvent(QEvent* e) override;

private:
    Ui::TextBoxWithButtonWidget* ui;
};

} // namespace Framework
