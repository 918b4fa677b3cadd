/*
 * Builds a modal question with a change log in code and styles it from a resource. The constructor
 * creates the widgets and ties the Yes and No buttons to accepting and rejecting, so a caller
 * reads the answer from the dialog's result. The label starts with placeholder text, so setTexts
 * has to run before the dialog is shown. It may be called again, as it sets both texts and the
 * visibility anew.
 */
#include "downloaddialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace core {

void loadDownloadDialogStyle(QWidget* widget)
{
    const QString path = QStringLiteral(":/styles/downloadDialog.qss");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Unable to open style file" << path;
        return;
    }
    widget->setStyleSheet(QString::fromUtf8(file.readAll()));
}

// Holds plain pointers to widgets that the dialog owns as their parent; the struct owns none of
// them.
struct DownloadDialog::Form
{
    QVBoxLayout* verticalLayout;
    QLabel* lbText;
    QLabel* lbSubtitle;
    QTextEdit* tbChangelog;
    QDialogButtonBox* buttonBox;
};

DownloadDialog::DownloadDialog(QWidget* parent) : QDialog(parent), ui(new Form)
{
    setObjectName(QStringLiteral("core__DownloadDialog"));
    setWindowTitle(QString());
    resize(362, 294);
    ui->verticalLayout = new QVBoxLayout(this);
    ui->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    ui->verticalLayout->setSpacing(3);
    ui->verticalLayout->setContentsMargins(6, 6, 6, 6);

    ui->lbText = new QLabel(QStringLiteral("TextLabel"), this);
    ui->lbText->setObjectName(QStringLiteral("lbText"));
    QFont font = ui->lbText->font();
    font.setPointSize(10);
    ui->lbText->setFont(font);
    ui->verticalLayout->addWidget(ui->lbText);

    ui->lbSubtitle = new QLabel(this);
    ui->lbSubtitle->setObjectName(QStringLiteral("lbSubtitle"));
    // Looked up in the context of another dialog, not through tr, so the translation must exist
    // under that context.
    ui->lbSubtitle->setText(QCoreApplication::translate("core::DownloadModuleDialog", "Přehled změn:"));
    ui->verticalLayout->addWidget(ui->lbSubtitle);

    ui->tbChangelog = new QTextEdit(this);
    ui->tbChangelog->setObjectName(QStringLiteral("tbChangelog"));
    ui->tbChangelog->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui->tbChangelog->setMinimumWidth(350);
    ui->tbChangelog->setReadOnly(true);
    ui->verticalLayout->addWidget(ui->tbChangelog);

    ui->buttonBox = new QDialogButtonBox(this);
    ui->buttonBox->setObjectName(QStringLiteral("buttonBox"));
    ui->buttonBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui->buttonBox->setOrientation(Qt::Vertical);
    ui->buttonBox->setStandardButtons(QDialogButtonBox::Yes | QDialogButtonBox::No);
    ui->buttonBox->setCenterButtons(true);
    ui->buttonBox->button(QDialogButtonBox::Yes)->setText(tr("Stáhnout a aktualizovat"));
    ui->buttonBox->button(QDialogButtonBox::No)->setText(tr("Odložit aktualizaci"));
    ui->verticalLayout->addWidget(ui->buttonBox);

    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QMetaObject::connectSlotsByName(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    loadDownloadDialogStyle(this);
}

DownloadDialog::~DownloadDialog()
{
    // Frees only the struct; the widgets go with the dialog, their parent.
    delete ui;
}

void DownloadDialog::setTexts(QString text, QString html)
{
    ui->lbText->setText(text);
    ui->tbChangelog->setReadOnly(true);
    ui->tbChangelog->setHtml(html);
    // Judged by the visible text, not the HTML: "<p> </p>" has markup but trims to nothing, so the
    // log and its subtitle are hidden.
    const bool empty = ui->tbChangelog->toPlainText().trimmed().isEmpty();
    ui->tbChangelog->setVisible(!empty);
    ui->lbSubtitle->setVisible(!empty);
    // Comes last, because the fitting size depends on whether the log is shown.
    adjustSize();
}

} // namespace core
