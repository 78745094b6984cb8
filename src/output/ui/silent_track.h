#pragma once
// TForm_WAVEFILE: a hidden window, never shown, that owns the encoder which
// writes near-silent wave tracks for videos without sound.

#include <QWidget>

namespace corvane {

class TForm_WAVEFILE : public QWidget {
    Q_OBJECT
public:
    explicit TForm_WAVEFILE(QWidget* parent = nullptr);
};

}  // namespace corvane
