/*
 * Makes TQuenButton widgets visible to Qt accessibility: the factory wraps only objects of that
 * class as a Button, whose name falls back to the MYText() caption when unset and whose press
 * action emits clicked only while the widget is enabled.
 */
#include "options/ui/picture_button_access.h"

#include "app/ui/quen_button.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace corvane {

namespace {

class PictureButtonAccessible : public QAccessibleWidget {
public:
    explicit PictureButtonAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty()) s = static_cast<TQuenButton*>(widget())->MYText();
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& name) override {
        if (name == pressAction() && widget()->isEnabled()) emit static_cast<TQuenButton*>(widget())->clicked();
    }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className != QLatin1String("corvane::TQuenButton") || !object || !object->isWidgetType()) return nullptr;
    return new PictureButtonAccessible(static_cast<QWidget*>(object));
}

}  // namespace

void InstallPictureButtonAccessibility() {
    // The function-local static runs its initializer once, so repeated calls install the factory a
    // single time.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

}  // namespace corvane
