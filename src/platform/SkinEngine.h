#pragma once
// The skin engine: dresses windows and controls from a skin file.
//
// A skin file is UTF-8 text made of named sections. "[Name]" opens a section;
// the lines after it, up to the next section, are a Qt style sheet, except
// lines starting with "@", which are directives for window sections:
//   @caption 30              height of the caption bar the skin draws
//   @border 10 9 9           left, right and bottom edge around the client area
//   @element about About     an element of the caption bar: name, then label
// Lines before the first section are free text (a header). A picture named by
// a relative url(...) in a style sheet is looked for beside the skin file, so
// a skin ships its pictures in a folder of its own next to it.
//
// Applying a section that has a caption to a top-level window makes the
// window frameless and puts the skin's caption bar on it: the window icon,
// the title, and the elements in file order. The bar moves the window when
// dragged. Activating an element emits elementActivated(name); the elements
// named "minimize" and "close" also minimise or close the window.

#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

class QWidget;

namespace strovane {

struct SkinElement {
    QString name;
    QString label;
};

struct SkinSection {
    QString styleSheet;
    int captionHeight = 0; // 0: the section draws no caption
    int borderLeft = 0;
    int borderRight = 0;
    int borderBottom = 0;
    std::vector<SkinElement> elements;
};

class SkinEngine : public QObject {
    Q_OBJECT
public:
    explicit SkinEngine(QObject* parent = nullptr);

    // Replaces the loaded skin with the file's sections. A file that cannot be
    // read leaves no sections, so later SkinApply calls change nothing.
    // Returns whether the file was read.
    bool SkinLoadFile(const QString& path);
    // Parses skin text whose relative picture paths start from folder (none:
    // they are left as written); exposed for the tests of the format.
    void loadText(const QString& text, const QString& folder = QString());

    // Dresses the widget with the section. An unknown section changes nothing.
    void SkinApply(QWidget* widget, const QString& section);

    const SkinSection* section(const QString& name) const;
    QStringList sectionNames() const;

signals:
    void elementActivated(const QString& name);

private:
    void dressWindow(QWidget* window, const SkinSection& section);

    std::map<QString, SkinSection> m_sections;
    QStringList m_order;
};

} // namespace strovane
