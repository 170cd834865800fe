#include "platform/SkinCaption.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QWindow>
#include <algorithm>

namespace strovane {

namespace {

// The words of the skin the program ships (strovane.skn), for the
// translation template: a skin's labels and element names are words of the
// program's window, translated as they are shown.
[[maybe_unused]] const char* const ShippedSkinWords[] = {
    QT_TRANSLATE_NOOP("strovane::SkinCaption", "About"),
    QT_TRANSLATE_NOOP("strovane::SkinCaption", "Help"),
    QT_TRANSLATE_NOOP("strovane::SkinCaption", "Minimize"),
    QT_TRANSLATE_NOOP("strovane::SkinCaption", "Close"),
};

bool hasWord(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

// What the element shows: its label, translated where it is a word; a
// symbol reads the same in every language.
QString shownLabel(const SkinElement& element) {
    return hasWord(element.label) ? SkinCaption::tr(element.label.toUtf8().constData()) : element.label;
}

// What a screen reader says for an element: its label where that is a word,
// else its name, as for the symbols the minimise and close elements show.
QString spokenName(const SkinElement& element) {
    if (hasWord(element.label))
        return shownLabel(element);
    QString name = element.name;
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return SkinCaption::tr(name.toUtf8().constData());
}

bool isEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

SkinCaption::SkinCaption(QWidget* window, int height, const std::vector<SkinElement>& elements)
    : QWidget(window), m_window(window), m_icon(new QLabel(this)), m_title(new QLabel(this)) {
    setObjectName(QStringLiteral("SkinCaption"));
    setAttribute(Qt::WA_StyledBackground, true);
    m_icon->setObjectName(QStringLiteral("SkinIcon"));
    m_title->setObjectName(QStringLiteral("SkinTitle"));
    setFixedHeight(height);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 4, 0);
    row->setSpacing(4);
    row->addWidget(m_icon);
    row->addWidget(m_title, 1);
    for (const auto& element : elements) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("SkinElement"));
        button->setProperty("element", element.name);
        button->setText(shownLabel(element));
        button->setToolTip(shownLabel(element));
        button->setAccessibleName(spokenName(element));
        // Reached with Tab like any control, pressed with Space or Enter.
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(this);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, name = element.name] { activate(name); });
        row->addWidget(button);
    }
    window->installEventFilter(this);
    follow();
    show();
    raise();
}

void SkinCaption::activate(const QString& name) {
    emit elementActivated(name);
    if (name == QLatin1String("minimize"))
        m_window->showMinimized();
    else if (name == QLatin1String("close"))
        m_window->close();
}

void SkinCaption::follow() {
    setGeometry(0, 0, m_window->width(), height());
    m_title->setText(m_window->windowTitle());
    const QIcon icon = m_window->windowIcon();
    m_icon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
    m_icon->setVisible(!icon.isNull());
}

bool SkinCaption::eventFilter(QObject* watched, QEvent* event) {
    if (auto* button = qobject_cast<QToolButton*>(watched); button != nullptr && isEnter(event)) {
        button->click();
        return true;
    }
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::WindowTitleChange:
        case QEvent::WindowIconChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SkinCaption::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Leave the move to the window manager where there is one; it also snaps.
    QWindow* handle = m_window->windowHandle();
    if (handle != nullptr && handle->startSystemMove())
        return;
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - m_window->frameGeometry().topLeft();
}

void SkinCaption::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging)
        m_window->move(event->globalPosition().toPoint() - m_dragOffset);
    else
        QWidget::mouseMoveEvent(event);
}

void SkinCaption::mouseReleaseEvent(QMouseEvent* event) {
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace strovane
