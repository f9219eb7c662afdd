#pragma once

#include <QStringList>

class QWidget;

// What does not fit in `root` as it is laid out now: a scrolling page whose content needs more
// width than its view, a widget that runs past the right or bottom edge of its parent, a label
// whose text is cut without an ellipsis (one line too long, a wrapped text taller than the label
// or a word wider than it), and a label that reads outside words as markup. One line per fault,
// naming the widget by its path of object and class names.
QStringList fitProblems(QWidget& root);
