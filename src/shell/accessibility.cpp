/*
 * Gives screen readers a view of three widget classes through one factory installed with Qt. The
 * job list's interface reports one child per job and makes a row interface for an index the first
 * time that index is asked for, registers it with Qt and deletes it again with the list's
 * interface. A row keeps only a guarded pointer to the list and its index, and reads the job, the
 * selection and its place from the list on every query. So once jobs are removed, a row past the
 * end reports itself invalid instead of naming a stale job.
 */
#include "shell/accessibility.h"

#include "shell/job_list_view.h"

#include <QAccessibleWidget>

namespace corvane {

namespace {

// One row of the job list: its file's display name, selected or not.
class JobRowAccessible : public QAccessibleInterface {
public:
    JobRowAccessible(TJobListView* list, int row) : list_(list), row_(row) {}
    // Valid only while the list exists and row_ is below the current job count.
    bool isValid() const override { return Job() != nullptr; }
    QObject* object() const override { return nullptr; }
    // The handle of the list's top-level window, or null once the list is gone.
    QWindow* window() const override {
        const TJobListView* list = list_.data();
        return list ? list->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        const TList_item* job = Job();
        if (!job) return {};
        // The run's state is part of the name, so that it is read with the row.
        if (t == QAccessible::Name)
            return job->RunState.isEmpty() ? job->DisplayName : job->DisplayName + QStringLiteral(", ") + job->RunState;
        // The description is the job's duration text; other kinds of text are empty.
        if (t == QAccessible::Description) return job->DurationText;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const TJobListView* list = list_.data();
        if (!list) return {};
        const QRect local = Local(*list);
        // Screen coordinates: the row's rectangle inside the list, mapped through the list's
        // mapToGlobal.
        return QRect(list->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.selectable = true;
        const TJobListView* list = list_.data();
        if (!list) {
            s.invisible = true;
            return s;
        }
        // Selected only when this row is the list's CurrentJob; offscreen once scrolling moves the
        // row wholly outside the list's rectangle.
        s.selected = Job() != nullptr && list->jobs().CurrentJob == row_;
        s.invisible = !list->isVisible();
        s.offscreen = !list->rect().intersects(Local(*list));
        return s;
    }

private:
    // Rows are 81 pixels high and move with the list's scroll position.
    QRect Local(const TJobListView& list) const { return QRect(0, row_ * 81 - list.scrollPos(), list.width(), 81); }
    const TList_item* Job() const {
        const TJobListView* list = list_.data();
        if (!list) return nullptr;
        const auto& all = list->jobs().JobList;
        // The index is checked on every call because jobs can be removed after this interface was
        // made.
        return row_ < static_cast<int>(all.size()) ? &all[static_cast<std::size_t>(row_)] : nullptr;
    }

    QPointer<TJobListView> list_;
    int row_;
};

class JobListAccessible : public QAccessibleWidget {
public:
    explicit JobListAccessible(TJobListView* list) : QAccessibleWidget(list, QAccessible::List) {
        if (list->accessibleName().isEmpty()) list->setAccessibleName(QStringLiteral("Job list"));
    }
    TJobListView* list() const { return static_cast<TJobListView*>(object()); }
    int childCount() const override { return static_cast<int>(list()->jobs().JobList.size()); }
    QString text(QAccessible::Text t) const override {
        // An empty list is described by the same hint it draws.
        if (t == QAccessible::Description && childCount() == 0) return QLatin1String(kEmptyListHint);
        return QAccessibleWidget::text(t);
    }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        // Qt keeps interfaces it is given; one per row, made once.
        while (static_cast<int>(rows_.size()) <= index) {
            // Rows are made in index order, so rows_[i] is always the interface of row i.
            auto* row = new JobRowAccessible(list(), static_cast<int>(rows_.size()));
            QAccessible::registerAccessibleInterface(row);
            rows_.push_back(row);
        }
        return rows_[static_cast<std::size_t>(index)];
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i] == child) return static_cast<int>(i) < childCount() ? static_cast<int>(i) : -1;
        return -1;
    }
    ~JobListAccessible() override {
        // Registered interfaces belong to Qt's registry, so they are deleted through it by their
        // ids.
        for (JobRowAccessible* row : rows_) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(row));
    }

private:
    mutable std::vector<JobRowAccessible*> rows_;
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    // Qt passes the class name with its namespace, so the names here include it; for any other
    // class this returns null and Qt uses its own interface.
    if (className == QLatin1String("corvane::TJobListView"))
        return new JobListAccessible(static_cast<TJobListView*>(object));
    // The preview picture is an image, named "Preview", also when it fills
    // the screen as a window of its own.
    if (className == QLatin1String("corvane::TPreviewDisplay"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    // The main window is a plain widget; it reads as the program's window.
    if (className == QLatin1String("corvane::TForm1"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    // The static is initialised only once, so later calls install nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}

}  // namespace corvane
