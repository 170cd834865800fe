/*
 * Parses a pipe-separated filter string into FileFilter entries and builds a FileDialogRequest
 * from the object's public fields. It hands the request to the Desktop, then writes the answer
 * back into FileName and FilterIndex.
 */
#include "platform/FileDialog.h"

namespace strovane {

std::vector<FileFilter> parseFilter(const QString& filter) {
    std::vector<FileFilter> entries;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts pair as description then patterns: "AVI (*.avi)|*.avi; *.divx" gives one entry with
    // two trimmed patterns. An unpaired trailing part is ignored, and entries without a non-blank
    // pattern are dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter entry;
        entry.description = parts.at(i);
        for (const QString& glob : parts.at(i + 1).split(QLatin1Char(';'))) {
            const QString trimmed = glob.trimmed();
            if (!trimmed.isEmpty())
                entry.patterns << trimmed;
        }
        if (!entry.patterns.isEmpty())
            entries.push_back(std::move(entry));
    }
    return entries;
}

bool FileDialog::ShowOpen() {
    return show(FileDialogRequest::Mode::Open);
}

bool FileDialog::ShowSave() {
    return show(FileDialogRequest::Mode::Save);
}

bool FileDialog::show(FileDialogRequest::Mode mode) {
    FileDialogRequest request;
    request.mode = mode;
    request.title = DialogTitle;
    request.fileName = FileName;
    request.filters = parseFilter(Filter);
    const int count = static_cast<int>(request.filters.size());
    // A FilterIndex outside 1..count falls back to 1. With no filters, count is 0, so the index is
    // always 1.
    request.filterIndex = FilterIndex >= 1 && FilterIndex <= count ? FilterIndex : 1;

    const auto answer = m_desktop->fileDialog(m_owner, request);
    if (!answer) {
        // On cancel FileName is cleared while FilterIndex keeps its earlier value.
        FileName.clear();
        return false;
    }
    FileName = answer->fileName;
    FilterIndex = answer->filterIndex;
    return true;
}

} // namespace strovane
