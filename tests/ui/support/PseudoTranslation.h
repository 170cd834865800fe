#pragma once
// A translation into no language, for checking that texts reach Qt's
// translation: installed, it gives every text back bracketed, "⟦Browse⟧",
// so a text shown without brackets never went through it.
//
//   test::PseudoTranslation translation; // before the window is built
//   MainWindow w(desktop);
//   for (const auto& shown : test::textsOf(w))
//       EXPECT_TRUE(test::lettersLeftOut(shown.text).isEmpty()) << shown.where.toStdString();

#include <QString>
#include <QTranslator>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class QWidget;

namespace strovane::test {

// A text by its translation context and its English source.
using TranslatedText = std::pair<QString, QString>;

class PseudoTranslation {
public:
    PseudoTranslation();
    ~PseudoTranslation();
    PseudoTranslation(const PseudoTranslation&) = delete;
    PseudoTranslation& operator=(const PseudoTranslation&) = delete;

    // The program's own texts (contexts "strovane::...") asked for so far;
    // Qt asks for its own too.
    std::set<TranslatedText> asked() const;

private:
    class Translator;
    std::unique_ptr<Translator> m_translator;
};

// The letters of a text outside any bracketed part: "" when every word of it
// went through the translation. Brackets nest where a translated text is put
// into another.
QString lettersLeftOut(const QString& text);

// The texts of a translation file (.ts).
std::set<TranslatedText> textsInTranslationFile(const QString& path);

// A text the user sees, and where.
struct ShownText {
    QString where;
    QString text;
};

// Every caption, entry, title, status message, tip and accessible name of a
// window and of its controls, the windows it owns left out.
std::vector<ShownText> textsOf(QWidget& window);

} // namespace strovane::test
