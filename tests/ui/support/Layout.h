#pragma once
// What a user would see wrong in a window's layout, whatever the exact
// positions: a control cut off by its container, two controls covering each
// other or a frame's edge, a caption too wide for its button or label or
// squeezed against its button's edges, a label's text running under the
// control beside it.

#include <QStringList>

class QWidget;

namespace strovane::test {

// The problems found among the visible controls inside `area` (recursing
// into plain containers and group boxes), one readable line each. Siblings
// may share a sliver of edge; beyond that a control may lie on a sibling only
// when it lies wholly inside it and above it, as buttons lie on the frame
// drawn around them.
QStringList layoutProblems(const QWidget& area);

} // namespace strovane::test
