#pragma once

#include <QPushButton>
#include <QString>

class QMenu;
class QStyleOptionButton;

namespace core {

// Push button whose label is HTML, with an optional menu that pops up when the
// pointer rests on the button rather than on a click.
class RichTextPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit RichTextPushButton(QWidget* parent = nullptr);

    // The label of the host's choice buttons: a large title line and an optional
    // smaller second line, both in the link blue.
    static QString titleHtml(const QString& title, const QString& secondLine = QString());

    void setHtml(const QString& html);
    QString html() const { return htmlText; }
    void attachMenu(QMenu* m);
    QString plainText() const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    QSize sizeHint() const override;

signals:
    void showMenuSignal();

public slots:
    void showMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void initStyleOption(QStyleOptionButton* option) const;

private:
    int hintWidth = -1;
    int hintHeight = -1;
    QMenu* menu = nullptr;
    bool richText = false;
    QString htmlText;
};

} // namespace core
