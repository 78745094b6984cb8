#include "app/design_io.h"

#include "layers/design_file.h"

#include <QStringList>

#include <utility>

namespace corvane {

bool OpenDesignInto(const QString& path, Design& live, QString* error) {
    Design loaded;
    QStringList warnings;
    if (!LoadDesignFile(path, loaded, error, &warnings)) return false;
    if (!warnings.isEmpty()) {
        // A picture that cannot be read would draw nothing: the design the
        // user saved is not what would be shown, so it is not taken.
        if (error) *error = path + QStringLiteral(": ") + warnings.join(QLatin1Char('\n'));
        return false;
    }
    {
        std::lock_guard lock(live.Mutex);
        std::swap(live.LayerList, loaded.LayerList);
        std::swap(live.EffectSettings, loaded.EffectSettings);
        live.CurrentLayer = -1;
    }
    loaded.Clear();  // the old layers, released outside the lock
    return true;
}

}  // namespace corvane
