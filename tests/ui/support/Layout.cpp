#include "support/Layout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace strovane::test {

namespace {

QString nameOf(const QWidget* control) {
    const QString name = control->objectName();
    return name.isEmpty() ? QString::fromLatin1(control->metaObject()->className()) : name;
}

// The drawn layouts let neighbours share a few pixels of edge, as the
// twips rounding falls; only more than that hides a part of a control.
constexpr int SharedEdge = 6;

bool covers(const QRect& one, const QRect& other) {
    const QRect shared = one.intersected(other);
    return shared.width() > SharedEdge && shared.height() > SharedEdge;
}

bool isContainer(const QWidget* control) {
    return qobject_cast<const QGroupBox*>(control) != nullptr ||
           control->metaObject() == &QWidget::staticMetaObject;
}

QList<QWidget*> visibleChildren(const QWidget& parent) {
    QList<QWidget*> children;
    for (QWidget* child : parent.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && child->isVisibleTo(&parent))
            children << child;
    return children;
}

// A caption closer than this to its button's edge looks squeezed into it.
constexpr int ButtonMargin = 8;

// Where a button's caption shows: the button centres its whole text, blanks
// included, so a trailing blank shifts the visible words to the left.
void checkButtonMargins(const QAbstractButton* button, QStringList& problems) {
    const QString text = button->text().remove(QLatin1Char('&'));
    const QString words = text.trimmed();
    if (words.isEmpty() || text.contains(QLatin1Char('\n')))
        return;
    const QFontMetrics metrics(button->font());
    const int leading = metrics.horizontalAdvance(text.left(text.indexOf(words)));
    const int left = (button->width() - metrics.horizontalAdvance(text)) / 2 + leading;
    const int right = button->width() - left - metrics.horizontalAdvance(words);
    if (std::min(left, right) < ButtonMargin)
        problems << QStringLiteral("%1: \"%2\" is squeezed, %3 px from the left edge and %4 from the right")
                        .arg(nameOf(button), text)
                        .arg(left)
                        .arg(right);
}

// Where a one-line label draws its text, in its parent's coordinates.
QRect textArea(const QLabel* label) {
    const QFontMetrics metrics(label->font());
    const QRect inside = label->contentsRect().translated(label->pos());
    const int width = metrics.horizontalAdvance(label->text());
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    int left = inside.left();
    if (align & Qt::AlignRight)
        left = inside.right() + 1 - width;
    else if (align & Qt::AlignHCenter)
        left = inside.left() + (inside.width() - width) / 2;
    int top = inside.top() + (inside.height() - metrics.height()) / 2;
    if (align & Qt::AlignTop)
        top = inside.top();
    else if (align & Qt::AlignBottom)
        top = inside.bottom() + 1 - metrics.height();
    return {left, top, width, metrics.height()};
}

// The text a control shows in one line, and the room it has for it.
void checkCaption(const QWidget* control, QStringList& problems) {
    QString text;
    int room = control->width();
    if (qobject_cast<const QCheckBox*>(control) != nullptr) {
        return; // the box's own caption is not meant to show; its label is
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        text = button->text().remove(QLatin1Char('&'));
        room -= 4; // the frame drawn around it
        checkButtonMargins(button, problems);
    } else if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->wordWrap())
            return;
        text = label->text();
    } else {
        return;
    }
    // The drawn layouts fit some captions to their box within a pixel or two,
    // a glyph's trailing edge unseen; more than that cuts off what it says.
    constexpr int Slack = 3;
    const QFontMetrics metrics(control->font());
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const int needed = metrics.horizontalAdvance(line);
        if (needed > room + Slack)
            problems << QStringLiteral("%1: \"%2\" needs %3 px, has %4")
                            .arg(nameOf(control), line)
                            .arg(needed)
                            .arg(room);
    }
}

void check(const QWidget& parent, QStringList& problems) {
    const QList<QWidget*> children = visibleChildren(parent);
    for (qsizetype i = 0; i < children.size(); ++i) {
        const QWidget* control = children[i];
        if (!parent.rect().contains(control->geometry()))
            problems << QStringLiteral("%1 is cut off by %2").arg(nameOf(control), nameOf(&parent));
        if (control->width() <= 0 || control->height() <= 0)
            problems << QStringLiteral("%1 has no size").arg(nameOf(control));
        // Children come in stacking order: a later one lies above an earlier one.
        const auto* label = qobject_cast<const QLabel*>(control);
        const bool frame = qobject_cast<const QGroupBox*>(control) != nullptr;
        for (qsizetype j = i + 1; j < children.size(); ++j) {
            const QWidget* above = children[j];
            const bool inside = control->geometry().contains(above->geometry());
            if (covers(control->geometry(), above->geometry()) && !inside)
                problems << QStringLiteral("%1 and %2 cover each other").arg(nameOf(control), nameOf(above));
            // A frame is a line along its edge: any control laid over the
            // edge, other than a frame, which draws no background, hides it.
            else if (frame && !inside && qobject_cast<const QGroupBox*>(above) == nullptr &&
                     control->geometry().intersects(above->geometry()))
                problems << QStringLiteral("%1 hides an edge of %2").arg(nameOf(above), nameOf(control));
            if (label != nullptr && !label->wordWrap() && !label->text().isEmpty() &&
                textArea(label).intersects(above->geometry()))
                problems << QStringLiteral("%1: \"%2\" runs under %3")
                                .arg(nameOf(control), label->text(), nameOf(above));
        }
        checkCaption(control, problems);
        if (isContainer(control))
            check(*control, problems);
    }
}

} // namespace

QStringList layoutProblems(const QWidget& area) {
    QStringList problems;
    check(area, problems);
    return problems;
}

} // namespace strovane::test
