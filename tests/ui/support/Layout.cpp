#include "support/Layout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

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

// The text a control shows in one line, and the room it has for it.
void checkCaption(const QWidget* control, QStringList& problems) {
    QString text;
    int room = control->width();
    if (qobject_cast<const QCheckBox*>(control) != nullptr) {
        return; // the box's own caption is not meant to show; its label is
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        text = button->text().remove(QLatin1Char('&'));
        room -= 4; // the frame drawn around it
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
        for (qsizetype j = i + 1; j < children.size(); ++j) {
            const QWidget* above = children[j];
            if (covers(control->geometry(), above->geometry()) &&
                !control->geometry().contains(above->geometry()))
                problems << QStringLiteral("%1 and %2 cover each other").arg(nameOf(control), nameOf(above));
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
