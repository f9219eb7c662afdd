#pragma once

#include <QList>

class QWidget;

// Tab goes through a window's controls in the order they were made, and a control made later, or
// taken into the window later, comes last, whatever its place on screen. Where parts of a window
// are made or moved after the rest (a step shown under the footer that was there before it,
// cards put in another order, details made when they open), this puts their order back.
namespace TabChain {

// Makes Tab go from each stop inside `parts` (each part itself included) to the next, in the
// order of the parts and, within a part, in the order they had; the first stays where it was.
// The chain is a cycle: a stop already next to the one before it, around the cycle, stays, so
// order once every stop around them is one (a later focus policy is not placed). All parts are
// in one window; a null part is passed over.
void order(const QList<QWidget*>& parts);

}  // namespace TabChain
