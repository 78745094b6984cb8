#include "layers/layer.h"

namespace corvane {

void TLayer::Draw(QImage&, bool, int64_t) {}
void TLayer::AddKey() {}
void TLayer::Release() {}
void TLayer::SortKeys() {}
int TLayer::KeyCount() const { return 0; }

}  // namespace corvane
