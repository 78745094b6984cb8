#pragma once
// Screen readers see a picture button (TQuenButton) as a push button with
// a press action; its accessible name is set by the window that places it,
// falling back to its caption.

namespace corvane {

// Installs the accessible interface for picture buttons; safe to call more
// than once.
void InstallPictureButtonAccessibility();

}  // namespace corvane
