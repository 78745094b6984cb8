#include "layers/text_layer.h"

#include "layers/key_evaluation.h"

#include <QFont>

namespace corvane {

struct TTrueTypeFontCache {
    QFont Font;
};

TTextLayer::TTextLayer(const QStringList& lines) : TLayer(kTextLayer), Lines(lines) {}

TTextLayer::~TTextLayer() = default;

void TTextLayer::Draw(QImage& frame, bool, int64_t time) {
    if (Lines.isEmpty()) return;
    if (!EvaluateKeys(State, Keys, time)) return;
    if (State.Opacity == 0 || frame.isNull()) return;
    // Scrolling runs on this clock.
    CurrentTime = time;
}

void TTextLayer::AddKey() {
    auto key = std::make_unique<TMyTEXT_LAYER>(State);
    LastKey = key.get();
    Keys.push_back(std::move(key));
}

void TTextLayer::Release() {
    Keys.clear();
    LastKey = nullptr;
    Lines.clear();
    Work = QImage();
    FontCache.reset();
}

void TTextLayer::SortKeys() { SortKeyList(Keys); }

int TTextLayer::KeyCount() const { return static_cast<int>(Keys.size()); }

}  // namespace corvane
