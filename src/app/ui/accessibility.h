#pragma once
// What screen readers (and our black-box tests) see of the program's own
// controls: the picture buttons as push buttons or, for knobs, sliders with
// a value; the job list as a list of its files.

namespace corvane {

// Registers the accessibility interfaces of TQuenButton and TJobListView
// with Qt; safe to call more than once.
void InstallAccessibility();

}  // namespace corvane
