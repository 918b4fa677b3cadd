/*
 * Builds a strip from a label, which takes the spare width, and a fixed button of 18 by 18 pixels,
 * and passes the button's click on as the widget's own signal. The nested form class creates the
 * parts and sets their texts; the widget repeats only the texts when the language changes.
 */
#include "textboxwithbuttonwidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace Framework {

namespace Ui {

class TextBoxWithButtonWidget
{
public:
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;
    QPushButton* pushButton = nullptr;

    void setupUi(QWidget* form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("Framework__TextBoxWithButtonWidget"));
        form->resize(400, 18);

        horizontalLayout = new QHBoxLayout(form);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setContentsMargins(0, 0, 0, 0);

        label = new QLabel(form);
        label->setObjectName(QStringLiteral("label"));
        horizontalLayout->addWidget(label);

        pushButton = new QPushButton(form);
        pushButton->setObjectName(QStringLiteral("pushButton"));
        QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        policy.setHorizontalStretch(0);
        policy.setVerticalStretch(0);
        // The new policy replaces the button's own as a whole, so the height-for-width flag is
        // carried over from the old one.
        policy.setHeightForWidth(pushButton->sizePolicy().hasHeightForWidth());
        pushButton->setSizePolicy(policy);
        pushButton->setMinimumSize(QSize(18, 18));
        pushButton->setMaximumSize(QSize(18, 18));
        QIcon icon;
        icon.addFile(QStringLiteral(":/reset.png"), QSize(), QIcon::Normal, QIcon::Off);
        pushButton->setIcon(icon);
        horizontalLayout->addWidget(pushButton);

        retranslateUi(form);
    }

    void retranslateUi(QWidget* form)
    {
        form->setWindowTitle(QString());
        label->setText(QString());
        pushButton->setText(QString());
    }
};

} // namespace Ui

TextBoxWithButtonWidget::TextBoxWithButtonWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::TextBoxWithButtonWidget)
{
    ui->setupUi(this);
    // Must follow setupUi, as pushButton is null until then.
    connect(ui->pushButton, &QPushButton::clicked, this, &TextBoxWithButtonWidget::clicked);
}

TextBoxWithButtonWidget::~TextBoxWithButtonWidget()
{
    // Frees just the struct of pointers; the layout, label and button are children of the widget
    // and go with it.
    delete ui;
}

void TextBoxWithButtonWidget::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

} // namespace Framework
