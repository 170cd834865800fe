/*
 * Turns skin text into named sections, kept in a map with a separate list of the order in which
 * names first appeared, and dresses widgets from them. SkinLoadFile reads the file and passes its
 * text to loadText together with the file's folder. loadText resets a section at each header,
 * sends "@" lines to readDirective and appends every other line to the section's style sheet,
 * rewriting relative pictures with withPicturesFrom. SkinApply gives a widget its section's sheet.
 * For a top-level window whose section has a caption height, dressWindow also removes the frame
 * and replaces the caption bar.
 */
#include "platform/SkinEngine.h"

#include "platform/SkinCaption.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStyle>
#include <QWidget>

namespace strovane {

namespace {

// A missing word reads as 0, and so does a word that is not a number: "@border 10" gives left 10,
// right 0 and bottom 0.
int numberAt(const QStringList& words, qsizetype index) {
    return index < words.size() ? words.at(index).toInt() : 0;
}

void readDirective(SkinSection& section, const QString& line) {
    // The "@" is dropped and runs of spaces collapse, so "@caption   30" gives the words "caption"
    // and "30".
    const QStringList words = line.mid(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    const QString& name = words.constFirst();
    // Unknown directives, and an "@element" with no name, change nothing.
    if (name == QLatin1String("caption")) {
        section.captionHeight = numberAt(words, 1);
    } else if (name == QLatin1String("border")) {
        section.borderLeft = numberAt(words, 1);
        section.borderRight = numberAt(words, 2);
        section.borderBottom = numberAt(words, 3);
    } else if (name == QLatin1String("element") && words.size() >= 2) {
        // The label is the rest of the line joined by single spaces: "@element about About us"
        // gives name "about" and label "About us". "@element close" uses the name as its label.
        const QString label = words.size() >= 3 ? words.mid(2).join(QLatin1Char(' ')) : words.at(1);
        section.elements.push_back({words.at(1), label});
    }
}

// Qt reads a style sheet's relative url(...) from the working folder, which
// says nothing about where the skin lies; point them at the skin's folder.
QString withPicturesFrom(const QString& line, const QString& folder) {
    // Group 1 takes an optional opening quote, and \1 makes the closing quote match it. Group 2 is
    // the path, which holds no quote or ")", as in url('img/a.png').
    static const QRegularExpression url(QStringLiteral(R"(url\(\s*(["']?)([^"')]*)\1\s*\))"));
    QString resolved;
    qsizetype done = 0;
    for (auto it = url.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString path = match.captured(2);
        // Empty paths, resource paths starting with ":" and absolute paths are not rewritten. done
        // stays where it was, so the final copy keeps their text as written.
        if (path.isEmpty() || path.startsWith(QLatin1Char(':')) || QDir::isAbsolutePath(path))
            continue;
        QString absolute = QDir(folder).absoluteFilePath(path);
        // The path is rewritten inside double quotes, so backslashes and double quotes in it are
        // escaped.
        absolute.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('"'), QLatin1String("\\\""));
        // Copies the text since the previous match, then the rewritten url. With folder /s, "a
        // url(p.png) b" becomes a url("/s/p.png") b.
        resolved += line.mid(done, match.capturedStart() - done) + QStringLiteral("url(\"") + absolute +
                    QStringLiteral("\")");
        done = match.capturedEnd();
    }
    return resolved + line.mid(done);
}

} // namespace

SkinEngine::SkinEngine(QObject* parent) : QObject(parent) {}

// An unreadable file still calls loadText, with empty text, so the previous skin's sections are
// cleared rather than kept.
bool SkinEngine::SkinLoadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        loadText(QString());
        return false;
    }
    loadText(QString::fromUtf8(file.readAll()), QFileInfo(path).absolutePath());
    return true;
}

void SkinEngine::loadText(const QString& text, const QString& folder) {
    // The map and the order list are cleared together so that they stay in step.
    m_sections.clear();
    m_order.clear();
    SkinSection* current = nullptr;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A repeated header keeps its first place in the order. Its section is reset, so the
            // later block replaces the earlier one completely.
            if (!m_sections.count(name))
                m_order << name;
            // The pointer into the std::map stays valid while later headers insert other sections.
            current = &m_sections[name];
            *current = SkinSection{};
        } else if (current == nullptr) {
            // Lines before the first header are the free-text header and are dropped.
            continue;
        } else if (line.startsWith(QLatin1Char('@'))) {
            readDirective(*current, line);
        } else {
            // The untrimmed line is kept, with a newline added, so the sheet keeps its own layout.
            current->styleSheet +=
                (folder.isEmpty() ? rawLine : withPicturesFrom(rawLine, folder)) + QLatin1Char('\n');
        }
    }
}

const SkinSection* SkinEngine::section(const QString& name) const {
    const auto found = m_sections.find(name);
    // The pointer is into m_sections and is invalid once the next load clears it.
    return found == m_sections.end() ? nullptr : &found->second;
}

QStringList SkinEngine::sectionNames() const {
    return m_order;
}

// A null widget or an unknown section returns before anything is changed. Only top-level windows
// with a caption height get the caption bar; other controls get just the style sheet.
void SkinEngine::SkinApply(QWidget* widget, const QString& name) {
    const SkinSection* found = section(name);
    if (widget == nullptr || found == nullptr)
        return;
    widget->setProperty("skinSection", name);
    widget->setStyleSheet(found->styleSheet);
    if (found->captionHeight > 0 && widget->isWindow())
        dressWindow(widget, *found);
}

void SkinEngine::dressWindow(QWidget* window, const SkinSection& section) {
    // Changing the window flags hides a shown window, so its visibility is noted first and
    // restored at the end.
    const bool wasVisible = window->isVisible();
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    window->setAttribute(Qt::WA_StyledBackground, true);
    window->setProperty("skinWindow", true);
    // The top margin is the caption height, so the window's own contents start below the bar and
    // inside the borders.
    window->setContentsMargins(section.borderLeft, section.captionHeight, section.borderRight,
                               section.borderBottom);

    // Applying a section again replaces the earlier bar instead of stacking a second one. Only
    // direct children are searched.
    auto* caption = window->findChild<SkinCaption*>(QString(), Qt::FindDirectChildrenOnly);
    delete caption;
    caption = new SkinCaption(window, section.captionHeight, section.elements);
    // The bar's signal is forwarded as the engine's own elementActivated.
    connect(caption, &SkinCaption::elementActivated, this, &SkinEngine::elementActivated);
    // Re-polish so the window picks up the property its sheet selects on.
    window->style()->unpolish(window);
    window->style()->polish(window);
    if (wasVisible)
        window->show();
}

} // namespace strovane
