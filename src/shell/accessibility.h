#pragma once
// What screen readers (and our black-box tests) see of the main window's own
// controls: the job list as a list of its files, and the main window, a
// plain widget, as the program's window. The picture buttons bring their
// own (widgets/picture_button.h).

namespace corvane {

// Registers the accessibility interfaces of TJobListView and TForm1 with
// Qt; safe to call more than once.
void InstallAccessibility();

}  // namespace corvane
