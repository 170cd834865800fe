/*
 * Installs a QTranslator that answers every text wrapped in ⟦ ⟧ and records the program's own
 * requests by context and source, for as long as a PseudoTranslation lives. textsOf gathers what a
 * window shows, lettersLeftOut finds letters outside brackets, and textsInTranslationFile reads
 * the pairs of a .ts file to set against asked().
 */
#include "support/PseudoTranslation.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMutex>
#include <QStatusBar>
#include <QXmlStreamReader>
#include <algorithm>
#include <gtest/gtest.h>

namespace strovane::test {

namespace {

const QChar LeftMark(0x27E6);  // ⟦
const QChar RightMark(0x27E7); // ⟧

// Falls back to the class name when the widget has no object name, so every shown text has a place
// to report.
QString nameOf(const QWidget& widget) {
    return widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className())
                                         : widget.objectName();
}

} // namespace

class PseudoTranslation::Translator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override {
        // An empty answer makes Qt fall back to the source, which is empty here, so an empty text
        // stays empty instead of becoming bare brackets.
        if (sourceText == nullptr || *sourceText == '\0')
            return {};
        const QString source = QString::fromUtf8(sourceText);
        const QString where = QString::fromUtf8(context == nullptr ? "" : context);
        // Ours, and QObject: a class of ours that lacks Q_OBJECT asks under
        // its base's name, which no translator ever sees in the template.
        if (where.startsWith(QLatin1String("strovane::")) || where == QLatin1String("QObject")) {
            const QMutexLocker lock(&m_mutex);
            m_asked.emplace(where, source);
        }
        // Every text is bracketed, Qt's own included, so unbracketed letters can only come from
        // text that skipped translation.
        return LeftMark + source + RightMark;
    }
    // A QTranslator with no file loaded reports itself empty; this one loads none but answers
    // everything.
    bool isEmpty() const override { return false; }

    std::set<TranslatedText> asked() const {
        // Returns a copy under the lock, so a caller never reads the set while a worker thread
        // inserts into it.
        const QMutexLocker lock(&m_mutex);
        return m_asked;
    }

private:
    mutable QMutex m_mutex; // a worker thread may ask too
    mutable std::set<TranslatedText> m_asked;
};

PseudoTranslation::PseudoTranslation() : m_translator(std::make_unique<Translator>()) {
    QCoreApplication::installTranslator(m_translator.get());
}

PseudoTranslation::~PseudoTranslation() {
    QCoreApplication::removeTranslator(m_translator.get());
}

std::set<TranslatedText> PseudoTranslation::asked() const {
    return m_translator->asked();
}

// Walks the text once with a bracket depth: letters count only at depth zero, and a stray closing
// mark is clamped at zero so it cannot hide later text. For "Open ⟦File⟧ now" it returns
// "Opennow".
QString lettersLeftOut(const QString& text) {
    QString left;
    int depth = 0;
    for (const QChar c : text) {
        if (c == LeftMark)
            ++depth;
        else if (c == RightMark)
            depth = std::max(depth - 1, 0);
        else if (depth == 0 && c.isLetter())
            left += c;
    }
    return left;
}

// Pairs each source with the last context name read before it, as a .ts file names a context ahead
// of its messages. A file that fails to open or parse adds a test failure and returns what was
// read.
std::set<TranslatedText> textsInTranslationFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    std::set<TranslatedText> texts;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            texts.emplace(context, xml.readElementText());
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return texts;
}

// The window's own texts come first, then each descendant's; a descendant whose window() is
// another top-level window, such as an owned dialog, is left out.
std::vector<ShownText> textsOf(QWidget& window) {
    std::vector<ShownText> shown;
    const auto add = [&shown](const QWidget& widget, const char* what, const QString& text) {
        if (!text.isEmpty())
            shown.push_back({nameOf(widget) + QLatin1Char(' ') + QLatin1String(what), text});
    };
    add(window, "title", window.windowTitle());
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* widget : widgets) {
        if (widget->window() != &window)
            continue;
        add(*widget, "accessible name", widget->accessibleName());
        add(*widget, "tip", widget->toolTip());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(*widget, "caption", button->text());
        if (auto* label = qobject_cast<QLabel*>(widget))
            add(*widget, "text", label->text());
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            add(*widget, "title", group->title());
        if (auto* status = qobject_cast<QStatusBar*>(widget))
            add(*widget, "message", status->currentMessage());
        if (auto* list = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < list->count(); ++i)
                add(*widget, "entry", list->itemText(i));
        // What a right click or a menu shows of the widget's actions.
        for (const QAction* action : widget->actions())
            add(*widget, "action", action->text());
    }
    return shown;
}

} // namespace strovane::test
