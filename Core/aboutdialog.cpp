/*
 * Builds a small fixed-size dialog in code and fills in its texts. The constructor lets
 * Form::setupUi() create the widgets and layouts, then sets the version and build strings on the
 * labels that Form kept pointers to. The QLabel objects belong to the dialog through Qt's parent
 * chain, while the Form struct is a plain heap object that the destructor frees.
 */
#include "aboutdialog.h"

#include "version.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace core {

// Non-owning pointers to the labels; they stay null until setupUi() has run, so that call has to
// come before any use of them.
struct AboutDialog::Form
{
    QLabel* label = nullptr; // the logo
    QLabel* appLabel = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* buildLabel = nullptr;

    void setupUi(QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("core__AboutDialog"));
        dialog->setFixedSize(428, 212);
        dialog->setWindowTitle(QString());
        dialog->setWindowIcon(QIcon(QStringLiteral(":/icons/logo.png")));

        auto* outer = new QVBoxLayout(dialog);
        outer->setContentsMargins(6, 6, 2, 2);

        // Created without a parent: addLayout() hands row, grid and texts to the enclosing layout,
        // which then owns them and their spacers.
        auto* row = new QHBoxLayout;
        auto* grid = new QGridLayout;
        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setMaximumSize(128, 128);
        label->setPixmap(QPixmap(QStringLiteral(":/icons/logo.png")));
        // The pixmap is stretched to the label's size, which the maximum above caps at 128 by 128
        // pixels.
        label->setScaledContents(true);
        grid->addWidget(label, 0, 0);
        grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
        grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
        row->addLayout(grid);

        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 25, 0, 0);
        appLabel = new QLabel(dialog);
        appLabel->setObjectName(QStringLiteral("appLabel"));
        appLabel->setTextFormat(Qt::RichText);
        texts->addWidget(appLabel);
        label_3 = new QLabel(dialog);
        label_3->setObjectName(QStringLiteral("label_3"));
        texts->addWidget(label_3);
        texts->addStretch();
        row->addLayout(texts);
        row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        outer->addLayout(row);

        buildLabel = new QLabel(dialog);
        buildLabel->setObjectName(QStringLiteral("buildLabel"));
        buildLabel->setStyleSheet(QStringLiteral("font: 7pt;"));
        outer->addWidget(buildLabel, 0, Qt::AlignRight);
    }
};

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), ui(new Form)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Whitespace inside HTML collapses: the three blanks need to be non-breaking.
    ui->appLabel->setText(QStringLiteral("<span style=\" font-size:16pt; font-weight:300;\">Morvane</span>"
                                         "&nbsp;&nbsp;&nbsp;") +
                          QString::fromLatin1(versionText));
    ui->buildLabel->setText(QString::fromLatin1(buildText));
}

AboutDialog::~AboutDialog()
{
    // Frees the pointer struct only; the labels go afterwards, when the base class destructor
    // deletes the dialog's children.
    delete ui;
}

} // namespace core
