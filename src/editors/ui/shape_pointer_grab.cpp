#include "editors/ui/shape_pointer_grab.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace corvane {

namespace {

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Grabs the pointer for our client and confines it to `window`. Events keep
// going to our own windows as usual (owner events).
bool GrabConfined(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_grab_pointer_cookie_t cookie =
        xcb_grab_pointer(connection, 1, window, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, window, XCB_NONE,
                         XCB_CURRENT_TIME);
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(connection, cookie, nullptr);
    const bool ok = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    return ok;
}

}  // namespace

ShapePointerGrab::~ShapePointerGrab() { Release(); }

void ShapePointerGrab::Confine(QWidget* canvas) {
    Release();
    if (!canvas) return;
    canvas_ = canvas;
    if (xcb_connection_t* connection = X11Connection(); connection && canvas->isVisible()) {
        // The canvas needs a window of its own to be confined to.
        const auto window = static_cast<xcb_window_t>(canvas->winId());
        x11_ = GrabConfined(connection, window);
    }
    if (!x11_) canvas->grabMouse();
}

void ShapePointerGrab::Release() {
    if (!canvas_) return;
    if (x11_) {
        if (xcb_connection_t* connection = X11Connection()) {
            xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
            xcb_flush(connection);
        }
    } else {
        canvas_->releaseMouse();
    }
    canvas_ = nullptr;
    x11_ = false;
}

}  // namespace corvane
