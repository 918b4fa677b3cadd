/*
 * Draws a push button with an HTML label and opens a menu when the pointer rests on it. setHtml
 * stores and measures the label, sizeHint reports that size to the layout, and paintEvent lets the
 * style draw the button without text and puts the rendered label on top. For the menu, attachMenu
 * installs the button as event filter on itself and on the menu: entering the button starts a
 * delay, showMenu then checks the pointer again, and moves seen by the menu decide when it closes.
 * Without HTML the button paints as an ordinary QPushButton.
 */
#include "richtextpushbutton.h"

#include "windowtiming.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QHoverEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextDocument>
#include <QTimer>
#include <cmath>

namespace core {

namespace {
// Left edge of the rendered label: room for the icon.
constexpr int labelOffset = 18;
} // namespace

RichTextPushButton::RichTextPushButton(QWidget* parent) : QPushButton(parent)
{
    setMinimumHeight(45);
}

QString RichTextPushButton::titleHtml(const QString& title, const QString& secondLine)
{
    // Both texts are escaped, so a title such as A<B shows as written and cannot add markup of its
    // own.
    QString html = QStringLiteral("<span style=\" font-size:15pt; font-weight:300; color: #0066CC\"> ") +
                   title.toHtmlEscaped() + QStringLiteral("</span>");
    if (!secondLine.isEmpty())
        html += QStringLiteral("<br><span style=\"color: #0066CC\">") + secondLine.toHtmlEscaped() +
                QStringLiteral("</span>");
    return html;
}

void RichTextPushButton::setHtml(const QString& html)
{
    htmlText = html;
    richText = true;

    // Laid out with the same font as in paintEvent, so that the reported size fits what is drawn.
    // A document 200 wide and 40 high gives a hint of 218 by 40; the minimum height of 45 from the
    // constructor still applies.
    QTextDocument doc;
    doc.setDefaultFont(font());
    doc.setHtml(html);
    const QSizeF size = doc.size();
    hintWidth = static_cast<int>(size.width()) + labelOffset;
    hintHeight = static_cast<int>(size.height());
    // Layouts keep the old hint until they are told that it changed.
    updateGeometry();

    // The plain text (if any) must not show through the rendered label.
    QPalette pal = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::ButtonText, Qt::transparent);
    setPalette(pal);
    update();
}

// The button only keeps the pointer and does not take ownership of the menu. Null is allowed and
// leaves the button without one: the delay still runs on hover, but showMenu then does nothing.
void RichTextPushButton::attachMenu(QMenu* m)
{
    // Hover events reach the filter only with WA_Hover set.
    setAttribute(Qt::WA_Hover, true);
    installEventFilter(this);
    if (m) {
        m->installEventFilter(this);
        m->setObjectName(QStringLiteral("menu"));
    }
    menu = m;
}

QString RichTextPushButton::plainText() const
{
    if (!richText)
        return text();
    // The text is read back from the HTML: tags go, entities become characters and a <br> becomes
    // a line break.
    QTextDocument doc;
    doc.setHtml(htmlText);
    return doc.toPlainText();
}

QSize RichTextPushButton::sizeHint() const
{
    // The size stays at -1 until setHtml has measured a label.
    if (richText && hintWidth >= 0 && hintHeight >= 0)
        return QSize(hintWidth, hintHeight);
    return QPushButton::sizeHint();
}

bool RichTextPushButton::eventFilter(QObject* watched, QEvent* event)
{
    // The delay is tied to this object, so it lapses if the button is destroyed first. A disabled
    // button does not start it.
    if (watched == this) {
        if (event->type() == QEvent::HoverEnter && isEnabled())
            QTimer::singleShot(WindowTiming::current().menuHoverMs, this, &RichTextPushButton::showMenu);
    } else if (menu && watched == menu && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        // The hover look follows the menu (initStyleOption).
        update();
    } else if (menu && watched == menu && event->type() == QEvent::MouseMove) {
        // Moving into the menu (right of the button) keeps it open; leaving the
        // button to the left, upwards or downwards closes it.
        const QPoint p = mapFromGlobal(QCursor::pos());
        // An open popup menu grabs the mouse, so it also sees moves outside itself. On a button
        // 273 wide and 45 high, (300, 60) keeps the menu open because it lies to the right, while
        // (100, 60) is below the button and closes it.
        if (p.x() < 0 || p.y() < 0 || (p.x() < width() && p.y() > height()))
            menu->hide();
    }
    // The filter only watches: each event still goes on to the button or the menu.
    return false;
}

void RichTextPushButton::showMenu()
{
    // The menu opens from the top right corner, which is why a pointer that has moved off to the
    // right still counts as valid here, while one to the left, above or below does not.
    const QPoint corner = mapToGlobal(rect().topRight());
    const QPoint p = mapFromGlobal(QCursor::pos());
    const bool left = p.x() < 0;
    const bool above = p.y() < 0;
    const bool below = p.x() < width() && p.y() > height();
    // A button disabled while the delay ran never opens its menu.
    if (menu && isEnabled() && !left && !above && !below)
        menu->popup(corner);
}

void RichTextPushButton::initStyleOption(QStyleOptionButton* option) const
{
    option->initFrom(this);
    // The pointer still rests on the button while its menu is open; the menu has the focus now.
    if (menu && menu->isVisible())
        option->state &= ~QStyle::State_MouseOver;
    option->features = QStyleOptionButton::None;
    if (isFlat())
        option->features |= QStyleOptionButton::Flat;
    if (menu)
        option->features |= QStyleOptionButton::HasMenu;
    if (autoDefault() || isDefault())
        option->features |= QStyleOptionButton::AutoDefaultButton;
    if (isDefault())
        option->features |= QStyleOptionButton::DefaultButton;
    if (isChecked())
        option->state |= QStyle::State_On;
    if (!isFlat() && !isDown())
        option->state |= QStyle::State_Raised;
    // HTML is left out of the option, so the style draws only the frame and icon and paintEvent
    // adds the label.
    option->text = richText ? QString() : plainText();
    option->icon = icon();
    option->iconSize = iconSize();
}

void RichTextPushButton::paintEvent(QPaintEvent* event)
{
    if (!richText) {
        QPushButton::paintEvent(event);
        return;
    }

    QTextDocument doc;
    doc.setDefaultFont(font());
    doc.setHtml(htmlText);
    const QSize docSize(static_cast<int>(doc.size().width()), static_cast<int>(doc.size().height()));
    // The pixmap starts transparent, so that the button's background shows around the letters.
    QPixmap label(docSize);
    label.fill(Qt::transparent);
    {
        QPainter p(&label);
        doc.drawContents(&p, QRectF(QPointF(0, 0), QSizeF(docSize)));
    }

    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The order matters: the style's button would cover a label drawn before it.
    painter.drawControl(QStyle::CE_PushButton, option);
    // Centred by whole numbers: a label 40 high on a button 45 high starts at 22 - 20 = 2. One
    // higher than the button starts above its top edge and is cut off at both ends.
    painter.drawPixmap(labelOffset, height() / 2 - label.height() / 2, label);
}

void RichTextPushButton::changeEvent(QEvent* event)
{
    // Measures the stored HTML again; its words stay as they are, so new ones must come through
    // setHtml. The palette change that setHtml causes arrives here as another event type and does
    // not start it over.
    if (event->type() == QEvent::LanguageChange && richText)
        setHtml(htmlText);
    QPushButton::changeEvent(event);
}

} // namespace core
