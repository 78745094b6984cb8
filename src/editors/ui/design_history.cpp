#include "editors/ui/design_history.h"

#include "editors/image_editor_pictures.h"
#include "layers/design.h"
#include "layers/design_file.h"

#include <algorithm>
#include <mutex>

namespace corvane {

TDesignHistory::TDesignHistory(Design& design, std::function<void()> restored)
    : TUndoHistory(
          [&design] {
              std::lock_guard lock(design.Mutex);
              return DesignToJson(design, QString());
          },
          [&design](const QByteArray& json) {
              std::lock_guard lock(design.Mutex);
              const int current = design.CurrentLayer;
              QString error;
              // An image layer without a readable file shows the built-in
              // badge, as it did when the editor made it; without it the
              // layer would come back empty.
              DesignLoadOptions pictures;
              pictures.FallbackPicture = BuiltInBadge();
              pictures.FallbackMask = BuiltInBadgeMask();
              // The JSON was written from this design a moment ago; it parses.
              if (ParseDesign(json, QString(), design, &error, nullptr, pictures)) {
                  const int count = static_cast<int>(design.LayerList.size());
                  design.CurrentLayer = count == 0 ? -1 : std::clamp(current, 0, count - 1);
              }
          },
          std::move(restored)) {}

}  // namespace corvane
