#pragma once
// Holds the mouse pointer inside the shape editor's canvas while a shape is
// being placed, so that the pointer cannot reach other controls before the
// shape is finished. On X11 the pointer is grabbed and confined to the
// canvas's window by the X server; elsewhere (Wayland, offscreen) the canvas
// grabs the mouse and the editor clamps the points to the frame.
//
// Threads: main thread.

class QWidget;

namespace corvane {

class ShapePointerGrab {
public:
    ShapePointerGrab() = default;
    ~ShapePointerGrab();
    ShapePointerGrab(const ShapePointerGrab&) = delete;
    ShapePointerGrab& operator=(const ShapePointerGrab&) = delete;

    // Starts holding the pointer in `canvas`; a grab already held is let go first.
    void Confine(QWidget* canvas);
    // Lets the pointer go; nothing when none is held.
    void Release();
    bool active() const { return canvas_ != nullptr; }
    // Whether the window system itself keeps the pointer in the canvas.
    bool confinedBySystem() const { return x11_; }

private:
    QWidget* canvas_ = nullptr;
    bool x11_ = false;
};

}  // namespace corvane
