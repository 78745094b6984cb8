#include "layers/font_cache.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace corvane {

namespace {

// Fonts are opened and lines shaped one at a time in the whole process: the
// font and shaping libraries keep caches that are not for sharing between
// threads, and each face is opened and each line shaped once only.
std::mutex& TextLibraryMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

// Shapes lines of one family and style at the reference size and keeps them.
class FontFace {
public:
    FontFace(const QString& family, bool bold, bool italic) {
        std::lock_guard<std::mutex> lock(TextLibraryMutex());
        font_.setFamily(family);
        font_.setPixelSize(static_cast<int>(kReferenceEm));
        font_.setBold(bold);
        font_.setItalic(italic);
        font_.setKerning(true);
        font_.setHintingPreference(QFont::PreferNoHinting);
        font_.setStyleStrategy(QFont::PreferOutline);
        const QFontMetricsF metrics(font_);
        ascent_ = metrics.ascent();
        descent_ = metrics.descent();
    }

    double ascent() const { return ascent_; }
    double descent() const { return descent_; }

    std::shared_ptr<const ShapedLine> Shape(const QString& text) {
        std::lock_guard<std::mutex> lock(TextLibraryMutex());
        if (auto found = lines_.find(text); found != lines_.end()) return found->second;
        // A design with ever-changing text (a clock, say) must not grow the
        // store without end.
        if (lines_.size() >= kMaxLines) {
            lines_.clear();
            outlines_.clear();
        }
        auto line = std::make_shared<ShapedLine>(ShapeNow(text));
        lines_.emplace(text, line);
        return line;
    }

private:
    static constexpr size_t kMaxLines = 4096;

    ShapedLine ShapeNow(const QString& text) {
        ShapedLine out;
        if (text.isEmpty()) return out;
        QTextLayout layout(text, font_);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.setCacheEnabled(false);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) line.setLineWidth(1.0e7);
        layout.endLayout();
        if (!line.isValid()) return out;
        const double baseline = line.y() + line.ascent();
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            auto& outlines = outlines_[raw.familyName() + QLatin1Char('\n') + raw.styleName()];
            for (qsizetype k = 0; k < indexes.size() && k < positions.size(); ++k) {
                ShapedGlyph glyph;
                auto known = outlines.find(indexes[k]);
                if (known == outlines.end()) known = outlines.emplace(indexes[k], raw.pathForGlyph(indexes[k])).first;
                glyph.outline = known->second;
                glyph.x = positions[k].x() - line.x();
                glyph.y = positions[k].y() - baseline;
                out.glyphs.push_back(std::move(glyph));
            }
        }
        std::stable_sort(out.glyphs.begin(), out.glyphs.end(),
                         [](const ShapedGlyph& a, const ShapedGlyph& b) { return a.x < b.x; });
        out.advance = std::max(0.0, line.horizontalAdvance());
        for (size_t k = 0; k < out.glyphs.size(); ++k) {
            const double next = k + 1 < out.glyphs.size() ? out.glyphs[k + 1].x : out.advance;
            out.glyphs[k].advance = std::max(0.0, next - out.glyphs[k].x);
        }
        return out;
    }

    QFont font_;
    double ascent_ = 0;
    double descent_ = 0;
    std::unordered_map<QString, std::shared_ptr<const ShapedLine>> lines_;
    // Glyph outlines by face (fallback faces included) and glyph index: a
    // line that changes every frame (a running timecode) is shaped anew
    // each time, but its glyphs recur.
    std::unordered_map<QString, std::unordered_map<quint32, QPainterPath>> outlines_;
};

std::shared_ptr<const ShapedLine> TTrueTypeFontCache::Shape(const QString& line) const {
    if (!face) return std::make_shared<ShapedLine>();
    return face->Shape(line);
}

namespace {

struct Registry {
    std::mutex mutex;
    std::map<QString, QString> families;  // requested name -> family used
    std::map<std::tuple<QString, bool, bool>, std::shared_ptr<FontFace>> faces;
    std::map<std::tuple<QString, bool, bool, int>, std::shared_ptr<TTrueTypeFontCache>> caches;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

QString ResolveLocked(Registry& r, const QString& name) {
    if (auto found = r.families.find(name); found != r.families.end()) return found->second;
    QString family = QStringLiteral("Arial");
    if (!name.trimmed().isEmpty()) {
        std::lock_guard<std::mutex> lock(TextLibraryMutex());
        const QStringList installed = QFontDatabase::families();
        for (const QString& f : installed) {
            if (f.compare(name.trimmed(), Qt::CaseInsensitive) == 0 && QFontDatabase::isSmoothlyScalable(f)) {
                family = f;
                break;
            }
        }
    }
    if (r.families.size() > 256) r.families.clear();
    r.families.emplace(name, family);
    return family;
}

}  // namespace

std::shared_ptr<TTrueTypeFontCache> FontCacheFor(const QString& name, bool bold, bool italic, int height) {
    if (height < kMinFontHeight || height > kMaxFontHeight) return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const QString family = ResolveLocked(r, name);
    const auto cacheKey = std::make_tuple(family, bold, italic, height);
    if (auto found = r.caches.find(cacheKey); found != r.caches.end()) {
        if (found->second->RequestedName == name) return found->second;
        // Same face under another name: share the glyphs, keep the name.
        auto copy = std::make_shared<TTrueTypeFontCache>(*found->second);
        copy->RequestedName = name;
        return copy;
    }
    const auto faceKey = std::make_tuple(family, bold, italic);
    std::shared_ptr<FontFace>& face = r.faces[faceKey];
    if (!face) face = std::make_shared<FontFace>(family, bold, italic);
    auto cache = std::make_shared<TTrueTypeFontCache>();
    cache->RequestedName = name;
    cache->Family = family;
    cache->Bold = bold;
    cache->Italic = italic;
    cache->Height = height;
    const double cell = face->ascent() + face->descent();
    cache->Scale = cell > 0 ? height / cell : height / kReferenceEm;
    cache->Ascent = face->ascent() * cache->Scale;
    cache->Descent = face->descent() * cache->Scale;
    cache->face = face;
    // Automatic sizes follow the frame width; videos of many sizes must not
    // grow the table without end.
    if (r.caches.size() >= 512) r.caches.clear();
    r.caches.emplace(cacheKey, cache);
    return cache;
}

}  // namespace corvane
